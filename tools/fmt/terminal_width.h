// How many columns a terminal gives a text, as fyl fmt sets columns by it:
// East Asian wide and fullwidth characters and emoji take two, combining
// marks and format characters none, every other character one. The table
// is the Unicode Character Database's (fmt/terminal_width_table.inc, written
// by scripts/unicode_widths.py; FYL_UNICODE_WIDTH_VERSION names the
// version).

#ifndef FYL_TOOLS_FMT_TERMINAL_WIDTH_H_
#define FYL_TOOLS_FMT_TERMINAL_WIDTH_H_

#include <stddef.h>
#include <stdint.h>

#include <string_view>

namespace fyl_fmt {

// The columns of one code point: 0, 1 or 2.
int CodePointWidth(uint32_t code);

// The columns of `text`, UTF-8 throughout: each byte that starts no
// sequence, or one the text ends inside, counts one.
size_t TerminalWidth(std::string_view text);

}  // namespace fyl_fmt

#endif  // FYL_TOOLS_FMT_TERMINAL_WIDTH_H_
