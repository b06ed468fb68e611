// Whatever the user picks in an open dialog, the window answers: a named
// pipe or a device chosen as a purchase workbook or a restricted list is
// refused at once (opening one for reading would wait for a writer, with the
// window frozen).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "gui_fixture.h"
#include "platform/testing/temp_dir.h"

namespace vt::testing {
namespace {

// While it lives, a thread that opens `pipe` for writing if nothing has
// come back from it after five seconds: a read that waits on the pipe ends
// then (and its test fails) instead of hanging.
class PipeWriterLater {
 public:
  explicit PipeWriterLater(std::string pipe)
      : pipe_(std::move(pipe)), thread_([this] {
          for (int i = 0; i < 500 && !done_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          if (done_) return;
          const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
          if (fd >= 0) ::close(fd);
        }) {}
  ~PipeWriterLater() {
    done_ = true;
    thread_.join();
  }

 private:
  std::string pipe_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

using ChosenFiles = AppTest;

TEST_F(ChosenFiles, APipeOrADeviceIsRefusedAsWorkbookAndAsRestrictedList) {
  platform::testing::TempDir dir;
  const std::string pipe = dir.file("compras.xlsx");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const char* button : {"📂 Examinar Archivos", "📋 Cargar restringidos"}) {
    for (const std::string& path : {pipe, std::string("/dev/zero")}) {
      dialogs_->clear();
      dialogs_->answer_open_file(path);
      {
        PipeWriterLater rescue(pipe);
        tk_->call({find_by_text(".", button), "invoke"});
      }
      const std::vector<DialogCall> boxes = dialogs_->messages();
      ASSERT_EQ(boxes.size(), 1u) << button;
      EXPECT_EQ(boxes[0].title(), "Error");
      EXPECT_EQ(boxes[0].message(), "No se pudo cargar el archivo: no se pudo abrir el archivo " +
                                        path + ": no es un archivo normal")
          << button;
    }
  }
  EXPECT_EQ(app().df_compras, nullptr);
  EXPECT_TRUE(app().numeros_restringidos.empty());
}

}  // namespace
}  // namespace vt::testing
