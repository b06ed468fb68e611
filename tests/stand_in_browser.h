// Test support for the real delivery facility: the stand-in browser in
// tests/stand_in_browser/ (a wish script installed there as `xdg-open`) and
// what a test needs around it.
//
// A StandInBrowser puts that folder first on the PATH and points the stand-in
// at a fresh log, so that every `xdg-open URL` of the code under test opens a
// window titled like a WhatsApp Web tab, which takes the keyboard focus,
// records the keys it gets and closes on Ctrl+W. The test reads the log to
// see what arrived. Stand-ins still open when the object goes are killed.
//
// Needs an X display (the GUI tests run under Xvfb). One per test, on the
// test's thread.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dispatch/sleeper.h"
#include "platform/testing/temp_dir.h"

namespace vt::testing {

// One line of the stand-in's log.
struct StandInEvent {
  pid_t pid = 0;
  std::string kind;  // "opened", "ready", "key", "closed"
  std::string text;  // the address for "opened", the key for "key"
};

// The bytes that %XX escapes stand for; other characters as they are.
inline std::string percent_decode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
        hex(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The raw value of the query parameter `name` of `url`, if present.
inline std::optional<std::string> query_value(std::string_view url, std::string_view name) {
  size_t query = url.find('?');
  if (query == std::string_view::npos) return std::nullopt;
  std::string_view rest = url.substr(query + 1);
  while (true) {
    size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name &&
        pair[name.size()] == '=') {
      return std::string(pair.substr(name.size() + 1));
    }
    if (amp == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(amp + 1);
  }
}

// One stand-in window, put together from its log lines.
struct StandInWindow {
  pid_t pid = 0;
  std::string address;
  bool ready = false;
  bool closed = false;
  std::vector<std::string> keys;
};

class StandInBrowser {
 public:
  static constexpr std::chrono::milliseconds kTimeout{15000};

  StandInBrowser() {
    if (const char* path = std::getenv("PATH")) old_path_ = path;
    const std::string folder = std::string(VT_TESTS_DIR) + "/stand_in_browser";
    setenv("PATH", (folder + ":" + old_path_.value_or("/usr/bin:/bin")).c_str(), 1);
    setenv(kLogVariable, log_path().c_str(), 1);
  }
  ~StandInBrowser() {
    kill_open_windows();
    if (old_path_) setenv("PATH", old_path_->c_str(), 1);
    unsetenv(kLogVariable);
  }
  StandInBrowser(const StandInBrowser&) = delete;
  StandInBrowser& operator=(const StandInBrowser&) = delete;

  std::string log_path() const { return dir_.file("stand-in.log"); }

  // Every event logged so far, in order.
  std::vector<StandInEvent> events() const {
    std::vector<StandInEvent> events;
    std::istringstream lines(platform::testing::read_file(log_path()));
    std::string line;
    while (std::getline(lines, line)) {
      StandInEvent event;
      size_t space1 = line.find(' ');
      if (space1 == std::string::npos) continue;
      event.pid = static_cast<pid_t>(std::atol(line.substr(0, space1).c_str()));
      size_t space2 = line.find(' ', space1 + 1);
      event.kind = line.substr(space1 + 1, space2 == std::string::npos ? std::string::npos
                                                                       : space2 - space1 - 1);
      if (space2 != std::string::npos) event.text = unescape(line.substr(space2 + 1));
      events.push_back(std::move(event));
    }
    return events;
  }
  // The texts of the events of one kind, in order.
  std::vector<std::string> texts(std::string_view kind) const {
    std::vector<std::string> out;
    for (const StandInEvent& e : events()) {
      if (e.kind == kind) out.push_back(e.text);
    }
    return out;
  }
  std::vector<std::string> addresses() const { return texts("opened"); }
  // The stand-ins in the order they opened, each with what it logged.
  std::vector<StandInWindow> windows() const {
    std::vector<StandInWindow> windows;
    for (const StandInEvent& e : events()) {
      if (e.kind == "opened") {
        windows.push_back({e.pid, e.text, false, false, {}});
        continue;
      }
      // The latest stand-in of that pid, should a pid come round again.
      for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
        if (w->pid != e.pid) continue;
        if (e.kind == "ready") w->ready = true;
        if (e.kind == "closed") w->closed = true;
        if (e.kind == "key") w->keys.push_back(e.text);
        break;
      }
    }
    return windows;
  }
  std::vector<std::string> keys() const { return texts("key"); }
  size_t count(std::string_view kind) const { return texts(kind).size(); }

  // Waits until `kind` has been logged `n` times or more; false on timeout.
  bool wait_for(std::string_view kind, size_t n = 1,
                std::chrono::milliseconds timeout = kTimeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (count(kind) < n) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // Kills the stand-ins that opened and have not closed, and waits until
  // they are gone.
  void kill_open_windows() const {
    std::set<pid_t> open;
    for (const StandInEvent& e : events()) {
      if (e.kind == "opened") open.insert(e.pid);
      if (e.kind == "closed") open.erase(e.pid);
    }
    for (pid_t pid : open) {
      if (pid > 0) ::kill(pid, SIGKILL);
    }
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    for (pid_t pid : open) {
      // Reaped here, or by the browser opener's own reaper. A stand-in
      // started by another process (a harness that has ended) is reaped by
      // whoever adopted it; as a zombie it holds no window any more.
      while (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0 &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      while (pid > 0 && ::kill(pid, 0) == 0 && !is_zombie(pid) &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  }

 private:
  static constexpr const char* kLogVariable = "VT_STAND_IN_BROWSER_LOG";

  static bool is_zombie(pid_t pid) {
    // /proc/<pid>/stat: "pid (name) state ...", the name possibly holding spaces.
    const std::string stat =
        platform::testing::read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t name_end = stat.rfind(')');
    return name_end != std::string::npos && name_end + 2 < stat.size() &&
           stat[name_end + 2] == 'Z';
  }

  static std::string unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\\' || i + 1 == text.size()) {
        out.push_back(text[i]);
        continue;
      }
      char c = text[++i];
      out.push_back(c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c);
    }
    return out;
  }

  platform::testing::TempDir dir_;
  std::optional<std::string> old_path_;
};

// A sleeper for the facility's waits that never sleeps: each wait runs the
// next scripted step instead (wait for the stand-in to be ready, move the
// focus, ...), and passes at once when no step is left. A step returning
// false stands for a stop requested during that wait.
class ScriptedSleeper final : public Sleeper {
 public:
  using Step = std::function<bool()>;
  void then(Step step) { steps_.push_back(std::move(step)); }

  bool sleep(std::chrono::milliseconds duration) override {
    waits.push_back(duration);
    if (stopped_) return false;
    if (steps_.empty()) return true;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    stopped_ = !step();
    return !stopped_;
  }
  bool stop_requested() const override { return stopped_; }

  std::vector<std::chrono::milliseconds> waits;  // the waits asked for, in order

 private:
  std::deque<Step> steps_;
  bool stopped_ = false;
};

}  // namespace vt::testing
