#include "reader/read_listener.h"

#include "reader/binding_line.h"
#include "reader/include_line.h"
#include "reader/token_scanner.h"

namespace fyl {
namespace {

void ShowBytes(void* observer, const char* data, size_t size) {
  static_cast<ReadObserver*>(observer)->FileBytes(data, size);
}

}  // namespace

ObserverListener::ObserverListener(ReadObserver* observer)
    : observer_(observer),
      hearsDefinitionScans_(observer->HearsDefinitionScans()),
      bindingLine_(),
      haveRowFound_(false) {
  tap_.bytes = ShowBytes;
  tap_.context = observer;
}

void ObserverListener::FileOpened(const char* path, bool nested) {
  observer_->FileOpened(path, nested ? 1 : 0);
}

void ObserverListener::FileFailed(const char* path, bool nested) {
  observer_->FileFailed(path, nested ? 1 : 0);
}

void ObserverListener::FileClosed(const char* path, bool nested, bool read) {
  observer_->FileClosed(path, nested ? 1 : 0, read ? 1 : 0);
}

void ObserverListener::FileStarts(const FileText& file) {
  ByteOrderMark mark = FindByteOrderMark(file);
  if (mark != kNoByteOrderMark) observer_->ByteOrderMarkFound(mark);
}

namespace {

// The reporting scan of a definition line, into rows of its own.
void ReportScan(const Line& line, DefinitionScan* scan) {
  char name[kNameSize];
  char flagToken[kWordSize];
  DefinitionRow scratch;
  ResetRow(&scratch);
  ScanDefinitionLine(line.text, line.length, name, &scratch, flagToken, scan);
}

}  // namespace

void ObserverListener::LineRead(const LineReader& lines, ReadPass pass, const Line& line,
                                LineKind kind) {
  observer_->LineRead(pass, line, kind);
  size_t writtenLength = lines.CutLength(line);
  if (writtenLength != 0) observer_->LineCut(line, writtenLength);
  if (kind == kDefinitionLine && hearsDefinitionScans_) {
    DefinitionScan scan;
    ReportScan(line, &scan);
    observer_->DefinitionLineScanned(line, scan);
  }
}

void ObserverListener::NoBindingsHeader(const LineReader& lines) {
  observer_->NoBindingsHeader(lines.LinesRead());
}

void ObserverListener::IncludeLine(const Line& line, IncludeOutcome outcome,
                                   const char* writtenPath, const char* triedPath,
                                   const char* foundPath) {
  observer_->IncludeLine(line, outcome, writtenPath, triedPath, foundPath,
                         FindIncludePath(line));
}

void ObserverListener::BindingLineRead(const Line& line, const BindingLine* binding,
                                       bool passesFilter) {
  BindingLineProblem problem =
      binding != nullptr ? kBindingLineScans : DescribeBindingLine(line);
  bindingLine_ = line;
  observer_->BindingLineRead(line, binding, problem, passesFilter,
                             FindBindingSpans(line));
}

void ObserverListener::BindingItem(const char* text, size_t length,
                                   BindingItemOutcome outcome, const DefinitionRow* row) {
  observer_->BindingItem(
      text, length, outcome, row,
      FindItemSpans(bindingLine_, text, length, outcome == kItemQuoted));
}

void ObserverListener::RowFound(const DefinitionRow& row) {
  rowFound_ = row;
  haveRowFound_ = true;
}

void ObserverListener::DefinitionApplied(const Line& line, DefinitionWrite write,
                                         const DefinitionRow* after) {
  // The same scan again, this time with a report: the pass's own scan
  // reports nothing.
  DefinitionScan scan;
  ReportScan(line, &scan);
  const DefinitionRow* before = haveRowFound_ ? &rowFound_ : nullptr;
  haveRowFound_ = false;
  observer_->DefinitionApplied(line, scan, write, before, after);
}

}  // namespace fyl
