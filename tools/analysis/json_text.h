// JSON as the tool writes it, through nlohmann-json: texts from definition
// files made valid UTF-8 first, and arrays one element a line.

#ifndef FYL_TOOLS_ANALYSIS_JSON_TEXT_H_
#define FYL_TOOLS_ANALYSIS_JSON_TEXT_H_

#include <nlohmann/json.hpp>
#include <string>

namespace fyl_tool {

// Keeps the order in which fields are added, so that every object reads in
// the order the documentation gives.
using Json = nlohmann::ordered_json;

// A text of a definition file as a JSON string. A file's bytes are not
// always UTF-8: valid UTF-8 is kept, and each byte that is not part of a
// valid sequence becomes the code point of the same value (U+0080 to
// U+00FF), so that the output is always valid JSON and no byte is lost.
Json JsonText(const std::string& bytes);

// An array as "[", one compact element a line, "]", and a final newline:
// easy to read, to grep and to compare.
std::string JsonLines(const Json& array);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_JSON_TEXT_H_
