// fyl: definitions of dotted names, loaded from plain-text definition files.
//
// A host creates a library object through FylFactoryCreate, loads a
// definition file into it, and asks for the definition of names:
//
//   void* handle = nullptr;
//   FylFactoryCreate(&handle);                  // null if out of memory
//   OrvKit::OrvFylLib* lib = static_cast<OrvKit::OrvFylLib*>(handle);
//   int loaded = lib->LoadDefinitions("PLANT", "examples/plant.fyl");
//   assert(loaded == 1);
//   const char *type, *unit, *description, *tag;
//   int precision;
//   // No definition for Line2.Boiler.Temp: the lookup falls back to Boiler.Temp.
//   int found = lib->FindDefinition("Line2.Boiler.Temp", &type, &unit, &description,
//                                   &tag, &precision);
//   assert(found == 1 && strcmp(type, "FLOAT") == 0 && strcmp(unit, "degC") == 0);
//   assert(precision == 1);                     // texts valid until the next lookup
//   FylFactoryDelete(&handle);                  // handle is null afterwards
//
// Threads: an object is used by one thread at a time, and since all objects
// share the row that lookups answer in, no two lookups may run at the same
// time in the whole process, through one object or through several.

#ifndef FYL_FYL_H_
#define FYL_FYL_H_

// The release this header belongs to, and the libraries with it. A major
// release changes what a host built against an earlier one relies on (the
// interface's virtual functions, their order or signatures, what a result
// means, the libraries' or the exports' names); a minor one only adds; a
// patch only mends. The soname carries the major: libfyl.so.1.
#define FYL_VERSION_MAJOR 1
#define FYL_VERSION_MINOR 0
#define FYL_VERSION_PATCH 0

#if defined(_WIN32)
#if defined(FYL_BUILDING)
#define FYL_EXPORT __declspec(dllexport)
#else
#define FYL_EXPORT __declspec(dllimport)
#endif
#else
#define FYL_EXPORT __attribute__((visibility("default")))
#endif

namespace OrvKit {

// The library object, as the host sees it. Obtain one from FylFactoryCreate
// and release it only through FylFactoryDelete. Texts passed in are
// NUL-terminated 8-bit text, compared byte for byte.
class OrvFylLib {
 public:
  // Reads the definition file at `path`, and the files it includes, into the
  // object's table, replacing what an earlier load put there. `filter` is the
  // list of binding names (separated by blanks or 0x01) whose bindings count;
  // null ignores every bindings section. How a load ends, and what the table
  // holds afterwards:
  //   1  the file was read to its end: its rows and those of the files it
  //      includes (an included file that is not found is passed over, one
  //      without a "[BINDINGS]" line adds nothing)
  //   0  `path` is null, or the file cannot be read (missing, not permitted, a
  //      directory, a read error, over 4 GiB): as it was before the call
  //   0  no memory for the load's copy of `filter`: as it was before the call
  //   0  the table store cannot create a new object's table: none yet; the
  //      next load tries again
  //   0  the table store cannot create the table's index: empty; the next
  //      load tries again
  //   0  the file has no "[BINDINGS]" line: emptied, then only the rows of the
  //      files its include lines read
  //   0  an included file was found but cannot be read to its end: the rows
  //      written before its include line; nothing after it is read
  //   0  the table store refused a row: the rows written before it
  //   0  another program changed the file or an included file while it was
  //      read (rewrote it in place, truncated, shrank or grew it): the rows
  //      written before the change was seen; a 1 means every stored byte
  //      came from one version of each file
  // After each of them the object stays usable.
  virtual int LoadDefinitions(const char* filter, const char* path) = 0;

  // The same with the filter list "[ALL]".
  virtual int LoadDefinitions(const char* path) = 0;

  // Looks `key` up: a dotted name, optionally ending in a "#" variant suffix;
  // only its first 63 characters count. While no definition is found the
  // leading dotted component is dropped and the rest tried with the same
  // variant suffix. Returns 1 when found: *valueType then points to the value
  // type (token 2 of the name's definition line), *text1, *text2 and *text3
  // to its texts (tokens 7, 8 and 9; empty where no line gave them), and
  // *precision receives its precision (token 6; -1 unless the value type is
  // exactly "FLOAT"). The texts lie in a row that the library owns and that
  // holds the answer until the next lookup through any object begins: copy
  // what you keep; never write or free them. Returns 0 when not found or
  // `key` is null, writing nothing.
  virtual int FindDefinition(const char* key, const char** valueType, const char** text1,
                             const char** text2, const char** text3, int* precision) = 0;

  // The same without the value type.
  virtual int FindDefinition(const char* key, const char** text1, const char** text2,
                             const char** text3, int* precision) = 0;

  virtual ~OrvFylLib() {}
};

}  // namespace OrvKit

// Both exports take the address of the host's object pointer: `object` must
// not be null. They always return 0; the host tells success by the pointer.

// Creates a library object and stores its address (an OrvKit::OrvFylLib*) in
// *object, or null when no memory could be had.
FYL_EXPORT int FylFactoryCreate(void** object);

// Destroys the object *object points to, if any, and sets *object to null.
// *object must be null or what FylFactoryCreate stored, not yet destroyed.
FYL_EXPORT int FylFactoryDelete(void** object);

#endif  // FYL_FYL_H_
