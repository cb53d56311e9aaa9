// The diagnostics of definition lines: what the scan of a line and the row
// it wrote tell about it.

#include <string>
#include <vector>

#include "diagnostic_text.h"
#include "diagnostics.h"
#include "loaded_table.h"
#include "reader/token_scanner.h"
#include "text_escape.h"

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

std::string RunText(const fyl::ScannedToken& token) {
  return std::string(token.text, token.runLength);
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

void DiagnosticsObserver::DefinitionApplied(const fyl::Line& line,
                                            const fyl::DefinitionScan& scan,
                                            fyl::DefinitionWrite write,
                                            const fyl::DefinitionRow* before,
                                            const fyl::DefinitionRow* after) {
  Place here = At(line);
  RowHistory earlier = after != nullptr ? HistoryOf(FullName(*after)) : RowHistory();
  ReadRecorder::DefinitionApplied(line, scan, write, before, after);
  if (markerLines_.count({here.file, here.line}) != 0) return;
  if (write == fyl::kWriteFailed || scan.count == 0) return;  // failed, or a blank line
  std::string first = RunText(scan.tokens[0]);
  if (write == fyl::kDefinesNothing) {
    Warn(here, "defines-nothing",
         "this is not a comment, as '#' does not start the line; its first token " +
             Quote(first) + " leaves an empty name, so the line defines nothing");
    return;
  }
  bool indented =
      line.length > 0 && fyl::IsSpace(static_cast<unsigned char>(line.text[0]));
  if (indented && (first[0] == '#' || first.compare(0, 2, "//") == 0)) {
    Warn(here, "indented-comment",
         std::string("this is not a comment, as '") + (first[0] == '#' ? "#" : "//") +
             "' does not start the line; the line defines " + Quote(FullName(*after)));
    return;
  }
  CheckTokens(line, scan);
  if (write == fyl::kRowUpdated && earlier.defined.known() &&
      !SamePlace(earlier.defined, here)) {
    std::vector<std::string> changes = Changes(*before, *after);
    std::string name = Quote(FullName(*after));
    if (changes.empty()) {
      Warn(here, "duplicate",
           name + " repeats the definition at " + ToString(earlier.defined) +
               " and changes nothing");
    } else {
      std::string message = name + " was defined at " + ToString(earlier.defined) +
                            "; this line changes its " + Join(changes);
      std::vector<std::string> notes;
      if (before->falseFlag != after->falseFlag) {
        notes.push_back(
            "each definition line sets falseFlag anew, to 1 only when its "
            "flag is 'FALSE'");
      }
      if (!InIncludedFile() && earlier.defined.file != here.file) {
        notes.push_back(
            "a file's own definitions are applied after the files it includes");
      }
      if (!notes.empty()) {
        message += " (" + notes[0] + (notes.size() > 1 ? "; " + notes[1] : "") + ")";
      }
      Warn(here, "redefinition", message);
    }
  }
}

void DiagnosticsObserver::CheckTokens(const fyl::Line& line,
                                      const fyl::DefinitionScan& scan) {
  Place here = At(line);
  for (int i = 0; i < scan.count && i < 9; ++i) {
    const fyl::ScannedToken& token = scan.tokens[i];
    if (token.runLength > token.length) {
      std::string rest(token.text + token.length, token.runLength - token.length);
      std::string fate = i + 1 < 9 ? std::string("was read as the ") + kRoles[i + 1]
                                   : std::string("is dropped");
      if (token.width > 0) {
        Warn(here, "token-cut",
             "token " + Quote(RunText(token)) + " is longer than " +
                 std::to_string(token.width) + " characters; its rest " + Quote(rest) +
                 " " + fate);
      } else {
        Warn(here, "number-cut",
             "number " + Quote(RunText(token)) + " ends after " +
                 Quote(TokenText(token)) + "; its rest " + Quote(rest) + " " + fate);
      }
    }
    if (token.saturated) {
      bool negative = token.text[0] == '-';
      Warn(here, "number-range",
           "number " + Quote(TokenText(token)) +
               " is outside the 32-bit range; it was read as " +
               (negative ? "-2147483648" : "2147483647"));
    }
  }
  if (scan.stop != nullptr && scan.count < 9) {
    fyl::ScannedToken stopped = {scan.stop, 0, 0, 0, false};
    while (stopped.runLength < scan.stopLength &&
           !fyl::IsSpace(static_cast<unsigned char>(scan.stop[stopped.runLength]))) {
      ++stopped.runLength;
    }
    std::string token = RunText(stopped);
    std::string dropped(scan.stop, scan.stopLength);
    std::vector<std::string> unset(kRoles + scan.count, kRoles + 9);
    std::string message = std::string("the ") + kRoles[scan.count] + " " + Quote(token) +
                          " is not a number; the scan stops there";
    if (dropped != token) message += " and drops " + Quote(dropped);
    Warn(here, "not-a-number", message + ", so this line sets no " + Join(unset));
  }
  if (scan.rest != nullptr) {
    const char* rest = scan.rest;
    const char* end = scan.rest + scan.restLength;
    const fyl::ScannedToken& last = scan.tokens[8];
    if (rest == last.text + last.length) {  // told with the cut of the third text
      rest = last.text + last.runLength;
      while (rest < end && fyl::IsSpace(static_cast<unsigned char>(*rest))) ++rest;
    }
    if (rest < end) {
      Warn(here, "extra-tokens",
           Quote(std::string(rest, end)) +
               " after the third text is ignored: a line holds at most nine tokens, and "
               "a text cannot hold blanks");
    }
  }
  if (scan.count >= 6) {
    std::string valueType = TokenText(scan.tokens[1]);
    if (valueType != "FLOAT" && StartsWithNoCase(valueType, "FLOAT") &&
        valueType.size() == 5) {
      Warn(here, "float-case",
           "value type " + Quote(valueType) +
               " is not 'FLOAT' (the letter case counts), so its precision " +
               Quote(TokenText(scan.tokens[5])) + " is replaced by -1");
    }
  }
}

}  // namespace fyl_tool
