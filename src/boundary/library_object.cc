#include "boundary/library_object.h"

#include <stdlib.h>

#include "lookup/find_definition.h"

namespace fyl {

void* LibraryObject::operator new(size_t size) noexcept {
  return malloc(size);
}

void LibraryObject::operator delete(void* object) noexcept {
  free(object);
}

int LibraryObject::LoadDefinitions(const char* filter, const char* path) {
  return table_.Load(filter, path) ? 1 : 0;
}

int LibraryObject::LoadDefinitions(const char* path) {
  return table_.Load("[ALL]", path) ? 1 : 0;
}

int LibraryObject::FindDefinition(const char* key, const char** valueType,
                                  const char** text1, const char** text2,
                                  const char** text3, int* precision) {
  // Straight to the lookup, which answers 1 or 0: a tail call.
  return ::fyl::FindDefinition(table_.lookup(), key, valueType, text1, text2, text3,
                               precision);
}

int LibraryObject::FindDefinition(const char* key, const char** text1, const char** text2,
                                  const char** text3, int* precision) {
  // Through the interface, so that an override of the full lookup serves both.
  OrvKit::OrvFylLib* self = this;
  const char* valueType;
  return self->FindDefinition(key, &valueType, text1, text2, text3, precision);
}

}  // namespace fyl
