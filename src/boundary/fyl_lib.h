// The library object behind the host's interface.

#ifndef FYL_BOUNDARY_FYL_LIB_H_
#define FYL_BOUNDARY_FYL_LIB_H_

#include <stddef.h>

#include "boundary/definition_table.h"
#include "fyl/fyl.h"

// Holds its definition table and nothing else: a load's rows live on its
// stack, and lookups answer in the process-wide row. Every operation
// forwards to the table.
class FylLib : public OrvKit::OrvFylLib {
 public:
  FylLib() {}
  ~FylLib() override {}

  int LoadDefinitions(const char* filter, const char* path) override;
  int LoadDefinitions(const char* path) override;
  int FindDefinition(const char* key, const char** valueType, const char** text1,
                     const char** text2, const char** text3, int* precision) override;
  int FindDefinition(const char* key, const char** text1, const char** text2,
                     const char** text3, int* precision) override;

  // The object lives in the C runtime's heap; a failed allocation yields a
  // null object rather than an exception.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* object) noexcept;

 private:
  FylLib(const FylLib&) = delete;
  FylLib& operator=(const FylLib&) = delete;

  fyl::DefinitionTable table_;
};

#endif  // FYL_BOUNDARY_FYL_LIB_H_
