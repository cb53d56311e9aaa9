/*
 * Turns the events of a load into diagnostics: what is odd about a file's bytes, its lines, its
 * includes, and why a load fails. The bytes of a file are collected first and become a kept copy
 * when FileOpened runs; later checks take quotes, line ends and fixes from that copy. Add
 * completes a finding with its severity, source line and including line, and Push drops repeats,
 * while TakeFollowOns folds consequences into their cause. Signs of a missing header are
 * remembered on the way and become notes when NoBindingsHeader reports it. Once a failure is told,
 * a flag keeps FileClosed from adding a vaguer one.
 */
#include "analysis/diagnostics.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "analysis/diagnostic_text.h"
#include "analysis/fixes.h"
#include "analysis/load_failure.h"
#include "analysis/loaded_table.h"
#include "analysis/misread_lines.h"
#include "analysis/opened_path.h"
#include "analysis/text_escape.h"
#include "analysis/unicode_spaces.h"
#include "reader/binding_line.h"
#include "reader/definition_file_reader.h"
#include "reader/line_reader.h"

namespace fyl_tool {
namespace {

// Compares the files themselves, so two spellings of a path to one file are equal. With the error
// code passed, a failed lookup does not throw but gives false: a path that cannot be examined
// counts as a different file.
bool Equivalent(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(AsOpened(a), AsOpened(b), error);
}

// The cast keeps bytes from 0x80 on from turning negative where char is signed.
bool IsWhitespace(char c) {
  return fyl::IsSpace(static_cast<unsigned char>(c));
}

// Where a marker would start in `line`: only a line that starts with '['
// is taken for one, after whitespace and what looks like it.
size_t MarkerStart(std::string_view line) {
  // Steps by whole characters, one byte for plain whitespace and the encoded length for a Unicode
  // space. A line of nothing else gives its own size, which callers must test before they look at
  // the character there.
  size_t start = 0;
  for (const UnicodeSpace* space; start < line.size();) {
    if (fyl::IsSpace(static_cast<unsigned char>(line[start]))) {
      ++start;
    } else if ((space = UnicodeSpaceAt(line, start)) != nullptr) {
      start += space->length;
    } else {
      break;
    }
  }
  return start;
}

// The lines of `bytes` that are the bindings header or a form of it.
size_t HeaderLines(std::string_view bytes) {
  size_t lines = 0;
  for (size_t from = 0; from < bytes.size();) {
    // The last line may lack a newline; the search then gives npos and the minimum makes it the
    // end of the text. For "A\nB" the ends are 1 and 3, and the start moves to 2 and then 4, which
    // ends the loop.
    const size_t end = std::min(bytes.find('\n', from), bytes.size());
    const std::string_view line = bytes.substr(from, end - from);
    if (HeaderForm(line.substr(MarkerStart(line))) != 0) ++lines;
    from = end + 1;
  }
  return lines;
}

// Zero bytes are set apart from whitespace here because padding at the end of a line may mix the
// two, and neither is text that a reader would miss.
bool IsText(char c) {
  return c != '\0' && !IsWhitespace(c);
}

// Whether `text` holds something other than zero bytes and whitespace.
bool HoldsText(std::string_view text) {
  return std::find_if(text.begin(), text.end(), IsText) != text.end();
}

// Gives a view into `text` and copies nothing, so the result lives no longer than the text does. A
// std::string argument goes to the helper of the same name that returns a copy.
std::string_view TrimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && IsWhitespace(text[end - 1])) --end;
  return text.substr(0, end);
}

// `text` without its zero bytes and the whitespace they leave at its end, as
// far as a quote of it shows.
std::string WithoutZeros(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && !IsText(text[end - 1])) --end;
  std::string kept;
  // Stops at 81 characters, one more than Quote shows in full, which is enough for it to see that
  // it has to shorten. A long line is thus not copied for a short quote.
  for (size_t i = 0; i < end && kept.size() <= 80; ++i) {
    if (text[i] != '\0') kept += text[i];
  }
  return kept;
}

}  // namespace

// Each finding keeps a copy of its line, so the length is bounded: a file read as one huge line
// would otherwise be copied whole with every finding. A shorter line comes back complete.
std::string EchoLine(std::string_view line) {
  return std::string(line.substr(0, 2 * fyl::kLineBufferSize));
}

// `noBeside` stands for a load that looks for includes from the current directory alone. It
// changes the message for a file not found and turns off the check for a second file beside the
// including one.
DiagnosticsObserver::DiagnosticsObserver(
    std::function<std::string(const std::string&)> shown, bool noBeside)
    : ReadRecorder(false), shown_(std::move(shown)), noBeside_(noBeside) {}

