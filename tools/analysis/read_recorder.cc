/*
 * Follows the reader's events to keep a stack of open files and a history for each row, by full
 * name. An event carries a line but no file, so the top of the stack supplies it, and FileOpened
 * must come before the lines of that file. A binding line is held in binding_ until the items
 * after it say which rows it made or counted.
 */
#include "analysis/read_recorder.h"

#include "analysis/loaded_table.h"
#include "reader/binding_line.h"

namespace fyl_tool {

RowHistory ReadRecorder::HistoryOf(const std::string& fullName) const {
  // Looked up with find, since operator[] would add a row for a mere question.
  auto found = rows_.find(fullName);
  return found == rows_.end() ? RowHistory() : found->second;
}

const std::string& ReadRecorder::CurrentFile() const {
  // Static, so that the reference returned outside any file stays valid.
  static const std::string kNone;
  return files_.empty() ? kNone : files_.back();
}

void ReadRecorder::FileOpened(const char* path, int) {
  files_.push_back(path);
}

void ReadRecorder::FileClosed(const char*, int, int) {
  if (!files_.empty()) files_.pop_back();
}

void ReadRecorder::BindingLineRead(const fyl::Line& line, const fyl::BindingLine* binding,
                                   fyl::BindingLineProblem, bool,
                                   const fyl::BindingSpans&) {
  if (!keepsRows_) return;
  // Replaces the line before it; without a binding the name is empty, so no item is credited to an
  // earlier one.
  binding_ = BindingUse{At(line), binding != nullptr ? binding->name : ""};
}

void ReadRecorder::BindingItem(const char*, size_t, fyl::BindingItemOutcome outcome,
                               const fyl::DefinitionRow* row, const fyl::ItemSpans&) {
  if (row == nullptr || !keepsRows_) return;
  if (outcome == fyl::kItemMadeRow) rows_[FullName(*row)].madeBy = binding_;
  // Appended, while madeBy above is overwritten: a row can be counted by many bindings.
  if (outcome == fyl::kItemCounted) rows_[FullName(*row)].countedBy.push_back(binding_);
}

void ReadRecorder::DefinitionApplied(const fyl::Line& line, const fyl::DefinitionScan&,
                                     fyl::DefinitionWrite write,
                                     const fyl::DefinitionRow*,
                                     const fyl::DefinitionRow* after) {
  // Other outcomes leave the earlier place standing, and `after` is read only past this test.
  if (!keepsRows_ || (write != fyl::kRowInserted && write != fyl::kRowUpdated)) return;
  rows_[FullName(*after)].defined = At(line);
}

}  // namespace fyl_tool
