/*
 * A hash table from full names to the place and typed flag last given for them. Each slot packs
 * the hash into its upper 32 bits and the entry's index plus one into the lower, so 0 marks a free
 * slot. Entries stay in order of first definition and are not removed here, while Define keeps the
 * slots at most half full, so every probe ends.
 */
#include "analysis/defined_places.h"

#include <functional>

#if defined(__GNUC__) || defined(__clang__)
#define FYL_PREFETCH(address) __builtin_prefetch(address)
#else
#define FYL_PREFETCH(address) ((void)(address))
#endif

namespace fyl_tool {

// Needs a non-empty `slots_` whose size is a power of two, for the mask; callers check or grow
// first. Returns the name's slot, or the free one where it would go.
const uint64_t* DefinedPlaces::SlotOf(std::string_view name, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint64_t* slot = &slots_[i];
    if (*slot == 0) return slot;
    if (static_cast<uint32_t>(*slot >> 32) != hash) continue;
    const Entry& entry = entries_[static_cast<uint32_t>(*slot) - 1];
    if (std::string_view(entry.name, entry.length) == name) return slot;
  }
}

// Doubles from 1024, so 3000 gives 4096, and never shrinks.
void DefinedPlaces::Grow(size_t slots) {
  size_t size = slots_.empty() ? 1024 : slots_.size();
  while (size < slots) size *= 2;
  if (size == slots_.size()) return;
  std::vector<uint64_t> old(size, 0);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (uint64_t slot : old) {
    if (slot == 0) continue;
    // The stored hash suffices to place a slot again; no name is read.
    size_t i = static_cast<uint32_t>(slot >> 32) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void DefinedPlaces::Reserve(size_t rows) {
  Grow(2 * (entries_.size() + rows));
}

DefinedPlaces::At DefinedPlaces::Define(std::string_view fullName, At at, bool typed) {
  // Must precede SlotOf, as growing moves the slots. With 512 entries in 1024 slots, 1026 > 1024
  // doubles them.
  if (2 * (entries_.size() + 1) > slots_.size()) Grow(2 * (entries_.size() + 1));
  const uint32_t hash = static_cast<uint32_t>(std::hash<std::string_view>()(fullName));
  uint64_t* slot = const_cast<uint64_t*>(SlotOf(fullName, hash));
  if (*slot != 0) {
    Entry& entry = entries_[static_cast<uint32_t>(*slot) - 1];
    At before = entry.at;
    entry.at = at;
    entry.typed = typed;
    return before;
  }
  // Pushed first, so that size() is already the index plus one.
  entries_.push_back(
      Entry{names_.Keep(fullName), static_cast<uint32_t>(fullName.size()), at, typed});
  *slot = static_cast<uint64_t>(hash) << 32 | static_cast<uint32_t>(entries_.size());
  return At();
}

bool DefinedPlaces::Typed(std::string_view fullName) const {
  if (slots_.empty()) return false;
  const uint32_t hash = static_cast<uint32_t>(std::hash<std::string_view>()(fullName));
  const uint64_t slot = *SlotOf(fullName, hash);
  return slot != 0 && entries_[static_cast<uint32_t>(slot) - 1].typed;
}

void DefinedPlaces::Typed(const std::string_view* fullNames, size_t count,
                          bool* typed) const {
  if (slots_.empty()) {
    for (size_t i = 0; i < count; ++i) typed[i] = false;
    return;
  }
  const size_t mask = slots_.size() - 1;
  constexpr size_t kBatch = 32;
  uint32_t hashes[kBatch];
  for (size_t from = 0; from < count; from += kBatch) {
    const size_t n = count - from < kBatch ? count - from : kBatch;
    const std::string_view* names = fullNames + from;
    // The slots first, then the entries they lead to, then their names.
    for (size_t i = 0; i < n; ++i) {
      hashes[i] = static_cast<uint32_t>(std::hash<std::string_view>()(names[i]));
      FYL_PREFETCH(&slots_[hashes[i] & mask]);
    }
    for (size_t i = 0; i < n; ++i) {
      // Looks at the home slot only; after a collision the hint is wasted, but the last pass still
      // probes properly.
      const uint64_t slot = slots_[hashes[i] & mask];
      if (slot != 0) FYL_PREFETCH(&entries_[static_cast<uint32_t>(slot) - 1]);
    }
    for (size_t i = 0; i < n; ++i) {
      const uint64_t slot = slots_[hashes[i] & mask];
      if (slot != 0) FYL_PREFETCH(entries_[static_cast<uint32_t>(slot) - 1].name);
    }
    for (size_t i = 0; i < n; ++i) {
      const uint64_t slot = *SlotOf(names[i], hashes[i]);
      typed[from + i] = slot != 0 && entries_[static_cast<uint32_t>(slot) - 1].typed;
    }
  }
}

// The views point at the kept names, not at copies.
std::vector<std::string_view> DefinedPlaces::TypedNames() const {
  std::vector<std::string_view> names;
  names.reserve(entries_.size());
  for (const Entry& entry : entries_) {
    if (entry.typed) names.emplace_back(entry.name, entry.length);
  }
  return names;
}

}  // namespace fyl_tool
