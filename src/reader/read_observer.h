// Listening to a read: what the reader met in a definition file and what it
// did with it.
//
// A tool that wants to show how a file was read (the kind of each line, the
// tokens of a definition line and where one was cut, the row a line wrote,
// how an include was found) derives from ReadObserver, overrides the events
// it wants and hands it to DefinitionTable::Load. The library's own loads
// have no observer, and the reader is built for them without any of the
// calls below (read_listener.h): a host pays nothing for them and sees no
// difference.
//
// Events come in reading order, which is the order of the format's passes:
// for each file (the host's, and each included file inside the header pass
// of the host's file, at its include line, once IncludeLine has told how it
// was found)
//   FileBytes, for the file's bytes as its first read reads them;
//   FileOpened, or FileFailed and nothing more for that file;
//   ByteOrderMarkFound, when the file starts with one;
//   header pass: LineRead for each line up to the bindings header, with
//     LineCut after a cut line, DefinitionLineScanned after a definition
//     line when the observer HearsDefinitionScans, and after an include line
//     IncludeLine and, when the file is found, the events of its read;
//     NoBindingsHeader when the file has none (its read ends there);
//   bindings pass: LineRead for each line after the header, each binding line
//     followed by BindingLineRead and a BindingItem for each of its items;
//   definitions pass: DefinitionApplied for each definition line;
//   FileChanged, when the passes found the file changed since its first read;
//   FileClosed.
// Every line of a file is thus reported once by LineRead, by the pass that
// reads it first. A failed load (the table store refused a row, an included
// file could not be read) ends the passes early.
// Pointers passed to an event hold only during the call.
//
// Events tell where what they report stands on its line (the spans below),
// as the reader found it, so that a tool that marks a place never looks for
// it again and never disagrees with the reader about it.

#ifndef FYL_READER_READ_OBSERVER_H_
#define FYL_READER_READ_OBSERVER_H_

#include <stddef.h>

#include "reader/line_reader.h"
#include "table/definition_row.h"

namespace fyl {

struct BindingLine;
struct DefinitionScan;

enum ReadPass { kHeaderPass, kBindingsPass };

// Bytes [start, end) of the line an event names, counted from the start of
// its text: the first byte is column 1. Empty spans (start == end) tell
// where something would stand.
struct LineSpan {
  size_t start;
  size_t end;
};

// An include line, "[INCLUDE path]".
struct IncludeSpans {
  LineSpan path;  // behind "[INCLUDE" and the whitespace after it, up to the
                  // first "]" or the line's end (a path that runs to the line
                  // end holds its newline, which no span shows)
  bool closed;    // a "]" stands at path.end
};

// A bindings-section line as the binding scan splits it, "NAME = ITEMS";
// for a line that does not scan, what of it stands.
struct BindingSpans {
  LineSpan name;   // from the line's start to the last non-whitespace before
                   // the "=", at least one character (empty when the "=" is
                   // the first): BindingLine::name as written, not cut at 63
  size_t equals;   // the first "=", or the line's length when there is none
  LineSpan items;  // the item list: behind the "=" and the whitespace after
                   // it, to the line's end; empty when no "=" stands
};

// One item of a binding line, as BindingItem reports it.
struct ItemSpans {
  LineSpan written;     // the item as written: quotes left out, whitespace
                        // before the separator in
  LineSpan name;        // without that whitespace and without the variant:
                        // the name proper, which brackets are stripped from;
                        // a quoted item's whole text
  LineSpan variant;     // the "#" suffix from the last "#" on; empty at
                        // name.end when there is none, and in a quoted item
  LineSpan qualifiers;  // from the name's first "[" to behind its last "]"
                        // (to name.end when a "[" after that is not closed);
                        // empty at name.end when it has none, and in a quoted
                        // item. Brackets do not nest (StripBrackets)
};

// What a pass took a line for.
enum LineKind {
  kCommentLine,         // empty, or starting "//" or "#"
  kShortLine,           // bindings section: fewer than two characters, skipped
  kBindingsHeaderLine,  // "[BINDINGS]": the end of the header section
  kIncludeLine,         // "[INCLUDE ": see IncludeLine for what came of it
  kDefinitionLine,      // any other line of the header section
  kBindingLine,         // any other line of the bindings section
};

// What came of an include line.
enum IncludeOutcome {
  kIncludeFoundAsWritten,  // the path opens as written (from the current directory)
  kIncludeFoundBeside,     // it opens beside the including file
  kIncludeNotFound,        // neither; nothing is read
  kIncludeNoPath,          // the line names no path; nothing is read
  kIncludeInIncludedFile,  // include lines of included files are ignored
  kIncludeDeviceName,      // Windows only: the path names a device, see
                           // FindWindowsDeviceName; it is not opened
};

// Why a bindings-section line does not scan as a binding line.
enum BindingLineProblem {
  kBindingLineScans,
  kBindingLineNoEquals,       // no "=" on the line
  kBindingLineNothingBefore,  // the "=" is the first character
  kBindingLineNothingAfter,   // the "=" is the last character
};

// What came of one item of a binding line.
enum BindingItemOutcome {
  kItemQuoted,       // a quoted item: passed over
  kItemTooLong,      // longer than 63 characters: passed over
  kItemOnlyVariant,  // nothing before its "#": passed over
  kItemMadeRow,      // the bound name had no row: one was inserted
  kItemCounted,      // the row's bindCount went up by one
  kItemNotCounted,   // the row exists and the binding does not pass the filter
  kItemStoreFailed,  // the store refused the row
};

// What a definition line did to the table.
enum DefinitionWrite {
  kDefinesNothing,  // only whitespace, or an empty name once the variant is split off
  kRowInserted,
  kRowUpdated,
  kWriteFailed,  // the store refused the row; the load fails
};

class ReadObserver {
 public:
  virtual ~ReadObserver() {}

