// Another Tk program on the test's X display that holds a text on the
// clipboard, as an editor does after "copy": a `wish` process of its own,
// which answers this program's paste over X as any other program would.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/testing/temp_dir.h"

namespace vt::tk {
class Interp;
}

namespace vt::testing {

class ClipboardOwner {
 public:
  // Starts the program and waits until it has put `text` (UTF-8) on the
  // clipboard. ready() tells whether it did.
  explicit ClipboardOwner(const std::string& text);
  // Ends the program (the clipboard is then empty again).
  ~ClipboardOwner();
  ClipboardOwner(const ClipboardOwner&) = delete;
  ClipboardOwner& operator=(const ClipboardOwner&) = delete;

  bool ready() const { return ready_; }

  // Waits until `tk`'s application can read the clipboard (the X server has
  // taken the other program's claim); false if it could not within seconds.
  static bool wait_until_pasteable(tk::Interp& tk);

 private:
  platform::testing::TempDir folder_;
  pid_t pid_ = -1;
  int to_child_ = -1;
  bool ready_ = false;
};

}  // namespace vt::testing
