#include "analysis/defined_places.h"

#include <functional>

namespace fyl_tool {

uint32_t& DefinedPlaces::SlotOf(std::string_view name, size_t hash) {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    uint32_t& slot = slots_[i];
    if (slot == 0) return slot;
    const Entry& entry = entries_[slot - 1];
    if (std::string_view(entry.name, entry.length) == name) return slot;
  }
}

void DefinedPlaces::Grow() {
  std::vector<uint32_t> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
  for (uint32_t slot : old) {
    if (slot == 0) continue;
    const Entry& entry = entries_[slot - 1];
    std::string_view name(entry.name, entry.length);
    SlotOf(name, std::hash<std::string_view>()(name)) = slot;
  }
}

DefinedPlaces::At DefinedPlaces::Define(std::string_view fullName, At at) {
  if (2 * (entries_.size() + 1) > slots_.size()) Grow();
  uint32_t& slot = SlotOf(fullName, std::hash<std::string_view>()(fullName));
  if (slot != 0) {
    At before = entries_[slot - 1].at;
    entries_[slot - 1].at = at;
    return before;
  }
  entries_.push_back(
      Entry{names_.Keep(fullName), static_cast<uint32_t>(fullName.size()), at});
  slot = static_cast<uint32_t>(entries_.size());
  return At();
}

}  // namespace fyl_tool
