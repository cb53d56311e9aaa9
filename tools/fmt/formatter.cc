#include "fmt/formatter.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <string_view>

#include "analysis/diagnostic_text.h"
#include "analysis/misread_lines.h"
#include "analysis/text_escape.h"
#include "fmt/terminal_width.h"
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

// Where a part of a line stands in it: a line the reader sees whole holds
// at most kMaxLineLength characters.
struct Span {
  uint16_t start;
  uint16_t length;
};

enum class Trailing : uint8_t { kNone, kStop, kRest };

// One line of the input: what the reader sees of it, and the bytes it spans
// (views into the input, which outlives the formatting). A block holds one
// for each of its lines, so it stays small.
struct SourceLine {
  fyl::Line seen;
  std::string_view content;  // up to its line end ("\n" or "\r\n")
  std::string_view lineEnd;
  Kind kind = Kind::kAsWritten;

  // A definition line that the reader sees whole and whose tokens it does
  // not cut: its tokens set the widths of the block's columns. What its
  // report told of them, so that a rewrite is checked against it.
  bool aligned = false;
  uint8_t cellCount = 0;
  uint16_t saturated = 0;  // bit i: token i is a number that saturates
  Trailing trailingKind = Trailing::kNone;
  Span cells[kColumns] = {};       // the tokens
  uint16_t widths[kColumns] = {};  // their widths on the screen
  Span trailing = {};              // what the scan ignores: after a missing number
                                   // (kStop) or the ninth token (kRest), as written

  std::string_view Cell(int i) const {
    return std::string_view(seen.text + cells[i].start, cells[i].length);
  }
  std::string_view Trail() const {
    return std::string_view(seen.text + trailing.start, trailing.length);
  }
};

Span SpanOf(const fyl::Line& line, const char* text, size_t length) {
  return Span{(uint16_t)(text - line.text), (uint16_t)length};
}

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

std::string_view TrimEnd(const char* text, size_t length) {
  while (length > 0 && fyl::IsSpace((unsigned char)text[length - 1])) --length;
  return std::string_view(text, length);
}

// The line the reader handed out as `seen`, with the bytes it spans up to
// `end`, the end of the text.
SourceLine LineAt(const fyl::Line& seen, const char* end) {
  SourceLine line;
  line.seen = seen;
  if (seen.newline) {
    // Ended by its line feed, with nothing cut or hidden: the reader's
    // length is the content's.
    const size_t lineEnd = seen.text[seen.length] == '\r' ? 2 : 1;
    line.content = std::string_view(seen.text, seen.length);
    line.lineEnd = std::string_view(seen.text + seen.length, lineEnd);
    return line;
  }
  const size_t rest = (size_t)(end - seen.text);
  const char* feed = (const char*)memchr(seen.text, '\n', rest);
  size_t full = rest, content = rest;
  if (feed != nullptr) {
    full = (size_t)(feed - seen.text) + 1;
    content = full - 1;
    if (content > 0 && seen.text[content - 1] == '\r') --content;
  }
  line.content = std::string_view(seen.text, content);
  line.lineEnd = std::string_view(seen.text + content, full - content);
  return line;
}

// Tells why `line` stays as written; `kept` null: to nobody.
void Keep(const SourceLine& line, const char* kind, const std::string& message,
          std::vector<KeptLine>* kept) {
  if (kept != nullptr) kept->push_back(KeptLine{line.seen.number, kind, message});
}

// Why a line the reader does not see as written stays so; false when it
// sees it whole.
bool KeepUnseen(const SourceLine& line, std::vector<KeptLine>* kept) {
  const fyl::Line& seen = line.seen;
  // The reader hands out a line with its newline only when it cut nothing
  // and hid nothing behind a zero byte.
  if (seen.newline) return false;
  const size_t length = line.content.size();
  if (memchr(line.content.data(), '\0', length) != nullptr) {
    Keep(line, "zero-byte",
         "the line holds a zero byte, which hides the rest of it from the reader", kept);
    return true;
  }
  const bool newline = !line.lineEnd.empty();
  if (seen.length != length || seen.newline != newline) {
    Keep(line, "long-line",
         "the line is " + std::to_string(length + (newline ? 1 : 0)) +
             " characters long, and the reader takes only the first " +
             std::to_string((int)fyl::kMaxLineLength) + ", its newline counted",
         kept);
    return true;
  }
  return false;
}

