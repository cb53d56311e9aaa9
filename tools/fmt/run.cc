#include "fmt/run.h"

#include <stdio.h>

#include "fmt/rewrite_file.h"
#include "fmt/unified_diff.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace fyl_fmt {
namespace {

bool ReadFile(const std::string& path, std::string* out) {
  FILE* file = path == "-" ? stdin : fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
#if defined(_WIN32)
  if (file == stdin) _setmode(_fileno(stdin), _O_BINARY);
#endif
  char buffer[1 << 16];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) out->append(buffer, got);
  const bool ok = !ferror(file);
  if (file != stdin) fclose(file);
  return ok;
}

// "FILE:LINE: note: ..." for each line left as it is, as compilers say it.
std::string KeptLines(const std::string& name, const Result& result) {
  std::string out;
  for (const KeptLine& kept : result.kept) {
    out += name + ":" + std::to_string(kept.line) +
           ": note: left as it is: " + kept.message + " [" + kept.kind + "]\n";
  }
  return out;
}

}  // namespace

int Run(const RunOptions& options, const std::vector<std::string>& files) {
  bool failed = false, wouldChange = false;
  for (const std::string& path : files) {
    const std::string name = path == "-" ? "<stdin>" : path;
    std::string text;
    if (!ReadFile(path, &text)) {
      fprintf(stderr, "fyl: %s: cannot be read\n", name.c_str());
      failed = true;
      continue;
    }
    const Result result = Format(text, options.format);
    const bool changes = result.text != text;
    wouldChange = wouldChange || changes;
    std::string out;
    if (options.check) {
      out += KeptLines(name, result);
      if (changes) out += name + ": would be reformatted\n";
    }
    if (options.diff && changes) out += UnifiedDiff(name, text, result.text);
    if (!options.check && !options.diff && !options.write) out += result.text;
    fwrite(out.data(), 1, out.size(), stdout);
    std::string problem;
    if (options.write && changes && !RewriteFile(path, result.text, &problem)) {
      fprintf(stderr, "fyl: %s: cannot be rewritten: %s\n", name.c_str(),
              problem.c_str());
      failed = true;
    }
  }
  fflush(stdout);
  if (failed) return 2;
  return options.check && wouldChange ? 1 : 0;
}

}  // namespace fyl_fmt
