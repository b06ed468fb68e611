#include "platform/xlsx/inflate_pipeline.h"

#include <algorithm>
#include <utility>

namespace vt::platform::xlsx {

InflatePipeline::InflatePipeline(ZipArchive& archive, std::vector<uint64_t> parts)
    : archive_(archive), parts_(std::move(parts)) {
  buffers_.reserve(kBuffers);
  thread_ = PooledThread([this] { run(); });
}

InflatePipeline::~InflatePipeline() {
  stop();
}

void InflatePipeline::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

Result<InflatePipeline::Chunk> InflatePipeline::next() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !ready_.empty(); });
  Item item = std::move(ready_.front());
  ready_.pop_front();
  if (item.error) return *item.error;
  return item.chunk;
}

void InflatePipeline::release(const Chunk& chunk) {
  if (chunk.buffer < 0) return;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(chunk.buffer);
    wake = free_.size() == refill_at();
  }
  if (wake) changed_.notify_all();
}

size_t InflatePipeline::refill_at() const {
  return std::max<size_t>(1, buffers_.size() / 2);
}

int InflatePipeline::take_free_buffer() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The largest free buffer; while only small ones are free and the pool may
  // grow, a larger one is made, so that a long part soon moves in full chunks.
  auto largest = std::max_element(free_.begin(), free_.end(), [this](int a, int b) {
    return buffers_[static_cast<size_t>(a)].capacity < buffers_[static_cast<size_t>(b)].capacity;
  });
  const bool small =
      largest == free_.end() || buffers_[static_cast<size_t>(*largest)].capacity < kChunkSize;
  const size_t pool = inflated_ < kDeepAfter ? kFewBuffers : kBuffers;
  if (small && buffers_.size() < pool) {
    const size_t capacity = std::min(kFirstChunkSize << buffers_.size(), kChunkSize);
    buffers_.push_back(Buffer{std::unique_ptr<char[]>(new char[kHeadroom + capacity]), capacity});
    return static_cast<int>(buffers_.size() - 1);
  }
  // Woken once half the pool is free, not for every buffer given back: the
  // scanner then waits less for the wake-ups, and this thread sleeps less often.
  changed_.wait(lock, [this] { return cancelled_ || free_.size() >= refill_at(); });
  if (cancelled_) return -1;
  largest = std::max_element(free_.begin(), free_.end(), [this](int a, int b) {
    return buffers_[static_cast<size_t>(a)].capacity < buffers_[static_cast<size_t>(b)].capacity;
  });
  const int buffer = *largest;
  free_.erase(largest);
  return buffer;
}

bool InflatePipeline::push(Item item) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_) return false;
    inflated_ += item.chunk.size;
    ready_.push_back(std::move(item));
  }
  changed_.notify_all();
  return true;
}

void InflatePipeline::run() {
  for (size_t part = 0; part < parts_.size(); ++part) {
    Result<PartReader> reader = archive_.open_part(parts_[part]);
    if (!reader) {
      push(Item{Chunk{}, reader.error()});
      return;
    }
    for (;;) {
      const int buffer = take_free_buffer();
      if (buffer < 0) return;
      char* data = buffers_[static_cast<size_t>(buffer)].bytes.get() + kHeadroom;
      const size_t capacity = buffers_[static_cast<size_t>(buffer)].capacity;
      // Fill the whole chunk: fewer, larger pieces for the scanner.
      size_t filled = 0;
      while (filled < capacity) {
        Result<size_t> n = reader->read(data + filled, capacity - filled);
        if (!n) {
          push(Item{Chunk{}, n.error()});
          return;
        }
        if (*n == 0) break;
        filled += *n;
      }
      if (filled == 0) {
        release(Chunk{part, nullptr, 0, buffer});
        break;
      }
      if (!push(Item{Chunk{part, data, filled, buffer}, std::nullopt})) return;
      if (filled < capacity) break;
    }
    if (!push(Item{Chunk{part, nullptr, 0, -1}, std::nullopt})) return;
  }
}

}  // namespace vt::platform::xlsx