// What a file's carriage returns make of its lines.
struct Returns {
  size_t alone = 0;     // when they end its lines, no line feed: the lines an
                        // editor shows (the reader reads one); else 0
  bool inside = false;  // whether one stands elsewhere than before a line feed
};

Returns ReturnsOf(const std::string& text) {
  Returns returns;
  for (size_t at = text.find('\r'); at != std::string::npos;
       at = text.find('\r', at + 1)) {
    if (at + 1 == text.size() || text[at + 1] != '\n') {
      returns.inside = true;
      break;
    }
  }
  if (returns.inside && fyl_tool::CarriageReturnsEndLines(text)) {
    returns.alone =
        (size_t)std::count(text.begin(), text.end(), '\r') + (text.back() != '\r');
  }
  return returns;
}

// What line 1 would be without the byte-order mark that hides it, or null.
const char* LineTheMarkHides(fyl_tool::MarkHides hidden) {
  switch (hidden) {
    case fyl_tool::MarkHides::kComment:
      return "a comment";
    case fyl_tool::MarkHides::kBindingsHeader:
      return "the bindings header";
    case fyl_tool::MarkHides::kInclude:
      return "an include line";
    case fyl_tool::MarkHides::kNothing:
      break;
  }
  return nullptr;
}

// Why a definition or binding line stays as written, with what `fyl check`
// reports of it, when the reader reads it otherwise than an editor shows it:
// a byte-order mark that makes a comment, the bindings header or an include
// line of line 1 a definition line, a comment marker of another syntax, or a
// carriage return that an editor shows as a line end. Set in columns, such a
// line would be formatted as what its author did not mean. False when the
// line is read as it looks, or a binding line binds nothing, which stays as
// written anyway.
bool Misread(const SourceLine& line, const Returns& returns, KeptLine* why) {
  const std::string_view content = line.content;
  why->line = line.seen.number;
  if (returns.alone > 0) {
    why->kind = "cr-line-end";
    why->message =
        "the file's lines end in a carriage return alone, which ends no line: the whole "
        "file (" +
        std::to_string(returns.alone) +
        " lines as an editor shows them) is read as one line";
    return true;
  }
  if (line.kind == Kind::kBinding) {
    fyl::BindingLine binding;
    if (!fyl::ScanBindingLine(line.seen, &binding)) return false;
  }
  if (line.seen.number == 1 && content.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    const fyl_tool::MarkHides hidden = fyl_tool::WhatTheMarkHides(content.substr(3));
    const char* meant = LineTheMarkHides(hidden);
    if (meant != nullptr) {
      why->kind = "byte-order-mark";
      why->message = std::string(
                         "the file starts with a UTF-8 byte-order mark, which the format "
                         "does not recognise, so line 1 is not ") +
                     meant + " but a definition line";
      return true;
    }
  }
  const std::string_view text = content.substr(fyl_tool::LeadingSpace(content));
  const char* marker = text.empty() || !fyl_tool::MayStartForeignComment(text[0])
                           ? nullptr
                           : fyl_tool::ForeignCommentMarker(text);
  if (marker != nullptr) {
    why->kind = "foreign-comment";
    why->message = fyl_tool::Quote(marker) +
                   " does not start a comment: only '//' or '#' at the first character "
                   "of a line does, so this line is read as a " +
                   (line.kind == Kind::kBinding ? "binding line" : "definition line");
    return true;
  }
  if (!returns.inside) return false;
  const std::string_view seen = content.substr(0, fyl::kMaxLineLength);
  const size_t cr = fyl_tool::JoiningCarriageReturn(seen);
  if (cr != std::string_view::npos) {
    why->kind = "cr-line-end";
    why->message =
        "a carriage return ends no line: " + fyl_tool::Quote(TrimEnd(seen.data(), cr)) +
        " and " + fyl_tool::Quote(TrimEnd(seen.data() + cr + 1, seen.size() - cr - 1)) +
        " are read as one line";
    return true;
  }
  return false;
}

