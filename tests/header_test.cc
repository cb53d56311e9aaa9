// fyl/fyl.h compiled as a host compiles it, under the strictest warnings of
// each language version from C++98 on, as errors (tests/CMakeLists.txt; the
// Microsoft-ABI build does the same with clang-cl /W4, tests/abi/): a host's
// -Werror or /WX never trips over the header. Compiled only, never run.

#include "fyl/fyl.h"

#if !defined(FYL_VERSION_MAJOR) || !defined(FYL_VERSION_MINOR) || \
    !defined(FYL_VERSION_PATCH)
#error "fyl/fyl.h names no version"
#endif
// A host may choose code by the version in the preprocessor.
#if FYL_VERSION_MAJOR < 1 || FYL_VERSION_MINOR < 0 || FYL_VERSION_PATCH < 0
#error "the version macros are no numbers"
#endif

namespace {

// The interface implemented, as a host's test double implements it.
class NoDefinitions : public OrvKit::OrvFylLib {
 public:
  virtual int LoadDefinitions(const char*, const char*) { return 0; }
  virtual int LoadDefinitions(const char*) { return 0; }
  virtual int FindDefinition(const char*, const char**, const char**, const char**,
                             const char**, int*) {
    return 0;
  }
  virtual int FindDefinition(const char*, const char**, const char**, const char**,
                             int*) {
    return 0;
  }
};

}  // namespace

int main() {
  int (*create)(void**) = &FylFactoryCreate;
  int (*destroy)(void**) = &FylFactoryDelete;
  NoDefinitions none;
  OrvKit::OrvFylLib* lib = &none;
  const char *type, *unit, *description, *tag;
  int precision = FYL_VERSION_MAJOR * 10000 + FYL_VERSION_MINOR * 100 + FYL_VERSION_PATCH;
  return lib->FindDefinition("Boiler.Temp", &type, &unit, &description, &tag,
                             &precision) +
         (create == destroy ? 1 : 0);
}
