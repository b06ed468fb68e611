// Closing the main window during a send, in a real process: the program
// (tests/send_harness.cpp) starts as it does for real, with a send whose
// waits are real but short.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/testing/temp_dir.h"
#include "platform/workbook.h"
#include "x11_close.h"

extern char** environ;

namespace vt::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The "Telefono" column of a workbook's first sheet.
std::vector<std::string> telefonos_de(const std::string& path) {
  std::vector<std::string> phones;
  size_t column = 0;
  platform::SheetCallbacks callbacks;
  callbacks.on_headings = [&](const std::vector<std::string>& headings) {
    column = std::find(headings.begin(), headings.end(), "Telefono") - headings.begin();
    return column < headings.size();
  };
  callbacks.on_row = [&](std::span<const CellRef> cells) {
    phones.push_back(cell_text(cells[column]));
  };
  const auto read = platform::read_first_sheet(path, callbacks);
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().message);
  return phones;
}

class Harness {
 public:
  Harness(const platform::testing::TempDir& dir, int customers, double scale)
      : records(dir.file("envios")), keys(dir.file("teclas.txt")), output(dir.file("salida.txt")) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> args = {VT_SEND_HARNESS, records, keys, std::to_string(customers),
                                     std::to_string(scale)};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, VT_SEND_HARNESS, &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Harness() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  // Waits up to `limit` for the process to end; its exit status, or -1.
  int wait_exit(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
  }

  const std::string records, keys, output;

 private:
  pid_t pid_ = 0;
};

TEST(SendClose, ClosingTheWindowMidSendEndsAtOnceAndTheRecordHoldsEverySentMessage) {
  platform::testing::TempDir dir;
  // Each message takes about a quarter of a second.
  Harness harness(dir, 40, 0.005);
  ASSERT_TRUE(harness.started());
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (lines_of(harness.keys).size() < 3 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(lines_of(harness.keys).size(), 3u) << platform::testing::read_file(harness.output);

  // The close comes right after the third key, while that message's tab is
  // still open: sent, but not yet noted in the record.
  ASSERT_TRUE(close_window_titled("VELORIN TAMBRIX - Panel de Retención y Fidelización"));
  const auto closed = Clock::now();
  const int status = harness.wait_exit(std::chrono::seconds(5));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed);
  EXPECT_EQ(status, 0) << platform::testing::read_file(harness.output);
  EXPECT_LT(took.count(), 1000);
  RecordProperty("exit_ms", static_cast<int>(took.count()));

  // Every send key pressed before the close is in the record; nothing more.
  std::vector<std::string> pressed;
  for (const std::string& numero : lines_of(harness.keys)) {
    ASSERT_TRUE(numero.starts_with("+57")) << numero;
    pressed.push_back(numero.substr(3));
  }
  EXPECT_LT(pressed.size(), 40u);  // the send was cut short
  std::vector<std::string> records;
  for (const auto& entry : std::filesystem::directory_iterator(harness.records)) {
    records.push_back(entry.path().string());
  }
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(telefonos_de(records[0]), pressed);
}

}  // namespace
}  // namespace vt::testing
