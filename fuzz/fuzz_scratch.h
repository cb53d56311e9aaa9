// What the fuzzers share: the scratch directory each writes its files into,
// how an input of several files is cut into them and written there, and how
// a failing input is shown.
//
// The scratch is made at the first input, not at start-up: the parent
// process of -jobs and -workers runs no input but writes its jobs' logs
// (fuzz-N.log) into its working directory, which must stay where it was
// started, or the logs would be hidden in the scratch and keep it from being
// removed.

#ifndef FYL_FUZZ_FUZZ_SCRATCH_H_
#define FYL_FUZZ_FUZZ_SCRATCH_H_

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace fyl_fuzz {

struct Scratch {
  std::string dir;  // holds the files
  std::string cwd;  // empty, the working directory
};

// Makes "$TMPDIR/PREFIX-XXXXXX" (under /tmp without TMPDIR) with an empty
// "cwd" in it, the working directory from then on, so that an include path
// as written finds nothing there. Aborts, saying why, when it cannot.
inline Scratch MakeScratch(const char* prefix) {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") +
                        "/" + prefix + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    perror("mkdtemp");
    abort();
  }
  Scratch scratch{buffer.data(), std::string(buffer.data()) + "/cwd"};
  if (mkdir(scratch.cwd.c_str(), 0700) != 0 || chdir(scratch.cwd.c_str()) != 0) {
    perror("the fuzzer's working directory");
    abort();
  }
  return scratch;
}

// Removes the files named, then the two directories.
inline void RemoveScratch(const Scratch& scratch, const std::vector<std::string>& files) {
  if (scratch.dir.empty()) return;
  for (const std::string& name : files) unlink((scratch.dir + "/" + name).c_str());
  rmdir(scratch.cwd.c_str());
  rmdir(scratch.dir.c_str());
}

// "TITLE (N bytes):" and the bytes on stderr, each byte that is not
// printable (and the backslash) as "\xNN".
inline void PrintBytes(const char* title, const std::string& bytes) {
  fprintf(stderr, "%s (%zu bytes):\n", title, bytes.size());
  for (unsigned char c : bytes) {
    if (c == '\n' || (c >= 0x20 && c < 0x7f && c != '\\')) {
      fputc(c, stderr);
    } else {
      fprintf(stderr, "\\x%02x", c);
    }
  }
  fputs("\n", stderr);
}

// The sections of an input of several files, each ended by "\n%%\n" but
// the last.
inline std::vector<std::string> SplitSections(const std::string& input) {
  static const char kSeparator[] = "\n%%\n";
  std::vector<std::string> sections;
  size_t start = 0;
  for (;;) {
    size_t at = input.find(kSeparator, start);
    if (at == std::string::npos) break;
    sections.push_back(input.substr(start, at - start));
    start = at + sizeof kSeparator - 1;
  }
  sections.push_back(input.substr(start));
  return sections;
}

// Writes `contents` to `path`, or removes the file when `contents` is null;
// false when it cannot be written.
inline bool WriteOrRemove(const std::string& path, const std::string* contents) {
  if (contents == nullptr) {
    unlink(path.c_str());
    return true;
  }
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = contents->empty() || fwrite(contents->data(), 1, contents->size(),
                                                   file) == contents->size();
  return fclose(file) == 0 && written;
}

}  // namespace fyl_fuzz

#endif  // FYL_FUZZ_FUZZ_SCRATCH_H_
