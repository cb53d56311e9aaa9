// The names the binding items of a load bound, kept for the checks that need
// the whole load (a bound name that no definition answers): a load binds a
// name or more for every ten lines, so each is kept in some forty bytes and
// its text, and made into a BoundName only when it is reported.

#ifndef FYL_TOOLS_ANALYSIS_BOUND_NAMES_H_
#define FYL_TOOLS_ANALYSIS_BOUND_NAMES_H_

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/check.h"
#include "analysis/text_arena.h"

namespace fyl_tool {

// A name a binding item bound, with its place in reading order.
struct BoundName {
  long order[4];
  Location location;
  std::vector<Location> includedFrom;
  std::string name, variant;
};

// The reading order of a finding at `location`: line of the host's file,
// phase (0 for the host's own lines, 1 for an included file's), line,
// column (what concerns a whole line after what concerns a place in it).
void ReadingOrder(const Location& location, const std::vector<Location>& includedFrom,
                  long order[4]);

class BoundNames {
 public:
  // Keeps the item at `line`, bytes [column, endColumn) of `file` (as
  // reports name it), read through the include line `includedFrom` (null
  // for none).
  void Add(std::string_view name, std::string_view variant, const std::string& file,
           int line, int column, int endColumn, const Location* includedFrom);

  size_t size() const { return items_.size(); }
  // The name of item `i` with its variant, as a lookup is asked for it.
  const char* Key(size_t i) const { return items_[i].key; }
  std::string_view KeyText(size_t i) const {
    return std::string_view(items_[i].key, items_[i].keyLength);
  }
  size_t NameLength(size_t i) const { return items_[i].nameLength; }
  BoundName At(size_t i) const;

 private:
  struct Item {
    const char* key;  // the name, then the variant
    uint8_t nameLength, keyLength;
    uint32_t file;     // index into files_
    uint32_t include;  // index into includes_ plus one, 0 for none
    int line, column, endColumn;
  };

  TextArena keys_;
  std::deque<Item> items_;
  std::vector<std::string> files_;  // as reports name them
  std::vector<Location> includes_;
};

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_BOUND_NAMES_H_
