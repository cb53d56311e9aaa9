// fyl fmt: sets the definition lines of each block in columns and the items
// of binding lines apart by ", ", never changing what a load makes of a file
// (fmt/formatter.h tells how that is made sure of).

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "fmt/formatter.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fyl_tool {
namespace {

namespace fs = std::filesystem;

bool ReadFile(const std::string& path, std::string* out) {
  FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
#if defined(_WIN32)
  if (file == stdin) _setmode(_fileno(stdin), _O_BINARY);
#endif
  char buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) out->append(buffer, got);
  bool ok = !std::ferror(file);
  if (file != stdin) std::fclose(file);
  return ok;
}

// The lines of `text`, each with its line end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t feed = text.find('\n', start);
    size_t end = feed == std::string::npos ? text.size() : feed + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

void PrintDiffLine(char mark, const std::string& line, std::string* out) {
  *out += mark + line;
  if (line.empty() || line.back() != '\n') *out += "\n\\ No newline at end of file\n";
}

// A unified diff with three lines of context. Formatting keeps the lines one
// for one, so the changed lines are simply those that differ.
std::string UnifiedDiff(const std::string& name, const std::string& before,
                        const std::string& after) {
  const std::vector<std::string> a = Lines(before), b = Lines(after);
  const size_t context = 3;
  std::vector<size_t> changed;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) changed.push_back(i);
  }
  std::string out = "--- " + name + "\n+++ " + name + "\n";
  for (size_t k = 0; k < changed.size();) {
    size_t first = changed[k] > context ? changed[k] - context : 0;
    size_t end = k;
    while (end + 1 < changed.size() && changed[end + 1] - changed[end] <= 2 * context) {
      ++end;
    }
    size_t last = std::min(a.size(), changed[end] + context + 1);
    std::string range = std::to_string(first + 1) + "," + std::to_string(last - first);
    out += "@@ -" + range + " +" + range + " @@\n";
    for (size_t i = first; i < last;) {
      if (a[i] == b[i]) {
        PrintDiffLine(' ', a[i++], &out);
        continue;
      }
      size_t run = i;
      while (run < last && a[run] != b[run]) ++run;
      for (size_t j = i; j < run; ++j) PrintDiffLine('-', a[j], &out);
      for (size_t j = i; j < run; ++j) PrintDiffLine('+', b[j], &out);
      i = run;
    }
    k = end + 1;
  }
  return out;
}

// Writes `text` to a new file beside `path` and renames it over `path`, so
// that a crash leaves the old file or the new one, never a part of either.
bool WriteInPlace(const std::string& path, const std::string& text,
                  std::string* problem) {
  std::error_code error;
  fs::path target = path;
  if (fs::is_symlink(target, error)) target = fs::canonical(target, error);
  if (error) {
    *problem = error.message();
    return false;
  }
  struct stat status;
  if (stat(target.string().c_str(), &status) != 0) {
    *problem = std::strerror(errno);
    return false;
  }
  static std::mt19937_64 random(std::random_device{}());
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    fs::path candidate = target;
    candidate.replace_filename("." + target.filename().string() + ".fmt-" +
                               std::to_string(random() % 1000000000));
    temporary = candidate.string();
#if defined(_WIN32)
    fd = _open(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
               _S_IREAD | _S_IWRITE);
#else
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
#endif
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *problem = "cannot create a file beside it: " + std::string(std::strerror(errno));
    return false;
  }
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
#if defined(_WIN32)
    int wrote = _write(fd, text.data() + done,
                       (unsigned)std::min<size_t>(text.size() - done, 1u << 30));
#else
    ssize_t wrote = write(fd, text.data() + done, text.size() - done);
#endif
    ok = wrote > 0;
    if (ok) done += (size_t)wrote;
  }
#if defined(_WIN32)
  ok = ok && _commit(fd) == 0;
  ok = _close(fd) == 0 && ok;
  ok = ok && _chmod(temporary.c_str(), status.st_mode & (_S_IREAD | _S_IWRITE)) == 0;
  ok = ok && MoveFileExA(temporary.c_str(), target.string().c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  ok = ok && fchmod(fd, status.st_mode & 07777) == 0;
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), target.string().c_str()) == 0;
#endif
  if (!ok) {
    *problem = std::strerror(errno);
    std::remove(temporary.c_str());
  }
  return ok;
}

}  // namespace

int FmtCommand(int argc, char** argv) {
  Arguments arguments;
  std::string problem;
  if (!ParseArguments(argc, argv,
                      {{"check", false, {}},
                       {"write", false, {}},
                       {"diff", false, {}},
                       {"gap", true, {}}},
                      &arguments, &problem)) {
    return UsageError(problem);
  }
  if (arguments.operands.empty()) return UsageError("fmt needs at least one FILE");
  fyl_fmt::Options options;
  const std::string gap = arguments.Get("gap", "1");
  char* end = nullptr;
  long gapValue = std::strtol(gap.c_str(), &end, 10);
  if (gap.empty() || *end != '\0' || gapValue < 1 || gapValue > 100) {
    return UsageError("the gap '" + gap + "' is not a number from 1 to 100");
  }
  options.gap = (int)gapValue;
  const bool check = arguments.Has("check"), write = arguments.Has("write"),
             diff = arguments.Has("diff");
  if (write) {
    for (const std::string& path : arguments.operands) {
      if (path == "-") return UsageError("--write cannot rewrite standard input");
    }
  }

  bool failed = false, wouldChange = false;
  for (const std::string& path : arguments.operands) {
    const std::string name = path == "-" ? "<stdin>" : path;
    std::string text;
    if (!ReadFile(path, &text)) {
      std::fprintf(stderr, "fyl: %s: cannot be read\n", name.c_str());
      failed = true;
      continue;
    }
    fyl_fmt::Result result = fyl_fmt::Format(text, options);
    const bool changes = result.text != text;
    wouldChange = wouldChange || changes;
    std::string out;
    if (check) {
      for (const fyl_fmt::KeptLine& kept : result.kept) {
        out += name + ":" + std::to_string(kept.line) +
               ": note: left as it is: " + kept.message + " [" + kept.kind + "]\n";
      }
      if (changes) out += name + ": would be reformatted\n";
    }
    if (diff && changes) out += UnifiedDiff(name, text, result.text);
    if (!check && !diff && !write) out += result.text;
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (write && changes && !WriteInPlace(path, result.text, &problem)) {
      std::fprintf(stderr, "fyl: %s: cannot be rewritten: %s\n", name.c_str(),
                   problem.c_str());
      failed = true;
    }
  }
  std::fflush(stdout);
  if (failed) return 2;
  return check && wouldChange ? 1 : 0;
}

}  // namespace fyl_tool
