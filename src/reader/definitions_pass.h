// The body of DefinitionsPass (passes.h), for definition_file_reader.h.

#ifndef FYL_READER_DEFINITIONS_PASS_H_
#define FYL_READER_DEFINITIONS_PASS_H_

#include <string.h>

#include "dbfast.h"
#include "reader/input_file.h"
#include "reader/line_kinds.h"
#include "reader/passes.h"
#include "reader/read_listener.h"
#include "reader/token_scanner.h"

#if (defined(__SSE2__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#define FYL_VARIANT_SPLIT_SSE2 1
#endif

namespace fyl {

// The last "#" of token 1, `length` characters in the name column `name`
// (the whole column may be read), or null: FindVariantSuffix, with the
// column's four chunks compared at once where SSE2 is there.
inline const char* LastHashOfName(const char* name, size_t length) {
#if defined(FYL_VARIANT_SPLIT_SSE2)
  const __m128i hash = _mm_set1_epi8('#');
  uint64_t marks = 0;
  for (int c = 0; c < kNameSize / 16; ++c) {
    const __m128i v = _mm_loadu_si128((const __m128i*)(name + 16 * c));
    marks |= (uint64_t)(uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(v, hash)) << (16 * c);
  }
  marks &= ((uint64_t)1 << length) - 1;  // length < kNameSize
  return marks == 0 ? nullptr : name + (63 - __builtin_clzll(marks));
#else
  return FindVariantSuffix(name, length);
#endif
}

// One definition line, applied in the pass's working row.
// `readable` is how far past the line's text memory may be read.
template <class Listener>
void ApplyDefinitionLine(LoadContext<Listener>* context, const Line& line,
                         const char* readable, DefinitionRow* working) {
  // Token 1 goes straight into the row's key: the name up to its last "#",
  // the variant from there. What stands behind a terminator does not count
  // for the store, but it is never left undefined: the pass's working row is
  // cleared once, and every line leaves only the bytes of a line behind.
  Listener* listener = context->listener;
  DefinitionRow& row = *working;
  char flagToken[kWordSize] = {0};

  DefinitionLineScan scan(line.text, line.length, readable);
  size_t length;
  if (!scan.TakeName(row.name, &length)) {  // only whitespace
    listener->DefinitionApplied(line, kDefinesNothing, nullptr);
    return;
  }
  const char* hash = LastHashOfName(row.name, length);
  size_t nameLength = length;
  if (hash != nullptr) {
    nameLength = (size_t)(hash - row.name);
    memcpy(row.variant, hash, length - nameLength + 1);
    row.name[nameLength] = '\0';
  } else {
    row.variant[0] = '\0';
  }
  if (nameLength == 0) {
    listener->DefinitionApplied(line, kDefinesNothing, nullptr);
    return;
  }
  // The select, and the insert after it, take the key's hash from here, and
  // so does the lookups' filter.
  uint64_t keyHash = 0;
  const bool hinted = PutKeyHint(&row, nameLength, length - nameLength, &keyHash);

  // A select that finds the row writes every column but the key, which it
  // holds already; the texts up to their terminators.
  bool found = dbf_select(context->index, &row) == 0;
  if (found) {
    listener->RowFound(row);
  } else {
    ResetRow(&row);
  }
  scan.TakeRest(&row, flagToken);
  // Both texts are 16 bytes, defined to the end: "FALSE" and "FLOAT" with
  // their terminators compare as whole words.
  row.falseFlag = memcmp(flagToken, "FALSE", 6) == 0 ? 1 : 0;
  if (memcmp(row.valueType, "FLOAT", 6) != 0) row.precision = -1;
  bool stored;
  if (found) {
    stored = context->Stored(dbf_update(context->index, &row));
  } else {
    row.bindCount = -1;
    stored = context->Stored(dbf_insert(context->table, &row));
  }
  if (stored && hinted && context->keys != nullptr) context->keys->Record(keyHash);
  DefinitionWrite write = found ? kRowUpdated : kRowInserted;
  listener->DefinitionApplied(line, stored ? write : kWriteFailed, &row);
}

template <class Listener>
unsigned long long DefinitionsPass(LoadContext<Listener>* context, LineReader* lines) {
  DefinitionRow working;
  memset(&working, 0, sizeof working);
  Line line;
  while (!LoadFailed(*context) && lines->Next(&line)) {
    if (IsCommentLine(line) || IsShortLine(line) || IsIncludeLine(line)) continue;
    if (IsBindingsHeader(line)) return lines->OffsetOf(line);
    ApplyDefinitionLine(context, line, lines->ReadableEnd(), &working);
  }
  return kNoHeaderMet;
}

}  // namespace fyl

#endif  // FYL_READER_DEFINITIONS_PASS_H_
