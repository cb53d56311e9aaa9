// The library object behind the host's interface.

#ifndef FYL_BOUNDARY_LIBRARY_OBJECT_H_
#define FYL_BOUNDARY_LIBRARY_OBJECT_H_

#include <stddef.h>

#include "boundary/definition_table.h"
#include "fyl/fyl.h"

namespace fyl {

// What FylFactoryCreate makes. Holds its definition table and nothing else:
// a load's rows live on its stack, and lookups answer in the process-wide
// row. Every operation forwards to the table, turning its yes or no into the
// interface's 1 or 0.
class LibraryObject : public OrvKit::OrvFylLib {
 public:
  LibraryObject() {}
  ~LibraryObject() override {}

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
  LibraryObject(const LibraryObject&) = delete;
  LibraryObject& operator=(const LibraryObject&) = delete;

  DefinitionTable table_;
};

}  // namespace fyl

#endif  // FYL_BOUNDARY_LIBRARY_OBJECT_H_
