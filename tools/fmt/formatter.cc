#include "fmt/formatter.h"

#include <string.h>

#include <algorithm>

#include "reader/binding_line.h"
#include "reader/line_kinds.h"
#include "reader/line_reader.h"
#include "reader/token_scanner.h"
#include "table/definition_row.h"

namespace fyl_fmt {
namespace {

enum { kColumns = 9 };

enum class Kind {
  kAsWritten,  // comment, blank, short, include and header lines
  kDefinition,
  kBinding,
};

// One line of the input: where it stands, and what the reader sees of it.
struct SourceLine {
  const char* start;
  size_t contentLength;  // up to its line end ("\n" or "\r\n")
  size_t fullLength;     // with the line end
  fyl::Line seen;
  Kind kind = Kind::kAsWritten;

  // A definition line that the reader sees whole and whose tokens it does
  // not cut: its tokens set the widths of the block's columns.
  bool aligned = false;
  std::vector<std::string> cells;  // the tokens
  std::string trailing;            // what the scan ignores: after a missing
                                   // number or the ninth token, as written
  std::string text;                // the line as written out, no line end
  bool hasKept = false;
  KeptLine kept;

  std::string Content() const { return std::string(start, contentLength); }
  std::string LineEnd() const {
    return std::string(start + contentLength, fullLength - contentLength);
  }
};

fyl::FileText ViewOf(const std::string& text) {
  fyl::FileText file;
  file.data = const_cast<char*>(text.data());
  file.size = text.size();
  file.hasZeroByte = memchr(text.data(), '\0', text.size()) != nullptr;
  return file;
}

bool IsBlank(const fyl::Line& line) {
  return fyl::SkipSpaces(line.text, line.text + line.length) == line.text + line.length;
}

std::string TrimEnd(const char* text, size_t length) {
  while (length > 0 && fyl::IsSpace((unsigned char)text[length - 1])) --length;
  return std::string(text, length);
}

// The lines as the reader hands them out, each with the bytes it spans.
std::vector<SourceLine> SplitLines(const std::string& text) {
  std::vector<SourceLine> lines;
  fyl::LineReader reader(ViewOf(text));
  const char* end = text.data() + text.size();
  fyl::Line seen;
  while (reader.Next(&seen)) {
    SourceLine line;
    line.start = seen.text;
    line.seen = seen;
    const size_t rest = (size_t)(end - line.start);
    const char* feed = (const char*)memchr(line.start, '\n', rest);
    if (feed == nullptr) {
      line.contentLength = line.fullLength = rest;
    } else {
      line.fullLength = (size_t)(feed - line.start) + 1;
      line.contentLength = line.fullLength - 1;
      if (line.contentLength > 0 && line.start[line.contentLength - 1] == '\r') {
        --line.contentLength;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// The kinds as the reader's passes take them, up to the first bindings
// header and after it. Definition lines that define nothing (short or
// blank, which the definitions pass passes over) and blank binding lines
// stay as written.
void Classify(std::vector<SourceLine>* lines) {
  bool bindings = false;
  for (SourceLine& line : *lines) {
    const fyl::Line& seen = line.seen;
    if (bindings) {
      if (fyl::BindingsSectionKind(seen) == fyl::kBindingLine && !IsBlank(seen)) {
        line.kind = Kind::kBinding;
      }
      continue;
    }
    const fyl::LineKind kind = fyl::HeaderSectionKind(seen);
    bindings = kind == fyl::kBindingsHeaderLine;
    if (kind == fyl::kDefinitionLine && !fyl::IsShortLine(seen) && !IsBlank(seen)) {
      line.kind = Kind::kDefinition;
    }
  }
}

void Keep(SourceLine* line, const char* kind, const std::string& message) {
  line->hasKept = true;
  line->kept = KeptLine{line->seen.number, kind, message};
}

// Keeps a line the reader does not see as written; false when it sees it
// whole.
bool KeepUnseen(SourceLine* line) {
  const fyl::Line& seen = line->seen;
  if (memchr(line->start, '\0', line->contentLength) != nullptr) {
    Keep(line, "zero-byte",
         "the line holds a zero byte, which hides the rest of it from the reader");
    return true;
  }
  const bool newline = line->fullLength > line->contentLength;
  if (seen.length != line->contentLength || seen.newline != newline) {
    Keep(line, "long-line",
         "the line is " + std::to_string(line->contentLength + (newline ? 1 : 0)) +
             " characters long, and the reader takes only the first " +
             std::to_string((int)fyl::kMaxLineLength) + ", its newline counted");
    return true;
  }
  return false;
}

// Both scans of a definition line: the report of its tokens, and what the
// definitions pass writes from it.
struct DefinitionScanOf {
  fyl::DefinitionScan report;
  char name[fyl::kNameSize];
  char token4[fyl::kWordSize];
  fyl::DefinitionRow row;
  int count;

  explicit DefinitionScanOf(const fyl::Line& line) {
    char reportName[fyl::kNameSize];
    char reportToken4[fyl::kWordSize];
    fyl::DefinitionRow reportRow;
    memset(&reportRow, 0, sizeof reportRow);
    fyl::ResetRow(&reportRow);
    fyl::ScanDefinitionLine(line.text, line.length, reportName, &reportRow, reportToken4,
                            &report);
    memset(name, 0, sizeof name);
    memset(token4, 0, sizeof token4);
    memset(&row, 0, sizeof row);
    fyl::ResetRow(&row);
    count = fyl::ScanDefinitionLine(line.text, line.length, name, &row, token4);
  }
};

std::string TextOf(const char* text, size_t length) {
  return text == nullptr ? std::string() : std::string(text, length);
}

bool SameScan(const DefinitionScanOf& a, const DefinitionScanOf& b) {
  if (a.count != b.count || a.report.count != b.report.count) return false;
  for (int i = 0; i < a.report.count; ++i) {
    const fyl::ScannedToken& s = a.report.tokens[i];
    const fyl::ScannedToken& t = b.report.tokens[i];
    if (TextOf(s.text, s.length) != TextOf(t.text, t.length) ||
        s.runLength != t.runLength || s.saturated != t.saturated) {
      return false;
    }
  }
  const fyl::DefinitionRow &r = a.row, &q = b.row;
  return (a.report.stop == nullptr) == (b.report.stop == nullptr) &&
         TextOf(a.report.stop, a.report.stopLength) ==
             TextOf(b.report.stop, b.report.stopLength) &&
         (a.report.rest == nullptr) == (b.report.rest == nullptr) &&
         TextOf(a.report.rest, a.report.restLength) ==
             TextOf(b.report.rest, b.report.restLength) &&
         strcmp(a.name, b.name) == 0 && strcmp(a.token4, b.token4) == 0 &&
         strcmp(r.valueType, q.valueType) == 0 &&
         strcmp(r.valueClass, q.valueClass) == 0 && r.length == q.length &&
         r.precision == q.precision && strcmp(r.text1, q.text1) == 0 &&
         strcmp(r.text2, q.text2) == 0 && strcmp(r.text3, q.text3) == 0;
}

// Reads `candidate`, followed by the line end of the line it replaces, back
// with the reader's line reader into `read`. False when the reader would not
// take it whole.
bool ReadBack(const std::string& candidate, const SourceLine& line, std::string* physical,
              fyl::Line* read) {
  *physical = candidate + line.LineEnd();
  fyl::LineReader reader(ViewOf(*physical));
  return reader.Next(read) && read->length == candidate.size() &&
         read->newline == line.seen.newline;
}

// Null when the reader takes `read` for a line of `kind`, else what it would
// take it for instead.
const char* OtherKind(const fyl::Line& read, Kind kind) {
  const fyl::LineKind seen = kind == Kind::kDefinition ? fyl::HeaderSectionKind(read)
                                                       : fyl::BindingsSectionKind(read);
  if (seen == fyl::kCommentLine) return "a comment line";
  if (fyl::IsShortLine(read)) return "a line too short to be read";
  if (IsBlank(read)) return "a blank line";
  if (seen == fyl::kBindingsHeaderLine) return "the bindings header";
  if (seen == fyl::kIncludeLine) return "an include line";
  return nullptr;
}

std::string TooLong(const char* rewrite, const std::string& candidate,
                    const SourceLine& line) {
  return std::string(rewrite) + ", the line would be " +
         std::to_string(candidate.size() + (line.seen.newline ? 1 : 0)) +
         " characters long, more than the " + std::to_string((int)fyl::kMaxLineLength) +
         " the reader takes";
}

// Whether the text is UTF-8 throughout: then a column's width counts
// characters, so that "\xC2\xB0C" lines up with "degC" on the screen; else
// bytes, each one character of some 8-bit character set.
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = (unsigned char)text[i];
    const size_t length = c < 0x80                ? 1
                          : c >= 0xC2 && c < 0xE0 ? 2
                          : c >= 0xE0 && c < 0xF0 ? 3
                          : c >= 0xF0 && c < 0xF5 ? 4
                                                  : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if (((unsigned char)text[i + k] & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// How a block's columns are set.
struct Layout {
  std::vector<size_t> widths;  // of each column, in characters
  size_t gap;
  bool utf8;

  // A byte-order mark takes no room on the screen.
  size_t WidthOf(const std::string& cell) const {
    if (!utf8) return cell.size();
    size_t characters = 0;
    for (size_t i = 0; i < cell.size(); ++i) {
      if (cell.compare(i, 3, "\xEF\xBB\xBF") == 0) {
        i += 2;
      } else {
        characters += ((unsigned char)cell[i] & 0xC0) != 0x80;
      }
    }
    return characters;
  }
};

// The cells set in the block's columns, `trailing` behind them.
std::string Render(const std::vector<std::string>& cells, const std::string& trailing,
                   const Layout& layout) {
  std::string out;
  for (size_t i = 0; i < cells.size(); ++i) {
    out += cells[i];
    if (i + 1 < cells.size() || !trailing.empty()) {
      const size_t own = layout.WidthOf(cells[i]);
      const size_t width =
          i < layout.widths.size() ? std::max(layout.widths[i], own) : own;
      out.append(width + layout.gap - own, ' ');
    }
  }
  return out + trailing;
}

// A definition line's tokens, or why the line stays as written.
void ReadDefinition(SourceLine* line) {
  if (KeepUnseen(line)) return;
  DefinitionScanOf scan(line->seen);
  const fyl::DefinitionScan& report = scan.report;
  for (int i = 0; i < report.count; ++i) {
    const fyl::ScannedToken& token = report.tokens[i];
    if (token.runLength == token.length) continue;
    const std::string run(token.text, token.runLength);
    if (token.width == 0) {
      Keep(line, "number-cut",
           "number '" + run + "' ends after '" + std::string(token.text, token.length) +
               "', and the reader takes its rest for the next token");
    } else {
      Keep(line, "token-cut",
           "token '" + run + "' is longer than " + std::to_string(token.width) +
               " characters, and the reader cuts it there");
    }
    return;
  }
  for (int i = 0; i < report.count; ++i) {
    line->cells.emplace_back(report.tokens[i].text, report.tokens[i].length);
  }
  line->trailing = report.stop != nullptr ? TextOf(report.stop, report.stopLength)
                                          : TextOf(report.rest, report.restLength);
  line->aligned = true;
}

// The whitespace-separated runs of a line whose tokens the reader cuts, set
// in the columns as if they were its tokens: the form the line would have.
// A run is what the scanner takes for a text token as wide as a line.
std::string RenderRuns(const SourceLine& line, const Layout& layout) {
  std::vector<std::string> cells;
  fyl::Cursor cursor = {line.seen.text, line.seen.text + line.seen.length};
  char run[fyl::kLineBufferSize];
  std::string trailing;
  for (;;) {
    cursor.SkipSpace();
    if (cursor.AtEnd()) break;
    if (cells.size() == kColumns) {
      trailing = TrimEnd(cursor.pos, (size_t)(cursor.end - cursor.pos));
      break;
    }
    const char* start = cursor.pos;
    fyl::ScanWord(&cursor, run, fyl::kMaxLineLength);
    cells.emplace_back(start, cursor.pos);
  }
  return Render(cells, trailing, layout);
}

void FormatDefinition(SourceLine* line, const Layout& layout) {
  if (!line->aligned) {
    // A cut token: say so only when the line is not in its form anyway.
    if (line->kept.kind == "token-cut" || line->kept.kind == "number-cut") {
      line->hasKept = RenderRuns(*line, layout) != line->text;
    }
    return;
  }
  const std::string candidate = Render(line->cells, line->trailing, layout);
  if (candidate == line->text) return;
  std::string physical;
  fyl::Line read;
  if (!ReadBack(candidate, *line, &physical, &read)) {
    Keep(line, "too-long", TooLong("aligned", candidate, *line));
    return;
  }
  if (const char* other = OtherKind(read, Kind::kDefinition)) {
    Keep(line, "kind-change", std::string("aligned, the line would be ") + other);
    return;
  }
  if (!SameScan(DefinitionScanOf(line->seen), DefinitionScanOf(read))) {
    Keep(line, "scan-change", "aligned, the line would not scan to the same tokens");
    return;
  }
  line->text = candidate;
}

// The blocks of definition lines, each set in its own columns.
void FormatDefinitions(std::vector<SourceLine>* lines, size_t gap, bool utf8) {
  for (size_t first = 0; first < lines->size();) {
    if ((*lines)[first].kind != Kind::kDefinition) {
      ++first;
      continue;
    }
    size_t last = first;
    while (last < lines->size() && (*lines)[last].kind == Kind::kDefinition) ++last;
    Layout layout{std::vector<size_t>(kColumns, 0), gap, utf8};
    for (size_t i = first; i < last; ++i) {
      const SourceLine& line = (*lines)[i];
      if (!line.aligned) continue;
      for (size_t c = 0; c < line.cells.size(); ++c) {
        layout.widths[c] = std::max(layout.widths[c], layout.WidthOf(line.cells[c]));
      }
    }
    for (size_t i = first; i < last; ++i) FormatDefinition(&(*lines)[i], layout);
    first = last;
  }
}

// What one item does: passed over (quoted, or longer than a name as
// written), or bound by its text without its trailing whitespace.
struct Item {
  bool quoted;
  bool tooLong;
  std::string text;

  bool operator==(const Item& other) const {
    return quoted == other.quoted && tooLong == other.tooLong && text == other.text;
  }
};

std::vector<Item> ItemsOf(const fyl::BindingLine& binding) {
  std::vector<Item> items;
  fyl::ItemScanner scanner(binding.items, binding.itemsEnd);
  const char* text;
  size_t length;
  bool quoted;
  while (scanner.Next(&text, &length, &quoted)) {
    items.push_back(Item{quoted, length > fyl::kNameSize - 1, TrimEnd(text, length)});
  }
  return items;
}

// An item list with double quotes in the form a person would give it: its
// items as the bindings pass reads them, trimmed, a quoted one in its quotes
// (the closing one when the line has it), joined by ", ".
std::string TidyQuotedList(const fyl::BindingLine& binding) {
  std::string out;
  fyl::ItemScanner scanner(binding.items, binding.itemsEnd);
  const char* text;
  size_t length;
  bool quoted;
  while (scanner.Next(&text, &length, &quoted)) {
    if (!out.empty()) out += ", ";
    if (quoted) {
      const bool closed = text + length < binding.itemsEnd;
      out += "\"" + std::string(text, length) + (closed ? "\"" : "");
    } else {
      out += TrimEnd(text, length);
    }
  }
  return out;
}

void FormatBinding(SourceLine* line) {
  if (KeepUnseen(line)) return;
  fyl::BindingLine binding;
  if (!fyl::ScanBindingLine(line->seen, &binding)) return;  // binds nothing anyway
  const size_t listLength = (size_t)(binding.itemsEnd - binding.items);
  if (memchr(binding.items, '"', listLength) != nullptr) {
    const std::string tidy = TidyQuotedList(binding);
    if (!tidy.empty() && tidy != std::string(binding.items, listLength)) {
      Keep(line, "quoted-items",
           "the item list holds double quotes, and a rewrite of its separators could "
           "change which items are quoted");
    }
    return;
  }
  const std::vector<Item> items = ItemsOf(binding);
  if (items.empty()) return;
  std::string candidate(line->seen.text, (size_t)(binding.items - line->seen.text));
  for (size_t i = 0; i < items.size(); ++i) {
    candidate += (i ? ", " : "") + items[i].text;
  }
  if (candidate == line->text) return;
  std::string physical;
  fyl::Line read;
  if (!ReadBack(candidate, *line, &physical, &read)) {
    Keep(line, "too-long", TooLong("with its items separated by ', '", candidate, *line));
    return;
  }
  fyl::BindingLine again;
  if (OtherKind(read, Kind::kBinding) != nullptr || !fyl::ScanBindingLine(read, &again) ||
      strcmp(again.name, binding.name) != 0 || again.nameTooLong != binding.nameTooLong ||
      !(ItemsOf(again) == items)) {
    Keep(line, "scan-change",
         "with its items separated by ', ', the line would not bind the same items");
    return;
  }
  line->text = candidate;
}

}  // namespace

Result Format(const std::string& text, const Options& options) {
  const size_t gap = (size_t)std::max(options.gap, 1);
  std::vector<SourceLine> lines = SplitLines(text);
  Classify(&lines);
  for (SourceLine& line : lines) {
    line.text = line.Content();
    if (line.kind == Kind::kDefinition) ReadDefinition(&line);
  }
  FormatDefinitions(&lines, gap, IsUtf8(text));
  for (SourceLine& line : lines) {
    if (line.kind == Kind::kBinding) FormatBinding(&line);
  }

  Result result;
  result.text.reserve(text.size());
  for (const SourceLine& line : lines) {
    result.text += line.text;
    result.text.append(line.start + line.contentLength,
                       line.fullLength - line.contentLength);
    if (line.hasKept) result.kept.push_back(line.kept);
  }
  return result;
}

}  // namespace fyl_fmt
