/*
 * Streams one archive part through expat and hands each element to a SmallPartHandler.
 * parse_small_part reads a block, feeds it to the parser, and expat calls back into on_start and
 * on_end, which share a ParseState holding the depth and the reason for a stop. A callback cannot
 * return an error, so it records a reason there and parse_small_part picks it up once XML_Parse
 * fails. Handlers look attributes up through XmlAttributes, which splits names on demand.
 */
#include "platform/xlsx/small_part.h"

#include <expat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/xlsx/read_errors.h"
#include "platform/xlsx/xml_scanner.h"

namespace vt::platform::xlsx {
namespace {

constexpr char kNamespaceSeparator = '\x01';
constexpr size_t kReadSize = 16 * 1024;

struct ParseState {
  XML_Parser parser;
  SmallPartHandler* handler;
  int depth = 0;
  std::string stop_reason;

  void stop(std::string reason) {
    // The first reason wins: expat may still make a callback or two after being stopped, and those
    // must not replace it.
    if (stop_reason.empty()) stop_reason = std::move(reason);
    // XML_FALSE makes the stop final, so XML_Parse returns an error. The callback itself keeps
    // running, which is why on_start returns right after calling this.
    XML_StopParser(parser, XML_FALSE);
  }
};

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* state = static_cast<ParseState*>(data);
  if (++state->depth > kMaxXmlDepth) {
    state->stop("anidamiento de más de 256 niveles");
    return;
  }
  state->handler->start(split_name(name), XmlAttributes(attributes), state->depth);
}

void XMLCALL on_end(void* data, const XML_Char* /*name*/) {
  auto* state = static_cast<ParseState*>(data);
  state->handler->end(state->depth);
  // Lowered only after the handler has run, so that end gets the same depth its start got.
  --state->depth;
}

void XMLCALL on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  static_cast<ParseState*>(data)->stop("declaración DOCTYPE no permitida");
}

void XMLCALL on_entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                       const XML_Char*, const XML_Char*, const XML_Char*) {
  static_cast<ParseState*>(data)->stop("declaración de entidad no permitida");
}

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

}  // namespace

// Both views point into `name`, so they last no longer than expat's string, that is, the callback.
XmlName split_name(const char* name) {
  std::string_view text(name);
  size_t separator = text.find(kNamespaceSeparator);
  if (separator == std::string_view::npos) return XmlName{{}, text};
  return XmlName{text.substr(0, separator), text.substr(separator + 1)};
}

const char* XmlAttributes::find(std::string_view local, std::string_view uri) const {
  for (const char** p = pairs_; p[0] != nullptr; p += 2) {
    XmlName name = split_name(p[0]);
    // An empty `uri` is compared too: find("id") passes over r:id, whose namespace is not empty.
    if (name.local == local && name.uri == uri) return p[1];
  }
  return nullptr;
}

const char* XmlAttributes::find_namespaced(std::string_view local) const {
  for (const char** p = pairs_; p[0] != nullptr; p += 2) {
    XmlName name = split_name(p[0]);
    if (name.local == local && !name.uri.empty()) return p[1];
  }
  return nullptr;
}

Status parse_small_part(ZipArchive& archive, uint64_t index, SmallPartHandler& handler) {
  const std::string& part = archive.name(index);
  Result<PartReader> reader = archive.open_part(index);
  if (!reader) return reader.error();
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(
      XML_ParserCreateNS(nullptr, kNamespaceSeparator));
  if (!parser) return make_error("memoria insuficiente para leer " + part);
  ParseState state{parser.get(), &handler, 0, {}};
  XML_SetUserData(parser.get(), &state);
  XML_SetElementHandler(parser.get(), on_start, on_end);
  XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);
  XML_SetEntityDeclHandler(parser.get(), on_entity);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

  std::vector<char> buffer(kReadSize);
  for (;;) {
    Result<size_t> n = reader->read(buffer.data(), buffer.size());
    if (!n) return n.error();
    // A read of zero bytes is the end of the part. It still goes to XML_Parse as the final call,
    // where a document cut short or empty is refused.
    const bool last = *n == 0;
    if (XML_Parse(parser.get(), buffer.data(), static_cast<int>(*n), last) != XML_STATUS_OK) {
      const uint64_t line = XML_GetCurrentLineNumber(parser.get());
      if (!state.stop_reason.empty()) return damaged_part(part, line, state.stop_reason);
      return damaged_part(part, line, "XML mal formado");
    }
    if (last) return Ok{};
  }
}

}  // namespace vt::platform::xlsx
