// Keys as a test sees them on the X display, for tests of the real delivery
// facility: a marker key that shows when every earlier key has arrived, a
// check that no key stays down, and a window of the test's own, titled like
// someone's document, that takes the focus and records the keys it gets.
//
// On the GUI thread (the test's), with the test's own X connection.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vt::platform {
class XConnection;
}
namespace vt::tk {
class Interp;
}

namespace vt::testing {

// The marker's key name, as Tk and the stand-in browser write it.
inline constexpr const char* kMarkerKey = "F12";

// Presses and releases the marker key and waits until the server has
// handled it. The server hands keys to the focused window in the order it
// handles them: once the marker has reached a window, every key pressed
// before it (by any connection that synced) has reached that window too.
void press_marker(platform::XConnection& x);

// True when the server shows no key down.
bool no_key_held(platform::XConnection& x);

// A toplevel of the test's Tk application titled kTitle, recording its keys.
// Destroyed with the object.
class DocumentWindow {
 public:
  static constexpr const char* kTitle = "Documento sin título";

  DocumentWindow(tk::Interp& tk, platform::XConnection& x);
  ~DocumentWindow();
  DocumentWindow(const DocumentWindow&) = delete;
  DocumentWindow& operator=(const DocumentWindow&) = delete;

  // Shows the window and gives it the keyboard focus; false when the server
  // does not report it focused within a few seconds.
  bool take_focus();
  // Takes the focus, presses the marker and returns the keys the window got
  // before it. Fails the test when the marker never arrives.
  std::vector<std::string> keys_before_marker();
  const std::string& path() const { return path_; }

 private:
  // Processes Tk events until `done` holds; false after a few seconds.
  bool pump_until(const std::function<bool()>& done);

  tk::Interp& tk_;
  platform::XConnection& x_;
  std::string path_;
  std::string command_;
  std::vector<std::string> keys_;
};

}  // namespace vt::testing
