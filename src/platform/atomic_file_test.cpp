#include "platform/atomic_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/testing/temp_dir.h"

namespace vt::platform {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// The real operations, except one step that fails with `error_number`.
class FailingOperations : public FileOperations {
 public:
  enum Step { kNone, kMakeTemporary, kFirstClose, kOpenForSync, kSync, kSecondClose, kRename };
  FailingOperations(Step step, int error_number) : step_(step), error_(error_number) {}

  int make_temporary(std::string& pattern) override {
    return step_ == kMakeTemporary ? fail() : FileOperations::make_temporary(pattern);
  }
  int open_for_sync(const std::string& path) override {
    return step_ == kOpenForSync ? fail() : FileOperations::open_for_sync(path);
  }
  int sync(int fd) override { return step_ == kSync ? fail() : FileOperations::sync(fd); }
  int close(int fd) override {
    ++closes_;
    const bool failing =
        (step_ == kFirstClose && closes_ == 1) || (step_ == kSecondClose && closes_ == 2);
    // A failed close still releases the descriptor, as close(2) does.
    const int result = FileOperations::close(fd);
    return failing ? fail() : result;
  }
  int rename(const std::string& from, const std::string& to) override {
    return step_ == kRename ? fail() : FileOperations::rename(from, to);
  }

 private:
  int fail() {
    errno = error_;
    return -1;
  }
  Step step_;
  int error_;
  int closes_ = 0;
};

Status write_new(const std::string& path, FileOperations& ops) {
  return write_file_atomically(
      path,
      [](const std::string& temp) {
        write_file(temp, "contenido nuevo");
        return Status(Ok{});
      },
      ops);
}

TEST(AtomicFile, ReplacesTheTargetAndLeavesNothingElse) {
  TempDir dir;
  const std::string path = dir.file("informe.txt");
  write_file(path, "viejo");
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(write_text_file_atomically(path, "nuevo\ncontenido").ok());
  EXPECT_EQ(read_file(path), "nuevo\ncontenido");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"informe.txt"});
  struct stat info {};
  ::stat(path.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // the replaced file's permissions are kept

  const std::string fresh = dir.file("nuevo.txt");
  ASSERT_TRUE(write_text_file_atomically(fresh, "").ok());
  EXPECT_EQ(read_file(fresh), "");
  ::stat(fresh.c_str(), &info);
  EXPECT_NE(info.st_mode & 0044, 0u);  // not the private mode of a temporary file
}

TEST(AtomicFile, AFailingStepLeavesTheTargetByteIdentical) {
  struct Case {
    FailingOperations::Step step;
    int error_number;
    std::string message;
  } cases[] = {
      {FailingOperations::kMakeTemporary, EACCES,
       "no se pudo crear un archivo temporal en la carpeta {dir}: permiso denegado"},
      {FailingOperations::kFirstClose, EIO, "no se pudo escribir {path}: error de entrada/salida"},
      {FailingOperations::kOpenForSync, EMFILE,
       "no se pudo escribir {path}: demasiados archivos abiertos"},
      {FailingOperations::kSync, ENOSPC,
       "no se pudo escribir {path}: no queda espacio en el disco"},
      {FailingOperations::kSecondClose, EDQUOT,
       "no se pudo escribir {path}: se superó la cuota de disco"},
      {FailingOperations::kRename, EBUSY, "no se pudo reemplazar {path}: el archivo está en uso"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("numeros.xlsx");
    const std::string old_bytes("PK\x03\x04 libro anterior\0\xFF", 22);
    write_file(path, old_bytes);
    FailingOperations ops(c.step, c.error_number);
    Status written = write_new(path, ops);
    ASSERT_FALSE(written) << c.step;
    std::string expected = c.message;
    expected.replace(expected.find('{'), expected.find('}') - expected.find('{') + 1,
                     expected.find("{dir}") != std::string::npos ? dir.path().string() : path);
    EXPECT_EQ(written.error().message, expected);
    EXPECT_EQ(read_file(path), old_bytes) << c.step;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"numeros.xlsx"}) << c.step;
  }
}

TEST(AtomicFile, AFailingProducerLeavesTheTargetAndNoTemporaryFile) {
  TempDir dir;
  const std::string path = dir.file("borrador.json");
  write_file(path, "{}");
  Status written = write_file_atomically(path, [](const std::string& temp) -> Status {
    write_file(temp, "{\"a\": ");  // half written, then the producer fails
    return make_error("sin memoria");
  });
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "sin memoria");
  EXPECT_EQ(read_file(path), "{}");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"borrador.json"});
}

TEST(AtomicFile, TargetsThatCannotBeReplaced) {
  TempDir dir;
  // A folder where the file should go: rename refuses, the folder stays.
  const std::string folder = dir.file("carpeta");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  write_file(folder + "/dentro.txt", "x");
  Status written = write_text_file_atomically(folder, "nuevo");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "no se pudo reemplazar " + folder + ": es una carpeta");
  EXPECT_EQ(read_file(folder + "/dentro.txt"), "x");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"carpeta"});

  const std::string nowhere = dir.file("no-existe/archivo.txt");
  written = write_text_file_atomically(nowhere, "nuevo");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "no se pudo crear un archivo temporal en la carpeta " +
                                         dir.file("no-existe") + ": no existe");
}

}  // namespace
}  // namespace vt::platform
