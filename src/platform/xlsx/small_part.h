// Parsing the small parts of a workbook (relationships, workbook, styles)
// with expat, streamed from the archive, under the same limits as the large
// parts: no DOCTYPE or entity declarations, nesting of at most 256 levels.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "platform/xlsx/zip_archive.h"

namespace vt::platform::xlsx {

// An element or attribute name split into namespace URI (empty when none) and
// local name.
struct XmlName {
  std::string_view uri;
  std::string_view local;
};

// Attributes of a start tag as expat gives them: name, value, name, value, ...,
// null. Names are in the "uri\x01local" form.
class XmlAttributes {
 public:
  explicit XmlAttributes(const char** pairs) : pairs_(pairs) {}
  // The value of the attribute with this local name and, when `uri` is given,
  // namespace; null when absent.
  const char* find(std::string_view local, std::string_view uri = {}) const;
  // Same, for any non-empty namespace (prefixed attributes like r:id).
  const char* find_namespaced(std::string_view local) const;

 private:
  const char** pairs_;
};

XmlName split_name(const char* name);

class SmallPartHandler {
 public:
  virtual ~SmallPartHandler() = default;
  // `depth` is 1 for the root element.
  virtual void start(XmlName name, const XmlAttributes& attributes, int depth) = 0;
  virtual void end(int /*depth*/) {}
};

// Parses the part at `index` of `archive`. Failures name the part and line.
Status parse_small_part(ZipArchive& archive, uint64_t index, SmallPartHandler& handler);

}  // namespace vt::platform::xlsx
