#include "lookup/find_definition.h"

#include <string.h>

#include "dbfast.h"
#include "lookup/key_scan.h"

namespace fyl {

DefinitionRow sharedQueryRow;

namespace {

// Writes the `n` bytes at `from` (n < kNameSize; kNameSize may be read) into
// the key column `to` as a text: the chunks that hold it and its terminator.
// What stands after the terminator does not count for the store.
inline void PutKeyText(char* to, const uint8_t* from, uint32_t n) {
#if FYL_KEY_SCAN_SSE2
  for (uint32_t c = 0; c <= n; c += 16) {
    _mm_storeu_si128((__m128i*)(to + c), _mm_loadu_si128((const __m128i*)(from + c)));
  }
  to[n] = '\0';
#else
  memcpy(to, from, n);
  to[n] = '\0';
#endif
}

// Writes the name of n bytes at `from` (n < kNameSize; the whole column's
// width may be read there) into the name column: all four chunks, no loop,
// and its terminator.
inline void PutNameText(char* to, const uint8_t* from, uint32_t n) {
#if FYL_KEY_SCAN_SSE2
  const __m128i a = _mm_loadu_si128((const __m128i*)from);
  const __m128i b = _mm_loadu_si128((const __m128i*)(from + 16));
  const __m128i c = _mm_loadu_si128((const __m128i*)(from + 32));
  const __m128i d = _mm_loadu_si128((const __m128i*)(from + 48));
  _mm_storeu_si128((__m128i*)to, a);
  _mm_storeu_si128((__m128i*)(to + 16), b);
  _mm_storeu_si128((__m128i*)(to + 32), c);
  _mm_storeu_si128((__m128i*)(to + 48), d);
  to[n] = '\0';
#else
  memcpy(to, from, n);
  to[n] = '\0';
#endif
}

// The first n % 8 bytes of a word, as dbf_hint_head keeps them: a mask
// looked up costs fewer instructions than one shifted into place.
const uint64_t kHeadMask[8] = {
    0,
    0xFFull,
    0xFFFFull,
    0xFFFFFFull,
    0xFFFFFFFFull,
    0xFFFFFFFFFFull,
    0xFFFFFFFFFFFFull,
    0xFFFFFFFFFFFFFFull,
};

inline void PutEmptyText(char* to) {
#if FYL_KEY_SCAN_SSE2
  _mm_storeu_si128((__m128i*)to, _mm_setzero_si128());
#else
  to[0] = '\0';
#endif
}

// Whether the select of the name in the row found a row that answers.
inline bool Answers(void* index, DefinitionRow* row) {
  return dbf_select(index, row) == 0 && row->valueType[0] != '\0';
}

// The tries of a key whose variant carries a hint, each handing the store
// its key's hash (dbfast_hint.h). The names tried are suffixes of the
// first, and a suffix's hash is the hash of the whole 8-byte words at its
// end, which the first name's has too, and of what is left at its start:
// the words' part is made once, for every suffix, here. A name the filter
// rules out was never defined: the store is not asked, and the row stays as
// it was. True when a try answered.
inline bool FindHinted(const LookupIndex* lookup, const KeyScan& scan,
                       const uint8_t* text, uint32_t nameLength, uint32_t variantLength,
                       DefinitionRow* row) {
  void* const index = lookup->index;
  const KeyFilter filter = lookup->filter;
  uint64_t tails[kDbfHintMaxWords];
  uint64_t h = dbf_name_seed(
      dbf_text_hash(DBF_HINT_VARIANT_SEED, text + nameLength, variantLength),
      variantLength);
  tails[0] = h;
  for (uint32_t w = 1; 8 * w <= nameLength; ++w) {
    h = dbf_hint_mix(h, dbf_hint_load(text + nameLength - 8 * w));
    tails[w] = h;
  }
  uint64_t hash =
      dbf_key_finish(h, dbf_hint_load(text) & kHeadMask[nameLength & 7], nameLength);
  if (MayHold(filter, hash)) {
    PutNameText(row->name, text, nameLength);
    dbf_put_hint((uint8_t*)row->variant, hash, nameLength, variantLength);
    if (Answers(index, row)) return true;
  }
  for (uint64_t dots = DotsOf(scan); dots != 0; dots &= dots - 1) {
    const uint32_t from = LowestBit(dots) + 1;
    const uint32_t n = nameLength - from;
    hash = dbf_key_finish(tails[n / 8], dbf_hint_load(text + from) & kHeadMask[n & 7], n);
    if (!MayHold(filter, hash)) continue;
    PutNameText(row->name, text + from, n);
    dbf_put_hint((uint8_t*)row->variant, hash, n, variantLength);
    if (Answers(index, row)) return true;
  }
  return false;
}

// The tries of a key whose variant carries no hint.
inline bool FindUnhinted(void* index, const KeyScan& scan, const uint8_t* text,
                         uint32_t nameLength, DefinitionRow* row) {
  PutNameText(row->name, text, nameLength);
  if (Answers(index, row)) return true;
  for (uint64_t dots = DotsOf(scan); dots != 0; dots &= dots - 1) {
    const uint32_t from = LowestBit(dots) + 1;
    PutNameText(row->name, text + from, nameLength - from);
    if (Answers(index, row)) return true;
  }
  return false;
}

// A miss leaves no earlier answer behind in the shared row.
inline int Missed(DefinitionRow* row) {
  row->valueType[0] = '\0';
  row->text1[0] = '\0';
  row->text2[0] = '\0';
  row->text3[0] = '\0';
  return 0;
}

}  // namespace

int FindDefinition(const LookupIndex* lookup, const char* key, const char** valueType,
                   const char** text1, const char** text2, const char** text3,
                   int* precision) {
  if (key == nullptr) return 0;
  DefinitionRow* row = &sharedQueryRow;

  // The key, cut after 63 characters and split once at its last "#", is
  // copied out once: it may point into the row that the tries overwrite.
  KeyScan scan;
  ScanKey(key, &scan);
  const uint8_t* text = scan.text + scan.start;
  const uint32_t nameLength = scan.nameLength;
  const uint32_t variantLength = scan.length - nameLength;
  if (nameLength < scan.length) {
    PutKeyText(row->variant, text + nameLength, variantLength);
  } else {
    // Bytes after a key text's terminator do not count for the store; the
    // whole first chunk is written so that the store's read of it comes
    // straight from this write.
    PutEmptyText(row->variant);
  }

  // Each try drops the leading component of the name still to be tried:
  // the text after its first ".". A select that finds nothing leaves the
  // row as it was; one that finds a row writes every column but the key,
  // which it holds already.
  if (variantLength <= kDbfHintMaxVariant) {
    if (!FindHinted(lookup, scan, text, nameLength, variantLength, row))
      return Missed(row);
  } else {
    // A variant that reaches into the hint's bytes carries none: what stands
    // after its terminator is made zero, neither a hint an earlier lookup
    // left nor bytes of the scan past the key, which the store reads to find
    // out whether a hint is there.
    memset(row->variant + variantLength + 1, 0, kNameSize - variantLength - 1);
    if (!FindUnhinted(lookup->index, scan, text, nameLength, row)) return Missed(row);
  }
  *valueType = row->valueType;
  *text1 = row->text1;
  *text2 = row->text2;
  *text3 = row->text3;
  *precision = row->precision;
  return 1;
}

}  // namespace fyl
