// The inflating thread runs ahead of its consumer by whole buffers and is
// woken only once half its pool is free again: every byte of every part
// must still arrive, in order, whether the consumer keeps up or stops early,
// and so they must where the consumer's own thread inflates.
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

// Every chunk until the last part's end; a consumer that keeps its chunks
// gives them back only then.
Status take_all(InflatePipeline& pipeline, size_t parts, bool keep_chunks,
                std::vector<std::string>& got) {
  got.assign(parts, {});
  std::vector<InflatePipeline::Chunk> kept;
  size_t ended = 0;
  while (ended < parts) {
    Result<InflatePipeline::Chunk> chunk = pipeline.next();
    if (!chunk) return chunk.error();
    EXPECT_EQ(chunk->part, ended);
    if (chunk->size == 0) {
      ++ended;
      continue;
    }
    got[chunk->part].append(chunk->data, chunk->size);
    if (keep_chunks) {
      kept.push_back(*chunk);
    } else {
      pipeline.release(*chunk);
    }
  }
  for (const InflatePipeline::Chunk& chunk : kept) pipeline.release(chunk);
  return Ok{};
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

  // Inflated beside or by the consumer; on the consumer's thread, also by a
  // consumer that keeps every chunk (nothing may wait for one back).
  for (const auto& [beside, keep_chunks] : {std::pair{true, false}, std::pair{false, false},
                                           std::pair{false, true}}) {
    SCOPED_TRACE(::testing::Message() << "beside " << beside << ", keeping chunks " << keep_chunks);
    InflatePipeline pipeline(*archive, parts, beside);
    std::vector<std::string> got;
    const Status taken = take_all(pipeline, contents.size(), keep_chunks, got);
    ASSERT_TRUE(taken) << taken.error().message;
    for (size_t i = 0; i < contents.size(); ++i) EXPECT_TRUE(got[i] == contents[i]) << i;
  }
}

TEST(InflatePipeline, ADamagedPartEndsInflatingWithItsFailure) {
  const std::string good = numbered_text(200000, 5);
  std::string bytes = testing::make_zip(
      {{"good", good}, {"bad", numbered_text(InflatePipeline::kChunkSize * 4, 6)}});
  Result<ZipArchive> intact = ZipArchive::open_memory(bytes);
  ASSERT_TRUE(intact.ok());
  const uint64_t bad_index = *intact->find("bad");
  // The second entry's deflated bytes lie between the two local headers'
  // ends and the central directory: spoil some in their middle.
  const size_t second = bytes.find("bad", 30 + 4);
  const size_t directory = bytes.find("PK\x01\x02", second);
  ASSERT_NE(second, std::string::npos);
  ASSERT_LT(second + 1000, directory);
  for (size_t i = (second + directory) / 2; i < (second + directory) / 2 + 64; ++i) bytes[i] ^= 0x5a;
  for (const bool beside : {true, false}) {
    SCOPED_TRACE(beside);
    Result<ZipArchive> archive = ZipArchive::open_memory(bytes);
    ASSERT_TRUE(archive.ok());
    InflatePipeline pipeline(*archive, {*archive->find("good"), bad_index}, beside);
    std::vector<std::string> got;
    const Status taken = take_all(pipeline, 2, false, got);
    EXPECT_FALSE(taken);
    EXPECT_TRUE(got[0] == good);
    // Stopping after the failure, as the reader does, is safe.
    pipeline.stop();
  }
}

TEST(InflatePipeline, StopsWhileItsThreadWaitsForBuffers) {
  const std::string bytes =
      testing::make_zip({{"big", numbered_text(InflatePipeline::kChunkSize * 8, 3)}});
  Result<ZipArchive> archive = ZipArchive::open_memory(bytes);
  ASSERT_TRUE(archive.ok());
  for (const bool beside : {true, false}) {
    SCOPED_TRACE(beside);
    InflatePipeline pipeline(*archive, {*archive->find("big")}, beside);
    // Three chunks taken and given back, a fourth kept: the thread soon
    // waits for a free buffer, and must end when told to.
    for (int i = 0; i < 3; ++i) {
      Result<InflatePipeline::Chunk> chunk = pipeline.next();
      ASSERT_TRUE(chunk.ok());
      pipeline.release(*chunk);
    }
    Result<InflatePipeline::Chunk> kept = pipeline.next();
    ASSERT_TRUE(kept.ok());
    pipeline.stop();
    // Once stopped, nothing more comes (and nothing waits for it).
    if (!beside) {
      EXPECT_FALSE(pipeline.next());
    }
  }
}

}  // namespace
}  // namespace vt::platform::xlsx
