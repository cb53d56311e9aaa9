// The key of a chunked index: one to kMaxFastKeys text columns of whole
// chunks each (16 to 64 bytes, see chunks.h) in a narrow table of at most
// 16 texts. The main client's key, a name and a variant of 64 bytes each, is
// one; the other indexes take the general path (hash_index.cc).
//
// A chunked index hashes its key chunk by chunk: for each key column, its
// chunks up to and including the one that holds the text's terminator (all
// of them when the text fills its column), with every byte from the
// terminator on cleared. A text holds no zero byte, so the chunks of a column
// give back its text, and the chunks of all key columns give back the key.
// Each chunk, xored with a constant of its place (key column and chunk),
// adds the products of its 32-bit halves and its own words, crosswise, to a
// pair of 64-bit sums (two vector lanes, the accumulation of XXH3); the two
// sums are then multiplied out into 64 bits and avalanched. A chunk costs a
// handful of vector instructions and no multiply in the scalar unit.
//
// Preparing a key finds the length of each key text while hashing it, and
// keeps its chunks as hashed: comparing the key with a stored row is then one
// length comparison and a chunk comparison per 16 bytes of text, and the
// insert that follows a select that found nothing compares the row's key
// columns with those chunks directly.

#ifndef DBFAST_FAST_KEY_H_
#define DBFAST_FAST_KEY_H_

#include <stdint.h>

#include "chunked_rows.h"
#include "chunks.h"
#include "dbfast_hint.h"
#include "table.h"

namespace dbfast {

constexpr uint32_t kMaxFastKeys = 4;
// The most texts a chunked index's table may have: their lengths fit in one
// chunk of the packed row's header.
constexpr uint32_t kMaxFastTexts = 16;

// A key column of a chunked index.
struct FastColumn {
  uint32_t offset;  // in the caller's row
  uint32_t chunks;  // 1 to 4
  uint32_t rank;    // how many texts come before it in the packed row
};

// The bytes of a key column's chunks at most.
constexpr uint32_t kColumnBytes = kMaxColumnChunks * kChunk;

// A key, prepared for a select and kept for the insert after it.
struct FastKey {
  uint64_t hash;
  uint32_t length[kMaxFastKeys];  // of each key column's text
  // Each key column's chunks as hashed, and zero chunks after them to the
  // column's end; kColumnBytes a column.
  uint8_t chunks[kMaxFastKeys * kColumnBytes];
};

namespace fast_key_detail {

// One constant of 16 bytes per place of a chunk: 4 per key column.
alignas(16) inline constexpr uint64_t kPlaceKeys[2 * kMaxFastKeys * kMaxColumnChunks] = {
    0x8CA01E94AAECF795ull, 0xAA17F04C81F9B715ull, 0x8E6B710A1182C27Full,
    0xC9CFD599BB469619ull, 0x19F7E6201A6F133Cull, 0x2AD0B9A71E1C9471ull,
    0x8D923378F941E969ull, 0x461EA118A696317Bull, 0x070DA4AF8361BE0Bull,
    0xF8B40753B5379F4Bull, 0x0BA48BF0573C9D58ull, 0x4CBE4280A56969F9ull,
    0x0A13B2A28205A539ull, 0xD87D0BB013786214ull, 0xF252BC7A7DFDE3B3ull,
    0x84E809D9ED91BDE7ull, 0x83FD2EA6DD14690Dull, 0x081E694A88A452DEull,
    0x4A542D27A215C0FEull, 0xC061745157BE8410ull, 0xB6DDFF451309BFF7ull,
    0x2D82B3EBBBA3E345ull, 0xAEE00E0F409CF15Full, 0x4ED873066C425D6Cull,
    0xF591130FFC4503C1ull, 0x059A126A83F5EF6Eull, 0xFC8DFE9D18CD8204ull,
    0xBEE2EE8DA512B7E4ull, 0x7E053827DF29B22Dull, 0xA03AB08E137C92CDull,
    0x00B3EDBD77EFA526ull, 0x757F9D4B07F30B69ull};
constexpr uint64_t kLowCross = 0xA0761D6478BD642Full;
constexpr uint64_t kHighCross = 0xE7037ED1A0B42801ull;

// The 128-bit product of a and b, its halves xored.
inline uint64_t fold_product(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(p) ^ static_cast<uint64_t>(p >> 64);
#else
  const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
  const uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  const uint64_t low = (p00 & 0xFFFFFFFFu) | (mid << 32);
  const uint64_t high = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
  return low ^ high;
#endif
}

#if DBFAST_HAVE_SSE2

struct Sums {
  __m128i v = _mm_setzero_si128();
};

// Adds `data`, at the place whose constant is at `place`.
inline void accumulate(Sums* sums, Chunk data, const uint64_t* place) {
  const __m128i mixed =
      _mm_xor_si128(data.v, _mm_load_si128(reinterpret_cast<const __m128i*>(place)));
  // Each 64-bit lane: its low 32 bits times its high 32 bits.
  const __m128i product =
      _mm_mul_epu32(mixed, _mm_shuffle_epi32(mixed, _MM_SHUFFLE(2, 3, 0, 1)));
  const __m128i crossed = _mm_shuffle_epi32(data.v, _MM_SHUFFLE(1, 0, 3, 2));
  sums->v = _mm_add_epi64(sums->v, _mm_add_epi64(product, crossed));
}

inline uint64_t low_sum(const Sums& sums) {
  return static_cast<uint64_t>(_mm_cvtsi128_si64(sums.v));
}

inline uint64_t high_sum(const Sums& sums) {
  return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums.v, sums.v)));
}

