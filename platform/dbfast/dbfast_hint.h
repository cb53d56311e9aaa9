/* Key hints: how a caller of dbfast.h hands dbf_select and dbf_insert the
 * hash of a row's key, so that the store does not hash the key again.
 *
 * The hinted index is the one over a name and a variant: two text columns
 * of 64 bytes, a table of the layout
 *   text 64, text 16, text 16, int, int, int, int, text 64, text 64, text 64,
 *   text 64
 * keyed by its first and last columns. For any other table or index the
 * store reads no hint; the bytes stay what dbfast.h says of them, bytes
 * after a terminator, which do not count.
 *
 * A hint lives in the last 16 bytes of the variant column, behind the
 * variant's terminator (so only a variant of at most kDbfHintMaxVariant
 * characters carries one): the key's hash (dbf_key_hash below) and a check
 * word made of the hash and the two texts' lengths. The store takes the hint
 * only when the check word matches and the row has terminators where the
 * lengths say; a row without a hint, or with bytes there that are no hint,
 * is hashed by the store as ever. A hint whose hash is not the hash of the
 * row's key is the caller's error: a select may then miss the row, and an
 * insert store a key twice. The store only reads hints; it never writes one.
 *
 * A select that takes a hint copies out what the stored row holds: its
 * integers, and every text but the key's two with its terminator; the key's
 * texts are those asked for and stay as they are, and what stands in any
 * text column behind its terminator is undefined (where dbfast.h promises
 * zero bytes to the column's end). So a caller that hints needs the texts
 * only up to their terminators, as text.
 *
 * The hash is defined on the texts' bytes in memory: a text's 8-byte words
 * are taken from its end backwards (the last word of a text of n bytes is
 * bytes n - 8 to n), and what is left at its start, fewer than 8 bytes, as
 * one word with the bytes from its length on cleared. A key's hash folds
 * the variant's text hash into the seed of the name's whole words and ends
 * on the name's head word and length (dbf_key_hash). So the words of a
 * name's suffix are those of the name's tail, and the hashes of all the
 * suffixes of a name with one variant come from one pass over it, one
 * multiply more each, as a lookup that drops leading components needs them.
 *
 * Only C library headers; every function inline. */

#ifndef DBFAST_DBFAST_HINT_H_
#define DBFAST_DBFAST_HINT_H_

#include <stdint.h>
#include <string.h>

enum {
  kDbfHintBytes = 16,
  kDbfHintAt = 64 - kDbfHintBytes,     /* in the variant column */
  kDbfHintMaxVariant = kDbfHintAt - 1, /* characters */
  kDbfHintMaxWords = 8                 /* of a name of at most 63 bytes */
};

#define DBF_HINT_MULTIPLIER 0x9E3779B97F4A7C15ull
#define DBF_HINT_MAGIC 0x6B79486E74616462ull
#define DBF_HINT_NAME_SEED 0x243F6A8885A308D3ull
#define DBF_HINT_VARIANT_SEED 0x13198A2E03707344ull

static inline uint64_t dbf_hint_load(const void* p) {
  uint64_t w;
  memcpy(&w, p, 8);
  return w;
}

static inline uint64_t dbf_hint_mix(uint64_t h, uint64_t word) {
  h = (h ^ word) * DBF_HINT_MULTIPLIER;
  return h ^ (h >> 32);
}

/* The first n % 8 bytes of the word at p, the rest cleared (0 when n % 8 is
 * 0). The 8 bytes at p are read. */
static inline uint64_t dbf_hint_head(const uint8_t* p, uint32_t n) {
  return dbf_hint_load(p) & ((1ull << (8 * (n & 7))) - 1);
}

/* The hash of the whole words of the n bytes at t, from the end, starting
 * from `h`: the part of a text's hash that its suffixes of as many whole
 * words share. */
static inline uint64_t dbf_hint_fold(uint64_t h, const uint8_t* t, uint32_t n) {
  for (uint32_t at = n; at >= 8; at -= 8) h = dbf_hint_mix(h, dbf_hint_load(t + at - 8));
  return h;
}

/* The hash of a text of n bytes at t, seeded; the 8 bytes at t are read. */
static inline uint64_t dbf_text_hash(uint64_t seed, const uint8_t* t, uint32_t n) {
  uint64_t h = dbf_hint_fold(seed, t, n);
  if (n & 7) h = dbf_hint_mix(h, dbf_hint_head(t, n));
  return h;
}

/* The seed of a key's name words: its variant's text hash and length. All
 * the names a lookup tries share their variant, so they share this too. */
static inline uint64_t dbf_name_seed(uint64_t variantHash, uint32_t variantLength) {
  return variantHash ^ DBF_HINT_NAME_SEED ^ ((uint64_t)variantLength << 48);
}

/* The key's hash from `tail`, the hash of its name's whole words (from its
 * end, dbf_hint_fold) seeded with dbf_name_seed, and `head`, the name's
 * first nameLength % 8 bytes (dbf_hint_head): one multiply
 * folds in the head with the name's length in its top byte, which a head
 * of at most 7 bytes leaves free, so that the high half of the hash (what
 * an index reads first) depends on every bit of the key. */
static inline uint64_t dbf_key_finish(uint64_t tail, uint64_t head, uint32_t nameLength) {
  return dbf_hint_mix(tail, head | (uint64_t)nameLength << 56);
}

/* The hash of a key: the name of nameLength bytes and the variant of
 * variantLength bytes; 8 bytes are read at each. */
static inline uint64_t dbf_key_hash(const uint8_t* name, uint32_t nameLength,
                                    const uint8_t* variant, uint32_t variantLength) {
  const uint64_t seed = dbf_name_seed(
      dbf_text_hash(DBF_HINT_VARIANT_SEED, variant, variantLength), variantLength);
  return dbf_key_finish(dbf_hint_fold(seed, name, nameLength),
                        dbf_hint_head(name, nameLength), nameLength);
}

/* The check word of a hint: bytes that are no hint match it by chance once
 * in 2^64. */
static inline uint64_t dbf_hint_check(uint64_t hash, uint32_t nameLength,
                                      uint32_t variantLength) {
  return hash ^ DBF_HINT_MAGIC ^ (nameLength | variantLength << 8);
}

/* Writes the hint of a key whose hash is `hash` into the variant column
 * `variant` (64 bytes), whose text of variantLength <= kDbfHintMaxVariant
 * characters and terminator are already there. */
static inline void dbf_put_hint(uint8_t* variant, uint64_t hash, uint32_t nameLength,
                                uint32_t variantLength) {
  const uint64_t check = dbf_hint_check(hash, nameLength, variantLength);
  memcpy(variant + kDbfHintAt, &hash, 8);
  memcpy(variant + kDbfHintAt + 8, &check, 8);
}

#endif /* DBFAST_DBFAST_HINT_H_ */