// What the reporting scan tells of a line's tokens.
fyl::DefinitionScan ReportOf(const fyl::Line& line) {
  fyl::DefinitionScan report;
  char name[fyl::kNameSize];
  char token4[fyl::kWordSize];
  fyl::DefinitionRow row;
  memset(&row, 0, sizeof row);
  fyl::ResetRow(&row);
  fyl::ScanDefinitionLine(line.text, line.length, name, &row, token4, &report);
  return report;
}

// What the definitions pass writes from a line, by the plain scan it runs.
struct PlainScan {
  char name[fyl::kNameSize];
  char token4[fyl::kWordSize];
  fyl::DefinitionRow row;
  int count;

  explicit PlainScan(const fyl::Line& line) {
    memset(name, 0, sizeof name);
    memset(token4, 0, sizeof token4);
    memset(&row, 0, sizeof row);
    fyl::ResetRow(&row);
    count = fyl::ScanDefinitionLine(line.text, line.length, name, &row, token4);
  }
};

bool SameText(const char* text, size_t length, std::string_view other) {
  return length == other.size() &&
         (length == 0 || memcmp(text, other.data(), length) == 0);
}

bool SamePlainScan(const PlainScan& a, const PlainScan& b) {
  const fyl::DefinitionRow &r = a.row, &q = b.row;
  return a.count == b.count && strcmp(a.name, b.name) == 0 &&
         strcmp(a.token4, b.token4) == 0 && strcmp(r.valueType, q.valueType) == 0 &&
         strcmp(r.valueClass, q.valueClass) == 0 && r.length == q.length &&
         r.precision == q.precision && strcmp(r.text1, q.text1) == 0 &&
         strcmp(r.text2, q.text2) == 0 && strcmp(r.text3, q.text3) == 0;
}

// Whether `report` tells of the tokens the report of aligned `line` told of:
// the same texts, none of them cut, the same numbers saturated, and the same
// stop or rest.
bool SameReport(const SourceLine& line, const fyl::DefinitionScan& report) {
  if (report.count != line.cellCount) return false;
  for (int i = 0; i < report.count; ++i) {
    const fyl::ScannedToken& token = report.tokens[i];
    if (!SameText(token.text, token.length, line.Cell(i)) ||
        token.runLength != token.length ||
        token.saturated != ((line.saturated >> i) & 1)) {
      return false;
    }
  }
  const bool stop = report.stop != nullptr, rest = report.rest != nullptr;
  if (stop != (line.trailingKind == Trailing::kStop) ||
      rest != (line.trailingKind == Trailing::kRest)) {
    return false;
  }
  if (stop) return SameText(report.stop, report.stopLength, line.Trail());
  if (rest) return SameText(report.rest, report.restLength, line.Trail());
  return true;
}

