// fyl check: loads each file as the library does and reports what the reader
// met that the writer most likely did not mean.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/check.h"
#include "analysis/standard_input.h"
#include "check/check_output.h"
#include "check/fix_files.h"
#include "commands.h"

#if defined(_WIN32)
#include <io.h>
// The Windows C library names these two calls with an underscore; with the aliases UseColor is
// written once for both platforms.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace fyl_tool {
namespace {

// Filled by the command-line parser through the references AddCheckCommand binds; Run works on its
// own copy.
struct CheckOptions {
  CheckSettings settings;
  std::string format = "text";
  std::string color = "auto";
  std::vector<std::string> allow, deny, enable;
  std::string config;  // --config FILE
  bool noConfig = false;
  bool listKinds = false;
  bool fix = false;   // apply the findings' fixes, then check again
  bool diff = false;  // with fix: show them as a diff, write nothing
  std::vector<std::string> paths;
};

std::string Plural(int count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// What --fix tells on standard error besides each file it fixed.
void SayFixed(const CheckOptions& options, const FixCounts& counts) {
  // The total is told only for --diff; a run that writes goes straight to the fixes that were left
  // out.
  if (options.diff) {
    std::fprintf(stderr, "would fix %s in %s\n", Plural(counts.fixed, "finding").c_str(),
                 Plural(counts.files, "file").c_str());
  }
  if (counts.overlapping > 0) {
    std::fprintf(stderr,
                 "%s overlapping another one %s left for the next run of fyl check "
                 "--fix\n",
                 Plural(counts.overlapping, "fix").c_str(),
                 counts.overlapping == 1 ? "is" : "are");
  }
  if (counts.misplaced > 0) {
    std::fprintf(stderr, "%s left: %s outside the bytes of the file\n",
                 Plural(counts.misplaced, "fix").c_str(),
                 counts.misplaced == 1 ? "it edits" : "they edit");
  }
}

// An explicit always or never wins over NO_COLOR, which counts only when it is not empty and wins
// over the terminal test. The test is on standard output because the report goes there.
bool UseColor(const std::string& color) {
  if (color == "always") return true;
  if (color == "never") return false;
  const char* noColor = std::getenv("NO_COLOR");
  if (noColor != nullptr && noColor[0] != '\0') return false;
  return isatty(fileno(stdout)) != 0;
}

// "a,b" and "c" as "a", "b", "c".
std::vector<std::string> SplitCommas(const std::vector<std::string>& values) {
  std::vector<std::string> names;
  for (const std::string& value : values) {
    // With "a,b" the first turn takes "a" and sets start to 2; the second finds no comma, takes
    // "b" up to the end and sets start to 4, past the size of 3. Empty pieces are kept: "a," gives
    // "a" and "", which Run looks up like any other name.
    for (size_t start = 0; start <= value.size();) {
      size_t comma = std::min(value.find(',', start), value.size());
      names.push_back(value.substr(start, comma - start));
      start = comma + 1;
    }
  }
  return names;
}

void ListKinds() {
  std::string out;
  for (const Kind& kind : Kinds()) {
    std::string name = kind.name;
    // A kind that is off by default shows in brackets the level that --enable gives it.
    std::string level = DefaultLevel(kind) == Level::kOff
                            ? std::string("off (") + LevelName(kind.level) + ")"
                            : LevelName(kind.level);
    // Names are padded to 22 columns and levels to 12. A longer one still gets one space, so the
    // columns shift but never run together.
    out += name + std::string(name.size() < 22 ? 22 - name.size() : 1, ' ') + level +
           std::string(level.size() < 12 ? 12 - level.size() : 1, ' ') + kind.summary +
           "\n";
  }
  std::fputs(out.c_str(), stdout);
}

// Goes from the cheapest refusal to the costliest work: options first, then the project files,
// then each FILE in turn, and the output last. Status 2 stands for a failed call as well as for
// errors found. `options` is a copy because the levels from the command line are written into it.
int Run(const CLI::App& app, CheckOptions options) {
  if (options.listKinds) {
    ListKinds();
    return 0;
  }
  if (options.paths.empty()) return UsageError(app, "FILE is required");
  if (options.noConfig && !options.config.empty()) {
    return UsageError(app, "--config and --no-config do not go together");
  }
  if (options.diff && !options.fix)
    return UsageError(app, "--diff shows what --fix does");
  if (options.fix && !options.diff &&
      std::find(options.paths.begin(), options.paths.end(), "-") != options.paths.end()) {
    return UsageError(app, "--fix cannot rewrite standard input (--fix --diff shows it)");
  }
  struct Setting {
    const std::vector<std::string>* kinds;
    const char* option;
    Level level;
  };
  // The order decides when a kind is given to several options: each row overwrites the level set
  // before it, so --deny wins over --enable and --enable over --allow, wherever they stand on the
  // command line.
  const Setting settings[] = {{&options.allow, "--allow", Level::kOff},
                              {&options.enable, "--enable", Level::kNote},
                              {&options.deny, "--deny", Level::kError}};
  for (const Setting& setting : settings) {
    for (const std::string& name : SplitCommas(*setting.kinds)) {
      const Kind* kind = FindKind(name);
      if (kind == nullptr) {
        std::string close = ClosestKind(name);
        return UsageError(
            app, std::string(setting.option) + ": no kind is named '" + name + "'" +
                     (close.empty() ? "" : "; did you mean '" + close + "'?"));
      }
      // kNote only marks the --enable row here: such a kind gets its own level from the table of
      // kinds, not that of a note.
      options.settings.levels[name] =
          setting.level == Level::kNote ? kind->level : setting.level;
    }
  }
  // Every project file is read before any file is checked: a wrong one
  // stops the call as a wrong option would.
  std::map<std::string, ProjectConfig> configs;  // by path
  // Runs parallel to options.paths, with null for a FILE without a project file. The pointers lead
  // into `configs`, whose elements stay where they are when more are added, as std::map
  // guarantees.
  std::vector<const ProjectConfig*> configOf;    // by FILE
  for (const std::string& path : options.paths) {
    std::string found = options.noConfig          ? ""
                        : !options.config.empty() ? options.config
                                                  : FindProjectConfig(path);
    if (found.empty()) {
      configOf.push_back(nullptr);
      continue;
    }
    // Several FILEs often share a project file; it is read once and the same ProjectConfig serves
    // them all.
    auto known = configs.find(found);
    if (known == configs.end()) {
      ConfigError error;
      ProjectConfig config;
      std::string shown = options.config.empty() ? ShownPath(found) : found;
      if (!ReadProjectConfig(found, shown, &config, &error)) {
        std::fprintf(stderr, "%s\n", ToString(error).c_str());
        return 2;
      }
      known = configs.emplace(found, std::move(config)).first;
    }
    configOf.push_back(&known->second);
  }
  std::vector<Diagnostic> all;
  EditedLines edited;
  FixCounts counts;
  std::string diffs;
  // Declared outside the loop because `contents` is a view of its bytes. Standard input can be
  // read only once, so a second "-" among the FILEs gets the bytes already held.
  StandardInput input;
  bool inputRead = false;
  for (size_t i = 0; i < options.paths.size(); ++i) {
    const std::string& path = options.paths[i];
    // A fresh copy for each FILE, so that a filter taken from one project file does not carry over
    // to the next FILE.
    CheckSettings settings = options.settings;
    settings.config = configOf[i];
    // A filter given on the command line wins; the project file is asked only without one.
    if (settings.config != nullptr && !settings.filterGiven) {
      std::optional<std::string> filter = settings.config->FilterFor(path);
      if (filter) {
        settings.filter = *filter;
        settings.filterGiven = true;
      }
    }
    const std::string shown = path == "-" ? "<stdin>" : path;
    std::optional<std::string_view> contents;
    if (path == "-") {
      std::string problem;
      if (!inputRead && !input.Read(&problem)) {
        std::fprintf(stderr, "fyl: standard input cannot be read: %s\n", problem.c_str());
        return 2;
      }
      inputRead = true;
      contents = input.bytes();
    }
    try {
      std::map<std::string, SourceFile> sources;
      CheckLoad load;
      load.sources = &sources;
      std::vector<Diagnostic> found = CheckDefinitionFile(path, contents, settings, load);
      if (options.fix) {
        // The count runs over all FILEs, so only its change tells whether this one had fixes
        // applied.
        const int before = counts.files;
        FixFiles(found, sources, options.diff, &diffs, &counts);
        // What the fixed files make: a fix may uncover what its line hid.
        if (!options.diff && counts.files != before) {
          // Runs at most once for each FILE: fixes offered by this second check are reported, not
          // applied. "-" was refused above for a run that writes, so `contents` is unset here.
          found = CheckDefinitionFile(path, contents, settings, load);
        }
      }
      // Has to come before the findings are moved into `all` and before `sources` ends with this
      // turn of the loop; the SARIF report is written only after the last FILE.
      if (options.format == "sarif") KeepEditedLines(found, sources, &edited);
      all.insert(all.end(), std::make_move_iterator(found.begin()),
                 std::make_move_iterator(found.end()));
    } catch (const std::bad_alloc&) {
      // Running out of memory ends the whole call: the findings gathered so far are not printed,
      // while fixes already written to files stay.
      std::fprintf(stderr, "fyl: %s: there is too little memory to check it\n",
                   shown.c_str());
      return 2;
    }
  }
  // The diff takes the place of the report, so the findings themselves are not printed in this
  // mode.
  if (options.diff) {
    std::fwrite(diffs.data(), 1, diffs.size(), stdout);
    // Standard error is not held back as standard output may be; without the flush the counts
    // could show before the diff on a terminal.
    std::fflush(stdout);
    SayFixed(options, counts);
    bool unread = false;
    for (const Diagnostic& d : all) {
      unread = unread || d.kind == "unreadable" || d.kind == "include-unreadable";
    }
    // Failure outweighs fixes: two fixes and an include that cannot be read give 2, two fixes
    // alone 1. Findings without a fix leave the status at 0.
    return counts.failed || unread ? 2 : counts.fixed > 0 ? 1 : 0;
  }
  // The counts go to standard error, so standard output holds nothing but the report, and JSON or
  // SARIF can be piped on.
  if (options.fix) SayFixed(options, counts);
  std::string report;
  if (options.format == "json") {
    report = JsonReport(all);
  } else if (options.format == "sarif") {
    report = SarifReport(all, edited);
  } else {
    report = TextReport(all, UseColor(options.color));
  }
  std::fwrite(report.data(), 1, report.size(), stdout);
  bool errors = false, warnings = false;
  for (const Diagnostic& d : all) {
    errors = errors || d.severity == Severity::kError;
    warnings = warnings || d.severity == Severity::kWarning;
  }
  // A file that could not be fixed gives 2 even when no error was found. One warning and three
  // notes give 1, notes alone 0.
  return errors || counts.failed ? 2 : warnings ? 1 : 0;
}

}  // namespace

// CLI11 keeps references to the fields and fills them while parsing, after this function has
// returned. The shared pointer in the returned Command keeps them alive, so the Command must be
// held until parsing and running are over.
Command AddCheckCommand(CLI::App* tool) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* app = tool->add_subcommand(
      "check",
      "reports what each file most likely does not mean, as compilers do; exit "
      "status 0 when clean, 1 with warnings, 2 with errors");
  AddFilterOption(app, &options->settings.filter, &options->settings.filterGiven);
  app->add_option("--format", options->format, "text (default), json or sarif")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "json", "sarif"}));
  app->add_flag("--werror", options->settings.werror,
                "report warnings as errors, in every format (exit status 2)");
  app->add_option(
         "--color", options->color,
         "auto (default: on a terminal, unless NO_COLOR is set), always or never")
      ->type_name("WHEN")
      ->check(CLI::IsMember({"auto", "always", "never"}));
  // Each takes one kind, or several joined by commas, and may be repeated.
  app->add_option("--allow", options->allow,
                  "do not report KIND (may be repeated, or name several: KIND,KIND)")
      ->type_name("KIND")
      ->allow_extra_args(false);
  // In CLI11 an option bound to a vector goes on taking the arguments after it; without
  // allow_extra_args(false), "--enable KIND FILE" would take FILE for a second kind.
  app->add_option("--enable", options->enable,
                  "report KIND, one that is off unless asked for (may be repeated)")
      ->type_name("KIND")
      ->allow_extra_args(false);
  app->add_option("--deny", options->deny,
                  "report KIND as an error (may be repeated, or name several: KIND,KIND)")
      ->type_name("KIND")
      ->allow_extra_args(false);
  app->add_option("--config", options->config,
                  "the project file for every FILE, in place of the fyl.toml found by "
                  "walking up from each")
      ->type_name("FILE");
  app->add_flag("--no-config", options->noConfig, "read no project file (fyl.toml)");
  app->add_flag("--fix", options->fix,
                "apply each finding's fix to the file it is in, as fmt --write writes, "
                "then report what remains");
  app->add_flag("--diff", options->diff,
                "with --fix: show the fixes as a unified diff, writing nothing (exit "
                "status 1 when there are any)");
  app->add_flag("--list-kinds", options->listKinds,
                "list every kind with its level and what it reports");
  // Not marked as required, since --list-kinds needs no FILE; Run refuses an empty list itself.
  app->add_option("FILE", options->paths,
                  "definition files, each loaded as a host loads it; '-' for standard "
                  "input, whose includes are found from the current directory")
      ->type_name("");
  return Command{app, [app, options] { return Run(*app, *options); }};
}

}  // namespace fyl_tool
