// Where each row of a load was last defined, for the check's findings on a
// line that defines a row again: a compact table from the row's full name
// (name and variant suffix) to a file and line, a few dozen bytes a row.
// It also tells which rows the last definition gave a value type, which are
// the rows a lookup answers with: the check of the bound names then asks it
// instead of the table, and lists the names to suggest from it.

#ifndef FYL_TOOLS_ANALYSIS_DEFINED_PLACES_H_
#define FYL_TOOLS_ANALYSIS_DEFINED_PLACES_H_

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "analysis/text_arena.h"

namespace fyl_tool {

class DefinedPlaces {
 public:
  struct At {
    uint32_t file = 0;  // an id of the caller's
    int line = 0;       // 0: not defined before
  };

  // Records `fullName` as defined at `at`, with a value type or not;
  // returns where it was defined before (line 0 when it was not).
  At Define(std::string_view fullName, At at, bool typed);
  // Whether the last definition of `fullName` gave it a value type.
  bool Typed(std::string_view fullName) const;
  // The same for each of `count` names, into `typed`: the lookups of a batch
  // wait for memory together rather than one after the other.
  void Typed(const std::string_view* fullNames, size_t count, bool* typed) const;
  // The full names whose last definition gave them a value type, in the
  // order first defined; valid while the table lives.
  std::vector<std::string_view> TypedNames() const;
  // The number of full names defined.
  size_t size() const { return entries_.size(); }
  // Makes room for `rows` more without growing (a file's line count).
  void Reserve(size_t rows);

 private:
  struct Entry {
    const char* name;
    uint32_t length;
    At at;
    bool typed;
  };
  // A slot holds 32 bits of the name's hash (its place in the slots) above
  // its entry's index plus one; 0 is free. The hash spares most lookups a
  // visit to the name.
  const uint64_t* SlotOf(std::string_view name, uint32_t hash) const;
  void Grow(size_t slots);

  TextArena names_;
  std::deque<Entry> entries_;    // in the order defined
  std::vector<uint64_t> slots_;  // open addressing, at most half full
};

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_DEFINED_PLACES_H_
