// Why a load failed, in words, for the commands that need the table.

#ifndef FYL_TOOLS_LOAD_FAILURE_H_
#define FYL_TOOLS_LOAD_FAILURE_H_

#include <string>

namespace fyl_tool {

// Why the file at `path` cannot be read, as the system says it
// ("No such file or directory"); "" when it can.
std::string WhyUnreadable(const std::string& path);

// Loads `path` again with a listener and says which way the load fails:
// "the file cannot be read: No such file or directory", "the file has no
// '[BINDINGS]' line", "the table store failed".
std::string WhyLoadFailed(const std::string& filter, const std::string& path);

// Prints "fyl: PATH: the load failed: REASON" on stderr.
void ReportFailedLoad(const std::string& filter, const std::string& path);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_LOAD_FAILURE_H_
