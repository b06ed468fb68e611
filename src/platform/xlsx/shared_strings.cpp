#include "platform/xlsx/shared_strings.h"

#include <algorithm>
#include <cstring>

#include "platform/xlsx/cell_values.h"

namespace vt::platform::xlsx {

void SharedStrings::add(std::string_view text) {
  if (blocks_.empty() || text.size() > block_capacity_ - block_used_) {
    // Blocks grow from small (most tables are) to kBlockSize.
    const size_t next = blocks_.empty() ? kFirstBlockSize : std::min(block_capacity_ * 2, kBlockSize);
    block_capacity_ = std::max(next, text.size());
    blocks_.emplace_back(new char[block_capacity_]);
    block_used_ = 0;
  }
  char* place = blocks_.back().get() + block_used_;
  if (!text.empty()) std::memcpy(place, text.data(), text.size());
  block_used_ += text.size();
  strings_.emplace_back(place, text.size());
}

bool SharedStringsHandler::start(std::string_view local_name, std::span<const XmlAttr>,
                                 int depth) {
  Kind kind = kOther;
  if (depth == 1) {
    if (local_name != "sst") return fail("no es una tabla de textos compartidos");
    kind = kRoot;
  } else {
    switch (path_[depth - 1]) {
      case kRoot:
        if (local_name == "si") {
          kind = kItem;
          text_.clear();
        }
        break;
      case kItem:
        if (local_name == "t") kind = kItemText;
        else if (local_name == "r") kind = kRun;  // rPh (phonetic) stays kOther
        break;
      case kRun:
        if (local_name == "t") kind = kRunText;
        break;
      default:
        break;
    }
  }
  path_[depth] = kind;
  capturing_ = kind == kItemText || kind == kRunText;
  return true;
}

bool SharedStringsHandler::end(int depth) {
  const Kind kind = path_[depth];
  capturing_ = false;
  if (kind == kItem) {
    if (std::optional<std::string> problem = finish_cell_text(text_, 0)) return fail(*problem);
    table_.add(text_);
  }
  return true;
}

bool SharedStringsHandler::text(std::string_view piece) {
  if (text_.size() + piece.size() > kMaxRawCellBytes) {
    return fail("texto de celda de más de 32.767 caracteres");
  }
  text_.append(piece);
  return true;
}

bool SharedStringsHandler::fail(std::string reason) {
  error_ = std::move(reason);
  return false;
}

}  // namespace vt::platform::xlsx
