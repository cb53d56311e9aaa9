// A unified diff of a file and its formatted text, as `fyl fmt --diff` and
// an editor show it. Formatting keeps the lines one for one, so the changed
// lines are those that differ at the same place.

#ifndef FYL_TOOLS_FMT_UNIFIED_DIFF_H_
#define FYL_TOOLS_FMT_UNIFIED_DIFF_H_

#include <string>

namespace fyl_fmt {

// The hunks with three lines of context, under "--- NAME" and "+++ NAME";
// a line without its newline is marked as diff(1) marks it. Texts of as
// many lines are compared line by line, at the same places; texts whose
// line counts differ (a fix of `fyl check` that adds or removes a line) are
// walked for the lines they share. Control bytes in a line (a tab, a
// carriage return that ends no line) are shown escaped, as fyl check shows
// them (analysis/text_escape.h), which makes the diff one to read rather
// than one for patch(1) where a line holds one; line ends stay as written.
std::string UnifiedDiff(const std::string& name, const std::string& before,
                        const std::string& after);

}  // namespace fyl_fmt

#endif  // FYL_TOOLS_FMT_UNIFIED_DIFF_H_