// Turns a byte offset from 0 into a column from 1, with an end column just behind the place:
// offset 4 and length 3 give columns 5 and 8.
Location DiagnosticsObserver::Here(const fyl::Line& line, size_t offset,
                                   size_t length) const {
  // A line may be longer than an int counts (up to the reader's file size
  // limit): columns stop at INT_MAX.
  Location location{ShownFile(), line.number, 0, 0};
  // A place that starts or ends inside a character takes all of it.
  std::string_view text(line.text, line.length);
  // Written as a subtraction so that a large length cannot overflow the sum. A place that reaches
  // beyond the kept text, such as the dropped part of a long line, is left as given, since there
  // are no characters to align it to.
  if (offset < text.size() && length <= text.size() - offset) {
    size_t start = CharacterStart(text, offset);
    length = CharacterEnd(text, offset + length) - start;
    offset = start;
  }
  const size_t kMax = INT_MAX;
  location.column = static_cast<int>(offset < kMax ? offset + 1 : kMax);
  // The column is at most INT_MAX by now, so the difference cannot wrap, and the sum is formed
  // only where it fits.
  location.endColumn = static_cast<int>(
      length < kMax - static_cast<size_t>(location.column) ? location.column + length
                                                           : kMax);
  return location;
}

// Hashes just the fields that Push compares. Another field, such as the notes, would give equal
// findings different hashes and let repeats through, and TakeFollowOns, which looks a finding up
// by this value, relies on those fields being unchanged since Push.
size_t DiagnosticsObserver::Identity(const Diagnostic& d) {
  size_t h = std::hash<std::string>()(d.kind);
  for (size_t part :
       {std::hash<std::string>()(d.location.file), static_cast<size_t>(d.location.line),
        static_cast<size_t>(d.location.column), std::hash<std::string>()(d.message)}) {
    h ^= part + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  }
  return h;
}

// Takes the findings from index `cause` on and makes those that result from the first of them its
// notes. The others are pushed again as they were, with their old reading order.
void DiagnosticsObserver::TakeFollowOns(size_t cause) {
  if (cause >= found_.size()) return;
  // What was found from `cause` on comes off the end, out of the index too,
  // so that the index need not be made again, and goes back in folded.
  const bool indexed = pushedCount_ == found_.size();
  std::vector<Found> tail;
  for (size_t i = cause; i < found_.size(); ++i) {
    if (indexed) {
      auto same = pushed_.equal_range(Identity(found_[i].diagnostic));
      for (auto it = same.first; it != same.second; ++it) {
        // Findings with equal hashes share the range, so the stored position decides which entry
        // goes. Entries ahead of `cause` stay right, because just the end of `found_` is removed.
        if (it->second == i) {
          pushed_.erase(it);
          break;
        }
      }
    }
    tail.push_back(std::move(found_[i]));
  }
  found_.erase(found_.begin() + static_cast<long>(cause), found_.end());
  if (indexed) pushedCount_ = found_.size();
  Diagnostic& into = tail[0].diagnostic;
  std::vector<Found*> kept;
  for (size_t i = 1; i < tail.size(); ++i) {
    const Diagnostic& d = tail[i].diagnostic;
    // A consequence starts behind the cause or reaches over it. With the cause at column 8, a
    // finding over columns 3 to 12 is taken in, while one that ends at column 5 stands on its own.
    bool after = d.location.column > into.location.column ||
                 d.location.endColumn > into.location.column;
    // Errors stay findings of their own, so that a failure is not hidden in the notes of a
    // warning. So do findings of the cause's own kind, such as a second Unicode space on the line.
    if (d.kind != into.kind && d.location.file == into.location.file &&
        d.location.line == into.location.line && after &&
        d.severity != Severity::kError) {
      into.notes.push_back(
          Note{d.location, "as a result, " + d.message + " [" + d.kind + "]"});
    } else {
      kept.push_back(&tail[i]);
    }
  }
  // `into` and the pointers in `kept` lead into `tail`, which must not grow until these calls are
  // done. The cause goes first and takes its old index again.
  Push(std::move(into), tail[0].order);
  for (Found* f : kept) Push(std::move(f->diagnostic), f->order);
}

void DiagnosticsObserver::Push(Diagnostic diagnostic, const long order[4]) {
  // A file read twice (included twice, or including itself) tells each of
  // its lines once.
  auto identity = Identity;
  // The index maps a hash to a position in `found_` and holds only while the two agree in size.
  // Code that changes `found_` directly is caught up with here, provided that it changes the
  // count.
  if (pushedCount_ != found_.size()) {
    pushed_.clear();
    for (size_t i = 0; i < found_.size(); ++i) {
      pushed_.emplace(identity(found_[i].diagnostic), i);
    }
  }
  const size_t hash = identity(diagnostic);
  auto same = pushed_.equal_range(hash);
  for (auto it = same.first; it != same.second; ++it) {
    ++pushComparisons_;
    const Diagnostic& d = found_[it->second].diagnostic;
    // An equal hash is just a hint, so the fields are compared too. The finding told first stays,
    // with its own notes and fix, and the new one is dropped.
    if (d.kind == diagnostic.kind && d.location.file == diagnostic.location.file &&
        d.location.line == diagnostic.location.line &&
        d.location.column == diagnostic.location.column &&
        d.message == diagnostic.message) {
      return;
    }
  }
  // The size before the append is the position the finding is about to get; the two steps must
  // keep this order.
  pushed_.emplace(hash, found_.size());
  Found found{
      std::move(diagnostic), {order[0], order[1], order[2], order[3]}, sequence_++};
  found_.push_back(std::move(found));
  pushedCount_ = found_.size();
}

