// How the tool writes texts from a definition file: quoted in messages and
// escaped in tab-separated fields and lookup answers, so that a control byte
// never reaches the terminal as it is.

#ifndef FYL_TOOLS_ANALYSIS_TEXT_ESCAPE_H_
#define FYL_TOOLS_ANALYSIS_TEXT_ESCAPE_H_

#include <string>
#include <string_view>

namespace fyl_tool {

// 'text' between single quotes for a message: control characters shown as
// \n, \r, \t or \xNN, so are bytes that are not UTF-8 (a character cut in
// two) and the byte-order mark; the other Unicode spaces as \u00A0
// (unicode_spaces.h). A text whose quote is longer than 80 bytes is
// shortened to its first 77 or fewer, never inside a character, and "..."
// (only that much of a longer text is looked at).
std::string Quote(std::string_view text);

// A field of the dump and a text of a lookup answer: backslash, tab, line
// feed and carriage return written as \\, \t, \n and \r, every other control
// character (and DEL) as \xNN. `quote`, when not 0, is escaped too (\").
std::string EscapeField(const std::string& text, char quote = 0);

// A line of a file as the echo under a finding shows it, for a terminal:
// tab and carriage return as \t and \r, every other control character, DEL
// and each byte of no valid UTF-8 sequence as \xNN, a byte-order mark as
// \xEF\xBB\xBF (it shows as nothing); valid UTF-8 and a backslash as they are.
std::string EscapeLine(std::string_view line);

// The length of the valid UTF-8 sequence at `i`: 1 for an ASCII character,
// 2 to 4 for a valid sequence (overlong forms, surrogates and code points
// past U+10FFFF refused), 0 for a byte that starts no valid sequence.
size_t Utf8Length(std::string_view text, size_t i);

// Offset `i` of `text` moved back to the start of the valid UTF-8 sequence
// that holds its byte, and an end offset moved on to the end of the one that
// holds the byte before it: a range of bytes widened to whole characters.
size_t CharacterStart(std::string_view text, size_t i);
size_t CharacterEnd(std::string_view text, size_t i);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_TEXT_ESCAPE_H_
