#include "platform/xlsx/inflate_pipeline.h"

#include <algorithm>
#include <utility>

namespace vt::platform::xlsx {

InflatePipeline::InflatePipeline(ZipArchive& archive, std::vector<uint64_t> parts, bool beside)
    : archive_(archive), parts_(std::move(parts)), beside_(beside) {
  buffers_.reserve(kBuffers);
  if (beside_) thread_ = PooledThread([this] { run(); });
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
  if (!beside_) ended_ = true;
  reader_.reset();
}

Result<InflatePipeline::Chunk> InflatePipeline::next() {
  if (!beside_) {
    bool more = true;
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!ready_.empty()) break;
      }
      // Past the last part, or stopped: a caller that asks again gets a
      // failure rather than waiting for ever.
      if (!more) return make_error("nothing more to inflate");
      more = step();
    }
  }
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
  // Inflating on the caller's thread, nothing would give a buffer back while
  // it waited: a caller that keeps them all gets another one.
  if ((small && buffers_.size() < pool) || (!beside_ && free_.empty())) {
    const size_t capacity = std::min(kFirstChunkSize << buffers_.size(), kChunkSize);
    buffers_.push_back(Buffer{std::unique_ptr<char[]>(new char[kHeadroom + capacity]), capacity});
    return static_cast<int>(buffers_.size() - 1);
  }
  // Woken once half the pool is free, not for every buffer given back: the
  // scanner then waits less for the wake-ups, and this thread sleeps less often.
  changed_.wait(lock,
                [this] { return cancelled_ || !beside_ || free_.size() >= refill_at(); });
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
  while (step()) {
  }
  reader_.reset();
}

bool InflatePipeline::step() {
  if (ended_) return false;
  if (part_ == parts_.size()) {
    ended_ = true;
    return false;
  }
  if (!reader_) {
    Result<PartReader> reader = archive_.open_part(parts_[part_]);
    if (!reader) {
      ended_ = true;
      push(Item{Chunk{}, reader.error()});
      return false;
    }
    reader_.emplace(std::move(*reader));
  }
  const int buffer = take_free_buffer();
  if (buffer < 0) {
    ended_ = true;
    return false;
  }
  char* data = buffers_[static_cast<size_t>(buffer)].bytes.get() + kHeadroom;
  const size_t capacity = buffers_[static_cast<size_t>(buffer)].capacity;
  // Fill the whole chunk: fewer, larger pieces for the scanner.
  size_t filled = 0;
  while (filled < capacity) {
    Result<size_t> n = reader_->read(data + filled, capacity - filled);
    if (!n) {
      ended_ = true;
      push(Item{Chunk{}, n.error()});
      return false;
    }
    if (*n == 0) break;
    filled += *n;
  }
  const size_t part = part_;
  if (filled == 0) {
    release(Chunk{part, nullptr, 0, buffer});
  } else if (!push(Item{Chunk{part, data, filled, buffer}, std::nullopt})) {
    ended_ = true;
    return false;
  }
  if (filled == capacity) return true;
  // The part has ended.
  reader_.reset();
  ++part_;
  if (!push(Item{Chunk{part, nullptr, 0, -1}, std::nullopt})) {
    ended_ = true;
    return false;
  }
  return true;
}

}  // namespace vt::platform::xlsx
