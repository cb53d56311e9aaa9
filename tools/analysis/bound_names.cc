/*
 * Packs each bound name into a small item and unpacks it on request. Add stores indexes into file
 * and include lists that only grow, so earlier items stay valid; At follows them back and works
 * out the reading order afresh.
 */
#include "analysis/bound_names.h"

#include <climits>

namespace fyl_tool {
namespace {

bool SameLocation(const Location& a, const Location& b) {
  return a.line == b.line && a.column == b.column && a.endColumn == b.endColumn &&
         a.file == b.file;
}

}  // namespace

void ReadingOrder(const Location& location, const std::vector<Location>& includedFrom,
                  long order[4]) {
  if (includedFrom.empty()) {
    order[0] = location.line;
    order[1] = 0;
  } else {
    order[0] = includedFrom[0].line;
    order[1] = 1;
  }
  order[2] = location.line;
  order[3] = location.column > 0 || location.line == 0 ? location.column : LONG_MAX;
}

void BoundNames::Add(std::string_view name, std::string_view variant,
                     const std::string& file, int line, int column, int endColumn,
                     const Location* includedFrom) {
  // Names and variants fit a row's columns, of 64 bytes each.
  Item item;
  item.key = keys_.Keep(name, variant);
  item.nameLength = static_cast<uint8_t>(name.size());
  // Two full columns make 128, which still fits the byte.
  item.keyLength = static_cast<uint8_t>(name.size() + variant.size());
  // Items come file by file: the file and the include line are mostly the
  // ones before.
  if (files_.empty() || files_.back() != file) files_.push_back(file);
  item.file = static_cast<uint32_t>(files_.size() - 1);
  item.include = 0;
  if (includedFrom != nullptr) {
    if (includes_.empty() || !SameLocation(includes_.back(), *includedFrom)) {
      includes_.push_back(*includedFrom);
    }
    // The size after the push is the index plus one, leaving 0 for no include.
    item.include = static_cast<uint32_t>(includes_.size());
  }
  item.line = line;
  item.column = column;
  item.endColumn = endColumn;
  items_.push_back(item);
}

BoundName BoundNames::At(size_t i) const {
  const Item& item = items_[i];
  BoundName bound;
  bound.location = Location{files_[item.file], item.line, item.column, item.endColumn};
  if (item.include != 0) bound.includedFrom = {includes_[item.include - 1]};
  bound.name.assign(item.key, item.nameLength);
  // With lengths 5 and 7, the variant is the two bytes from offset 5.
  bound.variant.assign(item.key + item.nameLength, item.keyLength - item.nameLength);
  ReadingOrder(bound.location, bound.includedFrom, bound.order);
  return bound;
}

}  // namespace fyl_tool
