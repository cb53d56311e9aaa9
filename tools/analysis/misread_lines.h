// Lines that the reader reads otherwise than an editor shows them, told the
// same way by `fyl check` (which reports them) and `fyl fmt` (which leaves
// them as written, so that it never sets a line in columns that its author
// did not mean as a definition). Header-only: the formatter's library sits
// below the analysis. The comment markers of other syntaxes are
// ForeignCommentMarker (analysis/diagnostic_text.h).

#ifndef FYL_TOOLS_ANALYSIS_MISREAD_LINES_H_
#define FYL_TOOLS_ANALYSIS_MISREAD_LINES_H_

#include <string_view>

#include "reader/token_scanner.h"

namespace fyl_tool {

// What a UTF-8 byte-order mark at the start of a file hides: the format does
// not recognise the mark, so line 1 is a definition line whose first token
// starts with it, whatever the text after the mark would make of it.
enum class MarkHides { kNothing, kComment, kBindingsHeader, kInclude };

// `afterMark`: line 1 from the byte after the mark on.
inline MarkHides WhatTheMarkHides(std::string_view afterMark) {
  if (afterMark.compare(0, 10, "[BINDINGS]") == 0) return MarkHides::kBindingsHeader;
  if (afterMark.compare(0, 2, "//") == 0 || (!afterMark.empty() && afterMark[0] == '#')) {
    return MarkHides::kComment;
  }
  if (afterMark.compare(0, 9, "[INCLUDE ") == 0) return MarkHides::kInclude;
  return MarkHides::kNothing;
}

// Whether a text that starts with `c` may start with a comment marker of
// another syntax (ForeignCommentMarker): none starts with a letter, a digit
// or an underscore, which start the names that definitions give, so that a
// formatter passes over most lines at one look. fmt_fuzz holds the markers
// to it.
inline bool MayStartForeignComment(char c) {
  return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_');
}

// Whether `c` is more than a zero byte or whitespace.
inline bool IsLineText(char c) {
  return c != '\0' && !fyl::IsSpace(static_cast<unsigned char>(c));
}

// In a file whose lines end in line feeds: the offset in `line` (its bytes
// up to the line feed, not more than the reader reads) of the first
// carriage return with text both before and after it, which an editor shows
// as a line end and the reader reads as whitespace; npos if none.
inline size_t JoiningCarriageReturn(std::string_view line) {
  size_t text = 0;
  while (text < line.size() && !IsLineText(line[text])) ++text;
  if (text == line.size()) return std::string_view::npos;
  const size_t cr = line.find('\r', text + 1);
  if (cr == std::string_view::npos) return cr;
  for (size_t i = cr + 1; i < line.size(); ++i) {
    if (IsLineText(line[i])) return cr;
  }
  return std::string_view::npos;
}

// Whether the lines of a file's `bytes` end in carriage returns alone: no
// line feed, and text after a carriage return, so that the reader reads the
// whole file as one line.
inline bool CarriageReturnsEndLines(std::string_view bytes) {
  if (bytes.find('\n') != std::string_view::npos) return false;
  const size_t cr = bytes.find('\r');
  if (cr == std::string_view::npos) return false;
  for (size_t i = cr + 1; i < bytes.size(); ++i) {
    if (IsLineText(bytes[i])) return true;
  }
  return false;
}

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_MISREAD_LINES_H_
