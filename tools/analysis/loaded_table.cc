#include "analysis/loaded_table.h"

#include <cerrno>

#include "analysis/observer_list.h"
#include "dbfast.h"

namespace fyl_tool {
namespace {

// Keeps errno, for FileFailed, as the failed read left it: 0 from the
// include line on whose file is opened next, and kept past IncludeLine,
// which comes between that opening and FileFailed and whose listeners may
// set it.
class ReadErrorKeeper : public ObserverList {
 public:
  using ObserverList::ObserverList;

  void LineRead(fyl::ReadPass pass, const fyl::Line& line, fyl::LineKind kind) override {
    ObserverList::LineRead(pass, line, kind);
    if (kind == fyl::kIncludeLine) errno = 0;
  }

  void IncludeLine(const fyl::Line& line, fyl::IncludeOutcome outcome,
                   const char* writtenPath, const char* triedPath, const char* foundPath,
                   const fyl::IncludeSpans& spans) override {
    int readError = errno;
    // Found beside the including file, it was the second path tried: an
    // error that only an opening gives is the first one's, which did not
    // open.
    if (outcome == fyl::kIncludeFoundBeside && IsOpeningError(readError)) readError = 0;
    ObserverList::IncludeLine(line, outcome, writtenPath, triedPath, foundPath, spans);
    errno = readError;
  }

 private:
  static bool IsOpeningError(int error) {
    return error == ENOENT || error == ENOTDIR || error == EACCES || error == ELOOP ||
           error == ENAMETOOLONG || error == EISDIR;
  }
};

}  // namespace

int LoadedTable::Load(const char* filter, const char* path,
                      std::initializer_list<fyl::ReadObserver*> observers) {
  ReadErrorKeeper listeners(observers);
  errno = 0;
  return table_.Load(filter, path, listeners.empty() ? nullptr : &listeners) ? 1 : 0;
}

int LoadedTable::LoadText(const char* filter, const char* name, std::string_view text,
                          fyl::IncludeOpener* opener,
                          std::initializer_list<fyl::ReadObserver*> observers) {
  ReadErrorKeeper listeners(observers);
  errno = 0;
  const fyl::HeldText held = {text.data(), text.size()};
  return table_.LoadText(filter, name, held, opener,
                         listeners.empty() ? nullptr : &listeners)
             ? 1
             : 0;
}

long long LoadedTable::RowCount() const {
  void* table = table_.table();
  return table == nullptr ? 0 : dbf_rowcount(table);
}

bool LoadedTable::RowAt(long long i, fyl::DefinitionRow* row) const {
  void* table = table_.table();
  return table != nullptr && i >= 0 && i < dbf_rowcount(table) &&
         dbf_rowat(table, i, row) == 0;
}

std::vector<fyl::DefinitionRow> LoadedTable::Rows() const {
  std::vector<fyl::DefinitionRow> rows;
  fyl::DefinitionRow row;
  for (long long i = 0; RowAt(i, &row); ++i) rows.push_back(row);
  return rows;
}

std::string FullName(const fyl::DefinitionRow& row) {
  return Column(row.name) + Column(row.variant);
}

}  // namespace fyl_tool
