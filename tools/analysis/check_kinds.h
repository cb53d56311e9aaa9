// The kinds of diagnostic `fyl check` gives: each a stable name that turns
// it on or off, its level unless told otherwise, and a line of help. The
// table is the one list: the command line, the in-file switches, SARIF's
// rules and docs/check.md all follow it.

#ifndef FYL_TOOLS_ANALYSIS_CHECK_KINDS_H_
#define FYL_TOOLS_ANALYSIS_CHECK_KINDS_H_

#include <string>
#include <vector>

namespace fyl_tool {

// How a kind is reported. kOff: not at all.
enum class Level { kOff, kNote, kWarning, kError };

const char* LevelName(Level level);  // "off", "note", "warning", "error"

// How a diagnostic takes in the others of its line: a line cause (a byte-order
// mark, a line cut at its length, a line in another syntax) takes them all,
// as notes; a token cause (a token cut at its width, a "//" inside the line)
// takes those that stand after it.
enum class Folds { kNothing, kLine, kLaterTokens };

struct Kind {
  const char* name;
  Level level;  // how it is reported when it is on
  Folds folds;
  const char* summary;  // what it reports, one line
  const char* fix;      // what to do, one line
  bool onByDefault = true;
};

// The level of a kind unless a switch or the command line says otherwise.
inline Level DefaultLevel(const Kind& kind) {
  return kind.onByDefault ? kind.level : Level::kOff;
}

const std::vector<Kind>& Kinds();
const Kind* FindKind(const std::string& name);
// The known kind closest to `name` by edit distance, "" when none is close.
std::string ClosestKind(const std::string& name);

// The edit distance of `a` and `b` (insertions, deletions, substitutions),
// and the closest of `candidates` to `word` within a distance that a typing
// slip explains, "" when none is.
size_t EditDistance(const std::string& a, const std::string& b);
std::string Closest(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_CHECK_KINDS_H_
