#include "reader/filter.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace fyl {

// One block holds this header, the token table, the bucket starts and the
// text. Tokens are spread by a hash of their bytes over a power-of-two
// number of buckets, at least as many as there are tokens, so that a bucket
// holds about one. Within a bucket the tokens are sorted and distinct: a
// list whose tokens were chosen to collide costs a binary search per
// binding line, never a walk, and its sort is O(n log n) in the worst case.
struct FilterList {
  const char* text;  // the list as given, then two zero bytes
  size_t* tokens;    // offsets into `text` of the distinct tokens, by bucket
  size_t* buckets;   // bucket b: tokens[buckets[b]] up to tokens[buckets[b + 1]]
  size_t bucketMask;
  mutable size_t steps;  // read by tests only
};

namespace {

FilterAllocator gAllocator = calloc;

bool EndsToken(unsigned char c) {
  return c == ' ' || c == '\x01' || c == '\0';
}

// The next token at or after `p`, its length in `*length`; null at the end
// of the list. Adds the bytes it reads to `*steps`.
const unsigned char* NextToken(const unsigned char* p, size_t* length, size_t* steps) {
  const unsigned char* start = p;
  while (*p == ' ' || *p == '\x01') ++p;
  if (*p == '\0') {
    *steps += (size_t)(p - start) + 1;
    return nullptr;
  }
  const unsigned char* token = p;
  while (!EndsToken(*p)) ++p;
  *length = (size_t)(p - token);
  *steps += (size_t)(p - start);
  return token;
}

// FNV-1a, then a finalizer: the bucket is taken from the low bits, and they
// must depend on every byte.
uint64_t Hash(const unsigned char* bytes, size_t length) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < length; ++i) {
    h ^= bytes[i];
    h *= 1099511628211ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

size_t BucketOf(const FilterList* list, const unsigned char* bytes, size_t length) {
  list->steps += length;
  return (size_t)Hash(bytes, length) & list->bucketMask;
}

const unsigned char* TextAt(const FilterList* list, size_t offset) {
  return (const unsigned char*)list->text + offset;
}

// Byte order, a token before every longer token it begins.
int CompareTokens(const FilterList* list, size_t a, size_t b) {
  const unsigned char* x = TextAt(list, a);
  const unsigned char* y = TextAt(list, b);
  size_t i = 0;
  while (!EndsToken(x[i]) && x[i] == y[i]) ++i;
  list->steps += i + 1;
  bool xEnds = EndsToken(x[i]);
  bool yEnds = EndsToken(y[i]);
  if (xEnds || yEnds) return (int)yEnds - (int)xEnds;
  return x[i] < y[i] ? -1 : 1;
}

// The same order between a binding name of `length` bytes and a token. A name
// that holds a separator is simply greater or less than the tokens near it.
int CompareNameToToken(const FilterList* list, const unsigned char* name, size_t length,
                       size_t token) {
  const unsigned char* t = TextAt(list, token);
  size_t i = 0;
  while (i < length && !EndsToken(t[i]) && name[i] == t[i]) ++i;
  list->steps += i + 1;
  if (i == length) return EndsToken(t[i]) ? 0 : -1;
  if (EndsToken(t[i])) return 1;
  return name[i] < t[i] ? -1 : 1;
}

// Keeps the first of each run of equal tokens; returns how many are left.
size_t DropRepeats(const FilterList* list, size_t* tokens, size_t count) {
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    if (kept == 0 || CompareTokens(list, tokens[kept - 1], tokens[i]) != 0) {
      tokens[kept++] = tokens[i];
    }
  }
  return kept;
}

void SiftDown(const FilterList* list, size_t* tokens, size_t root, size_t count) {
  for (;;) {
    size_t child = 2 * root + 1;
    if (child >= count) return;
    if (child + 1 < count && CompareTokens(list, tokens[child], tokens[child + 1]) < 0) {
      ++child;
    }
    if (CompareTokens(list, tokens[root], tokens[child]) >= 0) return;
    size_t swap = tokens[root];
    tokens[root] = tokens[child];
    tokens[child] = swap;
    root = child;
  }
}

// Heapsort: in place, and no input makes it quadratic.
void SortTokens(const FilterList* list, size_t* tokens, size_t count) {
  if (count < 2) return;
  for (size_t i = count / 2; i-- > 0;) SiftDown(list, tokens, i, count);
  for (size_t end = count - 1; end > 0; --end) {
    size_t swap = tokens[0];
    tokens[0] = tokens[end];
    tokens[end] = swap;
    SiftDown(list, tokens, 0, end);
  }
}

