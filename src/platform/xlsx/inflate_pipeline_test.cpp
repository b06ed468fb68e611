// The inflating thread runs ahead of its consumer by whole buffers and is
// woken only once half its pool is free again: every byte of every part
// must still arrive, in order, whether the consumer keeps up or stops early.
#include "platform/xlsx/inflate_pipeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/zip_builder.h"

namespace vt::platform::xlsx {
namespace {

// Numbered lines: quick to deflate, and any byte out of place shows.
std::string numbered_text(size_t bytes, uint32_t seed) {
  std::string text;
  text.reserve(bytes + 32);
  for (uint32_t line = seed; text.size() < bytes; ++line) text += "<row r=\"" + std::to_string(line) + "\"/>\n";
  text.resize(bytes);
  return text;
}

TEST(InflatePipeline, EveryPartArrivesWholeAndInOrder) {
  // Past kDeepAfter, so the pool grows to all its buffers and the inflating
  // thread waits for them; a small part and an empty one after it.
  const std::vector<std::string> contents = {
      numbered_text(InflatePipeline::kDeepAfter + 3 * InflatePipeline::kChunkSize + 17, 1),
      numbered_text(1000, 2), ""};
  std::vector<testing::ZipEntry> entries;
  for (size_t i = 0; i < contents.size(); ++i) {
    entries.push_back({"part" + std::to_string(i), contents[i], i == 1});
  }
  const std::string bytes = testing::make_zip(entries);
  Result<ZipArchive> archive = ZipArchive::open_memory(bytes);
  ASSERT_TRUE(archive.ok());
  std::vector<uint64_t> parts;
  for (size_t i = 0; i < contents.size(); ++i) parts.push_back(*archive->find(entries[i].name));

  InflatePipeline pipeline(*archive, parts);
  std::vector<std::string> got(contents.size());
  size_t ended = 0;
  while (ended < contents.size()) {
    Result<InflatePipeline::Chunk> chunk = pipeline.next();
    ASSERT_TRUE(chunk.ok());
    ASSERT_EQ(chunk->part, ended);
    if (chunk->size == 0) {
      ++ended;
      continue;
    }
    got[chunk->part].append(chunk->data, chunk->size);
    pipeline.release(*chunk);
  }
  for (size_t i = 0; i < contents.size(); ++i) EXPECT_TRUE(got[i] == contents[i]) << i;
}

TEST(InflatePipeline, StopsWhileItsThreadWaitsForBuffers) {
  const std::string bytes =
      testing::make_zip({{"big", numbered_text(InflatePipeline::kChunkSize * 8, 3)}});
  Result<ZipArchive> archive = ZipArchive::open_memory(bytes);
  ASSERT_TRUE(archive.ok());
  InflatePipeline pipeline(*archive, {*archive->find("big")});
  // Three chunks taken and given back, a fourth kept: the thread soon waits
  // for a free buffer, and must end when told to.
  for (int i = 0; i < 3; ++i) {
    Result<InflatePipeline::Chunk> chunk = pipeline.next();
    ASSERT_TRUE(chunk.ok());
    pipeline.release(*chunk);
  }
  Result<InflatePipeline::Chunk> kept = pipeline.next();
  ASSERT_TRUE(kept.ok());
  pipeline.stop();
}

}  // namespace
}  // namespace vt::platform::xlsx
