// The library as a host sees it: loaded with the platform's loader, the two
// exports found by their decorated names, and the object driven through the
// interface only.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "fyl/fyl.h"
#include "temp_dir.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

typedef int (*FactoryFunction)(void**);

// The names g++ gives the two exports (MinGW's g++ decorates them alike).
const char kCreateName[] = "_Z16FylFactoryCreatePPv";
const char kDeleteName[] = "_Z16FylFactoryDeletePPv";

class LoadedLibrary {
 public:
  LoadedLibrary() {
#if defined(_WIN32)
    handle_ = LoadLibraryA(FYL_LIBRARY_PATH);
#else
    handle_ = dlopen(FYL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
#endif
  }
  ~LoadedLibrary() {
#if defined(_WIN32)
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
#else
    if (handle_ != nullptr) dlclose(handle_);
#endif
  }
  bool loaded() const {
    return handle_ != nullptr;
  }
  FactoryFunction Find(const char* name) const {
#if defined(_WIN32)
    // Through void*: FARPROC and our type are unrelated function types.
    return reinterpret_cast<FactoryFunction>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)));
#else
    return reinterpret_cast<FactoryFunction>(dlsym(handle_, name));
#endif
  }

 private:
  void* handle_;
};

// What the factory is handed to overwrite, so that a test sees it write.
void* const kUnwritten = reinterpret_cast<void*>(1);

// An object made by the factory and deleted by it when the guard goes, so
// that a failed assertion, which leaves the test early, leaks nothing.
// Deleting it through the factory before then leaves `handle` null.
class Object {
 public:
  Object(FactoryFunction create, FactoryFunction destroy) : destroy_(destroy) {
    result = create(&handle);
  }
  ~Object() {
    if (handle != nullptr && handle != kUnwritten) destroy_(&handle);
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  OrvKit::OrvFylLib* operator->() const {
    return static_cast<OrvKit::OrvFylLib*>(handle);
  }
  bool made() const { return result == 0 && handle != nullptr && handle != kUnwritten; }

  void* handle = kUnwritten;
  int result;

 private:
  FactoryFunction destroy_;
};

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library_.loaded()) << FYL_LIBRARY_PATH;
    create_ = library_.Find(kCreateName);
    delete_ = library_.Find(kDeleteName);
    ASSERT_NE(create_, nullptr);
    ASSERT_NE(delete_, nullptr);
  }

  std::string Write(const std::string& name, const std::string& text) {
    return dir_.Write(name, text);
  }

  LoadedLibrary library_;
  FactoryFunction create_ = nullptr;
  FactoryFunction delete_ = nullptr;
  fyl_test::TempDir dir_{"fyl-host-test"};
};

TEST_F(HostTest, CreateLoadFindDelete) {
  Object lib(create_, delete_);
  EXPECT_EQ(lib.result, 0);
  ASSERT_NE(lib.handle, nullptr);
  ASSERT_NE(lib.handle, kUnwritten);

  std::string path = Write("plant.fyl",
                           "Boiler.Temp FLOAT ANALOG TRUE 8 1 degC Water TT-101\n"
                           "Boiler.Temp#raw INT COUNTS TRUE 4 0 counts ADC TT-101R\n"
                           "[BINDINGS]\n"
                           "PLANT = Line1.Boiler.Temp\n");
  EXPECT_EQ(lib->LoadDefinitions("PLANT", path.c_str()), 1);
  EXPECT_EQ(lib->LoadDefinitions(path.c_str()), 1);

  const char *type = nullptr, *t1 = nullptr, *t2 = nullptr, *t3 = nullptr;
  int precision = 0;
  ASSERT_EQ(lib->FindDefinition("Line1.Boiler.Temp", &type, &t1, &t2, &t3, &precision),
            1);
  EXPECT_STREQ(type, "FLOAT");
  EXPECT_STREQ(t1, "degC");
  EXPECT_STREQ(t2, "Water");
  EXPECT_STREQ(t3, "TT-101");
  EXPECT_EQ(precision, 1);

  const char *u1 = nullptr, *u2 = nullptr, *u3 = nullptr;
  int precision2 = 0;
  ASSERT_EQ(lib->FindDefinition("Line1.Boiler.Temp", &u1, &u2, &u3, &precision2), 1);
  EXPECT_EQ(u1, t1) << "both lookups answer in the same row";
  EXPECT_EQ(u2, t2);
  EXPECT_EQ(u3, t3);
  EXPECT_EQ(precision2, precision);

  ASSERT_EQ(lib->FindDefinition("X.Boiler.Temp#raw", &u1, &u2, &u3, &precision2), 1);
  EXPECT_STREQ(t1, "counts");
  EXPECT_EQ(precision2, -1);
  EXPECT_EQ(lib->FindDefinition("Boiler.Pressure", &u1, &u2, &u3, &precision2), 0);

  EXPECT_EQ(delete_(&lib.handle), 0);
  EXPECT_EQ(lib.handle, nullptr);
  EXPECT_EQ(delete_(&lib.handle), 0) << "deleting a null object is harmless";
  EXPECT_EQ(lib.handle, nullptr);
}

