// Helpers for the saved files' GUI tests: pressing the campaign card's file
// buttons, a save dialog the user waits in, and a folder closed for writing.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "base/clock.h"
#include "campaign/campaign_ui_test_util.h"
#include "platform/tk/interp.h"

namespace vt::testing {

// Invokes the campaign card's button labelled `text`, as a click does.
inline void press_button(tk::Interp& tk, const std::string& text) {
  const std::string button = widget_with_text(tk, ".", text);
  ASSERT_FALSE(button.empty()) << text;
  tk.call({button, "invoke"});
}

// Replaces the save dialog: it records its options, moves the clock to
// `later` (a user who takes a while to choose) and answers `path`.
inline void answer_save_after_a_while(tk::Interp& tk, FixedClock& clock, DateTime later,
                                      const std::string& path,
                                      std::map<std::string, std::string>& options) {
  tk.create_command("tk_getSaveFile", [&clock, later, path, &options](tk::Args args) {
    for (size_t i = 0; i + 1 < args.size(); i += 2) options[args[i]] = args[i + 1];
    clock.set(later);
    return path;
  });
}

// While it lives, the folder cannot be written into by this process, also
// when the tests run as root (which permission bits do not stop): the
// effective user becomes "nobody" meanwhile.
class ClosedFolder {
 public:
  explicit ClosedFolder(const std::filesystem::path& folder) : folder_(folder) {
    ::chmod(folder_.c_str(), 0555);
    if (::geteuid() == 0) dropped_ = ::seteuid(kNobody) == 0;
  }
  ~ClosedFolder() {
    if (dropped_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
    ::chmod(folder_.c_str(), 0700);
  }
  ClosedFolder(const ClosedFolder&) = delete;
  ClosedFolder& operator=(const ClosedFolder&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  std::filesystem::path folder_;
  bool dropped_ = false;
};

}  // namespace vt::testing
