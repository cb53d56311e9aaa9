// Small text helpers of the diagnostics, shared by the files that word them.

#ifndef FYL_TOOLS_ANALYSIS_DIAGNOSTIC_TEXT_H_
#define FYL_TOOLS_ANALYSIS_DIAGNOSTIC_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "analysis/read_recorder.h"
#include "reader/line_reader.h"
#include "reader/token_scanner.h"

namespace fyl_tool {

inline std::string LineText(const fyl::Line& line) {
  return std::string(line.text, line.length);
}

inline std::string TrimRight(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && fyl::IsSpace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(0, end);
}

inline size_t LeadingSpace(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && fyl::IsSpace(static_cast<unsigned char>(text[start]))) {
    ++start;
  }
  return start;
}

inline char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

// "a", "a and b", "a, b and c".
inline std::string Join(const std::vector<std::string>& pieces) {
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += i + 1 == pieces.size() ? " and " : ", ";
    out += pieces[i];
  }
  return out;
}

// The comment marker of another syntax that `text` starts with, or null:
// those people reach for, which the format does not know.
inline const char* ForeignCommentMarker(std::string_view text) {
  static const char* const kMarkers[] = {"<!--", "/*", "*", ";", "--", "%", "'", "!"};
  for (const char* marker : kMarkers) {
    if (text.compare(0, std::char_traits<char>::length(marker), marker) == 0)
      return marker;
  }
  return nullptr;
}

// The comment marker that a token inside a line starts with, or null: "//"
// and ";" begin it, "#" is one alone (a "#" that goes on is most likely
// text, "#1"). The format knows none of them there.
inline const char* InlineCommentMarker(std::string_view token) {
  if (token.compare(0, 2, "//") == 0) return "//";
  if (token == "#") return "#";
  if (!token.empty() && token[0] == ';') return ";";
  return nullptr;
}

inline std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_DIAGNOSTIC_TEXT_H_
