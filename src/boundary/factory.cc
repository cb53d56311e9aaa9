// The library's two exports.

#include "boundary/library_object.h"

int FylFactoryCreate(void** object) {
  fyl::LibraryObject* lib = new fyl::LibraryObject;
  *object = static_cast<OrvKit::OrvFylLib*>(lib);
  return 0;
}

int FylFactoryDelete(void** object) {
  OrvKit::OrvFylLib* lib = static_cast<OrvKit::OrvFylLib*>(*object);
  delete lib;
  *object = nullptr;
  return 0;
}
