// The library object behind the host's interface.

#ifndef FYL_BOUNDARY_FYL_LIB_H_
#define FYL_BOUNDARY_FYL_LIB_H_

#include <stddef.h>

#include "fyl/fyl.h"

// Owns the definition table and its index, both held by the table store,
// from the load that creates them until destruction. Holds nothing else: a
// load's rows live on its stack, and lookups answer in the process-wide row.
class FylLib : public OrvKit::OrvFylLib {
 public:
  FylLib() : table(nullptr), index(nullptr) {}
  ~FylLib() override;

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

  int ReadDefinitionFile(const char* filter, const char* path, int nested);

  void* table;
  void* index;
};

#endif  // FYL_BOUNDARY_FYL_LIB_H_
