// Feeds an XML scanner the way the reader does: in pieces of `piece` bytes,
// each with writable headroom before it (the scanner may move the unfinished
// end of the previous piece there), then finishes it. Pieces of every size
// put element and attribute boundaries at every place a read can cut them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vt::platform::testing {

template <class Scanner>
bool feed_in_pieces(Scanner& scanner, std::string_view xml, size_t piece) {
  constexpr size_t kHeadroom = 64;
  for (size_t at = 0; at < xml.size(); at += piece) {
    const std::string_view part = xml.substr(at, piece);
    std::string buffer(kHeadroom, '#');
    buffer.append(part);
    if (!scanner.feed(buffer.data() + kHeadroom, part.size(), kHeadroom)) return false;
  }
  return scanner.finish();
}

}  // namespace vt::platform::testing
