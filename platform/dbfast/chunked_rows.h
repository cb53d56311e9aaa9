// Moving the rows of chunked tables in and out: tables whose text columns
// are all whole chunks (16 to 64 bytes, chunks.h) with one-byte lengths.
// The integers follow the texts (packed_ints.h): packing writes them once
// the texts' chunks have overrun, unpacking reads them where the texts end.
//
// Out of the arena, each text goes to its column in whole chunks, each chunk
// masked so that the bytes past the text are zero: every byte of the column
// is written once, with no clearing before and no branch on the text's
// length. Into the arena, each text moves in whole chunks up to the one that
// holds its terminator; the next text, or the arena's slack, takes what
// lies beyond.
//
// The layout of the rows that the definition library keeps (kCommonShape)
// has these moves compiled for it, with every offset a constant; other
// chunked tables run the same moves from their column descriptions.

#ifndef DBFAST_CHUNKED_ROWS_H_
#define DBFAST_CHUNKED_ROWS_H_

#include <stdint.h>

#include "chunks.h"
#include "packed_ints.h"
#include "table.h"

namespace dbfast {

// Writes the text of `n` bytes at `from` into the column of kChunks chunks at
// `to`, zero bytes after it. Reads 16 * kChunks bytes at `from`.
template <uint32_t kChunks>
inline void put_text(uint8_t* to, const uint8_t* from, uint32_t n) {
  const uint8_t* keep = keep_row(n);
  for (uint32_t c = 0; c < kChunks; ++c) {
    const uint32_t at = kChunk * c;
    store_chunk(to + at, and_chunks(load_chunk(from + at), load_chunk(keep + at)));
  }
}

inline void put_text(uint8_t* to, const uint8_t* from, uint32_t n, uint32_t chunks) {
  switch (chunks) {
    case 1:
      put_text<1>(to, from, n);
      break;
    case 2:
      put_text<2>(to, from, n);
      break;
    case 3:
      put_text<3>(to, from, n);
      break;
    default:
      put_text<4>(to, from, n);
      break;
  }
}

// Copies the text of a column of kChunks chunks at `from` to `to` and returns
// its length: the chunks up to the one that holds its terminator move whole,
// so up to 16 * kChunks bytes at `to` change.
template <uint32_t kChunks>
inline uint32_t take_text(uint8_t* to, const uint8_t* from) {
  for (uint32_t c = 0; c < kChunks; ++c) {
    const Chunk v = load_chunk(from + kChunk * c);
    store_chunk(to + kChunk * c, v);
    const uint32_t zeros = zero_bits(v);
    if (zeros != 0) return kChunk * c + lowest_bit64(zeros);
  }
  return kChunk * kChunks;
}

inline uint32_t take_text(uint8_t* to, const uint8_t* from, uint32_t chunks) {
  switch (chunks) {
    case 1:
      return take_text<1>(to, from);
    case 2:
      return take_text<2>(to, from);
    case 3:
      return take_text<3>(to, from);
    default:
      return take_text<4>(to, from);
  }
}

// The layout of a column list that describes a chunked table; what it gives
// for any other list is not used.
constexpr ChunkedLayout chunked_layout_of(const int32_t* columns) {
  ChunkedLayout layout{};
  uint32_t offset = 0;
  for (const int32_t* c = columns; c[0] != DBF_KIND_END; c += 2) {
    if (c[0] == DBF_KIND_TEXT) {
      layout.text_offset[layout.text_count] = offset;
      layout.text_chunks[layout.text_count] = static_cast<uint32_t>(c[1]) / kChunk;
      ++layout.text_count;
      offset += static_cast<uint32_t>(c[1]);
      continue;
    }
    IntRun* last = layout.run_count ? &layout.runs[layout.run_count - 1] : nullptr;
    if (last && last->offset + last->size == offset) {
      last->size += 4;
    } else {
      layout.runs[layout.run_count++] = IntRun{offset, 4};
    }
    offset += 4;
  }
  layout.texts_offset = kRowNumberBytes + layout.text_count;
  return layout;
}

// The rows of the definition library: name, two words, four integers, three
// texts and the variant.
inline constexpr int32_t kCommonShape[] = {
    DBF_KIND_TEXT, 64, DBF_KIND_TEXT, 16, DBF_KIND_TEXT, 16, DBF_KIND_INT,  0,
    DBF_KIND_INT,  0,  DBF_KIND_INT,  0,  DBF_KIND_INT,  0,  DBF_KIND_TEXT, 64,
    DBF_KIND_TEXT, 64, DBF_KIND_TEXT, 64, DBF_KIND_TEXT, 64, DBF_KIND_END,  0};
inline constexpr ChunkedLayout kCommonLayout = chunked_layout_of(kCommonShape);
// Its four integers are one run, which put_four_ints and take_four_ints move.
static_assert(kCommonLayout.run_count == 1 && kCommonLayout.runs[0].size == 16,
              "kCommonShape's integers are one run of four");
constexpr uint32_t kCommonInts = kCommonLayout.runs[0].offset;

// The moves of kCommonShape's texts from `kText` on, one after the other
// with every offset and size a constant. The texts named in the bit set
// kFromKey are those of a key whose zero-padded chunks a select holds,
// 64 bytes each at `key` in text order: they are copied from there, with no
// masking.
// Returns the end of the packed texts, where the integers begin.
template <uint32_t kText, uint32_t kFromKey = 0>
inline const uint8_t* unpack_common_texts(const uint8_t* lengths, const uint8_t* text,
                                          uint8_t* row, const uint8_t* key = nullptr) {
  if constexpr (kText < kCommonLayout.text_count) {
    const uint32_t n = lengths[kText];
    uint8_t* to = row + kCommonLayout.text_offset[kText];
    if constexpr ((kFromKey >> kText) & 1) {
      for (uint32_t c = 0; c < kCommonLayout.text_chunks[kText]; ++c) {
        store_chunk(to + kChunk * c, load_chunk(key + kChunk * c));
      }
      key += kChunk * kMaxColumnChunks;
    } else {
      put_text<kCommonLayout.text_chunks[kText]>(to, text, n);
    }
    return unpack_common_texts<kText + 1, kFromKey>(lengths, text + n, row, key);
  } else {
    return text;
  }
}

// The packing of kCommonShape's texts from `kText` on, like their unpacking
// above: the texts named in kFromKey come from a key's chunks, whose
// lengths are known, and are not scanned.
template <uint32_t kText, uint32_t kFromKey = 0>
inline uint8_t* pack_common_texts(const uint8_t* row, uint8_t* lengths, uint8_t* text,
                                  const uint8_t* key = nullptr,
                                  const uint32_t* key_lengths = nullptr) {
  if constexpr (kText < kCommonLayout.text_count) {
    uint32_t n;
    if constexpr ((kFromKey >> kText) & 1) {
      for (uint32_t c = 0; c < kCommonLayout.text_chunks[kText]; ++c) {
        store_chunk(text + kChunk * c, load_chunk(key + kChunk * c));
      }
      n = *key_lengths++;
      key += kChunk * kMaxColumnChunks;
    } else {
      n = take_text<kCommonLayout.text_chunks[kText]>(
          text, row + kCommonLayout.text_offset[kText]);
    }
    lengths[kText] = static_cast<uint8_t>(n);
    return pack_common_texts<kText + 1, kFromKey>(row, lengths, text + n, key,
                                                  key_lengths);
  } else {
    return text;
  }
}

// Writes the packed row `packed` out in the caller's layout: kCommonShape's,
// or `layout`.
template <bool kCommon>
inline void unpack_chunked(const ChunkedLayout& layout, const uint8_t* packed,
                           uint8_t* row) {
  const ChunkedLayout& l = kCommon ? kCommonLayout : layout;
  const uint8_t* lengths = packed + kRowNumberBytes;
  const uint8_t* text = packed + l.texts_offset;
  // The arena's slack covers the chunks' reads past the row.
  if (kCommon) {
    take_four_ints(row + kCommonInts, unpack_common_texts<0>(lengths, text, row));
    return;
  }
  for (uint32_t i = 0; i < l.text_count; ++i) {
    const uint32_t n = lengths[i];
    put_text(row + l.text_offset[i], text, n, l.text_chunks[i]);
    text += n;
  }
  for (uint32_t i = 0; i < l.run_count; ++i) {
    text = take_ints(row + l.runs[i].offset, text, l.runs[i].size);
  }
}

// Packs `row` as row `number` at `out`, which has kSlack bytes to spare past
// the longest packed row; returns the packed row's size.
template <bool kCommon>
inline uint32_t pack_chunked(const ChunkedLayout& layout, uint32_t number,
                             const uint8_t* row, uint8_t* out) {
  const ChunkedLayout& l = kCommon ? kCommonLayout : layout;
  memcpy(out, &number, kRowNumberBytes);
  uint8_t* lengths = out + kRowNumberBytes;
  uint8_t* text = out + l.texts_offset;
  // The integers after the texts, whose chunks overran their ends.
  if (kCommon) {
    uint8_t* end = pack_common_texts<0>(row, lengths, text);
    return static_cast<uint32_t>(put_four_ints(end, row + kCommonInts) - out);
  }
  for (uint32_t i = 0; i < l.text_count; ++i) {
    const uint32_t n = take_text(text, row + l.text_offset[i], l.text_chunks[i]);
    lengths[i] = static_cast<uint8_t>(n);
    text += n;
  }
  for (uint32_t i = 0; i < l.run_count; ++i) {
    text = put_ints(text, row + l.runs[i].offset, l.runs[i].size);
  }
  return static_cast<uint32_t>(text - out);
}

}  // namespace dbfast

#endif  // DBFAST_CHUNKED_ROWS_H_
