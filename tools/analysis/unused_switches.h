// In-file switches that silence nothing (`unused-switch`, as ruff's RUF100
// reports a `noqa` that matches no finding): an 'allow' of a kind that the
// check found nowhere the switch applies, whatever the levels of the call.
// Only 'allow' is judged: a 'deny' or an 'enable' states what the file is to
// be held to, and stays true while the file is clean.

#ifndef FYL_TOOLS_ANALYSIS_UNUSED_SWITCHES_H_
#define FYL_TOOLS_ANALYSIS_UNUSED_SWITCHES_H_

#include <string>
#include <vector>

#include "analysis/diagnostics.h"

namespace fyl_tool {

// One "// fyl-check: allow KIND, KIND" line.
struct AllowSwitch {
  std::string file;  // as reports name it
  int line = 0;
  bool top = false;  // among the file's first comment lines: for the whole file
  int target = 0;    // else the line it applies to; 0 when none follows
  struct Word {
    std::string text;
    size_t at = 0;       // its offset in the line
    bool known = false;  // a kind of Kinds()
  };
  std::vector<Word> words;  // in the order written
};

// Adds an unused-switch diagnostic for each switch among `switches` with a
// known kind that no finding of `observer` (after folding) has where the
// switch applies, with the fix that removes those kinds, or the whole line
// when nothing else is left of it. A switch of 'unused-switch' itself is
// never reported.
void ReportUnusedSwitches(const std::vector<AllowSwitch>& switches,
                          DiagnosticsObserver* observer);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_UNUSED_SWITCHES_H_
