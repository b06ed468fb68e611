// What the fuzz targets do with what the reader delivers: touch every byte of
// every cell (so the sanitizers see any view that outlived its buffer) and
// check the promises of SheetCallbacks. Views into the shared texts are also
// kept, and touched again once the read is over (touch_kept): the block must
// keep them valid.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "base/cell.h"
#include "platform/workbook.h"

namespace vt::platform::fuzzing {

struct SheetSink {
  size_t columns = 0;
  bool headings_seen = false;
  bool hint_seen = false;
  size_t checksum = 0;
  bool shared_seen = false;
  SharedTextBlock shared;
  std::vector<std::string_view> kept;
  static constexpr size_t kMostKept = 4096;

  SheetCallbacks callbacks() {
    SheetCallbacks c;
    c.on_size_hint = [this](uint64_t) {
      if (hint_seen || headings_seen) std::abort();  // at most once, before the headings
      hint_seen = true;
    };
    c.on_shared_texts = [this](SharedTextBlock texts) {
      if (shared_seen || headings_seen) std::abort();  // at most once, before the headings
      shared_seen = true;
      shared = std::move(texts);
    };
    c.on_headings = [this](const std::vector<std::string>& headings) {
      if (headings_seen) std::abort();  // headings come once
      headings_seen = true;
      columns = headings.size();
      for (const std::string& h : headings) checksum += h.size();
      return true;
    };
    c.on_row = [this](std::span<const CellRef> cells) {
      if (!headings_seen || cells.size() != columns) std::abort();
      for (const CellRef& cell : cells) {
        for (char ch : cell.text) checksum += static_cast<unsigned char>(ch);
        checksum += cell_text(cell).size();
        if (kept.size() < kMostKept && shared.holds(cell.text)) kept.push_back(cell.text);
      }
    };
    return c;
  }

  // Once the read has returned: the kept views still read as they did.
  void touch_kept() {
    for (std::string_view text : kept) {
      for (char ch : text) checksum += static_cast<unsigned char>(ch);
    }
  }
};

}  // namespace vt::platform::fuzzing
