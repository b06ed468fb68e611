/*
 * Turns sheet names into archive entries in two passes over small XML parts. A WorkbookPart
 * handler first collects the relationship ids of the sheets; WorkbookRelationships then finds the
 * targets and types of those ids. The order matters, since the second handler keeps only sheets
 * whose ids it was given. Each target is finally resolved against the workbook's own name and
 * looked up in the archive. The handlers count depth from 1 at the root element, so a relationship
 * sits at depth 2 and a sheet at depth 3.
 */
#include "platform/xlsx/package_parts.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/xlsx/read_errors.h"
#include "platform/xlsx/small_part.h"

namespace vt::platform::xlsx {
namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// An absent attribute counts as false, and so does any spelling other than "1" or "true".
bool attribute_true(const char* value) {
  return value != nullptr && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0);
}

// _rels/.rels: the main document.
class PackageRelationships : public SmallPartHandler {
 public:
  void start(XmlName name, const XmlAttributes& attributes, int depth) override {
    if (depth != 2 || name.local != "Relationship" || office_document) return;
    const char* type = attributes.find("Type");
    const char* target = attributes.find("Target");
    const char* mode = attributes.find("TargetMode");
    // Only the end of the type is compared, because the standard's strict and transitional
    // variants use different URIs before it. External targets are passed over, as they do not lie
    // in the package.
    if (type && target && !(mode && std::strcmp(mode, "External") == 0) &&
        ends_with(type, "/officeDocument")) {
      office_document = target;
    }
  }
  std::optional<std::string> office_document;
};

// The workbook part: the relationships of the first sheet and of the sheets
// wanted by name, and the date system.
class WorkbookPart : public SmallPartHandler {
 public:
  // Keeps a view of the names, not copies, so the caller's strings must outlive the parse.
  explicit WorkbookPart(std::span<const std::string> wanted)
      : wanted_(wanted), wanted_ids(wanted.size()) {}
  void start(XmlName name, const XmlAttributes& attributes, int depth) override {
    if (depth == 2 && name.local == "workbookPr") {
      date1904 = attribute_true(attributes.find("date1904"));
    } else if (depth == 2 && name.local == "sheets") {
      in_sheets_ = true;
    } else if (depth == 3 && in_sheets_ && name.local == "sheet") {
      const char* id = attributes.find_namespaced("id");
      // A sheet without an id still counts as present, so that the workbook is not reported as
      // having no sheets.
      if (!first_sheet) first_sheet = id ? id : "";
      const char* sheet_name = attributes.find("name");
      // The loop goes on after a match: a name asked for twice fills both slots. A slot already
      // filled is left alone, so the first sheet of a name wins.
      for (size_t i = 0; sheet_name && i < wanted_.size(); ++i) {
        if (!wanted_ids[i] && wanted_[i] == sheet_name) wanted_ids[i] = id ? id : "";
      }
    }
  }
  void end(int depth) override {
    // Closing any element at depth 2 ends the list, so a "sheet" element under some other parent
    // is not taken for a sheet of the workbook.
    if (depth == 2) in_sheets_ = false;
  }
  std::optional<std::string> first_sheet;  // its relationship id

 private:
  std::span<const std::string> wanted_;

 public:
  std::vector<std::optional<std::string>> wanted_ids;  // one per name wanted
  bool date1904 = false;

 private:
  bool in_sheets_ = false;
};

// A relationship's target and type.
struct Relationship {
  std::string target, type;
};

// The workbook's relationships: the sheets asked for by id, shared strings,
// styles. Only what is asked for is kept, however many the part lists.
class WorkbookRelationships : public SmallPartHandler {
 public:
  explicit WorkbookRelationships(std::vector<std::string> ids)
      : ids_(std::move(ids)), found(ids_.size()) {}
  void start(XmlName name, const XmlAttributes& attributes, int depth) override {
    if (depth != 2 || name.local != "Relationship") return;
    const char* id = attributes.find("Id");
    const char* type = attributes.find("Type");
    const char* target = attributes.find("Target");
    const char* mode = attributes.find("TargetMode");
    if (!id || !type || !target || (mode && std::strcmp(mode, "External") == 0)) return;
    bool matched = false;
    // The same id can be asked for more than once, as when the first sheet is also wanted by name,
    // so every open slot with this id is filled.
    for (size_t i = 0; i < ids_.size(); ++i) {
      if (!found[i] && ids_[i] == id) {
        found[i] = Relationship{target, type};
        matched = true;
      }
    }
    if (matched) return;
    if (!shared_strings && ends_with(type, "/sharedStrings")) {
      shared_strings = target;
    } else if (!styles && ends_with(type, "/styles")) {
      styles = target;
    }
  }
  // Must stay declared before `found`. Members are initialized in declaration order, and the
  // constructor sizes `found` from this vector after the parameter has been moved into it.
  std::vector<std::string> ids_;
  std::vector<std::optional<Relationship>> found;  // one per id asked for
  std::optional<std::string> shared_strings, styles;
};

// A target that cannot be resolved is reported as damage in the relationships part that holds it;
// one that resolves to a name the archive lacks is reported as a missing part.
Result<uint64_t> find_part(ZipArchive& archive, std::string_view source, std::string_view target) {
  std::optional<std::string> name = resolve_part_name(source, target);
  if (!name) return damaged_part(relationships_part_name(source), 0, "ruta de parte no válida");
  std::optional<uint64_t> index = archive.find(*name);
  if (!index) return missing_part(*name);
  return *index;
}

