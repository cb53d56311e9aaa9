#include "check/check_output.h"

#include <set>

#include "analysis/json_text.h"
#include "analysis/text_escape.h"
#include "analysis/unicode_spaces.h"

namespace fyl_tool {
namespace {

const char* const kBold = "\033[1m";
const char* const kReset = "\033[0m";

const char* SeverityColor(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "\033[1;31m";
    case Severity::kWarning:
      return "\033[1;35m";
    case Severity::kNote:
      return "\033[1;36m";
  }
  return "";
}

std::string Where(const Location& location) {
  std::string where = location.file;
  if (location.line > 0) where += ":" + std::to_string(location.line);
  if (location.line > 0 && location.column > 0)
    where += ":" + std::to_string(location.column);
  return where;
}

// One character of a line as the echo shows it: a character that shows as a
// blank or as nothing is escaped, and so is every byte that is not UTF-8,
// so that the echo is UTF-8 and never hides what the loader reads.
std::string Shown(const std::string& line, size_t* i) {
  unsigned char c = static_cast<unsigned char>(line[*i]);
  size_t n = Utf8Length(line, *i);
  if (n == 3 && line.compare(*i, 3, "\xEF\xBB\xBF") == 0) {
    *i += 3;  // a byte-order mark, which shows as nothing
    return "\\xEF\\xBB\\xBF";
  }
  if (const UnicodeSpace* space = n > 1 ? UnicodeSpaceAt(line, *i) : nullptr) {
    *i += n;
    return SpaceEscape(*space);
  }
  if (n > 1) {
    std::string sequence = line.substr(*i, n);
    *i += n;
    return sequence;
  }
  ++*i;
  if (c == '\t') return "\\t";
  if (c == '\r') return "\\r";
  if (c < 0x20 || c >= 0x7F) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    return hex;
  }
  return std::string(1, static_cast<char>(c));
}

