// The library's two exports.

#include "boundary/fyl_lib.h"

int FylFactoryCreate(void** object) {
  FylLib* lib = new FylLib;
  *object = static_cast<OrvKit::OrvFylLib*>(lib);
  return 0;
}

int FylFactoryDelete(void** object) {
  OrvKit::OrvFylLib* lib = static_cast<OrvKit::OrvFylLib*>(*object);
  delete lib;
  *object = nullptr;
  return 0;
}
