// Closing another program's window the way a window manager does: a
// WM_DELETE_WINDOW message to its top-level window.
#pragma once

#include <string>

namespace vt::testing {

// Sends WM_DELETE_WINDOW to the top-level window titled `title` (its
// _NET_WM_NAME, UTF-8), on the display of $DISPLAY. False when no such
// window exists.
bool close_window_titled(const std::string& title);

}  // namespace vt::testing