// The columns a terminal gives a character: two for the wide ones of East
// Asian scripts and for emoji, one for the others.
size_t CharacterColumns(const std::string& sequence) {
  uint32_t c = static_cast<unsigned char>(sequence[0]);
  c = sequence.size() == 2   ? (c & 0x1F) << 6
      : sequence.size() == 3 ? (c & 0x0F) << 12
                             : (c & 0x07) << 18;
  for (size_t k = 1; k < sequence.size(); ++k)
    c |= (static_cast<unsigned char>(sequence[k]) & 0x3Fu)
         << (6 * (sequence.size() - 1 - k));
  static const uint32_t kWide[][2] = {
      {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF}, {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
      {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F},
      {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
  };
  for (const auto& range : kWide) {
    if (c >= range[0] && c <= range[1]) return 2;
  }
  return 1;
}

size_t Width(const std::string& shown) {
  // An escape takes its characters.
  return Utf8Length(shown, 0) > 1 ? CharacterColumns(shown) : shown.size();
}

// The text a fix puts in, as clang shows a fix-it under the caret: for a fix
// of one edit within the finding's line that inserts or replaces printable
// text. Its byte column in `*column`; "" for any other.
std::string FixItText(const Diagnostic& d, size_t* column) {
  if (!d.fix || d.fix->edits.size() != 1) return "";
  const Edit& edit = d.fix->edits[0];
  if (edit.file != d.location.file || edit.line != d.location.line ||
      edit.endLine != edit.line || edit.column < 1 ||
      edit.text.find_first_not_of(" \t") == std::string::npos) {
    return "";  // blanks under the caret would show nothing
  }
  for (char c : edit.text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "";
  }
  *column = static_cast<size_t>(edit.column - 1);
  return edit.text;
}

// The echo of the line and the caret under bytes [column, endColumn), and
// the text a fix puts in under where it goes.
void Echo(const Diagnostic& d, bool color, std::string* out) {
  const std::string& line = d.sourceLine;
  std::string number = std::to_string(d.location.line);
  std::string gutter(number.size() + 1, ' ');
  // A long line is shown around the place, not whole.
  const size_t kShown = 160;
  size_t first = 0;
  size_t column = d.location.column > 0 ? static_cast<size_t>(d.location.column - 1) : 0;
  if (line.size() > kShown && column > kShown / 2)
    first = CharacterStart(line, column - kShown / 2);
  size_t last = CharacterEnd(line, std::min(line.size(), first + kShown));
  std::string text = first > 0 ? "..." : "", marks = first > 0 ? "   " : "";
  size_t end = d.location.endColumn > d.location.column
                   ? static_cast<size_t>(d.location.endColumn - 1)
                   : column + 1;
  // A range that starts or ends inside a character marks the whole of it.
  bool marked = false;
  size_t fixColumn = 0, fixAt = std::string::npos;
  const std::string fixIt = FixItText(d, &fixColumn);
  for (size_t i = first; i < last;) {
    size_t at = i;
    std::string shown = Shown(line, &i);
    if (fixAt == std::string::npos && at <= fixColumn && fixColumn < i)
      fixAt = marks.size();
    text += shown;
    size_t width = Width(shown);
    if (d.location.column == 0 || i <= column || at >= end) {
      marks += std::string(width, ' ');
    } else {
      marks += (marked ? "~" : "^") + std::string(width - 1, '~');
      marked = true;
    }
  }
  if (last < line.size()) text += "...";
  if (fixAt == std::string::npos && fixColumn == line.size() && last == line.size())
    fixAt = marks.size();
  if (d.location.column > 0 && column >= last) marks += "^";
  while (!marks.empty() && marks.back() == ' ') marks.pop_back();
  *out += " " + number + " | " + text + "\n";
  if (!marks.empty()) {
    *out += gutter + " | " + (color ? "\033[1;32m" : "") + marks + (color ? kReset : "") +
            "\n";
  }
  if (!fixIt.empty() && fixAt != std::string::npos) {
    *out += gutter + " | " + std::string(fixAt, ' ') + (color ? "\033[32m" : "") + fixIt +
            (color ? kReset : "") + "\n";
  }
}

// "   = fix: what it does", under the echo, as rustc gives its help.
void FixLine(const Diagnostic& d, bool color, std::string* out) {
  if (!d.fix) return;
  std::string gutter(std::to_string(d.location.line).size() + 1, ' ');
  *out += gutter + " = " + (color ? kBold : "") + "fix:" + (color ? kReset : "") + " " +
          d.fix->description + "\n";
}

void Line(const Location& location, Severity severity, const std::string& message,
          const std::string& kind, bool color, std::string* out) {
  if (color) *out += kBold;
  *out += Where(location) + ": ";
  if (color) *out += std::string(kReset) + SeverityColor(severity);
  *out += std::string(SeverityName(severity)) + ":";
  if (color) *out += kReset;
  *out += " " + message;
  if (!kind.empty()) {
    *out += " ";
    if (color) *out += SeverityColor(severity);
    *out += "[" + kind + "]";
    if (color) *out += kReset;
  }
  *out += "\n";
}

std::string Plural(size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

Json LocationJson(const Location& location) {
  return Json{{"file", JsonText(location.file)},
              {"line", location.line},
              {"column", location.column}};
}

}  // namespace

std::string TextReport(const std::vector<Diagnostic>& diagnostics, bool color) {
  std::string out;
  size_t counts[3] = {0, 0, 0};
  size_t fixable = 0;
  std::set<std::string> files;
  for (const Diagnostic& d : diagnostics) {
    Line(d.location, d.severity, d.message, d.kind, color, &out);
    // No echo for a whole line that holds nothing (the end of an empty file).
    if (d.location.line > 0 && (d.location.column > 0 || !d.sourceLine.empty())) {
      Echo(d, color, &out);
    }
    FixLine(d, color, &out);
    if (d.fix) ++fixable;
    for (const Note& note : d.notes) {
      Location at = note.location.file.empty() ? d.location : note.location;
      if (note.location.file.empty()) at.column = 0;
      Line(at, Severity::kNote, note.message, "", color, &out);
    }
    for (const Location& include : d.includedFrom) {
      Line(include, Severity::kNote, "included from here", "", color, &out);
    }
    ++counts[static_cast<int>(d.severity)];
    files.insert(d.location.file);
  }
  if (diagnostics.empty()) return out;
  std::vector<std::string> parts;
  if (counts[1]) parts.push_back(Plural(counts[1], "warning"));
  if (counts[2]) parts.push_back(Plural(counts[2], "error"));
  if (counts[0]) parts.push_back(Plural(counts[0], "note"));
  std::string summary;
  for (size_t i = 0; i < parts.size(); ++i) summary += (i ? ", " : "") + parts[i];
  summary += " in " + Plural(files.size(), "file");
  if (fixable > 0)
    summary += "; " + std::to_string(fixable) + " fixable with 'fyl check --fix'";
  return out + summary + "\n";
}

std::string JsonReport(const std::vector<Diagnostic>& diagnostics) {
  Json array = Json::array();
  for (const Diagnostic& d : diagnostics) {
    Json notes = Json::array(), included = Json::array();
    for (const Note& note : d.notes) {
      Json item =
          note.location.file.empty() ? Json::object() : LocationJson(note.location);
      item["message"] = JsonText(note.message);
      notes.push_back(item);
    }
    for (const Location& include : d.includedFrom)
      included.push_back(LocationJson(include));
    Json item = {{"file", JsonText(d.location.file)},
                 {"line", d.location.line},
                 {"column", d.location.column},
                 {"endColumn", d.location.endColumn},
                 {"severity", SeverityName(d.severity)},
                 {"kind", d.kind},
                 {"message", JsonText(d.message)},
                 {"notes", notes},
                 {"includedFrom", included}};
    if (d.fix) {
      Json edits = Json::array();
      for (const Edit& edit : d.fix->edits) {
        edits.push_back({{"file", JsonText(edit.file)},
                         {"line", edit.line},
                         {"column", edit.column},
                         {"endLine", edit.endLine},
                         {"endColumn", edit.endColumn},
                         {"text", JsonText(edit.text)}});
      }
      item["fix"] = {{"description", JsonText(d.fix->description)}, {"edits", edits}};
    }
    array.push_back(std::move(item));
  }
  return JsonLines(array);
}

void KeepEditedLines(const std::vector<Diagnostic>& diagnostics,
                     const std::map<std::string, SourceFile>& sources,
                     EditedLines* lines) {
  for (const Diagnostic& d : diagnostics) {
    if (!d.fix) continue;
    for (const Edit& edit : d.fix->edits) {
      auto source = sources.find(edit.file);
      if (source == sources.end()) continue;
      for (int line : {edit.line, edit.endLine}) {
        if (edit.file == d.location.file && line == d.location.line) continue;
        (*lines)[{edit.file, line}] = std::string(source->second.Line(line));
      }
    }
  }
}

}  // namespace fyl_tool
