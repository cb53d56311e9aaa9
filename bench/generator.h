// Realistic definition files for the benchmarks, made from a seed so that
// every run measures the same bytes.
//
// A generated set is a main file and one included file. Together they hold
// `definitions` definition lines: dotted names two to five components deep,
// a tenth with a variant suffix, mostly FLOAT with other value types mixed
// in, four to nine tokens a line, some column-aligned; comment and blank
// lines between them, some lines ending in CR LF, a few later lines that
// redefine an earlier name, and a bindings section that binds a few percent
// of the names (some with bracketed qualifiers, some quoted, some not
// defined anywhere) under a few binding names.
//
// Beside the files it returns the key mixes the lookups are timed on.

#ifndef FYL_BENCH_GENERATOR_H_
#define FYL_BENCH_GENERATOR_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace fyl_bench {

struct GeneratedSet {
  std::string mainPath;
  std::string includePath;
  uint64_t bytes = 0;                // both files
  uint64_t lines = 0;                // both files, every kind of line
  uint64_t definitionLines = 0;      // both files
  std::vector<std::string> defined;  // distinct keys with a value type, as written

  // Key mixes, shuffled. Exact: defined keys. Fallback: a defined key behind
  // one or two components that no name has, so the second or third try
  // answers. Miss: three to five components that no suffix of is defined.
  std::vector<std::string> exact;
  std::vector<std::string> fallback;
  std::vector<std::string> miss;
};

// The filter the benchmarks load with: three of the generated binding names.
extern const char kLoadFilter[];

// Writes the files for `definitions` definition lines into `directory` and
// fills `out`; `keys` keys per mix. False when a file cannot be written.
bool Generate(const std::string& directory, size_t definitions, size_t keys,
              uint64_t seed, GeneratedSet* out);

// A plant file for the tools' benchmarks (`fyl check`, `fyl lsp`): one file
// of `lines` lines, nine in ten definition lines of distinct names (as
// Generate writes them, none redefined, every value type spelt as the format
// spells it), then the bindings header, then one in ten binding lines of ten
// items each, every item a defined name, under the binding names B0 to B6.
// Of the items, `unknown` (spread evenly) are a defined name with one slip
// in it (a letter dropped, doubled or swapped with the next), which no
// definition answers. With `unknown` 0, `fyl check` finds nothing in it.
struct PlantFile {
  std::string path;
  uint64_t bytes = 0;
  uint64_t lines = 0;
  uint64_t definitions = 0;
  uint64_t items = 0;
  uint64_t unknown = 0;
};

// The text of that file, the same for the same arguments; its figures into
// `out` when given (its path left as it was).
std::string PlantText(size_t lines, size_t unknown = 0, uint64_t seed = 20260101,
                      PlantFile* out = nullptr);

// Writes plant_LINES.fyl (plant_LINES_UNKNOWN.fyl with unknown names) into
// `directory`; false when the file cannot be written.
bool GeneratePlant(const std::string& directory, size_t lines, size_t unknown,
                   uint64_t seed, PlantFile* out);

}  // namespace fyl_bench

#endif  // FYL_BENCH_GENERATOR_H_
