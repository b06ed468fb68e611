/*
 * Runs XmlScanner with a handler that writes its events to a log, then compares the log, the
 * refusal reason or the fault offset with what is expected. The tests go through scan(), which
 * cuts the text into pieces, feeds them until one is refused, and calls finish() only when none
 * was. Repeating a document with other piece sizes and headrooms shows whether the outcome depends
 * on where the input is cut.
 */
#include "platform/xlsx/xml_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt::platform::xlsx {
namespace {

// Writes every event down; adjacent text pieces are joined, since where text
// is split depends on the pieces the part arrives in.
class Recorder {
 public:
  bool start(std::string_view name, std::span<const XmlAttr> attrs, int depth) {
    // Text gathered so far came before this tag, so it has to reach the log first or the order of
    // events would be wrong.
    flush();
    std::string event = "<" + std::string(name) + "@" + std::to_string(depth);
    for (const XmlAttr& a : attrs) event += " " + std::string(a.name) + "=" + std::string(a.value);
    log.push_back(event + ">");
    // The event is logged before the refusal, so a stopped scan still shows the element that
    // stopped it.
    return name != "stop";
  }
  bool end(int depth) {
    flush();
    log.push_back("</@" + std::to_string(depth) + ">");
    return true;
  }
  bool text_wanted() const { return true; }
  bool text(std::string_view piece) {
    text_ += piece;
    return true;
  }
  std::string error_reason() const { return {}; }
  // Logs nothing when no text is pending, so two tags side by side leave no empty text event
  // between them.
  void flush() {
    if (!text_.empty()) log.push_back("'" + text_ + "'");
    text_.clear();
  }
  std::vector<std::string> log;

