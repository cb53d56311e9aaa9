#include "lookup/key_filter.h"

#include <stdlib.h>
#include <string.h>

namespace fyl {

namespace {
const uint64_t kEveryBit = ~(uint64_t)0;
}  // namespace

const KeyFilter kEveryKey = {&kEveryBit, 0};

#define FYL_BIT(i) ((uint64_t)1 << (i))
#define FYL_BITS8(i)                                                          \
  FYL_BIT(i), FYL_BIT(i + 1), FYL_BIT(i + 2), FYL_BIT(i + 3), FYL_BIT(i + 4), \
      FYL_BIT(i + 5), FYL_BIT(i + 6), FYL_BIT(i + 7)
const uint64_t kKeyFilterBit[64] = {FYL_BITS8(0),  FYL_BITS8(8),  FYL_BITS8(16),
                                    FYL_BITS8(24), FYL_BITS8(32), FYL_BITS8(40),
                                    FYL_BITS8(48), FYL_BITS8(56)};
#undef FYL_BITS8
#undef FYL_BIT

KeyFilterBuilder::KeyFilterBuilder()
    : hashes_(nullptr),
      count_(0),
      room_(0),
      lost_(false),
      words_(nullptr),
      wordCount_(0),
      filter_(kEveryKey) {}

KeyFilterBuilder::~KeyFilterBuilder() {
  free(hashes_);
  free(words_);
}

void KeyFilterBuilder::Start() {
  filter_ = kEveryKey;
  count_ = 0;
  lost_ = false;
}

bool KeyFilterBuilder::Grow() {
  if (lost_) return false;
  const size_t room = room_ == 0 ? 4096 : room_ * 2;
  void* grown = room > SIZE_MAX / sizeof(uint64_t)
                    ? nullptr
                    : realloc(hashes_, room * sizeof(uint64_t));
  if (grown == nullptr) {
    lost_ = true;
    return false;
  }
  hashes_ = (uint64_t*)grown;
  room_ = room;
  return true;
}

void KeyFilterBuilder::FreeRecord() {
  free(hashes_);
  hashes_ = nullptr;
  count_ = 0;
  room_ = 0;
}

void KeyFilterBuilder::Build() {
  if (lost_) {
    FreeRecord();
    return;
  }
  // A key in eight words' bits: the first power of two at or above a word
  // for every eighth key.
  size_t words = 1;
  while (words < count_ / 8 + 1) words *= 2;
  if (words != wordCount_) {
    free(words_);
    words_ = (uint64_t*)calloc(words, sizeof(uint64_t));
    wordCount_ = words_ != nullptr ? words : 0;
  } else {
    memset(words_, 0, words * sizeof(uint64_t));
  }
  if (words_ != nullptr) {
    const uint64_t mask = words - 1;
    for (size_t i = 0; i < count_; ++i) {
      const uint64_t hash = hashes_[i];
      words_[hash & mask] |= KeyFilterBits(hash);
    }
    filter_ = KeyFilter{words_, mask};
  }
  FreeRecord();
}

}  // namespace fyl