#else

struct Sums {
  uint64_t low = 0, high = 0;
};

inline void accumulate(Sums* sums, Chunk data, const uint64_t* place) {
  const uint64_t a = data.lo ^ place[0];
  const uint64_t b = data.hi ^ place[1];
  sums->low += (a & 0xFFFFFFFFu) * (a >> 32) + data.hi;
  sums->high += (b & 0xFFFFFFFFu) * (b >> 32) + data.lo;
}

inline uint64_t low_sum(const Sums& sums) {
  return sums.low;
}

inline uint64_t high_sum(const Sums& sums) {
  return sums.high;
}

#endif

inline uint64_t finish(const Sums& sums) {
  return fold_product(low_sum(sums) ^ kLowCross, high_sum(sums) ^ kHighCross);
}

// The sum of the lengths of the first `rank` texts of a packed row's
// narrow header.
inline uint32_t length_before(const uint8_t* header, uint32_t rank) {
#if DBFAST_HAVE_SSE2
  const __m128i lengths =
      _mm_and_si128(load_chunk(header).v, keep_mask(static_cast<int32_t>(rank)).v);
  const __m128i sums = _mm_sad_epu8(lengths, _mm_setzero_si128());
  return static_cast<uint32_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
#else
  uint32_t sum = 0;
  for (uint32_t i = 0; i < rank; ++i) sum += header[i];
  return sum;
#endif
}

// Hashes the text of a key column of kChunks chunks at `text`, the chunks'
// constants at `place`, keeps its chunks at `kept` and returns its length.
template <uint32_t kChunks>
inline uint32_t prepare_column(Sums* sums, const uint8_t* text, const uint64_t* place,
                               uint8_t* kept) {
  for (uint32_t c = 1; c < kChunks; ++c) store_chunk(kept + kChunk * c, zero_chunk());
  for (uint32_t c = 0; c < kChunks; ++c) {
    Chunk v = load_chunk(text + kChunk * c);
    const uint32_t zeros = zero_bits(v);
    if (zeros != 0) {
      const uint32_t n = lowest_bit64(zeros);
      v = and_chunks(v, load_chunk(keep_row(n)));
      accumulate(sums, v, place + 2 * c);
      store_chunk(kept + kChunk * c, v);
      return kChunk * c + n;
    }
    accumulate(sums, v, place + 2 * c);
    store_chunk(kept + kChunk * c, v);
  }
  return kChunk * kChunks;
}

