// What a lookup of one key answers, and the names it tries on the way, from
// a load the tool listened to: what `fyl lookup --explain` prints and the
// language server's hover shows, so that the two never disagree.

#ifndef FYL_TOOLS_LOOKUP_LOOKUP_ANSWER_H_
#define FYL_TOOLS_LOOKUP_LOOKUP_ANSWER_H_

#include <string>
#include <vector>

#include "analysis/loaded_table.h"
#include "analysis/read_recorder.h"

namespace fyl_tool {

struct Answer {
  std::string key;
  bool found = false;
  std::string valueType, text1, text2, text3;
  int precision = 0;
  struct Try {
    std::string name;     // with the variant
    const char* outcome;  // "no row", "no value type", "found"
    RowHistory history;
  };
  std::vector<Try> tries;
};

// Sets the answer's definition from what FindDefinition gave.
void Fill(Answer* answer, const char* valueType, const char* text1, const char* text2,
          const char* text3, int precision);

// The answer to `key` from the stored rows, with every try and the history
// the recorder kept of each row found. False when the tries disagree with
// the lookup itself, which would be a fault of the tool.
bool Explain(const LoadedTable& table, const ReadRecorder& recorder,
             const std::string& key, Answer* answer);

// "KEY: TYPE "T1" "T2" "T3" precision P" or "KEY: not defined", fields
// escaped as the tool's text output escapes them.
std::string AnswerText(const Answer& answer);
// "  tried 'NAME': found, defined at FILE:LINE" and the like.
std::string TriedText(const Answer::Try& tried);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_LOOKUP_LOOKUP_ANSWER_H_