 private:
  std::string text_;
};

struct ScanOutcome {
  bool ok;
  std::vector<std::string> log;
  std::string reason;
  uint64_t offset = 0;
};

// Scans `xml` in pieces of `piece` bytes, each behind `headroom` spare bytes.
ScanOutcome scan(std::string_view xml, size_t piece, size_t headroom) {
  Recorder recorder;
  XmlScanner<Recorder> scanner(recorder);
  bool ok = true;
  for (size_t at = 0; ok && at < xml.size(); at += piece) {
    std::string_view part = xml.substr(at, piece);
    // A new buffer for each piece means the scanner cannot lean on the memory of an earlier one.
    // The '#' filler would show up in the events or cause a refusal if it were taken for input.
    std::string buffer(headroom, '#');
    buffer.append(part);
    ok = scanner.feed(buffer.data() + headroom, part.size(), headroom);
  }
  // Some faults show only at the end, such as "<a><b>" with both elements open. For an empty
  // document the loop never runs, and this call alone yields the refusal.
  if (ok) ok = scanner.finish();
  // A refused scan can end with text still pending, which would otherwise be missing from the log.
  recorder.flush();
  return {ok, recorder.log, scanner.error_reason(), scanner.error_offset()};
}

// Mixes the forms that a cut could break: a byte order mark, a '>' inside quotes, a comment
// holding tags, references, CDATA, a processing instruction and an empty element. The expected
// events drop the prefix of x:root, keep those of attribute names, and leave "&amp;" undecoded in
// the attribute value though references in text are decoded.
const char* const kDocument =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- a comment with <tags> -->\n"
    "<x:root xmlns:x=\"urn:x\" a='1 > 0' b=\"&amp;\">\n"
    "  <c r=\"A1\" t=\"s\"><v>12</v></c>\n"
    "  <t xml:space=\"preserve\">  Bogot&#225; &lt;&#x1F600;&gt; &quot;x&apos;</t>\n"
    "  <t><![CDATA[a <b> & c]]></t><?pi stuff?><empty/>\n"
    "</x:root>\n";

TEST(XmlScanner, SameEventsWhereverThePartIsSplit) {
  const ScanOutcome whole = scan(kDocument, 1 << 20, 0);
  ASSERT_TRUE(whole.ok) << whole.reason;
  const std::vector<std::string> expected = {
      "<root@1 xmlns:x=urn:x a=1 > 0 b=&amp;>",
      "'\n  '",
      "<c@2 r=A1 t=s>",
      "<v@3>",
      "'12'",
      "</@3>",
      "</@2>",
      "'\n  '",
      "<t@2 xml:space=preserve>",
      "'  Bogotá <\xF0\x9F\x98\x80> \"x''",
      "</@2>",
      "'\n  '",
      "<t@2>",
      "'a <b> & c'",
      "</@2>",
      "<empty@2>",
      "</@2>",
      "'\n'",
      "</@1>",
  };
  EXPECT_EQ(whole.log, expected);
  const std::string_view document(kDocument);
  // Sizes from 1 to one byte less than the document move the cuts through tags, references and
  // multi-byte characters. Headroom of 0 leaves no space before a piece, while 4096 is more than
  // the whole document.
  for (size_t piece = 1; piece < document.size(); ++piece) {
    for (size_t headroom : {size_t{0}, size_t{4}, size_t{4096}}) {
      const ScanOutcome split = scan(document, piece, headroom);
      ASSERT_TRUE(split.ok) << piece << "/" << headroom << ": " << split.reason;
      ASSERT_EQ(split.log, expected) << piece << "/" << headroom;
    }
  }
}

TEST(XmlScanner, RefusesWhatIsNotWellFormed) {
  struct Case {
    std::string xml;
    std::string reason;
  } cases[] = {
      {"<a><b></a></b>", "etiqueta de cierre </a> no corresponde a <b>"},
      {"<a><b>", "elemento <b> sin cerrar"},
      {"<a><b", "etiqueta sin terminar"},
      {"<a b=\"1></a>", "'<' dentro de un atributo"},
      {"<a><!-- never closed </a>", "etiqueta sin terminar"},
      {"", "la parte está vacía"},
      {"   ", "la parte está vacía"},
      {"</a>", "etiqueta de cierre </a> sin apertura"},
      {"hola<a/>", "texto fuera del elemento raíz"},
      {"<a/><b/>", "contenido después del elemento raíz"},
      {"<a/>x", "texto fuera del elemento raíz"},
      {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "declaración DOCTYPE no permitida"},
      {"<a><!ENTITY e \"x\"></a>", "declaración de entidad no permitida"},
      {"<a>&e;</a>", "referencia desconocida: &e;"},
      {"<a>&#0;</a>", "referencia desconocida: &#0;"},
      {"<a>&#xD800;</a>", "referencia desconocida: &#xD800;"},
      {"<a>& b</a>", "referencia mal formada"},
      {"<a>x &amp</a>", "referencia mal formada"},
      {"<a b=1/>", "valor de atributo sin comillas"},
      {"<a b=\"<\"/>", "'<' dentro de un atributo"},
      {"<a b=\"1\"c=\"2\"/>", "atributos sin separar"},
      {"<a b/>", "atributo sin valor"},
      {"< a/>", "etiqueta sin nombre"},
      {"<a><!x></a>", "marca no válida"},
  };
  for (const Case& c : cases) {
    // The longest case is under 1000 bytes, so the last size feeds it whole. The reason must be
    // the same for all three sizes.
    for (size_t piece : {size_t{1}, size_t{3}, size_t{1000}}) {
      const ScanOutcome outcome = scan(c.xml, piece, 16);
      EXPECT_FALSE(outcome.ok) << c.xml;
      EXPECT_EQ(outcome.reason, c.reason) << c.xml << " in pieces of " << piece;
    }
  }
}

TEST(XmlScanner, LimitsNestingTo256Levels) {
  std::string deep;
  for (int i = 0; i < 256; ++i) deep += "<a>";
  for (int i = 0; i < 256; ++i) deep += "</a>";
  EXPECT_TRUE(scan(deep, 1000, 0).ok);
  // One more pair around the 256 accepted levels makes 257, the first depth to be refused.
  const ScanOutcome deeper = scan("<a>" + deep + "</a>", 1000, 0);
  EXPECT_FALSE(deeper.ok);
  EXPECT_EQ(deeper.reason, "anidamiento de más de 256 niveles");
}

TEST(XmlScanner, ReportsTheOffsetOfAFault) {
  const std::string xml = "<a>\n<b>\n</c>";
  const ScanOutcome outcome = scan(xml, 2, 0);
  ASSERT_FALSE(outcome.ok);
  // The offset counts from the start of the document, not of the piece, and points at the '<' of
  // the faulty tag. Here that is byte 8, after two tags of three bytes and two newlines.
  EXPECT_EQ(outcome.offset, xml.find("</c>"));
}

TEST(XmlScanner, RefusesAnEndlessTagInsteadOfHoldingIt) {
  // The quote never closes, so the tag stays unfinished across several pieces of 256 KiB until the
  // limit is passed.
  std::string xml = "<a b=\"" + std::string(kMaxPendingMarkup + 10, 'x');
  const ScanOutcome outcome = scan(xml, 256 * 1024, 0);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.reason, "marca sin terminar de más de 1 MiB");
}

TEST(XmlScanner, StopsWhenTheHandlerSaysSo) {
  const ScanOutcome outcome = scan("<a><stop/><never/></a>", 1000, 0);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.reason, "");
  // Neither an end event for the stopped element nor the start of its sibling may follow the
  // refusal.
  EXPECT_EQ(outcome.log.back(), "<stop@2>");
}

}  // namespace
}  // namespace vt::platform::xlsx
