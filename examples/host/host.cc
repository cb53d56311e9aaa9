// A small host of the fyl library: loads a definition file and prints the
// definition of a few names, the way a program that displays measurements
// would.
//
//   fyl_host FILE [KEY...]
//
// Without keys it looks up the measurements of plant 1 in examples/plant.fyl.
// Exit status 0 when the file loaded and every key was found, 1 when a key was
// not found, 2 when the load failed.

#include <cstdio>
#include <string>
#include <vector>

#include "fyl/fyl.h"

namespace {

// What the host keeps of one answer. The library's texts hold the answer only
// until the next lookup, through any object: copy them before looking further.
struct Definition {
  std::string valueType, unit, description, tag;
  int precision = -1;
};

bool Find(OrvKit::OrvFylLib* lib, const char* key, Definition* out) {
  const char *valueType, *text1, *text2, *text3;
  int precision;
  if (lib->FindDefinition(key, &valueType, &text1, &text2, &text3, &precision) != 1) {
    return false;
  }
  *out = Definition{valueType, text1, text2, text3, precision};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fyl_host FILE [KEY...]\n");
    return 2;
  }
  std::vector<std::string> keys(argv + 2, argv + argc);
  if (keys.empty()) {
    keys = {"Line1.Boiler.Temp", "Line1.Boiler.Pressure", "Line1.Pump.Flow#raw",
            "Status.Alarm", "Line1.Mixer.Speed"};
  }

  void* handle = nullptr;
  FylFactoryCreate(&handle);
  if (handle == nullptr) {
    std::fprintf(stderr, "fyl_host: out of memory\n");
    return 2;
  }
  OrvKit::OrvFylLib* lib = static_cast<OrvKit::OrvFylLib*>(handle);

  // The bindings of PLANT count, and those every host gets ("ALL").
  if (lib->LoadDefinitions("PLANT", argv[1]) != 1) {
    std::fprintf(stderr, "fyl_host: cannot load %s\n", argv[1]);
    FylFactoryDelete(&handle);
    return 2;
  }

  std::vector<Definition> found;
  int status = 0;
  for (const std::string& key : keys) {
    Definition definition;
    if (!Find(lib, key.c_str(), &definition)) {
      std::printf("%-22s not defined\n", key.c_str());
      status = 1;
      continue;
    }
    found.push_back(definition);  // still valid after the next lookup
    if (definition.precision >= 0) {
      std::printf("%-22s %-5s %s in %s, %d decimals (%s)\n", key.c_str(),
                  definition.valueType.c_str(), definition.description.c_str(),
                  definition.unit.c_str(), definition.precision, definition.tag.c_str());
    } else {
      std::printf("%-22s %-5s %s (%s)\n", key.c_str(), definition.valueType.c_str(),
                  definition.description.c_str(), definition.tag.c_str());
    }
  }
  std::printf("%zu of %zu names defined\n", found.size(), keys.size());

  FylFactoryDelete(&handle);  // handle is null afterwards
  return status;
}
