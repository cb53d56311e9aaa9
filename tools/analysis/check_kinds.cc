/*
 * Holds the table of diagnostic kinds and the searches over it: one by exact name, one for the
 * nearest name by edit distance. The second path runs from ClosestKind, which copies the names out
 * of the table, to Closest, which drops candidates of unfit length and ranks the rest with
 * EditDistance. The table is built on the first call of Kinds() and is constant afterwards, so
 * pointers into it stay valid while the program runs. The functions share no other state and need
 * no order of calls.
 */
#include "analysis/check_kinds.h"

#include <algorithm>

namespace fyl_tool {

// The results are string literals, so callers neither free nor copy them. The switch has no
// default, which lets a compiler with switch warnings point here when Level gains a value.
const char* LevelName(Level level) {
  switch (level) {
    case Level::kOff:
      return "off";
    case Level::kNote:
      return "note";
    case Level::kWarning:
      return "warning";
    case Level::kError:
      return "error";
  }
  // Reached only by a value outside the four enumerators, such as one cast from an integer;
  // without it control would run off the end of a function that must return something.
  return "off";
}

// A row gives name, level, folds, summary and fix, in that order; the sixth member may be left out
// and is then true. Only "include-override" passes false: its level is kNote, yet DefaultLevel
// gives kOff until something turns it on. The order of rows carries meaning, so a new kind goes
// into the group it belongs to, not simply at the end.
const std::vector<Kind>& Kinds() {
  // O is kNote, not kOff: no row is switched off through its level, since that is what the sixth
  // member does.
  const Level E = Level::kError, W = Level::kWarning, O = Level::kNote;
  // N is Folds::kNothing, not a note. It stands in the third column, where the level letters E, W
  // and O would not compile.
  const Folds N = Folds::kNothing, L = Folds::kLine, T = Folds::kLaterTokens;
  // Line causes come first: the first of them on a line takes the others.
  static const std::vector<Kind> kinds = {
      // The load as a whole.
      {"unreadable", E, N, "the file cannot be read",
       "check the path and the permissions"},
      {"no-bindings-header", E, N, "the file has no '[BINDINGS]' line, so the load fails",
       "add a '[BINDINGS]' line after the definitions, even with no bindings after it"},
      {"store-failed", E, N, "the table store refused a row, so the load fails",
       "report it: the store should take every row a file makes"},
      {"load-failed", E, N, "the load failed for a reason the reader did not tell",
       "report it, with the file"},
      // Causes that take their whole line.
      {"byte-order-mark", W, L,
       "the file starts with a byte-order mark, which is read as text",
       "save the file as UTF-8 without a byte-order mark (or as plain ASCII)"},
      {"cr-line-end", W, L, "a carriage return alone ends no line",
       "save the file with LF or CRLF line ends"},
      {"nul-byte", W, L, "a zero byte hides the rest of its line",
       "remove the zero byte; save the file as 8-bit text, not UTF-16"},
      {"long-line", W, L, "a line longer than 2047 characters with its newline is cut",
       "split the line, or shorten its texts"},
      {"foreign-comment", W, L, "a line that looks like a comment in another syntax",
       "start comment lines with '//' or '#' at the first character"},
      {"comma-in-name", W, L, "a name with a comma: a line of comma-separated values",
       "separate the tokens by blanks or tabs"},
      {"binding-in-header", W, L, "a binding line before the '[BINDINGS]' line",
       "move the line after the '[BINDINGS]' line"},
      {"binding-name-long", W, L,
       "a binding name longer than 63 bytes, whitespace before the '=' counted",
       "shorten the binding name, or remove the whitespace before '='"},
      {"marker", W, L, "a marker with whitespace before or in it, or in other letters",
       "write '[INCLUDE ' and '[BINDINGS]' in capitals at the start of the line"},
      // Causes that take what follows them on their line.
      {"inline-comment", W, T,
       "a '//', ';' or '#' inside a line, which starts no comment",
       "put the comment on a line of its own"},
      {"token-cut", W, T,
       "a token longer than its width is cut, its rest read as the next",
       "shorten the token: names and texts hold 63 bytes, words 15 (a non-ASCII "
       "character "
       "takes two to four)"},
      {"number-cut", W, T, "a number followed by other characters",
       "write whole numbers with only digits (and a sign)"},
      {"unicode-space", W, N,
       "a Unicode space or invisible character (U+00A0, U+3000, U+200B...), which is no "
       "whitespace to the loader",
       "write a blank (or a tab) between tokens, and no such character inside one"},
      {"empty-name-part", W, N,
       "a dotted name with an empty part ('.Boiler.Temp', 'Pump.Speed.', 'A..B'), which "
       "lookups never reach as meant",
       "remove the stray dot"},
      // Definition lines.
      {"not-a-number", W, N, "the scan stops where a number should stand",
       "write the length and the precision as whole numbers"},
      {"number-range", W, N, "a number outside the 32-bit range",
       "write a number between -2147483648 and 2147483647"},
      {"extra-tokens", W, N, "text after the ninth token is ignored",
       "join words with '_'; a text cannot hold blanks"},
      {"float-case", W, N, "'Float' or 'float' with a precision: only 'FLOAT' keeps it",
       "write the value type 'FLOAT' in capitals"},
      {"flag-case", W, N, "'false' or 'False' as the flag: only 'FALSE' sets it",
       "write the flag 'FALSE' in capitals"},
      {"float-word", W, N,
       "a value type one slip from 'FLOAT', or 'DOUBLE': its precision is replaced by -1",
       "write the value type 'FLOAT'"},
      {"flag-word", W, N,
       "a flag such as '0', 'NO' or 'OFF': only 'FALSE' sets falseFlag",
       "write the flag 'FALSE'"},
      {"hash-include", W, N, "a '#include' line, which is a comment and includes nothing",
       "write '[INCLUDE path]'"},
      {"name-only", W, N, "a definition line with only a name, which lookups pass over",
       "give the name its value type and the rest, or remove the line"},
      {"defines-nothing", W, N, "a header line whose name is empty (an indented '#')",
       "start comment lines with '#' or '//' at the first character"},
      {"indented-comment", W, N, "an indented '//' or '#' that defines a name",
       "remove the whitespace before the comment marker"},
      {"redefinition", W, N, "a later line of the same file changes a definition",
       "keep one definition line for each name"},
      {"duplicate-definition", W, N,
       "a later line repeats a definition and changes nothing",
       "remove the repeated line"},
      {"include-override", O, N,
       "the including file changes a definition of a file it includes",
       "none needed: this is the way to override an included definition", false},
      // Include lines.
      {"include-not-found", W, N,
       "an included file is found neither as written nor beside",
       "correct the path, or the ']' that ends it"},
      {"include-no-path", W, N, "an include line that names no file",
       "name the file: '[INCLUDE common.fyl]'"},
      {"include-no-header", W, N,
       "an included file without a '[BINDINGS]' line adds nothing",
       "add a '[BINDINGS]' line to the included file"},
      {"include-unreadable", E, N,
       "an included file that is found but cannot be read to its end, so the load fails",
       "check the included file's permissions and the disk; include files, not devices"},
      {"include-self", W, N, "a file that includes itself", "remove the include line"},
      {"include-repeated", W, N, "the same file is included twice",
       "remove the second include line"},
      {"include-device-name", W, N,
       "an included file named like a Windows device (NUL, COM1, AUX...), never opened "
       "there",
       "rename the file: Windows opens the device, whatever the extension"},
      {"include-nested", W, N, "an include line in an included file is ignored",
       "include the file from the host's file instead"},
      {"include-trailing-text", W, N, "text after the ']' of an include line is ignored",
       "put each include on a line of its own"},
      {"include-shadowed", W, N,
       "an include found from the current directory while another file of its name "
       "stands beside the including file",
       "name the file so that only one path fits, or remove one of the files"},
      {"include-non-ascii", O, N,
       "an include path with non-ASCII characters, which other systems or encodings may "
       "read as another name",
       "name included files in ASCII"},
      {"header-trailing-text", W, N, "text after '[BINDINGS]' on its line is ignored",
       "start the bindings on the next line"},
      {"header-repeated", W, N,
       "a bindings header after the first, read as a binding line", "remove the line"},
      // Binding lines.
      {"binding-no-scan", W, N,
       "a binding line without '=', or with nothing before or after it",
       "write 'NAME = ITEM, ITEM'"},
      {"binding-separator", W, N, "'=>', '==' or ':' where a binding line has its '='",
       "write 'NAME = ITEM, ITEM'"},
      {"binding-empty", W, N, "a binding that lists no items",
       "list the names to bind, or remove the line"},
      {"binding-name-space", W, N, "a binding name with leading whitespace",
       "start the binding name at the first character of the line"},
      {"binding-name-blank", W, N, "a binding name with a blank inside",
       "one binding name a line: 'LINE13 = ...' and 'LINE14 = ...'"},
      {"item-list-start", W, N, "an item list that starts with a comma or a double quote",
       "start the list with an item that binds"},
      {"item-quoted", W, N, "a quoted item, passed over",
       "remove the quotes to bind it, or allow the kind where the quote is meant"},
      {"item-long", W, N,
       "an item longer than 63 bytes, whitespace before the comma counted, passed over",
       "shorten the name, or remove the whitespace after it"},
      {"item-variant", W, N, "an item that is only a variant suffix, passed over",
       "write the name before the '#'"},
      {"item-empty", W, N, "an item that is empty once its brackets are removed",
       "name something outside the brackets"},
      {"item-missing-comma", W, N,
       "an item with a blank inside, which looks like two names",
       "separate items with commas"},
      {"item-space-dot", W, N, "an item with blanks around a dot",
       "write dotted names without blanks"},
      {"item-bracket", W, N, "an item with an unclosed or stray bracket",
       "close each '[' with a ']'"},
      // Across the load.
      {"unknown-name", W, N, "a bound name that no definition of the load answers",
       "define the name or one of its shorter forms, or correct the item"},
      {"fallback-near-miss", W, N,
       "a bound name answered by a shorter form while a longer one is a slip away",
       "correct the item to the name that is defined"},
      {"unused-filter", W, N, "a --filter name that no binding line of the load uses",
       "correct the filter name, or the binding name"},
      {"bad-switch", W, N, "an in-file switch that names no known kind or action",
       "write '// fyl-check: allow KIND' with a kind that fyl check --list-kinds shows"},
      {"unused-switch", W, N,
       "an in-file switch that allows a kind not found where it applies",
       "remove the switch, or the kinds of it that silence nothing"},
  };
  // A function-local static is initialised once, even when threads race to the first call, and
  // each caller gets a reference to the same vector. FindKind relies on that when it hands out an
  // element's address.
  return kinds;
}

// A linear search that matches the whole name, case included: "marker" is found, "Marker" gives
// null. Callers must test for null before they use the result, and must not free it, as it points
// into the static table.
const Kind* FindKind(const std::string& name) {
  for (const Kind& kind : Kinds()) {
    // One side is a std::string, so this compares characters; with two char pointers it would
    // compare addresses.
    if (name == kind.name) return &kind;
  }
  return nullptr;
}

// Fills the usual table of prefix distances but keeps one row of it. After round i, row[j] is the
// distance from the first i bytes of `a` to the first j bytes of `b`. Time grows with the product
// of the lengths, memory with the length of `b`. It counts bytes, so one changed non-ASCII
// character may cost several edits, and two swapped neighbours cost 2.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  // The row for an empty prefix of `a`: reaching j bytes takes j insertions. If `a` is empty, the
  // loops below do not run and the result is b.size().
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // `diagonal` holds the previous row's value one column to the left, which is overwritten
    // before the inner loop needs it.
    size_t diagonal = row[0];
    // Turning i bytes into nothing takes i deletions.
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Saved before the next statement replaces it, because it becomes the diagonal of the next
      // column.
      size_t above = row[j];
      // The cheapest of three steps: delete a[i - 1], insert b[j - 1], or go on from the diagonal,
      // free for equal bytes and 1 for a substitution. For "cat" and "cut", the middle bytes
      // differ, so the diagonal 0 becomes 1, and the equal "t" carries that 1 to the end.
      row[j] = std::min(
          {row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The limit grows with the word: 1 for three bytes, (6 + 2) / 3 = 2 for six, 3 for seven. The max
// keeps it at 1 for an empty word, where the division gives 0.
std::string Closest(const std::string& word, const std::vector<std::string>& candidates) {
  // A slip is at most one edit in three characters, as compilers judge it.
  size_t limit = std::max<size_t>(1, (word.size() + 2) / 3);
  std::string best;
  // One past the limit, so the first candidate taken must lie within it. One at exactly limit + 1
  // ties but is refused, since no string sorts before the empty `best`.
  size_t bestDistance = limit + 1;
  for (const std::string& candidate : candidates) {
    // An exact match is no slip, so a word that is itself among the candidates gets a different
    // one or "".
    if (candidate == word) continue;
    // Lengths further apart than the limit are further apart in edits too:
    // a long word (a line of a hostile file) is compared with nothing.
    const size_t apart = word.size() > candidate.size() ? word.size() - candidate.size()
                                                        : candidate.size() - word.size();
    if (apart > limit) continue;
    size_t distance = EditDistance(word, candidate);
    // A tie goes to the string that sorts first, which makes the answer independent of the order
    // of the candidates.
    if (distance < bestDistance || (distance == bestDistance && candidate < best)) {
      best = candidate;
      bestDistance = distance;
    }
  }
  // If nothing was taken, bestDistance is still limit + 1 and the result is "".
  return bestDistance <= limit ? best : "";
}

// For "makrer" the limit is 2 and the swapped letters cost 2, so "marker" is still offered. A
// correct name is never returned for itself, so ask FindKind first and come here when it gives
// null.
std::string ClosestKind(const std::string& name) {
  std::vector<std::string> names;
  for (const Kind& kind : Kinds()) names.push_back(kind.name);
  // The result is a string of its own, so it outlives the local list.
  return Closest(name, names);
}

}  // namespace fyl_tool