  // The next `size` bytes of the file that FileOpened or FileFailed is about
  // to name, as the first read of it reads them: from its start, in order,
  // and, once it is opened, all of it. This is the text that the passes
  // read: a tool that shows lines keeps it instead of opening the file
  // again, which would read another version of it, or nothing from a pipe.
  virtual void FileBytes(const char* /*data*/, size_t /*size*/) {}

  // The file at `path` was opened and read to its end once, before any pass
  // reads it: the host's file (nested 0) or
  // an included one (nested 1, found as the IncludeLine before it says).
  virtual void FileOpened(const char* /*path*/, int /*nested*/) {}
  // The file at `path` could not be read: the host's file is not found or
  // not read to its end (nested 0), or an included file was found and could
  // not be read to its end (nested 1). Either way the load fails.
  virtual void FileFailed(const char* /*path*/, int /*nested*/) {}
  // The passes over the file did not read what its first read found:
  // another program changed it during the load, which fails there.
  virtual void FileChanged() {}
  // The read of the file ended with `result`: 1 when it was read to its end,
  // 0 when it failed (what the host's LoadDefinitions returns, for its file).
  virtual void FileClosed(const char* /*path*/, int /*nested*/, int /*result*/) {}

  // The file starts with a byte-order mark, which the format does not
  // recognise: its bytes are the start of the text of line 1.
  virtual void ByteOrderMarkFound(ByteOrderMark /*mark*/) {}

  virtual void LineRead(ReadPass /*pass*/, const Line& /*line*/, LineKind /*kind*/) {}
  // The line reader cut `line`, which held `writtenLength` characters before
  // its line end in the file.
  virtual void LineCut(const Line& /*line*/, size_t /*writtenLength*/) {}

  // The header pass reached the end of the file without a bindings header,
  // after `lineCount` lines: the file's read fails there.
  virtual void NoBindingsHeader(int /*lineCount*/) {}

  // An include line of the header section. `writtenPath` is the path as the
  // line gives it (null for kIncludeInIncludedFile), `triedPath` the path
  // beside the including file that was tried (null when none was),
  // `foundPath` the path that is read (null unless found). `spans` are told
  // for every outcome.
  virtual void IncludeLine(const Line& /*line*/, IncludeOutcome /*outcome*/,
                           const char* /*writtenPath*/, const char* /*triedPath*/,
                           const char* /*foundPath*/, const IncludeSpans& /*spans*/) {}

  // A bindings-section line handed to the binding scan: `binding` is null
  // when it does not scan, and `problem` says why. `passes` tells whether the
  // binding passes the filter list.
  virtual void BindingLineRead(const Line& /*line*/, const BindingLine* /*binding*/,
                               BindingLineProblem /*problem*/, bool /*passes*/,
                               const BindingSpans& /*spans*/) {}
  // One item of the binding line last reported, as written (`length`
  // characters at `text`, quotes left out; `spans` on that line). `row` is
  // the row the item bound as it now stands, null when the item was passed
  // over or the store failed.
  virtual void BindingItem(const char* /*text*/, size_t /*length*/,
                           BindingItemOutcome /*outcome*/, const DefinitionRow* /*row*/,
                           const ItemSpans& /*spans*/) {}

  // Whether DefinitionLineScanned is to be raised: asked once, when the load
  // starts. Each scan is one more of every definition line.
  virtual bool HearsDefinitionScans() const { return false; }
  // A definition line of the header pass, and what the scan pattern reads
  // from it, as DefinitionApplied tells it later: for a tool that shows the
  // tokens of every definition line, also of the files whose definitions
  // are never applied (no bindings header, or a load that failed before).
  virtual void DefinitionLineScanned(const Line& /*line*/,
                                     const DefinitionScan& /*scan*/) {}

  // A definition line as the definitions pass applied it. `scan` tells what
  // the scan pattern read from it (see token_scanner.h): each token's text
  // points into the line, so that its span is [text - line.text, + length). `before` is
  // the stored row the line found, as it was (null unless the line updates a row:
  // kRowUpdated, or kWriteFailed when the update was refused), `after` the
  // row as written (null for kDefinesNothing; for kWriteFailed the row
  // refused).
  virtual void DefinitionApplied(const Line& /*line*/, const DefinitionScan& /*scan*/,
                                 DefinitionWrite /*write*/,
                                 const DefinitionRow* /*before*/,
                                 const DefinitionRow* /*after*/) {}
};

}  // namespace fyl

#endif  // FYL_READER_READ_OBSERVER_H_