// Keeps the chunks of a key column's text of kChunks chunks at `text` at
// `kept`, as prepare_column does, and returns its length; no hashing.
template <uint32_t kChunks>
inline uint32_t keep_column(const uint8_t* text, uint8_t* kept) {
  for (uint32_t c = 1; c < kChunks; ++c) store_chunk(kept + kChunk * c, zero_chunk());
  for (uint32_t c = 0; c < kChunks; ++c) {
    Chunk v = load_chunk(text + kChunk * c);
    const uint32_t zeros = zero_bits(v);
    if (zeros != 0) {
      const uint32_t n = lowest_bit64(zeros);
      store_chunk(kept + kChunk * c, and_chunks(v, load_chunk(keep_row(n))));
      return kChunk * c + n;
    }
    store_chunk(kept + kChunk * c, v);
  }
  return kChunk * kChunks;
}

}  // namespace fast_key_detail

// The key columns of a chunked index as the fast paths read them: from the
// index (IndexKeys), or as constants for the key of the definition
// library's rows, their name and variant (CommonKeys).
struct IndexKeys {
  static constexpr bool kFixed = false;
  const FastColumn* columns;
  uint32_t column_count;
  uint32_t count() const { return column_count; }
  uint32_t offset(uint32_t k) const { return columns[k].offset; }
  uint32_t chunks(uint32_t k) const { return columns[k].chunks; }
  uint32_t rank(uint32_t k) const { return columns[k].rank; }
};

struct CommonKeys {
  static constexpr bool kFixed = true;
  static constexpr uint32_t kVariant = 6;  // the last of the seven texts
  static constexpr uint32_t count() { return 2; }
  static constexpr uint32_t offset(uint32_t k) {
    return k == 0 ? 0 : kCommonLayout.text_offset[kVariant];
  }
  static constexpr uint32_t chunks(uint32_t) { return kMaxColumnChunks; }
  static constexpr uint32_t rank(uint32_t k) { return k == 0 ? 0 : kVariant; }
};

// Writes the packed row `packed` of a kCommonShape table, found for the key
// prepared in `key_chunks` over CommonKeys, out in the caller's layout: the
// key's texts from their chunks.
inline void unpack_common(const uint8_t* packed, const uint8_t* key_chunks,
                          uint8_t* row) {
  const ChunkedLayout& l = kCommonLayout;
  constexpr uint32_t kKeyTexts =
      (1u << CommonKeys::rank(0)) | (1u << CommonKeys::rank(1));
  take_four_ints(row + kCommonInts,
                 unpack_common_texts<0, kKeyTexts>(
                     packed + kRowNumberBytes, packed + l.texts_offset, row, key_chunks));
}

// Hashes the key of `row` into `key`, keeping its lengths and chunks, and
// returns the hash.
// The key of the definition library's rows, a name and a variant, hashes as
// dbfast_hint.h defines, so that a caller can hand its hash over.
template <class Keys>
inline uint64_t fast_prepare(const Keys& keys, const uint8_t* row, FastKey* key) {
  using namespace fast_key_detail;
  if constexpr (Keys::kFixed) {
    uint8_t* name = key->chunks;
    uint8_t* variant = key->chunks + kColumnBytes;
    key->length[0] = keep_column<kMaxColumnChunks>(row + keys.offset(0), name);
    key->length[1] = keep_column<kMaxColumnChunks>(row + keys.offset(1), variant);
    // Hashed from the kept chunks, which are zero bytes past each text.
    key->hash = dbf_key_hash(name, key->length[0], variant, key->length[1]);
    return key->hash;
  }
  Sums sums;
  for (uint32_t k = 0; k < keys.count(); ++k) {
    const uint8_t* text = row + keys.offset(k);
    const uint64_t* place = kPlaceKeys + 2 * kMaxColumnChunks * k;
    uint8_t* kept = key->chunks + kColumnBytes * k;
    uint32_t n;
    switch (keys.chunks(k)) {
      case 1:
        n = prepare_column<1>(&sums, text, place, kept);
        break;
      case 2:
        n = prepare_column<2>(&sums, text, place, kept);
        break;
      case 3:
        n = prepare_column<3>(&sums, text, place, kept);
        break;
      default:
        n = prepare_column<4>(&sums, text, place, kept);
        break;
    }
    key->length[k] = n;
  }
  key->hash = finish(sums);
  return key->hash;
}

