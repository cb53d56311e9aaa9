// How the tool writes texts from a definition file: quoted in messages,
// escaped in JSON strings and in tab-separated fields.

#ifndef FYL_TOOLS_TEXT_ESCAPE_H_
#define FYL_TOOLS_TEXT_ESCAPE_H_

#include <string>

namespace fyl_tool {

// 'text' between single quotes for a message: control characters shown as
// \n, \r, \t or \xNN, and a text longer than 80 characters shortened to its
// first 77 and "...".
std::string Quote(const std::string& text);

// A JSON string, quotes included. Valid UTF-8 is kept; each byte that is not
// in a valid UTF-8 sequence is written as the code point of the same value
// (\u0080 to \u00ff), so that the output is always valid JSON.
std::string JsonString(const std::string& text);

// A tab-separated field: backslash, tab, line feed and carriage return
// written as \\, \t, \n and \r.
std::string TsvField(const std::string& text);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_TEXT_ESCAPE_H_
