/*
 * Writes real files into a temporary folder and checks what read_small_file gives back for them.
 * The first test covers content that must come back unchanged, and the second covers each kind of
 * refusal by its exact Spanish text.
 */
#include "platform/small_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/testing/temp_dir.h"

namespace vt::platform {
namespace {

using testing::TempDir;
using testing::write_file;

TEST(SmallFile, ReadsWholeFilesUpToTheLimit) {
  TempDir dir;
  const std::string path = dir.file("borrador.json");
  // The explicit length of 10 keeps the NUL and the 0xFF, and equals the limit, which is still
  // accepted.
  const std::string bytes("{\"a\": 1}\0\xFF", 10);
  write_file(path, bytes);
  Result<std::string> read = read_small_file(path, 10);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, bytes);

  write_file(path, "");
  EXPECT_EQ(*read_small_file(path, 10), "");
}

TEST(SmallFile, RefusesWhatIsNoSmallRegularFile) {
  TempDir dir;
  const std::string big = dir.file("grande.json");
  write_file(big, std::string(1024 * 1024 + 1, ' '));
  // 1,048,576 divides evenly into MiB, so the limit prints as "1 MiB"; 100 prints as bytes.
  EXPECT_EQ(read_small_file(big, 1024 * 1024).error().message,
            "el archivo " + big + " ocupa más de 1 MiB");
  EXPECT_EQ(read_small_file(big, 100).error().message,
            "el archivo " + big + " ocupa más de 100 bytes");

  EXPECT_EQ(read_small_file(dir.file("nada.json"), 100).error().message,
            "no se pudo abrir " + dir.file("nada.json") + ": no existe");
  // Opening a folder for reading succeeds, so this text comes from the check after fstat.
  EXPECT_EQ(read_small_file(dir.path().string(), 100).error().message,
            "no se pudo abrir " + dir.path().string() + ": es una carpeta");
  // A pipe without a writer would block a plain open or read forever.
  const std::string pipe = dir.file("tubo.json");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(read_small_file(pipe, 100).error().message,
            "no se pudo abrir " + pipe + ": no es un archivo normal");
  // The device reports no size, so only the file type check refuses it.
  EXPECT_EQ(read_small_file("/dev/zero", 100).error().message,
            "no se pudo abrir /dev/zero: no es un archivo normal");
}

}  // namespace
}  // namespace vt::platform
