// The tool's command line: the usage text, and the options of a command.

#ifndef FYL_TOOLS_COMMAND_LINE_H_
#define FYL_TOOLS_COMMAND_LINE_H_

#include <map>
#include <string>
#include <vector>

namespace fyl_tool {

extern const char kUsage[];

// Prints "fyl: PROBLEM" and the usage on stderr; returns 2, the exit status
// of a wrong call.
int UsageError(const std::string& problem);

// An option a command takes: "--name VALUE", or "--name" alone when it takes
// no value. `choices` lists the values allowed, empty for any.
struct OptionRule {
  const char* name;
  bool takesValue;
  std::vector<std::string> choices;
};

struct Arguments {
  std::map<std::string, std::string> options;  // given options, "" for flags
  std::vector<std::string> operands;

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  std::string Get(const std::string& name, const std::string& fallback) const;
};

// Options may stand anywhere among the operands, as "--name VALUE" or
// "--name=VALUE"; "--" ends them. False, with `problem` set, for an unknown
// option, a missing or unknown value, or an option given twice.
bool ParseArguments(int argc, char** argv, const std::vector<OptionRule>& rules,
                    Arguments* out, std::string* problem);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_COMMAND_LINE_H_