// Puts the line end of `line` behind the candidate that stands in `out`
// from `from` on, and reads the two back with the reader's line reader into
// `read`, which points into `out` until it changes. False when the reader
// would not take the candidate whole.
bool ReadBack(std::string* out, size_t from, const SourceLine& line, fyl::Line* read) {
  const size_t length = out->size() - from;
  out->append(line.lineEnd);
  fyl::FileText file;
  file.data = &(*out)[from];
  file.size = out->size() - from;
  file.hasZeroByte = memchr(file.data, '\0', file.size) != nullptr;
  fyl::LineReader reader(file);
  return reader.Next(read) && read->length == length &&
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

std::string TooLong(const char* rewrite, size_t length, const SourceLine& line) {
  return std::string(rewrite) + ", the line would be " +
         std::to_string(length + (line.seen.newline ? 1 : 0)) +
         " characters long, more than the " + std::to_string((int)fyl::kMaxLineLength) +
         " the reader takes";
}

// Whether the text is UTF-8 throughout: then a column's width counts
// characters, so that "\xC2\xB0C" lines up with "degC" on the screen; else
// bytes, each one character of some 8-bit character set.
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    if (text.size() - i >= 8) {  // eight ASCII characters at a time
      uint64_t eight;
      memcpy(&eight, text.data() + i, 8);
      if ((eight & 0x8080808080808080u) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char c = (unsigned char)text[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    const size_t length = c >= 0xC2 && c < 0xE0   ? 2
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

// How wide a cell is on the screen: in a text that is UTF-8 throughout, the
// columns a terminal gives it (a byte-order mark takes none); else its bytes.
size_t WidthOf(std::string_view cell, bool utf8) {
  if (!utf8) return cell.size();
  for (size_t i = 0; i < cell.size(); ++i) {
    if ((unsigned char)cell[i] >= 0x80) return i + TerminalWidth(cell.substr(i));
  }
  return cell.size();
}

// How a block's columns are set.
struct Layout {
  size_t widths[kColumns];  // of each column, in characters
  size_t gap;
};

// Appends the cells, each `own` characters wide, set in the block's columns,
// `trailing` behind them.
void Render(const std::string_view* cells, const size_t* own, size_t count,
            std::string_view trailing, const Layout& layout, std::string* out) {
  size_t blanks[kColumns] = {};  // behind each cell
  size_t length = trailing.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + 1 < count || !trailing.empty()) {
      blanks[i] = std::max(layout.widths[i], own[i]) + layout.gap - own[i];
    }
    length += cells[i].size() + blanks[i];
  }
  const size_t from = out->size();
  out->resize(from + length);
  char* at = &(*out)[from];
  for (size_t i = 0; i < count; ++i) {
    memcpy(at, cells[i].data(), cells[i].size());
    at += cells[i].size();
    memset(at, ' ', blanks[i]);
    at += blanks[i];
  }
  if (!trailing.empty()) memcpy(at, trailing.data(), trailing.size());
}

// A definition line's tokens; false, telling `kept` why, when the line
// stays as written.
bool ReadDefinition(SourceLine* line, bool utf8, std::vector<KeptLine>* kept) {
  if (KeepUnseen(*line, kept)) return false;
  const fyl::DefinitionScan report = ReportOf(line->seen);
  for (int i = 0; i < report.count; ++i) {
    const fyl::ScannedToken& token = report.tokens[i];
    if (token.runLength == token.length) continue;
    const std::string run(token.text, token.runLength);
    if (token.width == 0) {
      Keep(*line, "number-cut",
           "number '" + run + "' ends after '" + std::string(token.text, token.length) +
               "', and the reader takes its rest for the next token",
           kept);
    } else {
      Keep(*line, "token-cut",
           "token '" + run + "' is longer than " + std::to_string(token.width) +
               " characters, and the reader cuts it there",
           kept);
    }
    return false;
  }
  line->cellCount = (uint8_t)report.count;
  for (int i = 0; i < report.count; ++i) {
    const fyl::ScannedToken& token = report.tokens[i];
    line->cells[i] = SpanOf(line->seen, token.text, token.length);
    line->widths[i] = (uint16_t)WidthOf(line->Cell(i), utf8);
    if (token.saturated) line->saturated |= (uint16_t)(1u << i);
  }
  if (report.stop != nullptr) {
    line->trailingKind = Trailing::kStop;
    line->trailing = SpanOf(line->seen, report.stop, report.stopLength);
  } else if (report.rest != nullptr) {
    line->trailingKind = Trailing::kRest;
    line->trailing = SpanOf(line->seen, report.rest, report.restLength);
  }
  return true;
}

// Appends the whitespace-separated runs of a line whose tokens the reader
// cuts, set in the columns as if they were its tokens: the form the line
// would have. A run is what the scanner takes for a text token as wide as a
// line.
void RenderRuns(const SourceLine& line, const Layout& layout, bool utf8,
                std::string* out) {
  std::string_view cells[kColumns];
  size_t own[kColumns];
  size_t count = 0;
  fyl::Cursor cursor = {line.seen.text, line.seen.text + line.seen.length};
  char run[fyl::kLineBufferSize];
  std::string_view trailing;
  for (;;) {
    cursor.SkipSpace();
    if (cursor.AtEnd()) break;
    if (count == kColumns) {
      trailing = TrimEnd(cursor.pos, (size_t)(cursor.end - cursor.pos));
      break;
    }
    const char* start = cursor.pos;
    fyl::ScanWord(&cursor, run, fyl::kMaxLineLength);
    cells[count] = std::string_view(start, (size_t)(cursor.pos - start));
    own[count] = WidthOf(cells[count], utf8);
    ++count;
  }
  Render(cells, own, count, trailing, layout, out);
}

// What one item does: passed over (quoted, or longer than a name as
// written), or bound by its text without its trailing whitespace.
struct Item {
  bool quoted;
  bool tooLong;
  std::string_view text;

  bool operator==(const Item& other) const {
    return quoted == other.quoted && tooLong == other.tooLong && text == other.text;
  }
};

void ItemsOf(const fyl::BindingLine& binding, std::vector<Item>* items) {
  items->clear();
  fyl::ItemScanner scanner(binding.items, binding.itemsEnd);
  const char* text;
  size_t length;
  bool quoted;
  while (scanner.Next(&text, &length, &quoted)) {
    items->push_back(Item{quoted, length > fyl::kNameSize - 1, TrimEnd(text, length)});
  }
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

// Writes the formatted text line by line into one buffer: a block of
// definition lines once its columns are known, every other line as it
// comes. A rewrite is put in place at the buffer's end and taken back when
// the reader would not read it the same.
class Formatter {
 public:
  Formatter(size_t gap, bool utf8, Result* result)
      : gap_(gap), utf8_(utf8), out_(&result->text), kept_(&result->kept) {}

  // A line that stays as written for `why`, which ends a block as the line
  // its author meant does.
  void AddMisread(const SourceLine& line, const KeptLine& why) {
    FlushBlock();
    kept_->push_back(why);
    out_->append(line.content);
    out_->append(line.lineEnd);
  }

  void Add(SourceLine* line) {
    if (line->kind == Kind::kDefinition) {
      line->aligned = ReadDefinition(line, utf8_, nullptr);
      block_.push_back(*line);
      return;
    }
    FlushBlock();
    if (line->kind == Kind::kBinding) {
      const size_t from = out_->size();
      if (!RewriteBinding(*line)) TakeBack(*line, from);
    } else {
      out_->append(line->content);
      out_->append(line->lineEnd);
    }
  }

  // The block of definition lines so far, set in its own columns.
  void FlushBlock() {
    if (block_.empty()) return;
    Layout layout{{}, gap_};
    for (const SourceLine& line : block_) {
      for (int c = 0; c < line.cellCount; ++c) {
        layout.widths[c] = std::max(layout.widths[c], (size_t)line.widths[c]);
      }
    }
    for (SourceLine& line : block_) {
      FormatDefinition(&line, layout);
    }
    block_.clear();
  }

 private:
  // Each of the writers below writes its line and the line's end.

  // Puts the line as written in place of what stands from `from` on.
  void TakeBack(const SourceLine& line, size_t from) {
    out_->resize(from);
    out_->append(line.content);
    out_->append(line.lineEnd);
  }

  void FormatDefinition(SourceLine* line, const Layout& layout) {
    if (!line->aligned) {
      // Why again, now to the result; a cut token only when the line is not
      // in its form anyway.
      std::vector<KeptLine> why;
      ReadDefinition(line, utf8_, &why);
      const std::string& kind = why.front().kind;
      if (kind == "token-cut" || kind == "number-cut") {
        runs_.clear();
        RenderRuns(*line, layout, utf8_, &runs_);
        if (runs_ == line->content) why.clear();
      }
      kept_->insert(kept_->end(), why.begin(), why.end());
      TakeBack(*line, out_->size());
      return;
    }
    std::string_view cells[kColumns];
    size_t own[kColumns];
    for (int c = 0; c < line->cellCount; ++c) {
      cells[c] = line->Cell(c);
      own[c] = line->widths[c];
    }
    const size_t from = out_->size();
    Render(cells, own, line->cellCount, line->Trail(), layout, out_);
    const size_t length = out_->size() - from;
    if (std::string_view(out_->data() + from, length) == line->content) {
      out_->append(line->lineEnd);
      return;
    }
    fyl::Line read;
    if (!ReadBack(out_, from, *line, &read)) {
      Keep(*line, "too-long", TooLong("aligned", length, *line), kept_);
      TakeBack(*line, from);
      return;
    }
    if (const char* other = OtherKind(read, Kind::kDefinition)) {
      Keep(*line, "kind-change", std::string("aligned, the line would be ") + other,
           kept_);
      TakeBack(*line, from);
      return;
    }
    if (!SameReport(*line, ReportOf(read)) ||
        !SamePlainScan(PlainScan(line->seen), PlainScan(read))) {
      Keep(*line, "scan-change", "aligned, the line would not scan to the same tokens",
           kept_);
      TakeBack(*line, from);
    }
  }

  // Appends the binding line with its items separated by ", ", and its
  // line end; false when it stays as written (maybe with something
  // appended already).
  bool RewriteBinding(const SourceLine& line) {
    if (KeepUnseen(line, kept_)) return false;
    fyl::BindingLine binding;
    if (!fyl::ScanBindingLine(line.seen, &binding)) return false;  // binds nothing
    const size_t listLength = (size_t)(binding.itemsEnd - binding.items);
    if (memchr(binding.items, '"', listLength) != nullptr) {
      const std::string tidy = TidyQuotedList(binding);
      if (!tidy.empty() && tidy != std::string_view(binding.items, listLength)) {
        Keep(line, "quoted-items",
             "the item list holds double quotes, and a rewrite of its separators could "
             "change which items are quoted",
             kept_);
      }
      return false;
    }
    ItemsOf(binding, &items_);
    if (items_.empty()) return false;
    const size_t from = out_->size();
    out_->append(line.seen.text, (size_t)(binding.items - line.seen.text));
    for (size_t i = 0; i < items_.size(); ++i) {
      if (i != 0) out_->append(", ");
      out_->append(items_[i].text);
    }
    const size_t length = out_->size() - from;
    if (std::string_view(out_->data() + from, length) == line.content) {
      out_->append(line.lineEnd);
      return true;
    }
    fyl::Line read;
    if (!ReadBack(out_, from, line, &read)) {
      Keep(line, "too-long", TooLong("with its items separated by ', '", length, line),
           kept_);
      return false;
    }
    fyl::BindingLine again;
    bool same = OtherKind(read, Kind::kBinding) == nullptr &&
                fyl::ScanBindingLine(read, &again) &&
                strcmp(again.name, binding.name) == 0 &&
                again.nameTooLong == binding.nameTooLong;
    if (same) {
      ItemsOf(again, &readItems_);
      same = readItems_ == items_;
    }
    if (!same) {
      Keep(line, "scan-change",
           "with its items separated by ', ', the line would not bind the same items",
           kept_);
    }
    return same;
  }

  const size_t gap_;
  const bool utf8_;
  std::string* const out_;
  std::vector<KeptLine>* const kept_;
  // The definition lines not yet written; a deque, since a block can hold
  // most of a file and its lines are not moved as it grows.
  std::deque<SourceLine> block_;
  // Scratch, kept from line to line: a cut line's form, and the items of a
  // binding line as written and as read back.
  std::string runs_;
  std::vector<Item> items_;
  std::vector<Item> readItems_;
};

}  // namespace

Result Format(const std::string& text, const Options& options) {
  Result result;
  // Alignment adds blanks; a margin saves most texts a move of the buffer.
  result.text.reserve(text.size() + text.size() / 4 + 64);
  Formatter formatter((size_t)std::max(options.gap, 1), IsUtf8(text), &result);
  // The kinds as the reader's passes take them, up to the first bindings
  // header and after it. Definition lines that define nothing (short or
  // blank, which the definitions pass passes over) and blank binding lines
  // stay as written.
  fyl::LineReader reader(ViewOf(text));
  const char* end = text.data() + text.size();
  const Returns returns = ReturnsOf(text);
  bool bindings = false;
  fyl::Line seen;
  KeptLine misread;
  while (reader.Next(&seen)) {
    SourceLine line = LineAt(seen, end);
    if (bindings) {
      if (fyl::BindingsSectionKind(seen) == fyl::kBindingLine && !IsBlank(seen)) {
        line.kind = Kind::kBinding;
      }
    } else {
      const fyl::LineKind kind = fyl::HeaderSectionKind(seen);
      bindings = kind == fyl::kBindingsHeaderLine;
      if (kind == fyl::kDefinitionLine && !fyl::IsShortLine(seen) && !IsBlank(seen)) {
        line.kind = Kind::kDefinition;
      }
    }
    if (line.kind != Kind::kAsWritten && Misread(line, returns, &misread)) {
      formatter.AddMisread(line, misread);
    } else {
      formatter.Add(&line);
    }
  }
  formatter.FlushBlock();
  return result;
}

}  // namespace fyl_fmt
