#include "gui_fixture.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "platform/tk/tk_init.h"
#include "platform/tk/widgets.h"

extern char** environ;

namespace vt::testing {

DialogStandIns::DialogStandIns(tk::Interp& tk) {
  auto record = [this](const char* command, std::deque<std::string>* answers) {
    return [this, command, answers](tk::Args args) {
      DialogCall call{command, {}};
      for (size_t i = 0; i + 1 < args.size(); i += 2) call.options[args[i]] = args[i + 1];
      calls_.push_back(call);
      if (!answers->empty()) {
        std::string answer = answers->front();
        answers->pop_front();
        return answer;
      }
      if (answers == &message_answers_) return std::string(call.get("-type") == "yesno" ? "yes" : "ok");
      return std::string();
    };
  };
  tk.create_command("tk_messageBox", record("tk_messageBox", &message_answers_));
  tk.create_command("tk_getOpenFile", record("tk_getOpenFile", &open_answers_));
  tk.create_command("tk_getSaveFile", record("tk_getSaveFile", &save_answers_));
}

std::vector<DialogCall> DialogStandIns::messages() const {
  std::vector<DialogCall> out;
  for (const DialogCall& c : calls_) {
    if (c.command == "tk_messageBox") out.push_back(c);
  }
  return out;
}

Status FakeBrowser::open(const std::string& url) {
  if (!fail_with.empty()) return make_error(fail_with);
  opened.push_back(url);
  return Ok{};
}

void TkTest::SetUp() {
  std::string error;
  raw_ = tk::create_tk_interpreter(&error);
  ASSERT_NE(raw_, nullptr) << error;
  tk::set_gui_thread();
  tk_ = std::make_unique<tk::Interp>(raw_);
}

void TkTest::TearDown() {
  if (tk_) tk_->try_call({"destroy", "."});
  tk_.reset();
  if (raw_) Tcl_DeleteInterp(raw_);
  raw_ = nullptr;
}

void TkTest::pump() {
  while (Tcl_DoOneEvent(TCL_DONT_WAIT | TCL_ALL_EVENTS)) {
  }
}

void AppTest::SetUp() {
  TkTest::SetUp();
  if (HasFatalFailure()) return;
  build_app(*DateTime::from_civil(2024, 3, 5, 10, 0));
}

void AppTest::build_app(DateTime now) {
  app_.reset();
  clock_.set(now);
  dialogs_ = std::make_unique<DialogStandIns>(*tk_);
  app::Services services{&clock_, &browser_, &delivery_, &console_,
                         [this](std::chrono::milliseconds d) { pauses_ms_.push_back(static_cast<int>(d.count())); }};
  app_ = std::make_unique<app::RetentionFidelityApp>(*tk_, services);
}

void AppTest::TearDown() {
  app_.reset();
  TkTest::TearDown();
}

std::string AppTest::text_of(const std::string& widget) {
  return tk::cget(*tk_, widget, "-text");
}

void AppTest::screenshot(const std::string& name) {
  const char* dir = std::getenv("VT_SCREENSHOT_DIR");
  if (dir == nullptr || *dir == '\0') return;
  tk_->update();
  std::string path = std::string(dir) + "/" + name + ".png";
  std::string program = "import";
  std::string window_flag = "-window", root = "root";
  char* argv[] = {program.data(), window_flag.data(), root.data(), path.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "import", nullptr, nullptr, argv, environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
}

}  // namespace vt::testing
