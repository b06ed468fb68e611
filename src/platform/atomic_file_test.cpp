#include "platform/atomic_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>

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

TEST(AtomicFile, EveryNameTheFolderTakesCanBeWritten) {
  // Names up to the 255 bytes a Linux folder takes, in letters of one, two
  // and four bytes; the temporary file's name must fit as well.
  std::string enes;
  for (int i = 0; i < 125; ++i) enes += "ñ";
  std::string emoji;
  for (int i = 0; i < 62; ++i) emoji += "🎉";
  const std::string names[] = {std::string(247, 'a') + ".txt", std::string(250, 'b') + ".xlsx",
                               enes + "a.txt", emoji + "ab.json"};
  for (const std::string& name : names) {
    ASSERT_LE(name.size(), 255u);
    ASSERT_GE(name.size(), 251u);
    TempDir dir;
    const Status written = write_text_file_atomically(dir.file(name), "contenido");
    ASSERT_TRUE(written) << name.size() << ": " << written.error().message;
    EXPECT_EQ(read_file(dir.file(name)), "contenido");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
  }

  // One byte more is too long for the folder: refused before anything is made.
  TempDir dir;
  const std::string too_long = dir.file(std::string(252, 'c') + ".txt");
  const Status written = write_text_file_atomically(too_long, "contenido");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message,
            "no se pudo escribir " + too_long + ": el nombre es demasiado largo");
  EXPECT_TRUE(dir.entries().empty());
}

TEST(AtomicFile, WritesThroughSymbolicLinksAndKeepsThem) {
  TempDir dir, elsewhere;
  std::filesystem::create_directory(dir.path() / "datos");
  const std::string real = dir.file("datos/informe.txt");
  write_file(real, "viejo");
  ::chmod(real.c_str(), 0604);
  // A chain: atajo.txt -> informe.txt (relative) -> datos/informe.txt.
  ASSERT_EQ(::symlink("datos/informe.txt", dir.file("informe.txt").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("informe.txt").c_str(), dir.file("atajo.txt").c_str()), 0);
  // One into another folder, one to a file not made yet, and a loop.
  write_file(elsewhere.file("lejos.txt"), "viejo");
  ASSERT_EQ(::symlink(elsewhere.file("lejos.txt").c_str(), dir.file("lejos.txt").c_str()), 0);
  ASSERT_EQ(::symlink("datos/nuevo.txt", dir.file("nuevo.txt").c_str()), 0);
  ASSERT_EQ(::symlink("bucle_b", dir.file("bucle_a").c_str()), 0);
  ASSERT_EQ(::symlink("bucle_a", dir.file("bucle_b").c_str()), 0);

  for (const char* link : {"atajo.txt", "informe.txt", "lejos.txt", "nuevo.txt"}) {
    ASSERT_TRUE(write_text_file_atomically(dir.file(link), std::string("por ") + link).ok())
        << link;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file(link))) << link;
    EXPECT_EQ(read_file(dir.file(link)), std::string("por ") + link);
  }
  EXPECT_EQ(read_file(real), "por informe.txt");
  struct stat info {};
  ::stat(real.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0604u);  // the file's own permissions stay
  EXPECT_EQ(read_file(elsewhere.file("lejos.txt")), "por lejos.txt");
  EXPECT_EQ(elsewhere.entries(), std::vector<std::string>{"lejos.txt"});
  EXPECT_EQ(read_file(dir.file("datos/nuevo.txt")), "por nuevo.txt");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"atajo.txt", "bucle_a", "bucle_b", "datos",
                                                     "informe.txt", "lejos.txt", "nuevo.txt"}));

  const Status looped = write_text_file_atomically(dir.file("bucle_a"), "x");
  ASSERT_FALSE(looped);
  EXPECT_EQ(looped.error().message, "no se pudo escribir " + dir.file("bucle_a") +
                                        ": hay demasiados enlaces simbólicos encadenados");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("bucle_a")));
}

}  // namespace
}  // namespace vt::platform
