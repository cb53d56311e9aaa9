// Baseline 3: the library as a performance-minded engineer would write it in
// ordinary C++, the yardstick of the library's own design.
//
//   - each file read whole into one buffer kept from load to load, with one
//     read() (fstat first, for its size);
//   - lines found with memchr; tokens by a hand-written scan of the
//     format's rules (the same widths, "%d" with saturation);
//   - rows in one std::vector<Row>; absl::flat_hash_map<std::string_view,
//     uint32_t> from the row's key to its place, the key being the name and
//     the variant end to end (which is the token as written: a variant
//     starts at the name's last "#", so no two keys collide), kept in an
//     arena of its own; one hash per key of a load (lazy_emplace finds the
//     row or makes it in one probe sequence);
//   - a lookup hashes each suffix of the key in place, as a view into the
//     host's text, and copies the row it finds into one static row of 368
//     bytes, whose texts it hands out, as the library must.
//
// It has the library's semantics (the header pass reads each included file
// at its include line, then the bindings pass, then the definitions pass;
// the same filter rules, bracket stripping and quoted items), which the
// answers check holds it to.

#ifndef FYL_BENCH_FLAT_BASELINE_H_
#define FYL_BENCH_FLAT_BASELINE_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "baselines.h"

namespace fyl_bench {

class FlatDefinitions final {
 public:
  int Load(const char* filter, const char* path);
  int Find(const char* key, const char** valueType, const char** text1,
           const char** text2, const char** text3, int* precision);
  size_t rows() const { return rows_.size(); }

 private:
  // The bytes of one file, with a few zero bytes after them.
  struct Text {
    std::vector<char> bytes;
    size_t size = 0;
  };
  bool ReadFile(const char* path, Text* text);
  bool ReadPasses(const Text& text, bool nested);
  void Include(const char* line, size_t length);
  void BindingLine(const char* line, size_t length);
  void BindItem(const char* item, size_t length, bool passes);
  void DefinitionLine(const char* line, size_t length);
  bool Passes(std::string_view bindingName) const;
  // The row of `key` (name and variant end to end), made with the reset
  // values when there is none; `*made` tells which.
  uint32_t RowOf(std::string_view key, size_t nameLength, bool* made);
  std::string_view KeepKey(std::string_view key);

  // A row whose construction leaves its bytes as they are: a new row gets
  // only the bytes it needs (RowOf).
  struct RawRow {
    Row row;
    RawRow() {}
  };
  std::vector<RawRow> rows_;
  absl::flat_hash_map<std::string_view, uint32_t> index_;
  // The keys' bytes, in blocks that never move.
  std::vector<std::unique_ptr<char[]>> keyBlocks_;
  size_t keyUsed_ = 0;
  Text top_, included_;
  const char* filter_ = nullptr;
  std::vector<std::string_view> filterNames_;
  std::string filterList_;
  const char* topPath_ = nullptr;
  bool open_ = false;
};

}  // namespace fyl_bench

#endif  // FYL_BENCH_FLAT_BASELINE_H_
