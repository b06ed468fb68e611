// What the fuzz targets do with what the reader delivers: touch every byte of
// every cell (so the sanitizers see any view that outlived its buffer) and
// check the promises of SheetCallbacks.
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

  SheetCallbacks callbacks() {
    SheetCallbacks c;
    c.on_size_hint = [this](uint64_t) {
      if (hint_seen || headings_seen) std::abort();  // at most once, before the headings
      hint_seen = true;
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
      }
    };
    return c;
  }
};

}  // namespace vt::platform::fuzzing
