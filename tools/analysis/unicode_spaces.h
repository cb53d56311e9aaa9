// Characters that look like a blank, or like nothing, and are no whitespace
// to the loader, which knows only the six ASCII ones (token_scanner.h's
// IsSpace): a no-break space between two words joins them into one token.
// The check names them, and the echo and the quotes of messages show them
// escaped, as \u00A0, so that a reader never takes them for a blank.

#ifndef FYL_TOOLS_ANALYSIS_UNICODE_SPACES_H_
#define FYL_TOOLS_ANALYSIS_UNICODE_SPACES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace fyl_tool {

struct UnicodeSpace {
  uint32_t codePoint;
  const char* name;  // its Unicode name, "NO-BREAK SPACE"
  size_t length;     // of its UTF-8 sequence
};

// The space or invisible character whose UTF-8 sequence starts at byte `i`
// of `text`, or null: the spaces of Unicode other than ASCII's (U+00A0,
// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000), next
// line (U+0085), and the zero-width space and no-break space (U+200B,
// U+FEFF, which is also the byte-order mark).
const UnicodeSpace* UnicodeSpaceAt(std::string_view text, size_t i);

// The first byte of `text` from `from` on that is not ASCII, or npos: every
// character UnicodeSpaceAt knows starts with one, and most lines of a large
// file have none, which this finds eight bytes at a time.
size_t FirstNonAscii(std::string_view text, size_t from);

// "U+00A0 NO-BREAK SPACE", as messages name it.
std::string SpaceName(const UnicodeSpace& space);
// "\u00A0", as the echo and quotes show it.
std::string SpaceEscape(const UnicodeSpace& space);

// The characters of `text`: each valid UTF-8 sequence counts once, and so
// does every other byte.
size_t CharacterCount(std::string_view text);

// "64 bytes (63 characters)" when `text` holds characters of more than one
// byte, else "63 characters": the widths of the format count bytes.
std::string SizeText(std::string_view text);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_UNICODE_SPACES_H_
