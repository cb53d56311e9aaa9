// The diagnostics of definition lines: what the scan of a line and the row
// it wrote tell about it.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "analysis/diagnostic_text.h"
#include "analysis/diagnostics.h"
#include "analysis/fixes.h"
#include "analysis/loaded_table.h"
#include "analysis/name_parts.h"
#include "analysis/text_escape.h"
#include "analysis/unicode_spaces.h"
#include "reader/token_scanner.h"

namespace fyl_tool {
namespace {

// The tokens of a definition line, as messages name them.
const char* const kRoles[9] = {
    "name",      "value type", "value class", "flag",       "length",
    "precision", "first text", "second text", "third text",
};

// Copies `length` bytes, the part the scan kept. `runLength` counts the whole word up to the next
// whitespace, so where it is greater, the tail is missing here and the cut messages quote it
// separately.
std::string TokenText(const fyl::ScannedToken& token) {
  return std::string(token.text, token.length);
}

// `p` has to point into the same buffer as `line.text`, as the token, stop and rest pointers of
// the line's scan do. The result counts bytes from 0; Here makes the column, counted from 1, out
// of it.
size_t OffsetOf(const fyl::Line& line, const char* p) {
  return static_cast<size_t>(p - line.text);
}

// The columns a definition line changed, as "valueType 'FLOAT' -> 'INT'".
std::vector<std::string> Changes(const fyl::DefinitionRow& before,
                                 const fyl::DefinitionRow& after) {
  // An empty result tells CheckRedefinition that the line repeats the row. The name and variant
  // are not compared, and the order of the calls below is the order in which the message lists the
  // columns.
  std::vector<std::string> changes;
  auto text = [&](const char* column, const std::string& a, const std::string& b) {
    if (a != b)
      changes.push_back(std::string(column) + " " + Quote(a) + " -> " + Quote(b));
  };
  auto number = [&](const char* column, int32_t a, int32_t b) {
    if (a != b) {
      changes.push_back(std::string(column) + " " + std::to_string(a) + " -> " +
                        std::to_string(b));
    }
  };
  text("valueType", Column(before.valueType), Column(after.valueType));
  text("valueClass", Column(before.valueClass), Column(after.valueClass));
  number("length", before.length, after.length);
  number("precision", before.precision, after.precision);
  number("falseFlag", before.falseFlag, after.falseFlag);
  text("text1", Column(before.text1), Column(after.text1));
  text("text2", Column(before.text2), Column(after.text2));
  text("text3", Column(before.text3), Column(after.text3));
  return changes;
}

// Whether `word` is one typing slip from `target` (capitals), in any
// letter case: a character added, dropped or changed, or two next to each
// other swapped ("FLAOT"). Without an allocation: every definition line asks.
bool IsOneSlip(std::string_view word, std::string_view target) {
  auto same = [](char a, char b) { return Lower(a) == Lower(b); };
  const size_t n = word.size(), m = target.size();
  // After this loop `i` is the length of the common start, so a slip, if there is one, lies at
  // `i`. What remains is to compare the ends behind it, one way for each kind of slip.
  size_t i = 0;
  while (i < n && i < m && same(word[i], target[i])) ++i;
  // Whether the word from `a` on equals the target from `b` on. Unequal lengths are refused first,
  // which lets the loop test `a` alone without running past the target.
  auto rest = [&](size_t a, size_t b) {
    if (n - a != m - b) return false;
    for (; a < n; ++a, ++b) {
      if (!same(word[a], target[b])) return false;
    }
    return true;
  };
  if (n == m) {
    if (i == n) return false;  // the word itself
    // A changed letter skips one on both sides. Otherwise two neighbours may be swapped: for
    // "FLAOT" against "FLOAT", `i` is 2, "OT" differs from "AT", but 'A' and 'O' match crosswise
    // and the ends from 4 on, "T" and "T", are equal.
    return rest(i + 1, i + 1) || (i + 1 < n && same(word[i], target[i + 1]) &&
                                  same(word[i + 1], target[i]) && rest(i + 2, i + 2));
  }
  // One letter too many: "FLOOAT" differs from "FLOAT" at 3, and its end from 4 on, "AT", equals
  // the target's from 3 on. An extra last letter, as in "FLOATS", leaves two empty ends, which are
  // equal.
  if (n == m + 1) return rest(i + 1, i);
  // One letter missing: "FLAT" differs at 2, and "AT" from there equals the target's "AT" from 3
  // on. Lengths further apart than one fall through to false.
  if (n + 1 == m) return rest(i, i + 1);
  return false;
}

}  // namespace

// Looks at the first word for signs that the line was meant as something else. True tells
// DefinitionApplied that the finding explains the line, so that it skips the token checks; false
// lets them go on. The tests stand in order of precedence: a line with both '=' and a comma in its
// name is told of the '=' alone.
bool DiagnosticsObserver::CheckLineShape(const fyl::Line& line,
                                         const fyl::DefinitionScan& scan,
                                         const fyl::DefinitionRow& row) {
  const fyl::ScannedToken& first = scan.tokens[0];
  // The whole first word, not the part kept as the name: a '=' or comma behind the cut is seen as
  // well.
  std::string_view name(first.text, first.runLength);
  size_t at = OffsetOf(line, first.text);
  const char* marker = ForeignCommentMarker(name);
  if (marker != nullptr) {
    Add("foreign-comment", Here(line, at, std::strlen(marker)),
        Quote(marker) +
            " does not start a comment: only '//' or '#' at the first character of a "
            "line does, so this line defines the name " +
            Quote(FullName(row)),
        {}, CommentFix(line, at + std::strlen(marker)));
    return true;
  }
  size_t equals = name.find('=');
  bool secondIsEquals =
      scan.count >= 2 && scan.tokens[1].length == 1 && scan.tokens[1].text[0] == '=';
  if (equals != std::string::npos || secondIsEquals) {
    // With "a = b" the '=' is a token of its own, and its place is taken from that token; with
    // "a=b" it is found inside the name, at the word's offset plus its position. A separate '='
    // wins where both occur.
    size_t from = secondIsEquals ? OffsetOf(line, scan.tokens[1].text) : at + equals;
    Add("binding-in-header", Here(line, from, 1),
        "this looks like a binding line, but it stands before the '[BINDINGS]' line, so "
        "it is read as a definition line that defines " +
            Quote(FullName(row)));
    return false;  // what its tokens do is told, as its notes
  }
  size_t comma = name.find(',');
  if (comma != std::string::npos) {
    Add("comma-in-name", Here(line, at + comma, 1),
        "the name " + Quote(name) +
            " holds a comma: tokens are separated by whitespace, not by commas, so this "
            "line defines the name " +
            Quote(FullName(row)));
    return true;
  }
  return false;
}

// Records where the row was defined, then checks the line from the broadest cause to the
// narrowest. A cause that explains the whole line returns early, so that its consequences are not
// told as findings of their own.
void DiagnosticsObserver::DefinitionApplied(const fyl::Line& line,
                                            const fyl::DefinitionScan& scan,
                                            fyl::DefinitionWrite write,
                                            const fyl::DefinitionRow* before,
                                            const fyl::DefinitionRow* after) {
  ReadRecorder::DefinitionApplied(line, scan, write, before, after);
  const std::string& file = CurrentFile();
  // Where the row was defined before this line.
  DefinedPlaces::At earlier;
  if (write == fyl::kRowInserted || write == fyl::kRowUpdated) {
    // The row's full name, made without an allocation of its own.
    char key[sizeof after->name + sizeof after->variant];
    // The key buffer is as large as both columns together, so the copies below rely on each view
    // being no longer than its column. The key is not terminated; its length goes along in the
    // view given to Define.
    std::string_view name = ColumnView(after->name), variant = ColumnView(after->variant);
    std::memcpy(key, name.data(), name.size());
    std::memcpy(key + name.size(), variant.data(), variant.size());
    earlier =
        definedAt_.Define(std::string_view(key, name.size() + variant.size()),
                          {DefiningFile(file), line.number}, after->valueType[0] != '\0');
  }
  // LineRead has told of these lines already, as a mistyped header or include marker, and must
  // therefore have seen the line before this call. What its words do as a definition would only
  // repeat that.
  if (!markerLines_.empty() && markerLines_.count({file, line.number}) != 0) return;
  if (write == fyl::kWriteFailed || scan.count == 0) return;  // failed, or a blank line
  const fyl::ScannedToken& name = scan.tokens[0];
  std::string_view first(name.text, name.runLength);
  size_t at = OffsetOf(line, name.text);
  if (write == fyl::kDefinesNothing) {
    // Unindented, a '#' starts a comment; the line defines nothing either way.
    std::optional<Fix> fix;
    // Removing the whitespace helps only where a '#' then comes first and makes the line a
    // comment. For another first token that leaves an empty name, the finding goes without a fix.
    if (at > 0 && !first.empty() && first[0] == '#') {
      fix = UnindentFix(line, at, "remove the whitespace before the comment marker");
    }
    Add("defines-nothing", Here(line, at, name.runLength),
        "this is not a comment, as '#' does not start the line; its first token " +
            Quote(first) + " leaves an empty name, so the line defines nothing",
        {}, fix);
    return;
  }
  bool indented = at > 0;
  // Such a line does define a row, named after the marker, which is why this case follows the one
  // that defines nothing. The place covers the whitespace and the marker, one character for '#'
  // and two for '//'.
  if (indented && !first.empty() && (first[0] == '#' || first.compare(0, 2, "//") == 0)) {
    Add("indented-comment", Here(line, 0, at + (first[0] == '#' ? 1 : 2)),
        std::string("this is not a comment, as '") + (first[0] == '#' ? "#" : "//") +
            "' does not start the line; the line defines " + Quote(FullName(*after)),
        {}, UnindentFix(line, at, "remove the whitespace before the comment marker"));
    return;
  }
  if (CheckLineShape(line, scan, *after)) return;
  // What a Unicode space does to the tokens after it comes of it.
  const size_t spaceFound = CheckUnicodeSpaces(line, scan);
  CheckTokens(line, scan);
  CheckEmptyParts(line, at, *after);
  if (scan.count == 1 && after->valueType[0] == '\0') {
    Add("name-only", Here(line, at, name.runLength),
        "the line gives only the name " + Quote(FullName(*after)) +
            ", so its row has no value type, and lookups pass over it");
  }
  // Null unless the store updated a row and the table knows an earlier place for it. The pointer
  // leads into `definingFiles_`, which DefiningFile extends, so DefiningFile must not be called
  // while the pointer is in use.
  const std::string* earlierFile = write == fyl::kRowUpdated && earlier.line != 0
                                       ? &definingFiles_[earlier.file]
                                       : nullptr;
  // The same file and line means that the file is being read again, included twice or by itself.
  // The line then meets its own earlier definition, which is no redefinition.
  if (earlierFile != nullptr && !(*earlierFile == file && earlier.line == line.number)) {
    CheckRedefinition(line, at, name.runLength, *before, *after, *earlierFile,
                      earlier.line);
  }
  // Has to follow the last check, as it folds what was found since the space into notes on it. On
  // a second read of the file Push drops the repeats, the index may then lie past the end, and
  // TakeFollowOns returns at once.
  if (spaceFound != SIZE_MAX) TakeFollowOns(spaceFound);
}

// Compares the row before and after the line and tells one of three kinds: a plain repeat, a
// change of a row that came from an included file, or another change. `before` has to hold the row
// as it stood ahead of this write, or the changes come out empty.
void DiagnosticsObserver::CheckRedefinition(
    const fyl::Line& line, size_t at, size_t length, const fyl::DefinitionRow& before,
    const fyl::DefinitionRow& after, const std::string& earlierFile, int earlierLine) {
  const std::string& file = CurrentFile();
  std::vector<std::string> changes = Changes(before, after);
  std::string shown = Quote(FullName(after));
  Location where = Here(line, at, length);
  std::string earlierAt = Shown(earlierFile) + ":" + std::to_string(earlierLine);
  if (changes.empty()) {
    Add("duplicate-definition", where,
        shown + " repeats the definition at " + earlierAt + " and changes nothing");
    return;
  }
  std::string message =
      shown + " was defined at " + earlierAt + "; this line changes its " + Join(changes);
  std::vector<std::string> notes;
  // The changed flag gets a reason of its own because the line may not show one: a line that
  // leaves out the flag resets a falseFlag of 1 that an earlier 'FALSE' had set.
  if (before.falseFlag != after.falseFlag) {
    notes.push_back(
        "each definition line sets falseFlag anew, to 1 only when its flag is 'FALSE'");
  }
  // True for a line of the top file whose row was last defined in another file. Within an included
  // file the order of the two files does not explain the change, so that stays a plain
  // redefinition.
  bool overrides = !InIncludedFile() && earlierFile != file;
  if (overrides) {
    notes.push_back("a file's own definitions are applied after the files it includes");
  }
  if (!notes.empty()) {
    // Written for the two notes that can be added above, which gives "(first; second)". A third
    // one would be left out here without a sign.
    message += " (" + notes[0] + (notes.size() > 1 ? "; " + notes[1] : "") + ")";
  }
  Add(overrides ? "include-override" : "redefinition", where, message);
}

// Tells of each word that holds a Unicode space once. Returns the index in `found_` of the first
// such finding, from which TakeFollowOns starts, or SIZE_MAX when there is none.
size_t DiagnosticsObserver::CheckUnicodeSpaces(const fyl::Line& line,
                                               const fyl::DefinitionScan& scan) {
  std::string_view text(line.text, line.length);
  size_t first = SIZE_MAX;
  const size_t nonAscii = FirstNonAscii(text, OffsetOf(line, scan.tokens[0].text));
  if (nonAscii == std::string_view::npos) return first;
  for (size_t p = nonAscii; p < text.size(); ++p) {
    if (static_cast<unsigned char>(text[p]) < 0x80) continue;
    const UnicodeSpace* space = UnicodeSpaceAt(text, p);
    if (space == nullptr) continue;
    if (p == 0 && line.number == 1 && space->codePoint == 0xFEFF) {
      continue;  // a byte-order mark, told as that
    }
    // The word that holds it, from whitespace to whitespace.
    size_t start = p, end = p;
    // The ends of the word are sought with the loader's own idea of whitespace, so the word quoted
    // is what the loader sees as unbroken text, Unicode spaces included.
    while (start > 0 && !fyl::IsSpace(static_cast<unsigned char>(text[start - 1])))
      --start;
    while (end < text.size() && !fyl::IsSpace(static_cast<unsigned char>(text[end])))
      ++end;
    // What the loader read it as: the token that holds its first byte.
    std::string role;
    // From the last token back, the first one that starts at or before `p` is the only one that
    // can hold it, hence the break either way. Its kept length is what counts: the tail of a cut
    // token is read as the next token, which this order meets first.
    for (int i = scan.count - 1; i >= 0 && role.empty(); --i) {
      const fyl::ScannedToken& token = scan.tokens[i];
      size_t from = OffsetOf(line, token.text);
      if (from > p) continue;
      if (p < from + token.length) role = std::string(", read as the ") + kRoles[i];
      break;
    }
    // No token holds the place. Behind the point where the scan stopped, `scan.count` is the index
    // of the token it was waiting for: with four tokens read, that is the length.
    if (role.empty() && scan.stop != nullptr && p >= OffsetOf(line, scan.stop)) {
      role = std::string(", where the ") + kRoles[scan.count] + " should stand";
    } else if (role.empty() && scan.rest != nullptr) {
      role = ", after the third text";
    }
    std::string word(text.substr(start, end - start));
    bool alone = end - start == space->length;
    // Taken before Add, while the size of `found_` is still the index that the new finding will
    // get.
    if (first == SIZE_MAX) first = found_.size();
    Add("unicode-space", Here(line, p, space->length),
        SpaceName(*space) + " is no whitespace to the loader, so " +
            (alone ? "it is a token of its own" : Quote(word) + " is one token") + role);
    // Further Unicode spaces in the same word would repeat the finding. `end` is at whitespace or
    // behind the text, so the step of the loop skips nothing of interest.
    p = end;
  }
  return first;
}

void DiagnosticsObserver::CheckEmptyParts(const fyl::Line& line, size_t at,
                                          const fyl::DefinitionRow& row) {
  std::string_view name = ColumnView(row.name);
  size_t dot = EmptyPartDot(name);
  if (dot == std::string_view::npos) return;
  // The key that was probably meant, with the variant suffix put back on. It may come out empty,
  // and then the message below has no key to name.
  std::string meant = WithoutEmptyParts(name) + Column(row.variant);
  std::string shown = Quote(FullName(row));
  std::string where = dot == 0                 ? " starts with a dot"
                      : dot + 1 == name.size() ? " ends with a dot"
                                               : " has two dots in a row";
  // Two dots in a row are both marked, as in "A..B", where `dot` is 1 and the length 2. A dot at
  // the start or end is marked alone. `at` is where the name starts in the line.
  Add("empty-name-part", Here(line, at + dot, dot + 1 < name.size() && dot > 0 ? 2 : 1),
      "name " + shown + where +
          ", so one of its dotted parts is empty: the lookup drops whole parts, and " +
          (meant.empty() ? std::string("no other key")
                         : "neither " + Quote(meant) + " nor a longer key ending in it") +
          " reaches this row");
}

// Gives the path's index in `definingFiles_` as its id, so that the table of places stores a
// number and not a path. The last index used is remembered: successive lines of one file cost a
// single comparison. Entries are appended, which keeps ids given out earlier valid.
uint32_t DiagnosticsObserver::DefiningFile(const std::string& path) {
  if (definingFiles_.empty() || definingFiles_[definingFile_] != path) {
    auto known = std::find(definingFiles_.begin(), definingFiles_.end(), path);
    // For an unknown path this is the size before the append, which is the index the path gets
    // next: with two files known, 2.
    definingFile_ = static_cast<size_t>(known - definingFiles_.begin());
    if (known == definingFiles_.end()) definingFiles_.push_back(path);
  }
  return static_cast<uint32_t>(definingFile_);
}

// Goes through the tokens in reading order, then through what the scan left over, and last through
// the precision, which needs six tokens. A comment marker inside the line ends the checks, since
// the words after it were not meant as tokens.
void DiagnosticsObserver::CheckTokens(const fyl::Line& line,
                                      const fyl::DefinitionScan& scan) {
  for (int i = 0; i < scan.count && i < 9; ++i) {
    const fyl::ScannedToken& token = scan.tokens[i];
    size_t at = OffsetOf(line, token.text);
    std::string_view run(token.text, token.runLength);
    // A marker in the first token concerns the whole line, and DefinitionApplied and
    // CheckLineShape have dealt with it before this runs.
    const char* comment = i > 0 ? InlineCommentMarker(run) : nullptr;
    if (comment != nullptr) {
      std::string rest = TrimRight(std::string(token.text, line.text + line.length));
      Add("inline-comment", Here(line, at, rest.size()),
          Quote(comment) +
              " starts no comment inside a line: comments are whole lines, so " +
              Quote(rest) + " is read from the " + kRoles[i] + " on");
      return;  // what follows comes of it
    }
    // The word goes on behind what was kept. For a text the column's width cut it, for a number,
    // which has width 0, the first character that does not belong to it.
    if (token.runLength > token.length) {
      std::string rest(token.text + token.length, token.runLength - token.length);
      // The scan goes on right behind the cut, so the tail becomes the next token and shifts the
      // ones after it. The ninth token has no successor, and its tail is lost.
      std::string fate = i + 1 < 9 ? std::string("was read as the ") + kRoles[i + 1]
                                   : std::string("is dropped");
      if (token.width > 0) {
        // The width counts bytes, which a character of more than one may
        // straddle.
        std::string_view text(line.text, line.length);
        size_t cut = at + token.length;
        // If the character starts before the cut, the cut went through it: for a character of two
        // bytes at 10 and 11 and a cut at 11, the start is 10. The message then quotes that
        // character whole, as half of one would be unreadable.
        size_t start = CharacterStart(text, cut);
        std::string size = SizeText(run);
        std::string message = size == std::to_string(run.size()) + " characters"
                                  ? "token " + Quote(run) + " is longer than " +
                                        std::to_string(token.width) + " characters"
                                  : "token " + Quote(run) + " is " + size + ", and the " +
                                        kRoles[i] + " holds at most " +
                                        std::to_string(token.width) + " bytes";
        message += start < cut
                       ? "; it is cut inside " +
                             Quote(text.substr(start, CharacterEnd(text, cut) - start)) +
                             ", so its rest "
                       : "; its rest ";
        Add("token-cut", Here(line, cut, rest.size()),
            message + Quote(rest) + " " + fate);
      } else {
        Add("number-cut", Here(line, at + token.length, rest.size()),
            "number " + Quote(run) + " ends after " + Quote(TokenText(token)) +
                "; its rest " + Quote(rest) + " " + fate);
      }
    }
    if (token.saturated) {
      // The sign alone tells which end of the range the number was held at.
      bool negative = token.text[0] == '-';
      Add("number-range", Here(line, at, token.length),
          "number " + Quote(TokenText(token)) +
              " is outside the 32-bit range; it was read as " +
              (negative ? "-2147483648" : "2147483647"));
    }
    if (i == 3 && token.length == 5) {
      std::string flag = TokenText(token);
      // Five bytes that equal "false" but for the letter case, such as 'False'. CheckFlagWord
      // passes over those, so that one flag is not told of twice.
      if (flag != "FALSE" && flag.size() == 5 && StartsWithNoCase(flag, "false")) {
        Location where = Here(line, at, token.length);
        Add("flag-case", where,
            "flag " + Quote(flag) +
                " is not 'FALSE' (the letter case counts), so it does not set falseFlag",
            {}, ReplaceFix(where, "FALSE", "write the flag 'FALSE' in capitals"));
      }
    }
    if (i == 3) CheckFlagWord(line, token);
  }
  if (scan.stop != nullptr && scan.count < 9) {
    size_t length = 0;
    // `scan.stop` runs to the end of the line. Its first word is the one that failed to be a
    // number, and the rest was dropped along with it.
    while (length < scan.stopLength &&
           !fyl::IsSpace(static_cast<unsigned char>(scan.stop[length]))) {
      ++length;
    }
    std::string token(scan.stop, length);
    std::string dropped = TrimRight(std::string(scan.stop, scan.stopLength));
    size_t at = OffsetOf(line, scan.stop);
    const char* comment = InlineCommentMarker(token);
    if (comment != nullptr) {
      Add("inline-comment", Here(line, at, dropped.size()),
          Quote(comment) +
              " starts no comment inside a line: comments are whole lines; " +
              Quote(dropped) +
              " is dropped here only because a number should stand "
              "where it starts");
      return;
    }
    // The roles from the expected token to the ninth are those the line leaves unset. A stop after
    // four tokens lists the length, the precision and the three texts.
    std::vector<std::string> unset(kRoles + scan.count, kRoles + 9);
    std::string message = std::string("the ") + kRoles[scan.count] + " " + Quote(token) +
                          " is not a number; the scan stops there";
    if (dropped != token) message += " and drops " + Quote(dropped);
    Add("not-a-number", Here(line, at, length),
        message + ", so this line sets no " + Join(unset));
  }
  if (scan.rest != nullptr) {
    const char* rest = scan.rest;
    const char* end = scan.rest + scan.restLength;
    const fyl::ScannedToken& last = scan.tokens[8];
    // When the third text was cut, the rest starts at the cut, in the middle of the word. The tail
    // of that word was told of above, so the start moves to where the word ends.
    if (rest == last.text + last.length) {  // told with the cut of the third text
      rest = last.text + last.runLength;
    }
    while (rest < end && fyl::IsSpace(static_cast<unsigned char>(*rest))) ++rest;
    std::string ignored = TrimRight(std::string(rest, end));
    // A comment marker after all nine tokens: what follows is ignored, as
    // a comment would be.
    const std::string word = ignored.substr(0, ignored.find_first_of(" \t\v\f\r"));
    if (!ignored.empty() && InlineCommentMarker(word) == nullptr) {
      Add("extra-tokens", Here(line, OffsetOf(line, rest), ignored.size()),
          Quote(ignored) +
              " after the third text is ignored: a line holds at most nine tokens, and "
              "a text cannot hold blanks");
    }
  }
  // The sixth token is the precision, so with fewer tokens the line gives none that could be lost.
  // The comparison is exact: "Float" is told of here, and "FLOAT" passes.
  if (scan.count >= 6 && scan.tokens[1].length == 5) {
    std::string valueType = TokenText(scan.tokens[1]);
    if (valueType != "FLOAT" && StartsWithNoCase(valueType, "FLOAT") &&
        valueType.size() == 5) {
      Location where = Here(line, OffsetOf(line, scan.tokens[1].text), 5);
      Add("float-case", where,
          "value type " + Quote(valueType) +
              " is not 'FLOAT' (the letter case counts), so its precision " +
              Quote(TokenText(scan.tokens[5])) + " is replaced by -1",
          {}, ReplaceFix(where, "FLOAT", "write the value type 'FLOAT' in capitals"));
    }
  }
  if (scan.count >= 6) CheckFloatWord(line, scan.tokens[1], scan.tokens[5]);
}

// Tells of a value type that was probably meant as 'FLOAT' when the line also gives a precision.
// One typing slip gets a fix; a form of 'DOUBLE' is told of without one, as the word was not
// mistyped.
void DiagnosticsObserver::CheckFloatWord(const fyl::Line& line,
                                         const fyl::ScannedToken& valueType,
                                         const fyl::ScannedToken& precision) {
  // 'Float' and the like are float-case's; a cut word is token-cut's.
  const std::string_view type(valueType.text, valueType.length);
  if (valueType.runLength > valueType.length) return;
  if (type.size() == 5 && StartsWithNoCase(type, "FLOAT")) return;
  const bool slip = IsOneSlip(type, "FLOAT");
  if (!slip && !(type.size() == 6 && StartsWithNoCase(type, "DOUBLE"))) return;
  const Location at = Here(line, OffsetOf(line, valueType.text), valueType.length);
  std::string message = "value type " + Quote(type) +
                        " is not 'FLOAT', the only one that keeps a precision, so the "
                        "precision " +
                        Quote(TokenText(precision)) + " is replaced by -1";
  std::optional<Fix> fix;
  if (slip) {
    message += "; did you mean 'FLOAT'?";
    // Replaces just the value type, from its column to its end column on the same line, and leaves
    // the precision as written, which the corrected type then keeps.
    fix = Fix{"write the value type 'FLOAT'",
              {Edit{at.file, at.line, at.column, at.line, at.endColumn, "FLOAT"}}};
  }
  Add("float-word", at, message, {}, fix);
}

// Tells of a flag that reads like a no but counts as true: a slip in 'FALSE', or a short word for
// no. The fix writes 'FALSE' in its place.
void DiagnosticsObserver::CheckFlagWord(const fyl::Line& line,
                                        const fyl::ScannedToken& flag) {
  // 'false' and the like are flag-case's; most flags are 'TRUE' or 'FALSE'.
  const std::string_view word(flag.text, flag.length);
  // One slip adds at most a letter to the five of 'FALSE', and the short words are shorter still,
  // so words of over six bytes cannot match. A cut word is told of by CheckTokens.
  if (word.empty() || word.size() > 6 || flag.runLength > flag.length) return;
  if (StartsWithNoCase(word, "TRUE") && word.size() == 4) return;
  if (StartsWithNoCase(word, "FALSE") && word.size() == 5) return;
  static const char* const kNoWords[] = {"0", "N", "NO", "OFF", "F"};
  bool no = IsOneSlip(word, "FALSE");
  for (const char* w : kNoWords) {
    // Equal length and an equal start together make a comparison without regard to case: "no"
    // matches "NO", while "none" does not.
    no = no ||
         (word.size() == std::char_traits<char>::length(w) && StartsWithNoCase(word, w));
  }
  if (!no) return;
  const Location at = Here(line, OffsetOf(line, flag.text), flag.length);
  Add("flag-word", at,
      "flag " + Quote(word) +
          " is read as true: only 'FALSE' sets falseFlag, so the flag stays set",
      {},
      Fix{"write the flag 'FALSE'",
          {Edit{at.file, at.line, at.column, at.line, at.endColumn, "FALSE"}}});
}

}  // namespace fyl_tool
