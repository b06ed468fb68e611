// Inflating parts on a thread of its own while the caller's thread scans
// them: the inflating thread fills fixed buffers from a small pool and queues
// them; the caller takes them in order and gives them back. Memory stays at
// the pool's size whatever the parts hold. Or, where another thread would
// only take turns with the load's other helpers, inflating on the caller's
// thread as it asks for each chunk (see InflatePipeline's constructor).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/parallel.h"
#include "base/result.h"
#include "platform/xlsx/zip_archive.h"

namespace vt::platform::xlsx {

class InflatePipeline {
 public:
  // Buffers are made as needed, the first ones small (a small workbook needs
  // one or two), the later ones up to kChunkSize. Inflating outruns scanning,
  // so the pool is always full, and every buffer is fresh memory to map: it
  // stays at kFewBuffers (240 KiB) until kDeepAfter bytes have been inflated.
  // A long read then earns the whole pool, so that the scanner has chunks in
  // hand while the inflating thread waits for a processor.
  static constexpr size_t kFirstChunkSize = 16 * 1024;
  static constexpr size_t kChunkSize = 256 * 1024;
  // Bytes before each chunk the consumer may overwrite (see XmlScanner::feed).
  static constexpr size_t kHeadroom = 4 * 1024;
  static constexpr size_t kFewBuffers = 4;
  static constexpr size_t kBuffers = 8;
  static constexpr uint64_t kDeepAfter = 4 * 1024 * 1024;

  struct Chunk {
    size_t part = 0;  // position in the list of parts given
    char* data = nullptr;
    size_t size = 0;  // 0 marks the end of the part
    int buffer = -1;  // to give back; -1 for end marks
  };

  // Starts inflating `parts` of `archive`, in order. The archive must not be
  // used by anyone else until the pipeline is stopped or destroyed.
  // `beside`: on a pooled thread; otherwise each chunk is inflated by next(),
  // on the caller's thread.
  InflatePipeline(ZipArchive& archive, std::vector<uint64_t> parts, bool beside = true);
  ~InflatePipeline();

  // The next chunk, or the failure that ended inflating. Blocks.
  Result<Chunk> next();
  // Gives a chunk's buffer back for reuse.
  void release(const Chunk& chunk);
  // Stops the inflating thread and waits for it; the archive is free again.
  void stop();

 private:
  struct Item {
    Chunk chunk;
    std::optional<Error> error;
  };

  void run();
  // Inflates the next chunk of the parts (with the end mark of its part,
  // when it is the last) or meets the failure that ends inflating, and
  // queues what it made. False once nothing more will come.
  bool step();
  bool push(Item item);
  int take_free_buffer();
  // How many free buffers wake the inflating thread when it waits for one.
  size_t refill_at() const;

  ZipArchive& archive_;
  std::vector<uint64_t> parts_;
  const bool beside_;
  // Where inflating is: the part and its reader while it is open. The
  // inflating thread's alone, or the caller's where there is none.
  size_t part_ = 0;
  std::optional<PartReader> reader_;
  bool ended_ = false;
  struct Buffer {
    std::unique_ptr<char[]> bytes;  // kHeadroom, then `capacity` bytes of chunk
    size_t capacity;
  };
  std::vector<Buffer> buffers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> ready_;
  std::vector<int> free_;
  bool cancelled_ = false;
  uint64_t inflated_ = 0;  // bytes handed out so far, all parts
  PooledThread thread_;
};

}  // namespace vt::platform::xlsx
