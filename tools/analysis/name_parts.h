// The dotted parts of a name, as the lookup drops them: each try takes the
// text after the first dot of the one before, so a name with an empty part
// (a dot at its start or end, or two dots in a row) is reached only by keys
// that spell the stray dot too.

#ifndef FYL_TOOLS_ANALYSIS_NAME_PARTS_H_
#define FYL_TOOLS_ANALYSIS_NAME_PARTS_H_

#include <string>
#include <string_view>

namespace fyl_tool {

// The offset of the first dot of `name` (without its variant suffix) that
// starts it, ends it or follows another dot; npos when every part holds a
// character. The empty name has no parts to be empty.
inline size_t EmptyPartDot(std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '.') continue;
    if (i == 0 || i + 1 == name.size() || name[i + 1] == '.') return i;
  }
  return std::string_view::npos;
}

// `fullName` (a name and its variant suffix, split at the last "#") has an
// empty part in its name.
inline bool HasEmptyPart(std::string_view fullName) {
  size_t hash = fullName.rfind('#');
  return EmptyPartDot(fullName.substr(0, hash)) != std::string_view::npos;
}

// `name` without its empty parts: the name a stray dot most likely spoils.
inline std::string WithoutEmptyParts(std::string_view name) {
  std::string kept;
  for (char c : name) {
    if (c == '.' && (kept.empty() || kept.back() == '.')) continue;
    kept += c;
  }
  if (!kept.empty() && kept.back() == '.') kept.pop_back();
  return kept;
}

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_NAME_PARTS_H_