// Fills the token table of `list`, whose text is in place and which has
// room for `count` tokens and its bucket starts.
void BuildTable(FilterList* list, size_t count) {
  const unsigned char* text = TextAt(list, 0);
  size_t bucketCount = list->bucketMask + 1;
  size_t* buckets = list->buckets;
  memset(buckets, 0, (bucketCount + 1) * sizeof *buckets);

  // Count each bucket's tokens, turn the counts into bucket ends, and place
  // each token by moving its bucket's end down: the ends become starts.
  const unsigned char* token = text;
  size_t length = 0;
  while ((token = NextToken(token, &length, &list->steps)) != nullptr) {
    ++buckets[BucketOf(list, token, length)];
    token += length;
  }
  size_t end = 0;
  for (size_t b = 0; b < bucketCount; ++b) {
    end += buckets[b];
    buckets[b] = end;
  }
  buckets[bucketCount] = count;
  token = text;
  while ((token = NextToken(token, &length, &list->steps)) != nullptr) {
    list->tokens[--buckets[BucketOf(list, token, length)]] = (size_t)(token - text);
    token += length;
  }

  // Sort each bucket and keep its distinct tokens, moved down behind the
  // previous bucket's. A list that names one token many times has its
  // repeats next to each other in the bucket: drop them before the sort.
  size_t kept = 0;
  for (size_t b = 0; b < bucketCount; ++b) {
    size_t first = buckets[b];
    size_t* tokens = list->tokens + first;
    size_t n = DropRepeats(list, tokens, buckets[b + 1] - first);
    SortTokens(list, tokens, n);
    n = DropRepeats(list, tokens, n);
    memmove(list->tokens + kept, tokens, n * sizeof *tokens);
    list->steps += n;
    buckets[b] = kept;
    kept += n;
  }
  buckets[bucketCount] = kept;
}

}  // namespace

bool MatchesFilter(const char* bindingName, const FilterList* filterList) {
  const unsigned char* name = (const unsigned char*)bindingName;
  size_t length = strlen(bindingName);
  if (length == 3 && memcmp(name, "ALL", 3) == 0) return true;
  if (filterList == nullptr) return false;
  filterList->steps += length + 1;
  const unsigned char* text = TextAt(filterList, 0);
  if (text[0] == '\0') return false;
  size_t i = 0;
  while (name[i] != '\0' && name[i] == text[i]) ++i;
  filterList->steps += i + 1;
  if (name[i] == text[i]) return true;  // the whole list

  size_t b = BucketOf(filterList, name, length);
  size_t low = filterList->buckets[b];
  size_t high = filterList->buckets[b + 1];
  filterList->steps += 2;
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    filterList->steps += 1;
    int order = CompareNameToToken(filterList, name, length, filterList->tokens[middle]);
    if (order == 0) return true;
    if (order < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return false;
}

FilterList* CopyFilterList(const char* filter) {
  size_t length = strlen(filter);
  size_t steps = length + 1;
  size_t count = 0;
  size_t tokenLength = 0;
  const unsigned char* token = (const unsigned char*)filter;
  while ((token = NextToken(token, &tokenLength, &steps)) != nullptr) {
    ++count;
    token += tokenLength;
  }
  size_t bucketCount = 1;
  while (bucketCount < count) bucketCount *= 2;

  // With count <= (length + 1) / 2 the size below cannot overflow. Only a
  // list that fills most of the address space is refused, as if no memory
  // could be had.
  if (length > SIZE_MAX / 16) return nullptr;
  size_t size =
      sizeof(FilterList) + (count + bucketCount + 1) * sizeof(size_t) + length + 2;
  FilterList* list = (FilterList*)gAllocator(size, 1);
  if (list == nullptr) return nullptr;
  list->tokens = (size_t*)(list + 1);
  list->buckets = list->tokens + count;
  char* text = (char*)(list->buckets + bucketCount + 1);
  memcpy(text, filter, length);
  text[length] = '\0';
  text[length + 1] = '\0';
  list->text = text;
  list->bucketMask = bucketCount - 1;
  list->steps = steps + length;
  BuildTable(list, count);
  return list;
}

void FreeFilterList(FilterList* copy) {
  free(copy);
}

size_t FilterStepsForTesting(const FilterList* list) {
  return list != nullptr ? list->steps : 0;
}

void SetFilterAllocatorForTesting(FilterAllocator allocator) {
  gAllocator = allocator != nullptr ? allocator : calloc;
}

}  // namespace fyl
