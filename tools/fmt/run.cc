#include "fmt/run.h"

#include <stdio.h>

#include <new>

#include "fmt/read_input.h"
#include "fmt/rewrite_file.h"
#include "fmt/unified_diff.h"

namespace fyl_fmt {
namespace {

// "FILE:LINE: note: ..." for each line left as it is, as compilers say it.
std::string KeptLines(const std::string& name, const Result& result) {
  std::string out;
  for (const KeptLine& kept : result.kept) {
    out += name + ":" + std::to_string(kept.line) +
           ": note: left as it is: " + kept.message + " [" + kept.kind + "]\n";
  }
  return out;
}

// Formats the text read from one file and does with it what the options
// say. False when the file cannot be rewritten (said on standard error).
bool FormatText(const RunOptions& options, const RewriteTarget& target,
                const std::string& name, const std::string& text, bool* wouldChange) {
  const Result result = Format(text, options.format);
  const bool changes = result.text != text;
  *wouldChange = *wouldChange || changes;
  std::string out;
  if (options.check) {
    out += KeptLines(name, result);
    if (changes) out += name + ": would be reformatted\n";
  }
  if (options.diff && changes) out += UnifiedDiff(name, text, result.text);
  if (!options.check && !options.diff && !options.write) out += result.text;
  fwrite(out.data(), 1, out.size(), stdout);
  std::string problem;
  if (options.write && changes && !RewriteFile(target, text, result.text, &problem)) {
    fprintf(stderr, "fyl: %s: cannot be rewritten: %s\n", name.c_str(), problem.c_str());
    return false;
  }
  return true;
}

}  // namespace

int Run(const RunOptions& options, const std::vector<std::string>& files) {
  bool failed = false, wouldChange = false;
  for (const std::string& path : files) {
    const std::string name = path == "-" ? "<stdin>" : path;
    std::string text, problem;
    // What --write would replace is looked at before it is read: a FIFO
    // would be emptied by the read, and a device would take a regular
    // file's place.
    RewriteTarget target;
    if (options.write && path != "-" && !FindRewriteTarget(path, &target, &problem)) {
      fprintf(stderr, "fyl: %s: cannot be rewritten: %s\n", name.c_str(),
              problem.c_str());
      failed = true;
      continue;
    }
    const bool read = options.write && path != "-"
                          ? ReadInputFile(target.path, &text, &problem)
                          : ReadInput(path, &text, &problem);
    if (!read) {
      fprintf(stderr, "fyl: %s: cannot be read: %s\n", name.c_str(), problem.c_str());
      failed = true;
      continue;
    }
    // A file up to the size limit is formatted, diffed and printed in
    // memory, in copies of its size: without the memory for them the file
    // fails, and the others are still done.
    try {
      failed = !FormatText(options, target, name, text, &wouldChange) || failed;
    } catch (const std::bad_alloc&) {
      std::string().swap(text);
      fprintf(stderr, "fyl: %s: there is no memory to format it\n", name.c_str());
      failed = true;
    }
  }
  fflush(stdout);
  if (failed) return 2;
  return options.check && wouldChange ? 1 : 0;
}

}  // namespace fyl_fmt