void DiagnosticsObserver::Add(const char* kind, Location location,
                              const std::string& message, std::vector<Note> notes,
                              std::optional<Fix> fix) {
  const Kind* known = FindKind(kind);
  Diagnostic d;
  d.kind = kind;
  // A kind that is not in the list counts as a warning.
  d.severity = known != nullptr && known->level == Level::kError ? Severity::kError
                                                                 : Severity::kWarning;
  if (location.file.empty()) location.file = ShownFile();
  // Meant for a place inside the included file. A finding that points at the include line itself,
  // as include-unreadable does, lies in the including file and needs no trail to it.
  if (ThroughInclude() && location.file == ShownFile()) d.includedFrom = {include_};
  auto source = sources_.find(location.file);
  if (source != sources_.end() && location.line > 0) {
    d.sourceLine = EchoLine(source->second.Line(location.line));
  }
  d.location = location;
  d.message = message;
  d.notes = std::move(notes);
  d.fix = std::move(fix);
  long order[4];
  // Needs the location and the trail in place, and has to run before the finding is moved away on
  // the next line.
  ReadingOrder(d.location, d.includedFrom, order);
  Push(std::move(d), order);
}

void DiagnosticsObserver::AddAtEnd(const char* kind, Location location,
                                   const std::string& message) {
  Diagnostic d;
  d.kind = kind;
  d.severity = Severity::kWarning;
  d.location = location;
  d.message = message;
  // The greatest first key sorts such a finding behind those that have a place in the reading
  // order. Several of them share the same order and can be told apart by their sequence number
  // alone.
  const long order[4] = {LONG_MAX, 0, 0, 0};
  Push(std::move(d), order);
}

void DiagnosticsObserver::FileBytes(const char* data, size_t size) {
  // When an append fails, the part collected so far is thrown away and later bytes are ignored, so
  // a partial copy is not mistaken for the file. The load itself goes on; what suffers is the
  // quoting.
  if (!outOfMemory_ && !coming_.Append(data, size)) {
    outOfMemory_ = true;
    coming_.Clear();
  }
}

// The bytes of the file have come in through FileBytes by now. They are moved into `sources_`
// under the shown path, scanned, and then serve the line events that follow.
void DiagnosticsObserver::FileOpened(const char* path, int nested) {
  ReadRecorder::FileOpened(path, nested);
  if (!nested) topFile_ = path;
  // Remembers that the top file is being read as its own include. FileClosed ends that state.
  readingSelf_ = nested && Equivalent(path, topFile_);
  SourceFile bytes = std::move(coming_);
  // A moved-from object may hold anything, so it is emptied before the next file's bytes are
  // collected in it. This also happens on the early return below.
  coming_.Clear();
  std::string shown = Shown(path);
  // A file read a second time (included twice, or including itself) is
  // told of once, as its first read had it.
  if (sources_.count(shown) != 0) return;
  bytes.Finish();
  SourceFile& source = sources_[shown] = std::move(bytes);
  ScanBytes(source);
  // A line defines at most one row, so the line count is enough room for the table not to grow
  // while this file is read.
  definedAt_.Reserve(static_cast<size_t>(source.LineCount()));
}