// Returns only names that archive.find has just found, which the caller relies on. Relationships
// that fail to parse are an error and do not lead to the usual place; a target that is absent,
// unresolvable or not in the archive does.
Result<std::string> locate_workbook(ZipArchive& archive) {
  std::optional<uint64_t> rels = archive.find("_rels/.rels");
  if (rels) {
    PackageRelationships package;
    Status parsed = parse_small_part(archive, *rels, package);
    if (!parsed) return parsed.error();
    if (package.office_document) {
      std::optional<std::string> name = resolve_part_name("", *package.office_document);
      if (name && archive.find(*name)) return *name;
    }
  }
  // Some writers leave the package relationships out; the usual place will do.
  if (archive.find("xl/workbook.xml")) return std::string("xl/workbook.xml");
  return not_a_workbook();
}

}  // namespace

// Collects path segments on a stack, the source's folder first unless the target is absolute. From
// "xl/workbook.xml", "worksheets/a.xml" gives "xl/worksheets/a.xml", and "../b.xml" pops "xl" and
// gives "b.xml". The segments are views into both arguments and are copied only when the name is
// joined.
std::optional<std::string> resolve_part_name(std::string_view source, std::string_view target) {
  std::vector<std::string_view> segments;
  auto push_path = [&](std::string_view path) {
    while (!path.empty()) {
      size_t slash = path.find('/');
      std::string_view segment = path.substr(0, slash);
      path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
      // Skipping empty segments also drops the leading slash of an absolute target and any doubled
      // slash.
      if (segment.empty() || segment == ".") continue;
      if (segment == "..") {
        if (segments.empty()) return false;
        segments.pop_back();
      } else {
        segments.push_back(segment);
      }
    }
    return true;
  };
  if (target.empty() || target.front() != '/') {
    size_t slash = source.rfind('/');
    if (slash != std::string_view::npos && !push_path(source.substr(0, slash))) return std::nullopt;
  }
  if (!push_path(target)) return std::nullopt;
  // The path led back to the root itself, as ".." does from "xl/workbook.xml", and that names no
  // part.
  if (segments.empty()) return std::nullopt;
  std::string name;
  for (std::string_view segment : segments) {
    if (!name.empty()) name.push_back('/');
    name.append(segment);
  }
  return name;
}

// A part at the root has no folder, so "a.xml" gives "_rels/a.xml.rels".
std::string relationships_part_name(std::string_view part) {
  size_t slash = part.rfind('/');
  std::string_view folder = slash == std::string_view::npos ? "" : part.substr(0, slash + 1);
  std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
  return std::string(folder) + "_rels/" + std::string(file) + ".rels";
}

Result<WorkbookParts> locate_workbook_parts(ZipArchive& archive,
                                            std::span<const std::string> sheet_names) {
  Result<std::string> workbook_name = locate_workbook(archive);
  if (!workbook_name) return workbook_name.error();
  WorkbookPart workbook(sheet_names);
  // The lookup can be dereferenced because locate_workbook has already found this name.
  Status parsed = parse_small_part(archive, *archive.find(*workbook_name), workbook);
  if (!parsed) return parsed.error();
  if (!workbook.first_sheet) return make_error("el libro no tiene ninguna hoja");

  const std::string rels_name = relationships_part_name(*workbook_name);
  std::optional<uint64_t> rels_index = archive.find(rels_name);
  if (!rels_index) return missing_part(rels_name);
  // The first sheet's id, then those of the named sheets found.
  std::vector<std::string> ids{*workbook.first_sheet};
  for (const std::optional<std::string>& id : workbook.wanted_ids) {
    if (id) ids.push_back(*id);
  }
  WorkbookRelationships rels(ids);
  parsed = parse_small_part(archive, *rels_index, rels);
  if (!parsed) return parsed.error();
  if (!rels.found[0]) {
    return damaged_part(rels_name, 0,
                        "no nombra la primera hoja (" + excerpt(*workbook.first_sheet) + ")");
  }
  // Chart sheets are listed among the workbook's sheets too; only the relationship type tells them
  // from worksheets.
  if (!ends_with(rels.found[0]->type, "/worksheet")) {
    return make_error("la primera hoja del libro no es una hoja de datos");
  }

  WorkbookParts parts;
  parts.date1904 = workbook.date1904;
  Result<uint64_t> sheet = find_part(archive, *workbook_name, rels.found[0]->target);
  if (!sheet) return sheet.error();
  parts.sheet = *sheet;
  // Walks rels.found in step with how ids was built: slot 0 is the first sheet, and names without
  // a sheet took no slot. With names A, B, C and no sheet B, A reads slot 1, B gets an empty entry
  // and C reads slot 2. Advancing for B as well would give C the wrong slot.
  size_t next_id = 1;
  for (size_t i = 0; i < sheet_names.size(); ++i) {
    if (!workbook.wanted_ids[i]) {
      parts.named_sheets.emplace_back();
      continue;
    }
    const std::optional<Relationship>& rel = rels.found[next_id++];
    if (!rel) {
      return damaged_part(rels_name, 0, "no nombra la hoja " + excerpt(sheet_names[i]));
    }
    if (!ends_with(rel->type, "/worksheet")) {
      return make_error("la hoja " + excerpt(sheet_names[i]) + " no es una hoja de datos");
    }
    Result<uint64_t> named = find_part(archive, *workbook_name, rel->target);
    if (!named) return named.error();
    parts.named_sheets.emplace_back(*named);
  }
  // A workbook may do without shared strings or styles, but once a relationship names one, its
  // part has to exist.
  if (rels.shared_strings) {
    Result<uint64_t> strings = find_part(archive, *workbook_name, *rels.shared_strings);
    if (!strings) return strings.error();
    parts.shared_strings = *strings;
  }
  if (rels.styles) {
    Result<uint64_t> styles = find_part(archive, *workbook_name, *rels.styles);
    if (!styles) return styles.error();
    parts.styles = *styles;
  }
  return parts;
}

}  // namespace vt::platform::xlsx
