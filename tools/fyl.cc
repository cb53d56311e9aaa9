// fyl: the command-line tool for people who write definition files.
//
//   fyl lookup [--filter LIST] FILE KEY...
//
// Exit status: 0 when every key was found, 1 when one was not, 2 when the
// load failed or the call was wrong.

#include "fyl/fyl.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: fyl lookup [--filter LIST] FILE KEY...\n"
    "\n"
    "  lookup   load FILE and print the definition of each KEY:\n"
    "           value type, the three texts and the precision\n"
    "\n"
    "  --filter LIST   binding names whose bindings count, separated by blanks\n"
    "                  (default: \"[ALL]\")\n";

int Usage(const char* problem) {
  if (problem != nullptr) std::fprintf(stderr, "fyl: %s\n\n", problem);
  std::fputs(kUsage, stderr);
  return 2;
}

class Library {
 public:
  Library() { FylFactoryCreate(&handle_); }
  ~Library() { FylFactoryDelete(&handle_); }
  OrvKit::OrvFylLib* get() const { return static_cast<OrvKit::OrvFylLib*>(handle_); }

 private:
  void* handle_ = nullptr;
};

int Lookup(int argc, char** argv) {
  const char* filter = "[ALL]";
  int i = 0;
  while (i < argc && std::strncmp(argv[i], "--", 2) == 0) {
    if (std::strcmp(argv[i], "--filter") == 0 && i + 1 < argc) {
      filter = argv[i + 1];
      i += 2;
    } else {
      return Usage((std::string("unknown option ") + argv[i]).c_str());
    }
  }
  if (argc - i < 2) return Usage("lookup needs a FILE and at least one KEY");
  const char* path = argv[i++];

  Library library;
  if (library.get() == nullptr) {
    std::fprintf(stderr, "fyl: out of memory\n");
    return 2;
  }
  if (library.get()->LoadDefinitions(filter, path) != 1) {
    std::fprintf(stderr,
                 "fyl: %s: the load failed (the file cannot be read, has no "
                 "[BINDINGS] line, or the table store failed)\n",
                 path);
    return 2;
  }
  int status = 0;
  for (; i < argc; ++i) {
    const char *valueType, *text1, *text2, *text3;
    int precision;
    if (library.get()->FindDefinition(argv[i], &valueType, &text1, &text2, &text3,
                                      &precision) == 1) {
      std::printf("%s: %s \"%s\" \"%s\" \"%s\" precision %d\n", argv[i], valueType, text1,
                  text2, text3, precision);
    } else {
      std::printf("%s: not defined\n", argv[i]);
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(nullptr);
  if (std::strcmp(argv[1], "lookup") == 0) return Lookup(argc - 2, argv + 2);
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  return Usage((std::string("unknown command ") + argv[1]).c_str());
}