TEST_F(HostTest, ObjectsHaveSeparateTables) {
  Object a(create_, delete_), b(create_, delete_);
  ASSERT_TRUE(a.made());
  ASSERT_TRUE(b.made());
  ASSERT_EQ(a->LoadDefinitions(Write("a.fyl", "A FLOAT\n[BINDINGS]\n").c_str()), 1);
  const char *t1, *t2, *t3;
  int precision;
  EXPECT_EQ(a->FindDefinition("A", &t1, &t2, &t3, &precision), 1);
  EXPECT_EQ(b->FindDefinition("A", &t1, &t2, &t3, &precision), 0) << "no table yet";
  ASSERT_EQ(b->LoadDefinitions(Write("b.fyl", "B FLOAT\n[BINDINGS]\n").c_str()), 1);
  EXPECT_EQ(b->FindDefinition("A", &t1, &t2, &t3, &precision), 0);
  EXPECT_EQ(a->FindDefinition("B", &t1, &t2, &t3, &precision), 0);
  delete_(&a.handle);
  EXPECT_EQ(b->FindDefinition("B", &t1, &t2, &t3, &precision), 1);
}

TEST_F(HostTest, FailedLoadsReportZero) {
  Object lib(create_, delete_);
  ASSERT_TRUE(lib.made());
  const std::string good = Write("good.fyl", "A FLOAT\n[BINDINGS]\n");
  EXPECT_EQ(lib->LoadDefinitions(nullptr, dir_.PathOf("missing.fyl").c_str()), 0);
  EXPECT_EQ(lib->LoadDefinitions(nullptr), 0);
  EXPECT_EQ(lib->LoadDefinitions(Write("none.fyl", "A FLOAT\n").c_str()), 0);
  EXPECT_EQ(lib->LoadDefinitions(nullptr, good.c_str()), 1);
  EXPECT_EQ(lib->LoadDefinitions(dir_.PathOf("missing.fyl").c_str()), 0);
  const char *t1, *t2, *t3;
  int precision;
  EXPECT_EQ(lib->FindDefinition("A", &t1, &t2, &t3, &precision), 1)
      << "a failed read keeps the earlier load";
  EXPECT_EQ(lib->FindDefinition(nullptr, &t1, &t2, &t3, &precision), 0);
}

// What docs/host.md tells a host of a failed load: errno as the failing call
// left it, or 0 when no call failed; on Windows also GetLastError, which the
// system's open under fopen set.
TEST_F(HostTest, FailedLoadsLeaveTheSystemsError) {
  Object lib(create_, delete_);
  ASSERT_TRUE(lib.made());
  std::filesystem::create_directory(dir_.PathOf("folder"));
  struct Case {
    const char* what;
    std::string path;
    int error;                // errno
    unsigned long lastError;  // GetLastError on Windows; 0: not told
  };
#if defined(_WIN32)
  const int kFolderError = EACCES;  // Windows does not open a folder as a file
#else
  const int kFolderError = EISDIR;  // from the first read
#endif
  const Case cases[] = {
      {"a missing file", dir_.PathOf("missing.fyl"), ENOENT, 2},  // ERROR_FILE_NOT_FOUND
      {"a missing folder", dir_.PathOf("nowhere/plant.fyl"), ENOENT, 3},  // ..._PATH_...
      {"a folder", dir_.PathOf("folder"), kFolderError, 5},  // ERROR_ACCESS_DENIED
      {"no bindings header", Write("none.fyl", "A FLOAT\n"), 0, 0},
      {"no bindings header, an include not found",
       Write("include.fyl", "[INCLUDE not-there.fyl]\nA FLOAT\n"), ENOENT, 0},
  };
  for (const Case& c : cases) {
    errno = EDOM;
#if defined(_WIN32)
    SetLastError(ERROR_INVALID_FUNCTION);
#endif
    const int loaded = lib->LoadDefinitions(c.path.c_str());
    const int error = errno;
#if defined(_WIN32)
    const unsigned long lastError = GetLastError();
    if (c.lastError != 0) {
      EXPECT_EQ(lastError, c.lastError) << c.what;
    }
#endif
    EXPECT_EQ(loaded, 0) << c.what;
    EXPECT_EQ(error, c.error) << c.what << ": " << std::strerror(error);
  }
}

}  // namespace
