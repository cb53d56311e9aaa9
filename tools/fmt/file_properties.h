// What a file has besides its text, owner, group and mode, that a new file
// put in its place must take: its access control list and its extended
// attributes (Linux).

#ifndef FYL_TOOLS_FMT_FILE_PROPERTIES_H_
#define FYL_TOOLS_FMT_FILE_PROPERTIES_H_

#include <string>

namespace fyl_fmt {

enum class Taken {
  kAll,      // the new file has them all
  kRefused,  // the new file's file system, or this user, cannot give it one
  kFailed,   // something failed on the way; `problem` says what
};

// Gives the file open as `to` the access control list and extended
// attributes of the file at `from`: its named users and groups and its
// mask as they are, and no entry that `to` took from its folder's default
// list; every attribute outside "system.", which the list is. The caller
// sets the mode afterwards, which leaves the list as it is (the mode's group
// bits are the mask). kAll on a system with neither.
Taken TakeProperties(const std::string& from, int to, std::string* problem);

}  // namespace fyl_fmt

#endif  // FYL_TOOLS_FMT_FILE_PROPERTIES_H_
