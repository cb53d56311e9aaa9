// The diagnostics of definition lines: what the scan of a line and the row
// it wrote tell about it.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/diagnostic_text.h"
#include "analysis/diagnostics.h"
#include "analysis/fixes.h"
#include "analysis/loaded_table.h"
#include "analysis/text_escape.h"
#include "reader/token_scanner.h"

namespace fyl_tool {
namespace {

// The tokens of a definition line, as messages name them.
const char* const kRoles[9] = {
    "name",      "value type", "value class", "flag",       "length",
    "precision", "first text", "second text", "third text",
};

std::string TokenText(const fyl::ScannedToken& token) {
  return std::string(token.text, token.length);
}

size_t OffsetOf(const fyl::Line& line, const char* p) {
  return static_cast<size_t>(p - line.text);
}

// The columns a definition line changed, as "valueType 'FLOAT' -> 'INT'".
std::vector<std::string> Changes(const fyl::DefinitionRow& before,
                                 const fyl::DefinitionRow& after) {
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

}  // namespace

bool DiagnosticsObserver::CheckLineShape(const fyl::Line& line,
                                         const fyl::DefinitionScan& scan,
                                         const fyl::DefinitionRow& row) {
  const fyl::ScannedToken& first = scan.tokens[0];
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
    std::string_view name = ColumnView(after->name), variant = ColumnView(after->variant);
    std::memcpy(key, name.data(), name.size());
    std::memcpy(key + name.size(), variant.data(), variant.size());
    earlier =
        definedAt_.Define(std::string_view(key, name.size() + variant.size()),
                          {DefiningFile(file), line.number}, after->valueType[0] != '\0');
  }
  if (!markerLines_.empty() && markerLines_.count({file, line.number}) != 0) return;
  if (write == fyl::kWriteFailed || scan.count == 0) return;  // failed, or a blank line
  const fyl::ScannedToken& name = scan.tokens[0];
  std::string_view first(name.text, name.runLength);
  size_t at = OffsetOf(line, name.text);
  if (write == fyl::kDefinesNothing) {
    // Unindented, a '#' starts a comment; the line defines nothing either way.
    std::optional<Fix> fix;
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
  if (indented && !first.empty() && (first[0] == '#' || first.compare(0, 2, "//") == 0)) {
    Add("indented-comment", Here(line, 0, at + (first[0] == '#' ? 1 : 2)),
        std::string("this is not a comment, as '") + (first[0] == '#' ? "#" : "//") +
            "' does not start the line; the line defines " + Quote(FullName(*after)),
        {}, UnindentFix(line, at, "remove the whitespace before the comment marker"));
    return;
  }
  if (CheckLineShape(line, scan, *after)) return;
  CheckTokens(line, scan);
  if (scan.count == 1 && after->valueType[0] == '\0') {
    Add("name-only", Here(line, at, name.runLength),
        "the line gives only the name " + Quote(FullName(*after)) +
            ", so its row has no value type, and lookups pass over it");
  }
  if (write != fyl::kRowUpdated || earlier.line == 0) return;
  const std::string& earlierFile = definingFiles_[earlier.file];
  if (earlierFile == file && earlier.line == line.number) return;
  std::vector<std::string> changes = Changes(*before, *after);
  std::string shown = Quote(FullName(*after));
  Location where = Here(line, at, name.runLength);
  std::string earlierAt = Shown(earlierFile) + ":" + std::to_string(earlier.line);
  if (changes.empty()) {
    Add("duplicate-definition", where,
        shown + " repeats the definition at " + earlierAt + " and changes nothing");
    return;
  }
  std::string message =
      shown + " was defined at " + earlierAt + "; this line changes its " + Join(changes);
  std::vector<std::string> notes;
  if (before->falseFlag != after->falseFlag) {
    notes.push_back(
        "each definition line sets falseFlag anew, to 1 only when its flag is 'FALSE'");
  }
  bool overrides = !InIncludedFile() && earlierFile != file;
  if (overrides) {
    notes.push_back("a file's own definitions are applied after the files it includes");
  }
  if (!notes.empty()) {
    message += " (" + notes[0] + (notes.size() > 1 ? "; " + notes[1] : "") + ")";
  }
  Add(overrides ? "include-override" : "redefinition", where, message);
}

uint32_t DiagnosticsObserver::DefiningFile(const std::string& path) {
  if (definingFiles_.empty() || definingFiles_[definingFile_] != path) {
    auto known = std::find(definingFiles_.begin(), definingFiles_.end(), path);
    definingFile_ = static_cast<size_t>(known - definingFiles_.begin());
    if (known == definingFiles_.end()) definingFiles_.push_back(path);
  }
  return static_cast<uint32_t>(definingFile_);
}

void DiagnosticsObserver::CheckTokens(const fyl::Line& line,
                                      const fyl::DefinitionScan& scan) {
  for (int i = 0; i < scan.count && i < 9; ++i) {
    const fyl::ScannedToken& token = scan.tokens[i];
    size_t at = OffsetOf(line, token.text);
    std::string_view run(token.text, token.runLength);
    if (i > 0 && (run.compare(0, 2, "//") == 0 || run == "#")) {
      std::string rest = TrimRight(std::string(token.text, line.text + line.length));
      Add("inline-comment", Here(line, at, rest.size()),
          Quote(run.substr(0, 2) == "//" ? "//" : "#") +
              " starts no comment inside a line: comments are whole lines, so " +
              Quote(rest) + " is read from the " + kRoles[i] + " on");
      return;  // what follows comes of it
    }
    if (token.runLength > token.length) {
      std::string rest(token.text + token.length, token.runLength - token.length);
      std::string fate = i + 1 < 9 ? std::string("was read as the ") + kRoles[i + 1]
                                   : std::string("is dropped");
      if (token.width > 0) {
        Add("token-cut", Here(line, at + token.length, rest.size()),
            "token " + Quote(run) + " is longer than " + std::to_string(token.width) +
                " characters; its rest " + Quote(rest) + " " + fate);
      } else {
        Add("number-cut", Here(line, at + token.length, rest.size()),
            "number " + Quote(run) + " ends after " + Quote(TokenText(token)) +
                "; its rest " + Quote(rest) + " " + fate);
      }
    }
    if (token.saturated) {
      bool negative = token.text[0] == '-';
      Add("number-range", Here(line, at, token.length),
          "number " + Quote(TokenText(token)) +
              " is outside the 32-bit range; it was read as " +
              (negative ? "-2147483648" : "2147483647"));
    }
    if (i == 3 && token.length == 5) {
      std::string flag = TokenText(token);
      if (flag != "FALSE" && flag.size() == 5 && StartsWithNoCase(flag, "false")) {
        Location where = Here(line, at, token.length);
        Add("flag-case", where,
            "flag " + Quote(flag) +
                " is not 'FALSE' (the letter case counts), so it does not set falseFlag",
            {}, ReplaceFix(where, "FALSE", "write the flag 'FALSE' in capitals"));
      }
    }
  }
  if (scan.stop != nullptr && scan.count < 9) {
    size_t length = 0;
    while (length < scan.stopLength &&
           !fyl::IsSpace(static_cast<unsigned char>(scan.stop[length]))) {
      ++length;
    }
    std::string token(scan.stop, length);
    std::string dropped = TrimRight(std::string(scan.stop, scan.stopLength));
    size_t at = OffsetOf(line, scan.stop);
    if (token.compare(0, 2, "//") == 0 || token == "#") {
      Add("inline-comment", Here(line, at, dropped.size()),
          Quote(token.substr(0, 2) == "//" ? "//" : "#") +
              " starts no comment inside a line: comments are whole lines; " +
              Quote(dropped) +
              " is dropped here only because a number should stand "
              "where it starts");
      return;
    }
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
    if (rest == last.text + last.length) {  // told with the cut of the third text
      rest = last.text + last.runLength;
    }
    while (rest < end && fyl::IsSpace(static_cast<unsigned char>(*rest))) ++rest;
    std::string ignored = TrimRight(std::string(rest, end));
    // A "//" after all nine tokens is ignored as a comment would be.
    if (!ignored.empty() && ignored.compare(0, 2, "//") != 0) {
      Add("extra-tokens", Here(line, OffsetOf(line, rest), ignored.size()),
          Quote(ignored) +
              " after the third text is ignored: a line holds at most nine tokens, and "
              "a text cannot hold blanks");
    }
  }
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
}

}  // namespace fyl_tool
