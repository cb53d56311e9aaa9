// Who hears a read: the listener type that the passes are written against.
//
// The passes are templates over their listener and raise every event
// unconditionally; two listeners exist, and each pass is instantiated for
// both in its own .cc file:
//   NullListener      the host's loads: every event is an empty inline call,
//                     so the compiler drops it with whatever was computed only
//                     for it, and a host's load runs as if nobody listened;
//   ObserverListener  a tool's loads: hands the events on to a ReadObserver
//                     (read_observer.h), working out what they report (a
//                     line's cut length, why a binding line does not scan, a
//                     reporting scan of a definition line, where the parts
//                     of a line stand) only then.
// The one place where listening changes the read is kHearsEveryLine: the
// header pass skips the lines it passes over only when nobody hears them.

#ifndef FYL_READER_READ_LISTENER_H_
#define FYL_READER_READ_LISTENER_H_

#include <stddef.h>

#include "reader/line_reader.h"
#include "reader/read_observer.h"
#include "table/definition_row.h"

namespace fyl {

struct NullListener {
  static constexpr bool kHearsEveryLine = false;

  const ByteTap* Tap() const { return nullptr; }

  void FileOpened(const char* /*path*/, bool /*nested*/) {}
  void FileFailed(const char* /*path*/, bool /*nested*/) {}
  void FileClosed(const char* /*path*/, bool /*nested*/, bool /*read*/) {}
  void FileChanged() {}
  void FileStarts(const FileText& /*file*/) {}
  void LineRead(const LineReader& /*lines*/, ReadPass /*pass*/, const Line& /*line*/,
                LineKind /*kind*/) {}
  void NoBindingsHeader(const LineReader& /*lines*/) {}
  void IncludeLine(const Line& /*line*/, IncludeOutcome /*outcome*/,
                   const char* /*writtenPath*/, const char* /*triedPath*/,
                   const char* /*foundPath*/) {}
  void BindingLineRead(const Line& /*line*/, const BindingLine* /*binding*/,
                       bool /*passesFilter*/) {}
  void BindingItem(const char* /*text*/, size_t /*length*/,
                   BindingItemOutcome /*outcome*/, const DefinitionRow* /*row*/) {}
  void RowFound(const DefinitionRow& /*row*/) {}
  void DefinitionApplied(const Line& /*line*/, DefinitionWrite /*write*/,
                         const DefinitionRow* /*after*/) {}
};

// The events as the passes raise them; each says which ReadObserver event it
// becomes.
class ObserverListener {
 public:
  static constexpr bool kHearsEveryLine = true;

  explicit ObserverListener(ReadObserver* observer);

  // FileBytes, for every byte that the first read of a file reads.
  const ByteTap* Tap() const { return &tap_; }

  // FileOpened, FileFailed, FileClosed (with the read's result as 1 or 0).
  void FileOpened(const char* path, bool nested);
  void FileFailed(const char* path, bool nested);
  void FileClosed(const char* path, bool nested, bool read);
  void FileChanged() { observer_->FileChanged(); }
  // ByteOrderMarkFound, when `file` starts with one.
  void FileStarts(const FileText& file);
  // LineRead, then LineCut when the line reader cut the line, and
  // DefinitionLineScanned after a header-pass definition line when the
  // observer hears those.
  void LineRead(const LineReader& lines, ReadPass pass, const Line& line, LineKind kind);
  // NoBindingsHeader after the lines read so far.
  void NoBindingsHeader(const LineReader& lines);
  // IncludeLine, with where the path stands.
  void IncludeLine(const Line& line, IncludeOutcome outcome, const char* writtenPath,
                   const char* triedPath, const char* foundPath);
  // BindingLineRead; `binding` is null when the line does not scan, and the
  // observer learns why. The line is kept for the spans of its items.
  void BindingLineRead(const Line& line, const BindingLine* binding, bool passesFilter);
  void BindingItem(const char* text, size_t length, BindingItemOutcome outcome,
                   const DefinitionRow* row);
  // The stored row that the definition line about to be applied found; kept
  // for DefinitionApplied's `before`.
  void RowFound(const DefinitionRow& row);
  // DefinitionApplied, with a reporting scan of the line and the row that
  // RowFound kept for it, if any.
  void DefinitionApplied(const Line& line, DefinitionWrite write,
                         const DefinitionRow* after);

 private:
  ReadObserver* observer_;
  bool hearsDefinitionScans_;
  Line bindingLine_;  // the binding line whose items come
  ByteTap tap_;
  DefinitionRow rowFound_;
  bool haveRowFound_;
};

}  // namespace fyl

#endif  // FYL_READER_READ_LISTENER_H_
