#include "boundary/fyl_lib.h"

#include <stdlib.h>

#include "dbfast.h"
#include "lookup/find_definition.h"
#include "reader/definition_file_reader.h"

FylLib::~FylLib() {
  if (index != nullptr) dbf_dropindex(index);
  if (table != nullptr) dbf_droptable(table);
}

void* FylLib::operator new(size_t size) noexcept {
  return malloc(size);
}

void FylLib::operator delete(void* object) noexcept {
  free(object);
}

int FylLib::ReadDefinitionFile(const char* filter, const char* path, int nested) {
  fyl::LoadContext context = {&table, &index, filter, nullptr, path, nullptr, false};
  return fyl::ReadDefinitionFile(&context, path, nested);
}

int FylLib::LoadDefinitions(const char* filter, const char* path) {
  return ReadDefinitionFile(filter, path, 0);
}

int FylLib::LoadDefinitions(const char* path) {
  return ReadDefinitionFile("[ALL]", path, 0);
}

int FylLib::FindDefinition(const char* key, const char** valueType, const char** text1,
                           const char** text2, const char** text3, int* precision) {
  return fyl::FindDefinition(index, key, valueType, text1, text2, text3, precision);
}

int FylLib::FindDefinition(const char* key, const char** text1, const char** text2,
                           const char** text3, int* precision) {
  // Through the interface, so that an override of the full lookup serves both.
  OrvKit::OrvFylLib* self = this;
  const char* valueType;
  return self->FindDefinition(key, &valueType, text1, text2, text3, precision);
}