void DiagnosticsObserver::ScanBytes(const SourceFile& source) {
  std::string_view bytes = source.bytes();
  // In UTF-16 plain letters carry a zero byte each, so the zero byte finding would come up on
  // nearly every line. The byte-order mark is told of instead.
  bool utf16 = bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                     (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
  bool lineFeeds = bytes.find('\n') != std::string_view::npos;
  size_t returns = std::count(bytes.begin(), bytes.end(), '\r');
  if (CarriageReturnsEndLines(bytes)) {
    Add("cr-line-end", Location{ShownFile(), 1, 1, 1},
        "the file's lines end in a carriage return alone, which ends no line: the "
        "whole file (" +
            std::to_string(returns + (bytes.back() == '\r' ? 0 : 1)) +
            " lines as an editor shows them) is read as one line");
    // Remembered for CommentFix, which must not turn the whole file into a comment, and for the
    // note on a missing header.
    crOnly_.insert(ShownFile());
  }
  // Without a zero byte, and a carriage return where lines end in line
  // feeds, no line is told of.
  if (bytes.find('\0') == std::string_view::npos && (returns == 0 || !lineFeeds)) return;
  source.ForEachLine([&](int n, std::string_view whole) {
    // Only what the reader reads of a line: the rest of a longer one is
    // dropped, as the long-line diagnostic tells.
    std::string_view line = whole.substr(0, fyl::kMaxLineLength);
    size_t zero = line.find('\0');
    // Zero bytes followed by nothing but zeros and whitespace lose no text and are passed over.
    if (zero != std::string_view::npos && !utf16 && HoldsText(line.substr(zero))) {
      Add("nul-byte",
          Location{ShownFile(), n, static_cast<int>(zero) + 1,
                   static_cast<int>(zero) + 2},
          "a zero byte ends the text of the line, so its rest " +
              Quote(WithoutZeros(line.substr(zero + 1))) + " is not read");
    }
    // In a file without line feeds the carriage returns were judged for the file as a whole above.
    if (!lineFeeds) return;
    size_t cr = JoiningCarriageReturn(line);
    if (cr != std::string_view::npos) {
      Add("cr-line-end",
          Location{ShownFile(), n, static_cast<int>(cr) + 1, static_cast<int>(cr) + 2},
          "a carriage return ends no line: " + Quote(TrimRight(line.substr(0, cr))) +
              " and " + Quote(TrimRight(line.substr(cr + 1))) + " are read as one line");
    }
  });
}

void DiagnosticsObserver::FileFailed(const char* path, int nested) {
  // Saved first, as the calls below may set errno themselves and the reason for the failure would
  // be lost.
  const int readError = errno;
  // The bytes that came before the failure belong to no opened file and would otherwise end up at
  // the front of the next one.
  coming_.Clear();
  std::string why = WhyUnreadable(path, readError);
  if (nested) {
    Add("include-unreadable", include_,
        "included file " + Quote(Shown(path)) +
            " is found but cannot be read to its end" +
            (why.empty()
                 ? " (a read error, too little memory, or more than " + LimitText() + ")"
                 : " (" + why + ")") +
            ", so the load fails there");
    // Tells FileClosed that the failed load has its explanation, so it does not blame the table
    // store too.
    failed_ = true;
    return;
  }
  Add("unreadable", Location{Shown(path), 0, 0, 0},
      "the file cannot be read" + (why.empty() ? "" : ": " + why));
  failed_ = true;
}

void DiagnosticsObserver::FileChanged() {
  if (InIncludedFile()) {
    Add("include-unreadable", include_,
        "included file " + Quote(ShownFile()) +
            " changed while it was read (another program wrote to it), so the load "
            "fails there");
  } else {
    Add("unreadable", Location{ShownFile(), 0, 0, 0},
        "the file changed while it was read (another program wrote to it), so the "
        "load fails");
  }
  failed_ = true;
}

void DiagnosticsObserver::FileClosed(const char* path, int nested, int result) {
  // The last binding line has no following line to end it, so it is finished here, before the base
  // class leaves the file.
  EndBindingLine();
  // A result other than 1 with no reason told so far leaves the store as the cause. Included files
  // are passed over, as the top file's close reports the failure.
  if (!nested && result != 1 && !failed_) {
    Add("store-failed", Location{Shown(path), 0, 0, 0},
        "the table store failed, so the load fails");
    failed_ = true;
  }
  ReadRecorder::FileClosed(path, nested, result);
  if (nested) readingSelf_ = false;
}

void DiagnosticsObserver::ByteOrderMarkFound(fyl::ByteOrderMark mark) {
  if (mark != fyl::kUtf8Mark) {
    // This mark is two bytes long, hence columns 1 to 3; the three bytes of the UTF-8 mark below
    // give 1 to 4.
    Add("byte-order-mark", Location{ShownFile(), 1, 1, 3},
        "the file starts with a UTF-16 byte-order mark: the format reads bytes, not "
        "UTF-16, so no line of it reads as written");
    return;
  }
  auto source = sources_.find(ShownFile());
  std::string_view first =
      source != sources_.end() ? source->second.Line(1) : std::string_view();
  // Steps over the mark's three bytes. The minimum covers the case that no copy of the file was
  // kept: the line is empty then, and so is the text.
  std::string_view text = first.substr(std::min<size_t>(3, first.size()));
  std::string_view token = text.substr(0, text.find_first_of(" \t\v\f\r"));
  // The opening quote is taken off the quoted token and set in front of the mark's bytes instead.
  // A token NAME is shown as '\xEF\xBB\xBFNAME', the name the line really defines.
  std::string named = "'\\xEF\\xBB\\xBF" + Quote(token).substr(1);
  std::string reads;
  const MarkHides hidden = WhatTheMarkHides(text);
  if (hidden == MarkHides::kBindingsHeader) {
    reads = "is not the bindings header but a definition line that defines " + named;
    bomHidesHeader_.insert(ShownFile());
  } else if (hidden == MarkHides::kComment) {
    reads = "is not a comment but a definition line that defines " + named;
  } else if (hidden == MarkHides::kInclude) {
    reads = "is not an include line but a definition line that defines " + named;
  } else if (token.empty()) {
    reads = "is a definition line that defines the name made of the mark's three bytes";
  } else {
    reads = "defines " + named + ", not " + Quote(token);
  }
  Add("byte-order-mark", Location{ShownFile(), 1, 1, 4},
      "the file starts with a UTF-8 byte-order mark, which the format does not "
      "recognise, so line 1 " +
          reads);
}

// Deletes the first `indent` bytes, so that the marker behind them moves to the first character,
// the one place where it starts a comment.
std::optional<Fix> DiagnosticsObserver::UnindentFix(const fyl::Line& line, size_t indent,
                                                    const char* description) const {
  return ReplaceFix(Here(line, 0, indent), "", description);
}

std::optional<Fix> DiagnosticsObserver::CommentFix(const fyl::Line& line,
                                                   size_t markerEnd) const {
  // In a file whose lines end in a carriage return alone, the line is the
  // whole file: made a comment, it would take every line with it.
  if (crOnly_.count(ShownFile()) != 0) return std::nullopt;
  // The indentation goes along with the marker, as '//' counts at the first character only: "  ;
  // note" with a marker end of 3 becomes "// note".
  return ReplaceFix(Here(line, 0, markerEnd), "//", "start the comment with '//'");
}

// Tells of text behind a closing ']', from offset `from` on, which the reader ignores. `what`
// finishes the sentence that the quoted text starts. Text that looks like a comment is passed
// over, since ignoring it does what was wanted.
void DiagnosticsObserver::CheckTrailingText(const fyl::Line& line, size_t from,
                                            const char* kind, const std::string& what) {
  std::string text = LineText(line);
  if (from >= text.size()) return;
  size_t start = from + LeadingSpace(text.substr(from));
  std::string rest = TrimRight(text.substr(start));
  if (rest.empty() || rest.compare(0, 2, "//") == 0 || rest[0] == '#') return;
  std::string message = Quote(rest) + what;
  if (rest.compare(0, 9, "[INCLUDE ") == 0) {
    message += ", so it includes nothing: each include line includes one file";
  }
  // A binding after the header goes to a line of its own, where it is read.
  std::optional<Fix> fix;
  if (std::strcmp(kind, "header-trailing-text") == 0 &&
      rest.compare(0, 9, "[INCLUDE ") != 0 && rest.find('=') != std::string::npos) {
    // Puts a line end in place of the whitespace between the header and the binding: in
    // "[BINDINGS] a=b" that is the one blank at offset 10.
    fix = ReplaceFix(Here(line, from, start - from), LineEndOf(line),
                     "start the binding on a line of its own");
  }
  Add(kind, Here(line, start, rest.size()), message, {}, fix);
}

std::string DiagnosticsObserver::LineEndOf(const fyl::Line& line) const {
  auto source = sources_.find(ShownFile());
  if (source == sources_.end()) return "\n";
  std::string_view bytes = source->second.bytes();
  std::string_view text = source->second.Line(line.number);
  // The line is a view into the kept bytes, so the distance between the two pointers is its
  // offset, and adding its length gives the place of its line end. The fix then uses the line end
  // the file uses there, with or without a carriage return.
  size_t end = static_cast<size_t>(text.data() - bytes.data()) + text.size();
  return end < bytes.size() && bytes[end] == '\r' ? "\r\n" : "\n";
}

// The file is read in two passes. The bindings pass checks for foreign comment markers; the other
// looks for headers and includes that were written wrongly and so became definition lines.
void DiagnosticsObserver::LineRead(fyl::ReadPass pass, const fyl::Line& line,
                                   fyl::LineKind kind) {
  if (pass == fyl::kBindingsPass) {
    // A new line ends the binding line before it, whatever kind the new one is, so this comes
    // ahead of the tests of the kind.
    EndBindingLine();
    if (kind == fyl::kCommentLine) CheckHashInclude(line);
    if (kind != fyl::kBindingLine) return;
    std::string_view text(line.text, line.length);
    size_t start = LeadingSpace(text);
    const char* marker = ForeignCommentMarker(text.substr(start));
    if (marker != nullptr) {
      Add("foreign-comment", Here(line, start, std::strlen(marker)),
          Quote(marker) +
              " does not start a comment: only '//' or '#' at the first character of "
              "a line does, so this line is read as a binding line",
          {}, CommentFix(line, start + std::strlen(marker)));
    }
    return;
  }
  if (kind == fyl::kCommentLine) {
    CheckHashInclude(line);
    return;
  }
  if (kind == fyl::kBindingsHeaderLine) {
    headerLine_ = line.number;
    // 10 is the length of "[BINDINGS]", so the check starts right behind the ']'.
    CheckTrailingText(
        line, 10, "header-trailing-text",
        " after '[BINDINGS]' is ignored: the bindings start on the next line");
    return;
  }
  if (kind != fyl::kDefinitionLine) return;
  std::string_view raw(line.text, line.length);
  const size_t start = MarkerStart(raw);
  // A line of blanks gives a start equal to its size, which is tested first to keep the index
  // within the line.
  if (start >= raw.size() || raw[start] != '[') return;
  std::string text = TrimRight(LineText(line));
  std::string marker = text.substr(start);
  const char* message = nullptr;
  const size_t form = HeaderForm(marker);
  bool header = form != 0;
  if (header) {
    AddHeaderMarker(line, text, start, form);
    return;
  } else if (StartsWithNoCase(marker, "[include")) {
    message =
        " is not an include line, which starts with '[INCLUDE ' in capitals at the "
        "start of the line; it is read as a definition line and includes nothing";
  }
  if (message == nullptr) return;
  // DefinitionApplied skips the lines in this set, so the entry has to be there before the row of
  // this line is reported.
  markerLines_.insert({CurrentFile(), line.number});
  Location here = Here(line, start,
                       marker.find_first_of(" \t") == std::string::npos
                           ? marker.size()
                           : marker.find_first_of(" \t"));
  if (header) headerMarkers_.push_back(here);
  Add("marker", here, Quote(text) + message);
}

// Returns the length up to and including the ']' if the text is the header or close to it,
// otherwise 0. Blanks inside the brackets, letter case and one edit are forgiven: "[ Bindigs ]"
// gives 11. The correct header counts too, which HeaderLines depends on.
size_t HeaderForm(std::string_view text) {
  if (text.empty() || text[0] != '[') return 0;
  const size_t close = text.find(']');
  if (close == std::string_view::npos) return 0;
  std::string_view inner = text.substr(1, close - 1);
  inner.remove_prefix(LeadingSpace(inner));
  while (!inner.empty() && fyl::IsSpace(static_cast<unsigned char>(inner.back()))) {
    inner.remove_suffix(1);
  }
  return EditDistance(Upper(inner), "BINDINGS") <= 1 ? close + 1 : 0;
}

void DiagnosticsObserver::AddHeaderMarker(const fyl::Line& line, const std::string& text,
                                          size_t start, size_t form) {
  markerLines_.insert({CurrentFile(), line.number});
  Location here = Here(line, start, form);
  // Kept for NoBindingsHeader, which names these lines if no real header follows.
  headerMarkers_.push_back(here);
  // Made the header only where the file has no other line of a header's
  // form: with a header further on, the lines between would become binding
  // lines; with another form, which of them is meant is a guess.
  std::optional<Fix> fix;
  auto source = sources_.find(ShownFile());
  // The fix also needs the ']' to end the line, as `text` comes without trailing whitespace, and
  // the count of 1 to be this very line.
  if (source != sources_.end() && start + form == text.size() &&
      HeaderLines(source->second.bytes()) == 1) {
    fix = Fix{"write the bindings header '[BINDINGS]'",
              {Edit{here.file, here.line, 1, here.line, here.endColumn, "[BINDINGS]"}}};
  }
  Add("marker", here,
      Quote(text) +
          " is not the bindings header, which is '[BINDINGS]' in capitals at the start "
          "of the line; it is read as a definition line; did you mean '[BINDINGS]'?",
      {}, fix);
}

void DiagnosticsObserver::CheckHashInclude(const fyl::Line& line) {
  // "#include path", as C writes it: "# include" is most likely prose.
  std::string_view text(line.text, line.length);
  if (text.compare(0, 8, "#include") != 0) return;
  const size_t path = 8 + LeadingSpace(text.substr(8));
  // An offset of 8 means that no whitespace follows, as in "#includes", which is some other word.
  // A line that ends after the word names no path to suggest.
  if (path == 8 || path >= text.size()) return;
  std::string_view bare = text.substr(path);
  bare = bare.substr(0, std::min(bare.size(), bare.find_first_of(" \t\v\f\r")));
  // At least two characters are needed, or a lone quote would be taken for both the opening and
  // the closing one. For "#include "a.txt"" the suggestion is "[INCLUDE a.txt]".
  if (bare.size() >= 2 && ((bare.front() == '"' && bare.back() == '"') ||
                           (bare.front() == '<' && bare.back() == '>'))) {
    bare = bare.substr(1, bare.size() - 2);
  }
  Add("hash-include", Here(line, 0, 8),
      "this line is a comment, as every line that starts with '#' is, so nothing is "
      "included; an include line is '[INCLUDE " +
          std::string(bare) + "]'");
}

void DiagnosticsObserver::LineCut(const fyl::Line& line, size_t writtenLength) {
  // The text itself fits at this length and is read whole; it is the newline that has no room
  // left. The place marks the last character that was kept.
  if (writtenLength <= fyl::kMaxLineLength) {
    Add("long-line", Here(line, fyl::kMaxLineLength - 1, 1),
        "line is 2047 characters long, and with its newline one more than a line "
        "holds; its newline is dropped");
    return;
  }
  // The reader keeps only the part of a cut line that it reads: what it
  // dropped is quoted from the tool's own copy of the file, and only when
  // that copy holds the line as the reader counted it. Quote shortens what
  // is over 80 characters to 77 and "...": 81 are enough for it to tell.
  const size_t dropped = writtenLength - fyl::kMaxLineLength;
  std::string quoted, size = std::to_string(writtenLength) + " characters";
  auto source = sources_.find(ShownFile());
  if (source != sources_.end()) {
    std::string_view text = source->second.Line(line.number);
    // A different length means that the reader counted something else than this copy shows. The
    // message then does without a quote and gives the reader's own count.
    if (text.size() == writtenLength) {
      quoted = Quote(text.substr(fyl::kMaxLineLength, 81));
      size = SizeText(text);  // the limit counts bytes
    }
  }
  std::string fate;
  if (dropped == 1) {
    fate = "the last one" + (quoted.empty() ? "" : ", " + quoted + ",") + " is dropped";
  } else {
    fate = "the other " + std::to_string(dropped) +
           (quoted.empty() ? "" : ", " + quoted + ",") + " are dropped";
  }
  Add("long-line", Here(line, fyl::kMaxLineLength, dropped),
      "line is " + size + " long; a line holds at most 2047" +
          (size.back() == ')' ? " bytes" : "") +
          " with its newline, so only its first 2047 are read and " + fate);
}

void DiagnosticsObserver::NoBindingsHeader(int lineCount) {
  // An included file without a header does not fail the load, it just adds nothing. This is told
  // at its include line, and `failed_` stays as it is.
  if (InIncludedFile()) {
    Add("include-no-header", include_,
        "included file " + Quote(ShownFile()) +
            " has no '[BINDINGS]' line, so nothing of it is applied");
    return;
  }
  std::vector<Note> notes;
  for (const Location& marker : headerMarkers_) {
    // The list gathers lines from all the files read so far, and only those of this file explain
    // its missing header.
    if (marker.file == ShownFile()) {
      notes.push_back(Note{marker, "this line is not the bindings header"});
    }
  }
  if (bomHidesHeader_.count(ShownFile()) != 0) {
    notes.push_back(
        Note{Location{ShownFile(), 1, 1, 4},
             "the byte-order mark keeps line 1 from being the bindings header"});
  }
  if (crOnly_.count(ShownFile()) != 0) {
    notes.push_back(Note{Location{ShownFile(), 1, 0, 0},
                         "the file is one line, as its lines end in a carriage return "
                         "alone"});
  }
  Add("no-bindings-header", Location{ShownFile(), std::max(lineCount, 1), 0, 0},
      "the file has no '[BINDINGS]' line, so the load fails; its includes were read, "
      "but none of its own definitions are applied",
      notes);
  failed_ = true;
}

// Tells what became of an include line. Trailing text, device names and non-ASCII paths are
// checked first, whatever the lookup gave, except in an included file, whose include lines are not
// followed.
void DiagnosticsObserver::IncludeLine(const fyl::Line& line, fyl::IncludeOutcome outcome,
                                      const char* writtenPath, const char* triedPath,
                                      const char* foundPath,
                                      const fyl::IncludeSpans& spans) {
  std::string written = writtenPath != nullptr ? writtenPath : "";
  Location path = Here(line, spans.path.start, spans.path.end - spans.path.start);
  if (outcome != fyl::kIncludeInIncludedFile && spans.closed) {
    // The path ends at the ']', so the text behind it starts one further on. Without a closing
    // bracket the path takes the rest of the line and nothing can trail it.
    CheckTrailingText(line, spans.path.end + 1, "include-trailing-text",
                      " after the ']' of the include line is ignored");
  }
  size_t deviceLength = 0;
  const char* device = writtenPath == nullptr
                           ? nullptr
                           : fyl::FindWindowsDeviceName(writtenPath, &deviceLength);
  if (device != nullptr && outcome != fyl::kIncludeInIncludedFile) {
    // Told on every platform: the file may load here and never on Windows.
    std::string name(device, deviceLength);
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    Add("include-device-name", path,
        "included file " + Quote(written) + " is named like the Windows device " +
            Quote(name) +
            " (whatever its extension and letter case), so on Windows it is never "
            "opened and nothing is included");
  }
  if (device == nullptr && outcome != fyl::kIncludeInIncludedFile) {
    CheckNonAscii(path, written);
  }
  switch (outcome) {
    case fyl::kIncludeFoundAsWritten:
    case fyl::kIncludeFoundBeside: {
      // Set before the returns below, as events of the included file that follow are reported at
      // this place.
      include_ = path;
      for (const auto& earlier : included_) {
        // Compares files rather than paths, so an include written in two ways is still seen as the
        // same one.
        if (Equivalent(foundPath, earlier.first)) {
          Add("include-repeated", path,
              "included file " + Quote(written) + " is included already at line " +
                  std::to_string(earlier.second) +
                  "; each include line reads it completely, so its definitions are "
                  "applied once more and its passing bindings counted once more");
          return;
        }
      }
      // Recorded ahead of the test for self-inclusion: a second line that includes the file itself
      // is then told of as repeated.
      included_.push_back({foundPath, line.number});
      if (Equivalent(foundPath, CurrentFile())) {
        Add("include-self", path,
            "the file includes itself, so its definitions are applied twice and its "
            "passing bindings counted twice");
        return;
      }
      CheckShadowed(path, written, foundPath, outcome);
      return;
    }
    case fyl::kIncludeDeviceName:
      return;  // told above
    case fyl::kIncludeNoPath:
      Add("include-no-path", path, "the include line names no file; it is ignored");
      return;
    case fyl::kIncludeInIncludedFile: {
      // In a file that includes itself, these are the host's own include
      // lines, told where the host's read acts on them.
      if (Equivalent(CurrentFile(), topFile_)) return;
      Add("include-nested", path,
          "include line in an included file is ignored: inclusion is one level deep");
      RememberNested(line, spans, path);
      return;
    }
    case fyl::kIncludeNotFound: {
      // A device name is not found on Windows; told as that, alike everywhere.
      if (device != nullptr) return;
      std::string message = "included file " + Quote(written);
      if (triedPath != nullptr && !noBeside_) {
        message += " is found neither as written nor as " + Quote(Shown(triedPath));
      } else if (noBeside_) {
        message += " is not found from the current directory";
      } else {
        message +=
            " is not found as written, and the including file's path names no "
            "directory to look in";
      }
      message += ", so nothing is included";
      std::vector<Note> notes;
      // Tested before other whitespace, because a newline at the end has a cause of its own, the
      // missing bracket.
      if (!written.empty() && written.back() == '\n') {
        notes.push_back(Note{path,
                             "the line has no closing ']', so the path runs to the end "
                             "of the line and holds its newline"});
      } else if (!written.empty() && IsWhitespace(written.back())) {
        notes.push_back(Note{
            path, "the path ends in whitespace, which belongs to it: " + Quote(written)});
      }
      std::optional<Fix> fix;
      if (written.size() > 2 && ((written.front() == '"' && written.back() == '"') ||
                                 (written.front() == '\'' && written.back() == '\'') ||
                                 (written.front() == '<' && written.back() == '>'))) {
        // The quotes are taken off only where the path without them is found.
        std::string bare = written.substr(1, written.size() - 2);
        std::string beside;
        if (triedPath != nullptr && !noBeside_) {
          std::string tried = triedPath;
          // The path tried ends in the path as written, so cutting that length off leaves the
          // directory. From dir/"a" and a written "a" of three characters, with its quotes, comes
          // dir/a.
          beside = tried.substr(0, tried.size() - written.size()) + bare;
        }
        std::error_code error;
        const bool found = std::filesystem::is_regular_file(AsOpened(bare), error) ||
                           (!beside.empty() &&
                            std::filesystem::is_regular_file(AsOpened(beside), error));
        notes.push_back(Note{path,
                             "the quotes are part of the path, so the file looked "
                             "for is named " +
                                 Quote(written) + " with them" +
                                 (found ? "; " + Quote(bare) + " is found" : "")});
        if (found) {
          // Offered only when the file was found, so the fix does not trade one missing file for
          // another. The edit covers the path between the brackets, quotes included.
          fix = Fix{
              "take the quotes off the path",
              {Edit{path.file, path.line, path.column, path.line, path.endColumn, bare}}};
        }
      }
      Add("include-not-found", path, message, notes, fix);
      return;
    }
  }
}

// Keeps an include line of an included file, together with the file it would have named, in
// `nested_`. Nothing is stored when the path is empty or leads to no regular file.
void DiagnosticsObserver::RememberNested(const fyl::Line& line,
                                         const fyl::IncludeSpans& spans,
                                         const Location& path) {
  // Found as the reader would find it: as written, or beside the file.
  std::string written = TrimRight(
      std::string(line.text + spans.path.start, spans.path.end - spans.path.start));
  if (written.empty()) return;
  std::error_code error;
  std::string opened = written;
  if (!std::filesystem::is_regular_file(AsOpened(opened), error)) {
    // Either separator on Windows: the included file's path is as written.
#if defined(_WIN32)
    const char* separators = "/\\";
#else
    const char* separators = "/";
#endif
    const std::string& including = CurrentFile();
    const size_t cut = including.find_last_of(separators);
    if (cut == std::string::npos) return;
    // The directory is taken with its separator from the path of the file that holds the line, not
    // from the top file.
    opened = including.substr(0, cut + 1) + written;
    if (!std::filesystem::is_regular_file(AsOpened(opened), error)) return;
  }
  nested_.Add(path, opened, written);
}

void DiagnosticsObserver::CheckNonAscii(const Location& path,
                                        const std::string& written) {
  if (!HoldsNonAscii(written)) return;
  size_t stray = FirstNonUtf8(written);
  // Valid UTF-8 and stray bytes get different messages, as the name is read differently in the two
  // cases. `stray` is the offset of the first byte that does not fit.
  if (stray == std::string::npos) {
    Add("include-non-ascii", path,
        "included file " + Quote(written) +
            " is named in UTF-8 with non-ASCII characters: Windows reads the name in "
            "its ANSI code page first, and as UTF-8 only when that names no file, and "
            "the line saved in another encoding names another file");
    return;
  }
  char byte[8];
  // The text is four characters, such as 0xE4, and its terminating zero, so the buffer has room to
  // spare. The cast keeps a negative char from printing as a longer number.
  std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(written[stray]));
  Add("include-non-ascii", path,
      "included file " + Quote(written) + " is named with bytes that are not UTF-8 (" +
          byte +
          "): Windows reads them in its ANSI code page and other systems take them as "
          "they are, so which file it names depends on the system and its code page");
}

// Tells when the current directory supplied the file although another of the same written name
// stands beside the including one. It is quiet if the file was found in another way, if the lookup
// beside is turned off, or if both paths lead to one file.
void DiagnosticsObserver::CheckShadowed(const Location& path, const std::string& written,
                                        const std::string& found,
                                        fyl::IncludeOutcome outcome) {
  if (outcome != fyl::kIncludeFoundAsWritten || noBeside_) return;
  // An absolute path names the same file from everywhere, so no second one can compete with it.
  if (written.empty() || std::filesystem::path(written).is_absolute()) return;
#if defined(_WIN32)
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  size_t cut = topFile_.rfind(separator);
  // A top file given without a directory lies in the current one, so there is no other place to
  // compare with.
  if (cut == std::string::npos) return;
  std::string beside = topFile_.substr(0, cut + 1) + written;
  std::error_code error;
  if (!std::filesystem::is_regular_file(AsOpened(beside), error) ||
      Equivalent(beside, found))
    return;
  Add("include-shadowed", path,
      "included file " + Quote(written) +
          " is found as written, from the current directory, while a different file " +
          Quote(Shown(beside)) +
          " stands beside the including file: which one is read depends on where the "
          "host runs");
}

}  // namespace fyl_tool