namespace fast_key_detail {

// Whether key column k of the packed row (its header and texts) holds the
// prepared key's text.
template <class Keys>
inline bool column_matches(const Keys& keys, uint32_t k, const FastKey& key,
                           const uint8_t* header, const uint8_t* texts) {
  const uint8_t* kept = key.chunks + kColumnBytes * k;
  const int32_t n = static_cast<int32_t>(key.length[k]);
  const uint32_t rank = keys.rank(k);
  if (header[rank] != n) return false;
  if (n == 0) return true;
  const uint8_t* text = texts + (rank != 0 ? length_before(header, rank) : 0);
  const uint8_t* keep = keep_row(static_cast<uint32_t>(n));
  // The arena's slack covers the chunks' reads past the row.
  for (int32_t at = 0; at < n; at += kChunk) {
    const Chunk stored = and_chunks(load_chunk(text + at), load_chunk(keep + at));
    if (!same_chunks(stored, load_chunk(kept + at))) return false;
  }
  return true;
}

template <class Keys, uint32_t kColumn>
inline bool columns_match(const Keys& keys, const FastKey& key, const uint8_t* header,
                          const uint8_t* texts) {
  if constexpr (kColumn < Keys::count()) {
    return column_matches(keys, kColumn, key, header, texts) &&
           columns_match<Keys, kColumn + 1>(keys, key, header, texts);
  } else {
    return true;
  }
}

}  // namespace fast_key_detail

// Whether the packed row `packed`, whose texts begin at `texts_offset`,
// holds the prepared key.
template <class Keys>
inline bool fast_matches(const Keys& keys, const FastKey& key, uint32_t texts_offset,
                         const uint8_t* packed) {
  using namespace fast_key_detail;
  const uint8_t* header = packed + kRowNumberBytes;
  const uint8_t* texts = packed + texts_offset;
  if constexpr (Keys::kFixed) {
    return columns_match<Keys, 0>(keys, key, header, texts);
  } else {
    for (uint32_t k = 0; k < keys.count(); ++k) {
      if (!column_matches(keys, k, key, header, texts)) return false;
    }
    return true;
  }
}

// Whether `row` has the key that `key` was prepared from: its key texts are
// the kept chunks' bytes up to each length, and end there.
template <class Keys>
inline bool fast_same_key(const Keys& keys, const FastKey& key, const uint8_t* row) {
  for (uint32_t k = 0; k < keys.count(); ++k) {
    const uint8_t* kept = key.chunks + kColumnBytes * k;
    const uint8_t* text = row + keys.offset(k);
    const uint32_t n = key.length[k];
    const uint32_t whole = n / kChunk;
    for (uint32_t c = 0; c < whole; ++c) {
      if (!same_chunks(load_chunk(text + kChunk * c), load_chunk(kept + kChunk * c))) {
        return false;
      }
    }
    if (whole == keys.chunks(k)) continue;  // the text fills its column
    // The terminator's chunk, the terminator included.
    const Chunk last =
        and_chunks(load_chunk(text + kChunk * whole),
                   keep_mask(static_cast<int32_t>(n - kChunk * whole + 1)));
    if (!same_chunks(last, load_chunk(kept + kChunk * whole))) return false;
  }
  return true;
}

}  // namespace dbfast

#endif  // DBFAST_FAST_KEY_H_
