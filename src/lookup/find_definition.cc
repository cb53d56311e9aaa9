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

}  // namespace

int FindDefinition(const LookupIndex* lookup, const char* key, const char** valueType,
                   const char** text1, const char** text2, const char** text3,
                   int* precision) {
  if (key == nullptr) return 0;
  void* const index = lookup->index;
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

  // Every try hands the store its key's hash (dbfast_hint.h). The names
  // tried are suffixes of the first, and a suffix's hash is the hash of the
  // whole 8-byte words at its end, which the first name's has too, and of
  // what is left at its start: the words' part is made once, for every
  // suffix, here.
  const bool hinted = variantLength <= kDbfHintMaxVariant;
  if (!hinted) {
    // A variant that reaches into the hint's bytes carries none: what stands
    // after its terminator is made zero, neither a hint an earlier lookup
    // left nor bytes of the scan past the key, which the store reads to find
    // out whether a hint is there.
    memset(row->variant + variantLength + 1, 0, kNameSize - variantLength - 1);
  }
  uint64_t tails[kDbfHintMaxWords];
  if (hinted) {
    uint64_t h = dbf_name_seed(
        dbf_text_hash(DBF_HINT_VARIANT_SEED, text + nameLength, variantLength),
        variantLength);
    tails[0] = h;
    for (uint32_t w = 1; 8 * w <= nameLength; ++w) {
      h = dbf_hint_mix(h, dbf_hint_load(text + nameLength - 8 * w));
      tails[w] = h;
    }
  }

  // Each try drops the leading component of the name still to be tried:
  // the text after its first ".". A select that finds nothing leaves the
  // row as it was; one that finds a row writes every column but the key,
  // which it holds already.
  uint64_t dots = 0;
  bool dotsFound = false;
  uint32_t from = 0;
  for (;;) {
    const uint32_t n = nameLength - from;
    if (!hinted) {
      PutNameText(row->name, text + from, n);
      if (dbf_select(index, row) == 0 && row->valueType[0] != '\0') break;
    } else {
      // A name the filter rules out was never defined: the store is not
      // asked, and the row stays as it was.
      const uint64_t hash =
          dbf_key_finish(tails[n / 8], dbf_hint_load(text + from) & kHeadMask[n & 7], n);
      if (MayHold(lookup->filter, hash)) {
        PutNameText(row->name, text + from, n);
        dbf_put_hint((uint8_t*)row->variant, hash, n, variantLength);
        if (dbf_select(index, row) == 0 && row->valueType[0] != '\0') break;
      }
    }
    if (!dotsFound) {
      dots = DotsOf(scan);
      dotsFound = true;
    }
    if (dots == 0) {
      // A miss leaves no earlier answer behind in the shared row.
      row->valueType[0] = '\0';
      row->text1[0] = '\0';
      row->text2[0] = '\0';
      row->text3[0] = '\0';
      return 0;
    }
    from = LowestBit(dots) + 1;
    dots &= dots - 1;
  }
  *valueType = row->valueType;
  *text1 = row->text1;
  *text2 = row->text2;
  *text3 = row->text3;
  *precision = row->precision;
  return 1;
}

}  // namespace fyl
