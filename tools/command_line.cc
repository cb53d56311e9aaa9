#include "command_line.h"

#include <cstdio>

namespace fyl_tool {

const char kUsage[] =
    "usage: fyl lookup [--filter LIST] [--explain] FILE KEY...\n"
    "       fyl dump [--filter LIST] [--format tsv|json] FILE\n"
    "       fyl check [--filter LIST] [--format text|json] [--werror] FILE\n"
    "       fyl fmt [--check] [--write] [--diff] [--gap N] FILE...\n"
    "       fyl lsp [--filter LIST]\n"
    "       fyl --help\n"
    "\n"
    "Loads the definition file FILE, with the files it includes, as the library\n"
    "does, and then:\n"
    "  lookup   prints the definition of each KEY: value type, the three texts\n"
    "           and the precision; exit status 1 when a KEY is not defined\n"
    "  dump     prints every row of the table in insertion order, all eleven\n"
    "           columns (tab-separated with a header line, or JSON)\n"
    "  check    reports what the file most likely does not mean, one line each:\n"
    "           FILE:LINE: warning: message (or error:); exit status 0 when\n"
    "           clean, 1 with warnings, 2 with errors\n"
    "  fmt      sets each block of definition lines in columns, N blanks apart\n"
    "           at least (--gap, default 1), and binding items apart by ', ',\n"
    "           never changing what a load makes of FILE; prints the result,\n"
    "           or --write rewrites FILE, --diff shows the changes, --check\n"
    "           names the files that would change (exit status 1) and says\n"
    "           why a line is left as it is\n"
    "  lsp      serves the Language Server Protocol on standard input and output\n"
    "           for editors (docs/editors.md)\n"
    "\n"
    "Options:\n"
    "  --filter LIST     binding names whose bindings count, separated by blanks\n"
    "                    (default \"[ALL]\", as LoadDefinitions(path) uses)\n"
    "  --explain         lookup: show every name tried and its outcome, and the\n"
    "                    file and line that defined the answer\n"
    "  --format FORMAT   dump: tsv (default) or json; check: text (default) or json\n"
    "  --werror          check: treat warnings as errors (exit status 2)\n"
    "\n"
    "Exit status 2 also for a wrong call, and when the load fails (lookup, dump).\n";

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "fyl: %s\n\n%s", problem.c_str(), kUsage);
  return 2;
}

std::string Arguments::Get(const std::string& name, const std::string& fallback) const {
  auto found = options.find(name);
  return found == options.end() ? fallback : found->second;
}

bool ParseArguments(int argc, char** argv, const std::vector<OptionRule>& rules,
                    Arguments* out, std::string* problem) {
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    std::string argument = argv[i];
    if (optionsEnded || argument.compare(0, 2, "--") != 0 || argument == "-") {
      out->operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = argument.substr(2), value;
    size_t equals = name.find('=');
    bool inlineValue = equals != std::string::npos;
    if (inlineValue) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const OptionRule* rule = nullptr;
    for (const OptionRule& candidate : rules) {
      if (name == candidate.name) rule = &candidate;
    }
    if (rule == nullptr) {
      *problem = "unknown option '" + argument + "'";
      return false;
    }
    if (rule->takesValue && !inlineValue) {
      if (i + 1 >= argc) {
        *problem = "option '--" + name + "' needs a value";
        return false;
      }
      value = argv[++i];
    } else if (!rule->takesValue && inlineValue) {
      *problem = "option '--" + name + "' takes no value";
      return false;
    }
    if (!rule->choices.empty()) {
      bool allowed = false;
      for (const std::string& choice : rule->choices)
        allowed = allowed || choice == value;
      if (!allowed) {
        *problem = "unknown value '" + value + "' of option '--" + name + "'";
        return false;
      }
    }
    if (out->Has(name)) {
      *problem = "option '--" + name + "' is given twice";
      return false;
    }
    out->options[name] = value;
  }
  return true;
}

}  // namespace fyl_tool
