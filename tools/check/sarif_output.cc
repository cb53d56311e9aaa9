// `fyl check --format sarif`: the diagnostics as one SARIF 2.1.0 run, for
// code-scanning systems and editors that read it.
//
// The run names every kind as a rule (its name as the rule's id, its summary
// and its fix as help) and gives each diagnostic as a result with a physical
// location. Notes become related locations, the include chain too. Columns
// count Unicode code points, as the run's columnKind says; the tool's own
// columns count bytes, so they are turned over on the line they belong to.

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/json_text.h"
#include "analysis/text_escape.h"
#include "check/check_output.h"

namespace fyl_tool {
namespace {

// SARIF's levels are the check's own names, but for "none".
const char* SarifLevel(Level level) {
  return level == Level::kOff ? "none" : LevelName(level);
}

const char* SarifLevel(Severity severity) {
  return SeverityName(severity);
}

// A path as a URI reference: relative paths stay relative, absolute ones
// become file URIs, and every byte that may not stand in a path segment as
// it is gets percent-encoded.
std::string UriOf(std::string path) {
#if defined(_WIN32)
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  bool absolute = path.size() >= 2 && path[1] == ':';
  std::string prefix = absolute ? "file:///" : "";
#else
  bool absolute = !path.empty() && path[0] == '/';
  std::string prefix = absolute ? "file://" : "";
#endif
  static const char* const kHex = "0123456789ABCDEF";
  std::string out = prefix;
  for (char c : path) {
    unsigned char u = static_cast<unsigned char>(c);
    bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                 (u >= '0' && u <= '9') || u == '-' || u == '.' || u == '_' || u == '~' ||
                 u == '/' || (absolute && u == ':');
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

// A byte column of `line` (from 1) as a code-point column: a valid UTF-8
// sequence counts once, every other byte once. A start column inside a
// character is that character's, an end column inside one is past it, so
// that a region covers every character a range touches.
int CodePointColumn(const std::string& line, int column, bool end) {
  if (column <= 1) return column;
  size_t limit = static_cast<size_t>(column - 1);
  if (limit < line.size())
    limit = end ? CharacterEnd(line, limit) : CharacterStart(line, limit);
  int points = 1;
  for (size_t i = 0; i < limit;) {
    if (i >= line.size()) {
      points += static_cast<int>(limit - i);
      break;
    }
    size_t n = Utf8Length(line, i);
    i += n > 1 ? n : 1;
    ++points;
  }
  return points;
}

Json PhysicalLocation(const Location& location, const std::string* line) {
  Json physical = {{"artifactLocation", {{"uri", UriOf(location.file)}}}};
  // What concerns the file as a whole stands at its start: code-scanning
  // systems show only results with a line.
  Json region = {{"startLine", location.line > 0 ? location.line : 1}};
  if (location.column > 0) {
    int start = line != nullptr ? CodePointColumn(*line, location.column, false)
                                : location.column;
    region["startColumn"] = start;
    if (location.endColumn > location.column) {
      region["endColumn"] = line != nullptr
                                ? CodePointColumn(*line, location.endColumn, true)
                                : location.endColumn;
    }
  }
  physical["region"] = region;
  return physical;
}

std::string Capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

Json Rules() {
  Json rules = Json::array();
  for (const Kind& kind : Kinds()) {
    Level level = DefaultLevel(kind);
    rules.push_back(
        {{"id", kind.name},
         {"shortDescription", {{"text", Capitalized(kind.summary) + "."}}},
         {"help", {{"text", Capitalized(kind.fix) + "."}}},
         {"defaultConfiguration",
          {{"enabled", level != Level::kOff}, {"level", SarifLevel(kind.level)}}}});
  }
  return rules;
}

int RuleIndex(const std::string& kind) {
  const std::vector<Kind>& kinds = Kinds();
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (kind == kinds[i].name) return static_cast<int>(i);
  }
  return -1;
}

std::string Sentence(const std::string& text) {
  if (text.empty() || text.back() == '.' || text.back() == '?') return text;
  return text + ".";
}

// A fix as SARIF's: the edits of each file as its replacements, each range
// in code points on the line it stands on.
Json FixJson(const Fix& fix, const Diagnostic& d, const EditedLines& lines) {
  auto lineText = [&](const std::string& file, int line) -> const std::string* {
    if (file == d.location.file && line == d.location.line) return &d.sourceLine;
    auto found = lines.find({file, line});
    return found != lines.end() ? &found->second : nullptr;
  };
  auto column = [&](const std::string& file, int line, int byteColumn, bool end) {
    const std::string* text = lineText(file, line);
    return text != nullptr ? CodePointColumn(*text, byteColumn, end) : byteColumn;
  };
  Json changes = Json::array();
  std::vector<std::string> files;
  for (const Edit& edit : fix.edits) {
    if (std::find(files.begin(), files.end(), edit.file) == files.end())
      files.push_back(edit.file);
  }
  for (const std::string& file : files) {
    Json replacements = Json::array();
    for (const Edit& edit : fix.edits) {
      if (edit.file != file) continue;
      Json region = {{"startLine", edit.line},
                     {"startColumn", column(file, edit.line, edit.column, false)},
                     {"endLine", edit.endLine},
                     {"endColumn", column(file, edit.endLine, edit.endColumn, true)}};
      Json replacement = {{"deletedRegion", region}};
      if (!edit.text.empty())
        replacement["insertedContent"] = {{"text", JsonText(edit.text)}};
      replacements.push_back(replacement);
    }
    changes.push_back(
        {{"artifactLocation", {{"uri", UriOf(file)}}}, {"replacements", replacements}});
  }
  return Json{
      {"description", {{"text", JsonText(Sentence(Capitalized(fix.description)))}}},
      {"artifactChanges", changes}};
}

Json Result(const Diagnostic& d, const EditedLines& lines) {
  Json result = {{"ruleId", d.kind}};
  int index = RuleIndex(d.kind);
  if (index >= 0) result["ruleIndex"] = index;
  result["level"] = SarifLevel(d.severity);
  result["message"] = {{"text", JsonText(Sentence(d.message))}};
  result["locations"] =
      Json::array({{{"physicalLocation", PhysicalLocation(d.location, &d.sourceLine)}}});
  Json related = Json::array();
  int id = 1;
  for (const Note& note : d.notes) {
    Location at = note.location.file.empty() ? d.location : note.location;
    if (note.location.file.empty()) at.column = at.endColumn = 0;
    bool sameLine = at.file == d.location.file && at.line == d.location.line;
    related.push_back(
        {{"id", id++},
         {"physicalLocation", PhysicalLocation(at, sameLine ? &d.sourceLine : nullptr)},
         {"message", {{"text", JsonText(Sentence(note.message))}}}});
  }
  for (const Location& include : d.includedFrom) {
    related.push_back({{"id", id++},
                       {"physicalLocation", PhysicalLocation(include, nullptr)},
                       {"message", {{"text", "Included from here."}}}});
  }
  if (!related.empty()) result["relatedLocations"] = related;
  if (d.fix) result["fixes"] = Json::array({FixJson(*d.fix, d, lines)});
  return result;
}

// The log indented as usual, but each rule and each result on a line of its
// own: short enough to read, and a change shows as the lines it changes.
void Print(const Json& value, const std::string& indent, bool oneElementALine,
           std::string* out) {
  if (!value.is_structured() || value.empty()) {
    *out += value.dump();
    return;
  }
  const bool object = value.is_object();
  *out += object ? "{\n" : "[\n";
  const std::string inner = indent + "  ";
  size_t i = 0;
  for (auto it = value.begin(); it != value.end(); ++it, ++i) {
    *out += inner;
    if (object) *out += Json(it.key()).dump() + ": ";
    if (oneElementALine) {
      *out += it.value().dump();
    } else {
      bool lines = object && (it.key() == "rules" || it.key() == "results");
      Print(it.value(), inner, lines, out);
    }
    *out += i + 1 < value.size() ? ",\n" : "\n";
  }
  *out += indent + (object ? "}" : "]");
}

}  // namespace

std::string SarifReport(const std::vector<Diagnostic>& diagnostics,
                        const EditedLines& lines) {
  Json results = Json::array();
  for (const Diagnostic& d : diagnostics) results.push_back(Result(d, lines));
  Json driver = {{"name", "fyl check"},
                 {"version", FYL_VERSION},
                 {"semanticVersion", FYL_VERSION},
                 {"rules", Rules()}};
  Json log = {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
              {"version", "2.1.0"},
              {"runs", Json::array({{{"tool", {{"driver", driver}}},
                                     {"columnKind", "unicodeCodePoints"},
                                     {"results", results}}})}};
  std::string out;
  Print(log, "", false, &out);
  return out + "\n";
}

}  // namespace fyl_tool
