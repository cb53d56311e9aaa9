#include "boundary/fyl_lib.h"

#include <stdlib.h>

void* FylLib::operator new(size_t size) noexcept {
  return malloc(size);
}

void FylLib::operator delete(void* object) noexcept {
  free(object);
}

int FylLib::LoadDefinitions(const char* filter, const char* path) {
  return table_.Load(filter, path) ? 1 : 0;
}

int FylLib::LoadDefinitions(const char* path) {
  return table_.Load("[ALL]", path) ? 1 : 0;
}

int FylLib::FindDefinition(const char* key, const char** valueType, const char** text1,
                           const char** text2, const char** text3, int* precision) {
  return table_.Find(key, valueType, text1, text2, text3, precision) ? 1 : 0;
}

int FylLib::FindDefinition(const char* key, const char** text1, const char** text2,
                           const char** text3, int* precision) {
  // Through the interface, so that an override of the full lookup serves both.
  OrvKit::OrvFylLib* self = this;
  const char* valueType;
  return self->FindDefinition(key, &valueType, text1, text2, text3, precision);
}
