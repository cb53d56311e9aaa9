// A filter of the keys a load defined, which a lookup asks before it asks the
// store: most tries of a lookup that drops leading components are for names
// nobody defined, and a try the filter rules out costs a few instructions
// instead of the name's copy, the store's call and its probe.
//
// The filter is built from the key hashes that the definitions pass hands
// the store as hints (dbfast_hint.h), recorded as the rows are written: a
// Bloom filter of one 64-bit word a key, two bits in it, about eight bits a
// key (the word count is the power of two at or above a key in eight words'
// bits), which rules out a key nobody defined 19 times in 20. The word comes
// from the hash's low bits, the two bits from bits 20 to 31: the store
// takes its home slot from the top bits and its tags from bits 32 to 38,
// so a key the filter lets through by chance is no likelier to meet a
// taken slot there.
//
// Sound by construction: a key the filter rules out was never written with
// a hint since the table was emptied. Keys without a hint (a variant too
// long to leave it room) are looked up without one, and so past the filter.
// Until a load has built it, and whenever recording could not get memory,
// the filter holds every key.

#ifndef FYL_LOOKUP_KEY_FILTER_H_
#define FYL_LOOKUP_KEY_FILTER_H_

#include <stddef.h>
#include <stdint.h>

namespace fyl {

struct KeyFilter {
  const uint64_t* words;  // never null
  uint64_t mask;          // the word count less one
};

// A filter that holds every key.
extern const KeyFilter kEveryKey;

// Bit i set in entry i: a bit looked up costs fewer instructions than one
// shifted into place.
extern const uint64_t kKeyFilterBit[64];

// The two bits of a key of hash `hash` in its word.
inline uint64_t KeyFilterBits(uint64_t hash) {
  return kKeyFilterBit[(hash >> 20) & 63] | kKeyFilterBit[(hash >> 26) & 63];
}

// Whether a key of hash `hash` may have been defined; false only for a key
// that was not.
inline bool MayHold(const KeyFilter& filter, uint64_t hash) {
  const uint64_t bits = KeyFilterBits(hash);
  return (filter.words[hash & filter.mask] & bits) == bits;
}

// Records a load's key hashes and builds the filter from them at its end,
// freeing the record: only the filter is kept. Never copied.
class KeyFilterBuilder {
 public:
  KeyFilterBuilder();
  ~KeyFilterBuilder();

  // Before the table is emptied: the filter holds every key until Build.
  void Start();
  // A key written to the table with the hint `hash`.
  inline void Record(uint64_t hash) {
    if (count_ == room_ && !Grow()) return;
    hashes_[count_++] = hash;
  }
  // The filter of every key recorded since Start; it holds every key when
  // the record or the filter could not get memory.
  void Build();

  const KeyFilter& filter() const { return filter_; }

 private:
  KeyFilterBuilder(const KeyFilterBuilder&) = delete;
  KeyFilterBuilder& operator=(const KeyFilterBuilder&) = delete;

  bool Grow();
  void FreeRecord();

  uint64_t* hashes_;
  size_t count_;
  size_t room_;
  bool lost_;  // a hash could not be recorded
  uint64_t* words_;
  size_t wordCount_;
  KeyFilter filter_;
};

}  // namespace fyl

#endif  // FYL_LOOKUP_KEY_FILTER_H_
