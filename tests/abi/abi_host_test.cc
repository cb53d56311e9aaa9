// The DLLs as a Windows host built with the platform compiler uses them: fyl.dll
// loaded with LoadLibraryA, the two factory functions found by their
// Microsoft C++ decorated names (or, built with FYL_ABI_HOST_LINKED, linked
// through the import library fyl.lib), and the object driven through the interface
// only, so that every call goes through the vtable that this compiler lays
// out for include/fyl/fyl.h. Plain C++ over the C library and the Windows
// API, like such a host; no test framework.
//
// Writes its definition files under the temporary directory, named by
// backslash paths as a Windows host names them, and prints "N passed,
// M failed"; the exit status is nonzero when a check failed.

#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "fyl/fyl.h"
#include "scratch_dir.h"

namespace {

typedef int (*FactoryFunction)(void**);

#if !defined(FYL_ABI_HOST_LINKED)
const char kCreateName[] = "?FylFactoryCreate@@YAHPEAPEAX@Z";
const char kDeleteName[] = "?FylFactoryDelete@@YAHPEAPEAX@Z";
#endif

int gPassed;
int gFailed;

void Check(bool ok, const char* what, const char* detail) {
  if (ok) {
    ++gPassed;
    return;
  }
  ++gFailed;
  printf("FAILED: %s%s%s\n", what, detail[0] != '\0' ? ": " : "", detail);
}

bool SameText(const char* a, const char* b) {
  return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}

// The scratch directory: DIR\ holds the top-level file and the file found
// only beside it; DIR\sub\ a file included by its absolute path.
char gScratch[MAX_PATH];  // DIR as made, without the separator
char gDir[MAX_PATH];
char gSubDir[MAX_PATH];

void PathIn(const char* dir, const char* name, char* out) {
  snprintf(out, MAX_PATH, "%s%s", dir, name);
}

bool WriteText(const char* dir, const char* name, const char* text) {
  char path[MAX_PATH];
  PathIn(dir, name, path);
  FILE* file = fopen(path, "wb");
  if (file == nullptr) return false;
  size_t length = strlen(text);
  bool ok = fwrite(text, 1, length, file) == length;
  return fclose(file) == 0 && ok;
}

const char* const kFiles[][2] = {
    {"plant.fyl",
     "// Plant 1, as a host ships it.\r\n"
     "[INCLUDE abi-beside.fyl]\r\n"
     "[INCLUDE %SUB%abi-absolute.fyl]\r\n"
     "Boiler.Temp FLOAT ANALOG TRUE 8 1 degC Water TT-101\r\n"
     "Boiler.Temp#raw INT COUNTS TRUE 4 0 counts ADC TT-101R\r\n"
     "Line1.Boiler.Temp FLOAT ANALOG TRUE 8 2 degC Line_1 TT-301\r\n"
     "[BINDINGS]\r\n"
     "PLANT = Line1.Boiler.Temp, Line2.Boiler[1].Temp#raw, Bound.Only\r\n"
     "SERVICE = Pump.Speed\r\n"},
    {"abi-beside.fyl",
     "Pump.Flow FLOAT ANALOG TRUE 8 1 m3/h Feed FT-201\n"
     "[BINDINGS]\n"},
    {"other.fyl", "Other FLOAT ANALOG TRUE 8 3 bar Other PT-9\n[BINDINGS]\n"},
    {"noheader.fyl", "Boiler.Temp INT\n"},
};

bool WriteFixtures() {
  if (!fyl_test::MakeScratchDirectory("fyl-abi", gScratch, sizeof gScratch)) {
    snprintf(gDir, MAX_PATH, "the temporary directory: %s", gScratch);
    gScratch[0] = '\0';
    return false;
  }
  snprintf(gDir, MAX_PATH, "%s\\", gScratch);
  snprintf(gSubDir, MAX_PATH, "%ssub\\", gDir);
  if (!CreateDirectoryA(gSubDir, nullptr)) return false;
  for (const auto& file : kFiles) {
    // %SUB% stands for the absolute path of DIR\sub\.
    char text[1024];
    const char* marker = strstr(file[1], "%SUB%");
    if (marker != nullptr) {
      snprintf(text, sizeof text, "%.*s%s%s", (int)(marker - file[1]), file[1], gSubDir,
               marker + 5);
    } else {
      snprintf(text, sizeof text, "%s", file[1]);
    }
    if (!WriteText(gDir, file[0], text)) return false;
  }
  return WriteText(gSubDir, "abi-absolute.fyl",
                   "Status.Alarm BOOL DIGITAL FALSE 1 0 - Alarm XA-001\n[BINDINGS]\n");
}

void RemoveFixtures() {
  if (gScratch[0] == '\0') return;
  Check(fyl_test::RemoveScratchDirectory(gScratch), "removing", gScratch);
}

// One lookup through both forms of FindDefinition; null `type` for a miss.
struct LookupCase {
  const char* key;
  const char* type;
  const char* text1;
  const char* text2;
  const char* text3;
  int precision;
};

const LookupCase kLookups[] = {
    {"Line1.Boiler.Temp", "FLOAT", "degC", "Line_1", "TT-301", 2},
    {"Line2.Boiler.Temp", "FLOAT", "degC", "Water", "TT-101", 1},  // as Boiler.Temp
    {"Boiler.Temp#raw", "INT", "counts", "ADC", "TT-101R", -1},
    {"X.Y.Boiler.Temp#raw", "INT", "counts", "ADC", "TT-101R", -1},
    {"Line1.Pump.Flow", "FLOAT", "m3/h", "Feed", "FT-201", 1},  // found beside plant.fyl
    {"Status.Alarm", "BOOL", "-", "Alarm", "XA-001", -1},       // by its absolute path
    {"Boiler.Temp#none", nullptr, nullptr, nullptr, nullptr, 0},  // the variant sticks
    {"Bound.Only", nullptr, nullptr, nullptr, nullptr, 0},        // bound, not defined
    {"Pump.Speed", nullptr, nullptr, nullptr, nullptr, 0},        // bound by SERVICE
    {"Missing", nullptr, nullptr, nullptr, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

void CheckLookup(OrvKit::OrvFylLib* lib, const LookupCase& c) {
  const char* key = c.key != nullptr ? c.key : "(null key)";
  const char sentinel[] = "untouched";
  const char *type = sentinel, *t1 = sentinel, *t2 = sentinel, *t3 = sentinel;
  int precision = 99;
  int found = lib->FindDefinition(c.key, &type, &t1, &t2, &t3, &precision);
  if (c.type == nullptr) {
    Check(found == 0 && type == sentinel && t1 == sentinel && t3 == sentinel &&
              precision == 99,
          "a miss returns 0 and writes nothing", key);
  } else {
    Check(found == 1 && SameText(type, c.type) && SameText(t1, c.text1) &&
              SameText(t2, c.text2) && SameText(t3, c.text3) && precision == c.precision,
          "FindDefinition(key, type, ...)", key);
  }
  const char *u1 = sentinel, *u2 = sentinel, *u3 = sentinel;
  int precision2 = 99;
  int found2 = lib->FindDefinition(c.key, &u1, &u2, &u3, &precision2);
  if (c.type == nullptr) {
    Check(found2 == 0 && u1 == sentinel && u3 == sentinel && precision2 == 99,
          "a miss without the value type writes nothing", key);
  } else {
    Check(found2 == 1 && u1 == t1 && u2 == t2 && u3 == t3 && precision2 == c.precision &&
              SameText(u1, c.text1),
          "FindDefinition(key, ...) answers in the same row", key);
  }
}

// Loads through either form; `name` null passes a null path, "" the directory.
struct LoadCase {
  const char* what;
  bool withFilter;
  const char* filter;
  const char* name;
  int result;
  const char* afterwards;  // a key the table then answers, or null for none
};

const LoadCase kLoads[] = {
    {"a load with includes and bindings", true, "PLANT SERVICE", "plant.fyl", 1,
     "Status.Alarm"},
    {"a missing file", true, "PLANT", "missing.fyl", 0, "Status.Alarm"},
    {"a directory", false, nullptr, "", 0, "Status.Alarm"},
    {"a null path", false, nullptr, nullptr, 0, "Status.Alarm"},
    {"a null path with a filter", true, "PLANT", nullptr, 0, "Status.Alarm"},
    {"the filter list [ALL]", false, nullptr, "other.fyl", 1, "Other"},
    {"a null filter", true, nullptr, "plant.fyl", 1, "Line1.Pump.Flow"},
    {"no bindings header", false, nullptr, "noheader.fyl", 0, nullptr},
    {"the same file again", true, "PLANT", "plant.fyl", 1, "Status.Alarm"},
};

void CheckLoad(OrvKit::OrvFylLib* lib, const LoadCase& c) {
  char path[MAX_PATH];
  const char* pathArgument = nullptr;
  if (c.name != nullptr) {
    PathIn(gDir, c.name, path);
    pathArgument = path;
  }
  int result = c.withFilter ? lib->LoadDefinitions(c.filter, pathArgument)
                            : lib->LoadDefinitions(pathArgument);
  Check(result == c.result, "the load's result", c.what);
  const char *t1, *t2, *t3;
  int precision;
  if (c.afterwards != nullptr) {
    int found = lib->FindDefinition(c.afterwards, &t1, &t2, &t3, &precision);
    Check(found == 1, "the table afterwards", c.what);
  } else {
    int found = lib->FindDefinition("Boiler.Temp", &t1, &t2, &t3, &precision);
    Check(found == 0, "the table is empty afterwards", c.what);
  }
}

void Run(FactoryFunction create, FactoryFunction destroy) {
  void* handle = reinterpret_cast<void*>(1);
  Check(create(&handle) == 0 && handle != nullptr, "FylFactoryCreate", "");
  if (handle == nullptr) return;
  OrvKit::OrvFylLib* lib = static_cast<OrvKit::OrvFylLib*>(handle);

  for (const LoadCase& c : kLoads) CheckLoad(lib, c);
  for (const LookupCase& c : kLookups) CheckLookup(lib, c);

  // All objects answer in one row: the texts of a hit are overwritten by the
  // next lookup, through any object, and emptied by a miss.
  void* otherHandle = nullptr;
  create(&otherHandle);
  OrvKit::OrvFylLib* other = static_cast<OrvKit::OrvFylLib*>(otherHandle);
  char otherPath[MAX_PATH];
  PathIn(gDir, "other.fyl", otherPath);
  int otherLoaded = other != nullptr ? other->LoadDefinitions(otherPath) : 0;
  Check(otherLoaded == 1, "a second object loads its own file", "");
  const char *t1 = nullptr, *t2, *t3, *u1 = nullptr, *u2, *u3;
  int precision;
  int first = lib->FindDefinition("Boiler.Temp", &t1, &t2, &t3, &precision);
  int second =
      otherLoaded ? other->FindDefinition("Other", &u1, &u2, &u3, &precision) : 0;
  Check(first == 1 && second == 1 && u1 == t1 && SameText(t1, "bar"),
        "two objects answer at the same address", "");
  int otherMiss =
      otherLoaded ? other->FindDefinition("Boiler.Temp", &u1, &u2, &u3, &precision) : 1;
  Check(otherMiss == 0, "the objects' tables are separate", "");
  first = lib->FindDefinition("Boiler.Temp", &t1, &t2, &t3, &precision);
  int miss = lib->FindDefinition("No.Such.Name", &u1, &u2, &u3, &precision);
  Check(first == 1 && miss == 0 && t1[0] == '\0' && t3[0] == '\0',
        "a miss after a hit empties the earlier texts", "");

  Check(destroy(&otherHandle) == 0 && otherHandle == nullptr, "FylFactoryDelete",
        "other");
  Check(destroy(&handle) == 0 && handle == nullptr,
        "FylFactoryDelete sets the pointer null", "");
  Check(destroy(&handle) == 0 && handle == nullptr, "FylFactoryDelete of null", "");
}

}  // namespace

#if defined(FYL_ABI_HOST_LINKED)

// Linked through fyl.lib: fyl.dll (and dbfast.dll with it) is loaded before
// main, and the factory functions are the header's declarations.
int main() {
  bool written = WriteFixtures();
  Check(written, "writing the definition files under", gDir);
  if (written) Run(FylFactoryCreate, FylFactoryDelete);
  RemoveFixtures();
  printf("%d passed, %d failed\n", gPassed, gFailed);
  return gFailed == 0 ? 0 : 1;
}

#else

int main() {
  // Beside the test, where the build puts the DLLs; dbfast.dll comes with it.
  HMODULE library = LoadLibraryA("fyl.dll");
  Check(library != nullptr, "LoadLibraryA(\"fyl.dll\")", "");
  if (library != nullptr) {
    FactoryFunction create = reinterpret_cast<FactoryFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, kCreateName)));
    FactoryFunction destroy = reinterpret_cast<FactoryFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, kDeleteName)));
    Check(create != nullptr, "GetProcAddress", kCreateName);
    Check(destroy != nullptr, "GetProcAddress", kDeleteName);
    bool written = WriteFixtures();
    Check(written, "writing the definition files under", gDir);
    if (create != nullptr && destroy != nullptr && written) Run(create, destroy);
    RemoveFixtures();
    Check(FreeLibrary(library) != 0, "FreeLibrary", "");
  }
  printf("%d passed, %d failed\n", gPassed, gFailed);
  return gFailed == 0 ? 0 : 1;
}

#endif  // FYL_ABI_HOST_LINKED
