// One read heard by several listeners: every event of the read handed to
// each observer of a list, in the list's order (the check and the language
// server's document model; a recorder and the account of a failure), so that
// a file is read once for all of them. Header-only: whatever links
// loaded_table.cc has it.

#ifndef FYL_TOOLS_ANALYSIS_OBSERVER_LIST_H_
#define FYL_TOOLS_ANALYSIS_OBSERVER_LIST_H_

#include <cerrno>
#include <initializer_list>
#include <vector>

#include "reader/read_observer.h"

namespace fyl_tool {

class ObserverList : public fyl::ReadObserver {
 public:
  // Null entries are left out.
  explicit ObserverList(std::initializer_list<fyl::ReadObserver*> observers) {
    for (fyl::ReadObserver* observer : observers) {
      if (observer != nullptr) observers_.push_back(observer);
    }
  }

  bool empty() const { return observers_.empty(); }

  void FileBytes(const char* data, size_t size) override {
    for (fyl::ReadObserver* o : observers_) o->FileBytes(data, size);
  }
  void FileOpened(const char* path, int nested) override {
    for (fyl::ReadObserver* o : observers_) o->FileOpened(path, nested);
  }
  // Each observer finds errno as it was when the event came, whatever the
  // one before it did.
  void FileFailed(const char* path, int nested) override {
    const int readError = errno;
    for (fyl::ReadObserver* o : observers_) {
      errno = readError;
      o->FileFailed(path, nested);
    }
  }
  void FileClosed(const char* path, int nested, int result) override {
    for (fyl::ReadObserver* o : observers_) o->FileClosed(path, nested, result);
  }
  void ByteOrderMarkFound(fyl::ByteOrderMark mark) override {
    for (fyl::ReadObserver* o : observers_) o->ByteOrderMarkFound(mark);
  }
  void LineRead(fyl::ReadPass pass, const fyl::Line& line, fyl::LineKind kind) override {
    for (fyl::ReadObserver* o : observers_) o->LineRead(pass, line, kind);
  }
  void LineCut(const fyl::Line& line, size_t writtenLength) override {
    for (fyl::ReadObserver* o : observers_) o->LineCut(line, writtenLength);
  }
  void NoBindingsHeader(int lineCount) override {
    for (fyl::ReadObserver* o : observers_) o->NoBindingsHeader(lineCount);
  }
  void IncludeLine(const fyl::Line& line, fyl::IncludeOutcome outcome,
                   const char* writtenPath, const char* triedPath, const char* foundPath,
                   const fyl::IncludeSpans& spans) override {
    for (fyl::ReadObserver* o : observers_) {
      o->IncludeLine(line, outcome, writtenPath, triedPath, foundPath, spans);
    }
  }
  void BindingLineRead(const fyl::Line& line, const fyl::BindingLine* binding,
                       fyl::BindingLineProblem problem, bool passes,
                       const fyl::BindingSpans& spans) override {
    for (fyl::ReadObserver* o : observers_) {
      o->BindingLineRead(line, binding, problem, passes, spans);
    }
  }
  void BindingItem(const char* text, size_t length, fyl::BindingItemOutcome outcome,
                   const fyl::DefinitionRow* row, const fyl::ItemSpans& spans) override {
    for (fyl::ReadObserver* o : observers_) {
      o->BindingItem(text, length, outcome, row, spans);
    }
  }
  // Heard when any observer of the list hears them; given to those only.
  bool HearsDefinitionScans() const override {
    for (const fyl::ReadObserver* o : observers_) {
      if (o->HearsDefinitionScans()) return true;
    }
    return false;
  }
  void DefinitionLineScanned(const fyl::Line& line,
                             const fyl::DefinitionScan& scan) override {
    for (fyl::ReadObserver* o : observers_) {
      if (o->HearsDefinitionScans()) o->DefinitionLineScanned(line, scan);
    }
  }
  void DefinitionApplied(const fyl::Line& line, const fyl::DefinitionScan& scan,
                         fyl::DefinitionWrite write, const fyl::DefinitionRow* before,
                         const fyl::DefinitionRow* after) override {
    for (fyl::ReadObserver* o : observers_) {
      o->DefinitionApplied(line, scan, write, before, after);
    }
  }

 private:
  std::vector<fyl::ReadObserver*> observers_;
};

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_OBSERVER_LIST_H_
