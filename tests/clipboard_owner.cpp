/*
 * Runs a small wish script as a child process that claims the clipboard, and ties the child's life
 * to a pipe. The text goes in as an argument, readiness comes back over the child's output, and
 * closing its input makes it exit.
 */
#include "clipboard_owner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/tk/interp.h"

extern char** environ;

namespace vt::testing {
namespace {

// The text travels as hexadecimal digits, so that neither the script nor its
// arguments depend on the locale wish runs in. The program ends when its
// standard input closes.
constexpr const char* kOwnerScript = R"(wm withdraw .
set texto [encoding convertfrom utf-8 [binary format H* [lindex $argv 0]]]
clipboard clear
clipboard append -- $texto
update
puts listo
flush stdout
fileevent stdin readable exit
)";

std::string hex_of(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  // Unsigned, so a byte above 0x7F does not become a negative index: "ñ" (C3 B1) gives "c3b1".
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 0xF];
  }
  return hex;
}

// Reads what the program prints until it says it is ready, for at most ten seconds.
bool wait_for_ready(int from_child) {
  std::string said;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The word may arrive in pieces, so everything read is kept and searched; each round waits just
  // for what is left of the ten seconds.
  while (said.find("listo\n") == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{from_child, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[64];
    const ssize_t n = ::read(from_child, buffer, sizeof buffer);
    if (n <= 0) return false;
    said.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

ClipboardOwner::ClipboardOwner(const std::string& text) {
  const std::string script = folder_.file("duena_portapapeles.tcl");
  platform::testing::write_file(script, kOwnerScript);
  int input[2], output[2];
  // Close-on-exec keeps the child from inheriting the write end of its own input, which would hide
  // the end of file that makes it exit. The copies made by dup2 lose the flag and stay open.
  if (::pipe2(input, O_CLOEXEC) != 0) return;
  if (::pipe2(output, O_CLOEXEC) != 0) {
    ::close(input[0]);
    ::close(input[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  std::string program = "wish", hex = hex_of(text);
  char* argv[] = {program.data(), const_cast<char*>(script.c_str()), hex.data(), nullptr};
  const bool started = posix_spawnp(&pid_, "wish", &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output[1]);
  to_child_ = input[1];
  // The destructor waits for and kills a positive pid_, so a failed start must not leave one.
  if (!started) pid_ = -1;
  // Our copy of the output's write end is closed by now; held open, it would keep a dead child
  // from showing as end of file.
  ready_ = started && wait_for_ready(output[0]);
  ::close(output[0]);
}

ClipboardOwner::~ClipboardOwner() {
  if (to_child_ >= 0) ::close(to_child_);
  if (pid_ <= 0) return;
  // 200 checks 10 ms apart give the program about two seconds to exit by itself before it is
  // killed.
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

bool ClipboardOwner::wait_until_pasteable(tk::Interp& tk) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    if (tk.try_call({"selection", "get", "-selection", "CLIPBOARD", "-type", "UTF8_STRING"})) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace vt::testing
