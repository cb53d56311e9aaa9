// The record of a read that the commands build on: which file the reader is
// in, and for every row where it was last defined and which bindings made
// and counted it.

#ifndef FYL_TOOLS_ANALYSIS_READ_RECORDER_H_
#define FYL_TOOLS_ANALYSIS_READ_RECORDER_H_

#include <map>
#include <string>
#include <vector>

#include "analysis/location.h"
#include "reader/read_observer.h"

namespace fyl_tool {

// A binding line that named a row, and the binding's name.
struct BindingUse {
  Location place;
  std::string binding;
};

struct RowHistory {
  Location defined;                   // the definition line that wrote the row last
  BindingUse madeBy;                  // the binding whose item made the row
  std::vector<BindingUse> countedBy;  // each binding that added one to bindCount
};

// Derived observers that override an event call the recorder's first.
class ReadRecorder : public fyl::ReadObserver {
 public:
  // Without `keepsRows` only the files are followed, and HistoryOf knows no
  // row: for an observer that needs less of a row's history than the
  // recorder keeps, a few hundred bytes a row.
  explicit ReadRecorder(bool keepsRows = true) : keepsRows_(keepsRows) {}

  // The history of the row of `fullName` (name and variant suffix); an empty
  // one for a row the read never wrote.
  RowHistory HistoryOf(const std::string& fullName) const;

  void FileOpened(const char* path, int nested) override;
  void FileClosed(const char* path, int nested, int result) override;
  void BindingLineRead(const fyl::Line& line, const fyl::BindingLine* binding,
                       fyl::BindingLineProblem problem, bool passes,
                       const fyl::BindingSpans& spans) override;
  void BindingItem(const char* text, size_t length, fyl::BindingItemOutcome outcome,
                   const fyl::DefinitionRow* row, const fyl::ItemSpans& spans) override;
  void DefinitionApplied(const fyl::Line& line, const fyl::DefinitionScan& scan,
                         fyl::DefinitionWrite write, const fyl::DefinitionRow* before,
                         const fyl::DefinitionRow* after) override;

 protected:
  // The file being read ("" outside any), and whether it is an included one.
  const std::string& CurrentFile() const;
  bool InIncludedFile() const { return files_.size() > 1; }
  Location At(const fyl::Line& line) const {
    return Location{CurrentFile(), line.number};
  }

 private:
  bool keepsRows_;
  std::vector<std::string> files_;
  BindingUse binding_;  // the binding line whose items are coming
  std::map<std::string, RowHistory> rows_;
};

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_READ_RECORDER_H_
