// The diagnostics of the bindings section: binding lines, their names and
// their items, as the bindings pass read them.

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/diagnostic_text.h"
#include "analysis/diagnostics.h"
#include "analysis/fixes.h"
#include "analysis/loaded_table.h"
#include "analysis/name_parts.h"
#include "analysis/text_escape.h"
#include "analysis/unicode_spaces.h"
#include "reader/binding_line.h"

namespace fyl_tool {
namespace {

// The cast keeps a byte from 0x80 up from reaching fyl::IsSpace as a negative number where char is
// signed.
bool IsWhitespace(char c) {
  return fyl::IsSpace(static_cast<unsigned char>(c));
}

// `item` with what the loader strips from the first `nameLength` bytes (the
// name before its variant suffix) blotted out by 0x01 bytes, place for
// place: its bracketed qualifiers, and all after a "[" left open
// (StripBrackets). What stands there never reaches the bound name.
std::string Unbracketed(std::string_view item, size_t nameLength) {
  // The copy keeps the length of `item`, so a position found in it is the same position in the
  // item, which the callers count on for columns. With "A[2].B" and a `nameLength` of 6, bytes 1
  // to 3 become 0x01 and "A", "." and "B" stay where they are.
  std::string kept(item);
  bool inside = false;
  for (size_t i = 0; i < nameLength && i < kept.size(); ++i) {
    if (inside || kept[i] == '[') {
      // The state is taken from the byte before it is overwritten. The closing "]" is blotted out
      // too, and a second "[" inside brackets leaves the state as it is.
      inside = kept[i] != ']';
      kept[i] = '\x01';
    }
  }
  return kept;
}

// The size of a binding name or an item that is too long, for a message:
// "is longer than 63 characters", or "is 64 bytes (62 characters), more
// than the 63 bytes the loader takes" of a text with characters of several
// bytes.
std::string TooLong(std::string_view text) {
  // Comparing the finished text tells whether SizeText gave a plain character count; any other
  // wording means that bytes and characters differ, and then both are shown.
  std::string size = SizeText(text);
  if (size == std::to_string(text.size()) + " characters")
    return "is longer than 63 characters";
  return "is " + size + ", more than the 63 bytes the loader takes";
}

// How long a name or item is with the whitespace the loader counts in: "65",
// or "65 bytes" when `text` holds characters of several bytes.
std::string PaddedSize(std::string_view text, size_t padded) {
  // `padded` counts bytes, so the unit has to be said as soon as one character takes more than one
  // byte.
  bool bytes = CharacterCount(text) != text.size();
  return std::to_string(padded) + (bytes ? " bytes" : "");
}

// `text` without the Unicode spaces at its ends, which a reader takes for
// blanks.
std::string_view TrimUnicodeSpaces(std::string_view text) {
  // The result is a view into the caller's text, which must outlive it.
  while (!text.empty() && UnicodeSpaceAt(text, 0) != nullptr)
    text.remove_prefix(UnicodeSpaceAt(text, 0)->length);
  // UnicodeSpaceAt reads forward from the first byte of a character, so the end is searched by
  // trying a start 2 and then 3 bytes back. A match counts only if its length reaches exactly to
  // the end; otherwise bytes of something else would be cut off with it. The loop repeats until a
  // pass removes nothing.
  for (bool more = true; more;) {
    more = false;
    for (size_t back = 2; back <= 3 && back <= text.size(); ++back) {
      const UnicodeSpace* last = UnicodeSpaceAt(text, text.size() - back);
      if (last != nullptr && last->length == back) {
        text.remove_suffix(back);
        more = true;
        break;
      }
    }
  }
  return text;
}

}  // namespace

// Works on the state that BindingLineRead sets up and BindingItem counts in. A list that starts
// with a comma or a double quote has been told already, so its lack of items is not told a second
// time. Clearing `open` makes another call before the next binding line do nothing.
void DiagnosticsObserver::EndBindingLine() {
  if (binding_.open && binding_.items == 0 && !binding_.listStartTold) {
    Add("binding-empty", binding_.location,
        "binding " + Quote(binding_.name) + " lists no items, so it binds nothing");
  }
  binding_.open = false;
}

// Looks for two forms of a line that does not scan and that have a finding of their own. True
// means the line has been told, and BindingLineRead then leaves out its general "binding-no-scan".
bool DiagnosticsObserver::CheckNoScanForm(const fyl::Line& line,
                                          const std::string& text) {
  const std::string trimmed = TrimRight(text);
  // The header form must be as long as the whole trimmed line; a line with more text after it goes
  // on to the checks below.
  if (HeaderForm(trimmed) == trimmed.size()) {
    std::string first =
        headerLine_ > 0 ? ", at line " + std::to_string(headerLine_) : std::string();
    const Location at = Here(line, 0, trimmed.size());
    // The edit runs to column 1 of the next line, so the line end goes with the text and no empty
    // line stays behind.
    Add("header-repeated", at,
        Quote(trimmed) + " stands after the bindings header" + first +
            ": every line after that one is a binding line, and this one does not scan, "
            "so it is ignored",
        {}, Fix{"remove the line", {Edit{at.file, at.line, 1, at.line + 1, 1, ""}}});
    return true;
  }
  // "NAME: ITEMS", as other formats write a mapping.
  const size_t colon = trimmed.find(':');
  // Something must stand on both sides of the colon, and no "=" anywhere. "PLANT:" has its colon
  // at 5 and a size of 6, so it is left to the general message.
  if (colon == std::string::npos || colon == 0 || colon + 1 >= trimmed.size() ||
      trimmed.find('=') != std::string::npos) {
    return false;
  }
  const std::string name = TrimRight(trimmed.substr(0, colon));
  // Only one word before the colon is taken for a name. TrimRight leaves whitespace at the front
  // in place, so an indented line is refused here as well.
  if (name.empty() || name.find_first_of(" \t\v\f\r") != std::string::npos) {
    return false;
  }
  // Only the colon is marked and replaced, so the blanks around it stay: "PLANT: Boiler.Temp"
  // becomes "PLANT= Boiler.Temp".
  const Location at = Here(line, colon, 1);
  Add("binding-separator", at,
      "':' is no separator of the format: a binding line is 'NAME = ITEMS', so this "
      "line, which has no '=', binds nothing and is ignored",
      {},
      Fix{"write '=' for ':'",
          {Edit{at.file, at.line, at.column, at.line, at.endColumn, "="}}});
  return true;
}

// Tells what is wrong with the line up to the start of its item list, and sets up `binding_`,
// which BindingItem and EndBindingLine then work from. A null `binding` means that the line did
// not scan; `problem` then says why.
void DiagnosticsObserver::BindingLineRead(const fyl::Line& line,
                                          const fyl::BindingLine* binding,
                                          fyl::BindingLineProblem problem, bool passes,
                                          const fyl::BindingSpans& spans) {
  // The recorder is called first, because the paths below return early and it must still get those
  // lines.
  ReadRecorder::BindingLineRead(line, binding, problem, passes, spans);
  std::string text = LineText(line);
  if (binding == nullptr) {
    if (CheckNoScanForm(line, text)) return;
    const char* why = problem == fyl::kBindingLineNoEquals ? "it has no '='"
                      : problem == fyl::kBindingLineNothingBefore
                          ? "nothing stands before its '='"
                          : "nothing stands after its '='";
    // At most one note is added. The include form is tested first, since such a line holds a blank
    // too and would otherwise get the hint about definition lines.
    std::vector<Note> notes;
    if (text.compare(0, 9, "[INCLUDE ") == 0) {
      notes.push_back(
          Note{Location(), "include lines count only before the '[BINDINGS]' line"});
    } else if (problem == fyl::kBindingLineNoEquals &&
               text.find_first_of(" \t") != std::string::npos) {
      notes.push_back(Note{Location(),
                           "definition lines stand before the '[BINDINGS]' line; every "
                           "line after it is a binding line"});
    }
    Add("binding-no-scan", Here(line, 0, TrimRight(text).size()),
        "binding line " + Quote(TrimRight(text)) + " does not scan: " + why +
            "; it is ignored",
        notes);
    return;
  }
  std::string name = binding->name;
  bindingNames_.insert(name);
  // All of this is set anew for each line that scans, so that no count or flag of the line before
  // carries over. The file and line number in `location` also serve for every finding on the
  // items, and `lineLength` lets BindingItem rebuild the whole line.
  binding_.open = true;
  binding_.location = Here(line, 0, spans.equals);
  binding_.name = name;
  binding_.items = 0;
  binding_.listStartTold = false;
  binding_.lineLength = line.length;
  binding_.separatorTold = false;
  const size_t equals = spans.equals;
  // The line is split at its first "=", so the second character falls to the items. In "PLANT =>
  // Boiler.Temp" the "=" is at 6 and the ">" at 7, and the first item reads "> Boiler.Temp".
  if (equals + 1 < text.size() && (text[equals + 1] == '>' || text[equals + 1] == '=')) {
    std::string first = text.substr(spans.items.start);
    first = TrimRight(first.substr(0, first.find(',')));
    const Location at = Here(line, equals, 2);
    binding_.separatorTold = true;
    Add("binding-separator", at,
        Quote(text.substr(equals, 2)) +
            " is no separator of the format: a binding line is 'NAME = ITEMS', split at "
            "its first '=', so the first item of this line is " +
            Quote(first),
        {},
        Fix{"write '=' alone",
            {Edit{at.file, at.line, at.column, at.line, at.endColumn, "="}}});
  }
  size_t start = LeadingSpace(name);
  // Nothing is stripped from a binding name, hence the 0. The result is not used: the checks that
  // follow look for other faults of the name and run either way.
  CheckBindingSpace(line, 0, spans.name.end, 0, false,
                    [&] { return std::string(text.substr(0, spans.name.end)); });
  if (start > 0) {
    std::string bare = Quote(name.substr(start));
    Add("binding-name-space", Here(line, 0, start),
        "binding name " + Quote(name) +
            " starts with whitespace, which belongs to the name: it is not " + bare +
            ", and passes no filter list that names " + bare,
        {}, UnindentFix(line, start, "remove the whitespace before the binding name"));
  }
  // The search starts after the leading whitespace, which has its own finding above. A name that
  // is too long is left out, because this message says which filter list it passes, while the one
  // below says it passes none.
  size_t blank = name.find_first_of(" \t\v\f\r", start);
  if (blank != std::string::npos && !binding->nameTooLong) {
    Add("binding-name-blank", Here(line, blank, 1),
        "binding name " + Quote(name) +
            " holds a blank, so it is one name, not several: it passes only the filter "
            "list that is exactly " +
            Quote(name));
  }
  if (binding->nameTooLong) {
    std::string written = text.substr(0, spans.name.end);
    size_t padding = spans.equals - spans.name.end;
    // The name alone would fit. With 60 characters and 5 blanks before the "=", `spans.equals` is
    // 65, and that is the length the loader measures.
    if (written.size() <= 63) {
      // The loader cuts what stands before the "=" before it trims it: the
      // whitespace in front of the "=" made the name too long.
      bool blank = written.size() + 1 <= 63;
      // One blank is kept before the "=" where it still fits: a name of 62 bytes keeps it, since
      // 62 + 1 is 63, and one of 63 bytes loses it. The end column is that of the "=", which is
      // not part of the range.
      Fix fix{"remove the whitespace before '='",
              {Edit{ShownFile(), line.number, static_cast<int>(spans.name.end) + 1,
                    line.number, static_cast<int>(spans.equals) + 1, blank ? " " : ""}}};
      Add("binding-name-long", Here(line, spans.name.end, padding),
          "binding name " + Quote(written) + " is " + SizeText(written) +
              ", but the loader measures it before it trims the whitespace before its "
              "'=': with that whitespace it is " +
              PaddedSize(written, spans.equals) +
              ", more than 63, so the binding never passes the filter",
          {}, fix);
    } else {
      Add("binding-name-long", Here(line, 0, std::min<size_t>(spans.equals, 63)),
          "binding name " + Quote(written) + " " + TooLong(written) +
              ", so the binding never passes the filter");
    }
  }
  const char* items = binding->items;
  if (items < binding->itemsEnd && (*items == ',' || *items == '"')) {
    // Keeps EndBindingLine from adding "binding-empty" for the same line.
    binding_.listStartTold = true;
    Add("item-list-start", Here(line, spans.items.start, 1),
        std::string("the item list starts with ") +
            (*items == ',' ? "a comma" : "a double quote") +
            ", and a list that starts with a comma or a double quote binds nothing: "
            "none of the items of this line is bound");
  }
}

// Looks at the item as written for a comment, then blanks, then brackets, and stops at the first
// finding. `offset` is the place of the item in its line and `nameLength` the bytes before its
// variant. True tells BindingItem that the item has been dealt with.
bool DiagnosticsObserver::CheckItem(std::string_view item, size_t offset,
                                    size_t nameLength, const fyl::DefinitionRow* row) {
  // Most items hold none of what is looked for below.
  auto plain = [](char c) {
    // This list must hold every byte the checks below look for; one that is missing would let an
    // item skip its check. A single "/" is enough to go on, though only "//" is told.
    return c != '/' && c != ';' && c != '[' && c != ']' && c != ' ' && c != '\t' &&
           c != '\v' && c != '\f' && c != '\r';
  };
  if (std::all_of(item.begin(), item.end(), plain)) return false;
  // What the item binds, for the messages.
  auto bound = [row] { return row != nullptr ? Column(row->name) : std::string(); };
  const Location& line = binding_.location;
  // Turns a byte place within the item into 1-based columns, the end column being the one after
  // the last byte.
  auto at = [&](size_t from, size_t length) {
    return Location{line.file, line.line, static_cast<int>(offset + from) + 1,
                    static_cast<int>(offset + from + length) + 1};
  };
  // Blanks, a "//" and a ";" inside brackets are stripped with them.
  const std::string bare = Unbracketed(item, nameLength);
  // npos is the largest size_t, so the minimum is whichever mark comes first, and is npos only
  // when there is neither.
  size_t comment = std::min(bare.find("//"), bare.find(';'));
  if (comment != std::string::npos) {
    Add("inline-comment", at(comment, item.size() - comment),
        Quote(item[comment] == ';' ? ";" : "//") +
            " starts no comment in a binding line: the item " + Quote(item) +
            " is bound as written");
    return true;
  }
  size_t blank = bare.find_first_of(" \t\v\f\r");
  if (blank != std::string::npos) {
    size_t after = blank;
    while (after < item.size() && IsWhitespace(item[after])) ++after;
    // `blank` and `after` are the bytes around the whole run of blanks. "Boiler. Temp" has `blank`
    // 7 and `after` 8, and byte 6 is the dot; "A B" has no dot on either side and is taken for two
    // items. This needs an item with no whitespace at its ends: BindingItem trims the end, and a
    // blank at the start would make `blank - 1` wrap around.
    if (bare[blank - 1] == '.' || bare[after] == '.') {
      std::string joined;
      for (char c : bound()) {
        if (!IsWhitespace(c)) joined += c;
      }
      Add("item-space-dot", at(blank, after - blank),
          "binding item " + Quote(item) +
              " has blanks around a dot; blanks belong to the item, so it binds " +
              Quote(bound()) + ", not " + Quote(joined));
    } else {
      // A comma inside brackets would end the item there: no repair then.
      std::string_view before = item.substr(0, blank);
      // Brackets in the name are blotted out in `bare`, so a blank found there stands outside
      // them. This test matters for a blank past `nameLength`, where nothing is blotted out.
      size_t open = before.rfind('[');
      bool bracketed = open != std::string_view::npos &&
                       before.find(']', open) == std::string_view::npos;
      std::optional<Fix> fix;
      if (!bracketed) {
        fix =
            ReplaceFix(at(blank, after - blank), ", ", "separate the items with a comma");
      }
      Add("item-missing-comma", at(blank, after - blank),
          "binding item " + Quote(item) +
              " holds a blank, so it is one item that binds " + Quote(bound()) +
              ": is a comma missing between " + Quote(item.substr(0, blank)) + " and " +
              Quote(item.substr(after)) + "?",
          {}, fix);
    }
    return true;
  }
  // This pass reads the item itself, as the brackets are gone from `bare`, and it covers the
  // variant too.
  bool inside = false;
  for (size_t i = 0; i < item.size(); ++i) {
    if (item[i] == '[') {
      if (inside) {
        Add("item-bracket", at(i, 1),
            "binding item " + Quote(item) +
                " has a '[' inside brackets: brackets do not nest, so it binds " +
                Quote(bound()));
        return true;
      }
      // An opening bracket is accepted only if a "]" follows, so none can still be open when the
      // loop ends. "A[1[2" is therefore told as unclosed at its first "[", and "A[1[2]" as nested
      // at its second.
      if (item.find(']', i) == std::string::npos) {
        Add("item-bracket", at(i, item.size() - i),
            "binding item " + Quote(item) +
                " has an unclosed '[': everything from it on is dropped, so it binds " +
                Quote(bound()));
        return true;
      }
      inside = true;
    } else if (item[i] == ']') {
      if (!inside) {
        Add("item-bracket", at(i, 1),
            "binding item " + Quote(item) +
                " has a ']' with no '[' before it, which stays in the name " +
                Quote(bound()));
        return true;
      }
      inside = false;
    }
  }
  return false;
}

// Each item is counted before its outcome is looked at, so one that is passed over still keeps
// EndBindingLine from calling the binding empty. An item gets at most one finding here.
void DiagnosticsObserver::BindingItem(const char* text, size_t length,
                                      fyl::BindingItemOutcome outcome,
                                      const fyl::DefinitionRow* row,
                                      const fyl::ItemSpans& spans) {
  ReadRecorder::BindingItem(text, length, outcome, row, spans);
  // What "=>" or "==" left of the first item is told with the separator.
  if (++binding_.items == 1 && binding_.separatorTold) return;
  // `item` loses the whitespace at its end while `length` keeps counting it; the too-long case
  // needs both sizes.
  std::string_view item(text, length);
  while (!item.empty() && IsWhitespace(item.back())) item.remove_suffix(1);
  const size_t offset = spans.written.start;
  const Location& line = binding_.location;
  const int column = static_cast<int>(offset) + 1;
  const int endColumn = static_cast<int>(offset + item.size()) + 1;
  auto at = [&] { return Location{line.file, line.line, column, endColumn}; };
  switch (outcome) {
    case fyl::kItemQuoted:
      // The quotes stand outside `text`, so the range is widened by one column on each side to
      // take them in.
      Add("item-quoted", Location{line.file, line.line, column - 1, endColumn + 1},
          "binding item " + Quote("\"" + std::string(item) + "\"") +
              " is quoted, so it is passed over");
      return;
    case fyl::kItemTooLong: {
      // An item of 60 bytes followed by 5 blanks has a `length` of 65. The mark and the edit cover
      // just those 5 blanks.
      if (item.size() <= 63) {
        // The loader measures the item before it trims the whitespace that
        // stands after it.
        const int padEnd = static_cast<int>(offset + length) + 1;
        Fix fix{"remove the whitespace after the item",
                {Edit{line.file, line.line, endColumn, line.line, padEnd, ""}}};
        Add("item-long", Location{line.file, line.line, endColumn, padEnd},
            "binding item " + Quote(item) + " is " + SizeText(item) +
                ", but the loader measures it before it trims the whitespace after it: "
                "with that whitespace it is " +
                PaddedSize(item, length) + ", more than 63, so it is passed over",
            {}, fix);
        return;
      }
      Add("item-long", at(),
          "binding item " + Quote(item) + " " + TooLong(item) + ", so it is passed over");
      return;
    }
    case fyl::kItemOnlyVariant:
      Add("item-variant", at(),
          "binding item " + Quote(item) +
              " is only a variant suffix, so it is passed over");
      return;
    case fyl::kItemMadeRow:
    case fyl::kItemCounted:
    case fyl::kItemNotCounted: {
      // Without a row there is no bound name to compare the item with.
      if (row == nullptr) return;
      // Steps back from the item to the start of its line. This holds only while `text` points
      // into the line's own buffer and `offset` is its place there.
      fyl::Line whole{text - offset, binding_.lineLength, false, line.line};
      if (CheckBindingSpace(whole, offset, spans.variant.end, spans.name.end - offset,
                            true, [row] { return FullName(*row); }))
        return;
      // The order decides which finding an item gets, since each check that tells one returns.
      // Only an item that passes them all is added to `boundNames_` at the end, so an item told
      // here is not also reported as an unknown name.
      if (CheckItem(item, offset, spans.name.end - offset, row)) return;
      if (row->name[0] == '\0') {
        Add("item-empty", at(),
            "binding item " + Quote(item) +
                " leaves an empty name once its bracketed qualifiers are removed; it "
                "binds the empty name");
        return;
      }
      std::string_view bound = ColumnView(row->name);
      size_t dot = EmptyPartDot(bound);
      if (dot != std::string_view::npos) {
        // Without brackets the item is bound as written; with them the loader
        // tidies the dots, and only one at the end is left.
        bool brackets = spans.qualifiers.end > spans.qualifiers.start;
        // Two dots in a row are marked together, a dot at either end alone. For "A..B" the dot is
        // at 1, and 2 is less than the size of 4, so the width is 2.
        size_t width = dot > 0 && dot + 1 < bound.size() ? 2 : 1;
        // Places in the bound name match columns only when the item is bound as written. With
        // brackets the two differ, so the whole item is marked.
        Add("empty-name-part",
            brackets ? at()
                     : Location{line.file, line.line, column + static_cast<int>(dot),
                                column + static_cast<int>(dot + width)},
            "binding item " + Quote(item) + " binds " + Quote(FullName(*row)) +
                (dot == 0                  ? ", which starts with a dot"
                 : dot + 1 == bound.size() ? ", which ends with a dot"
                                           : ", which has two dots in a row") +
                (brackets ? "" : " (only an item with brackets has its dots tidied)") +
                ": one of its dotted parts is empty, so it is not " +
                Quote(WithoutEmptyParts(bound) + Column(row->variant)));
        return;
      }
      boundNames_.Add(ColumnView(row->name), ColumnView(row->variant), line.file,
                      line.line, column, endColumn,
                      ThroughInclude() ? &include_ : nullptr);
      return;
    }
    case fyl::kItemStoreFailed:
      return;
  }
}

// Tells the first Unicode space in the bytes `from` to `to` of the line that reaches the bound
// name. `stripped` is counted from `from` and limits where brackets are blotted out. `name` is
// called only once a space is found, so ordinary lines do not pay for building it.
bool DiagnosticsObserver::CheckBindingSpace(const fyl::Line& line, size_t from, size_t to,
                                            size_t stripped, bool item,
                                            const std::function<std::string()>& name) {
  std::string_view text(line.text, std::min(to, line.length));
  // What is stripped off leaves no byte that was not there, and what is
  // bound is made only for the message.
  if (from >= text.size() || FirstNonAscii(text, from) == std::string_view::npos) {
    return false;
  }
  // The blotted copy decides which bytes count, while the space itself is read from the untouched
  // text at the same place. Blotted bytes are 0x01 and so fall under the ASCII test below.
  std::string bare = Unbracketed(text.substr(from), stripped);
  for (size_t i = 0; i < bare.size(); ++i) {
    if (static_cast<unsigned char>(bare[i]) < 0x80) continue;
    const UnicodeSpace* space = UnicodeSpaceAt(text, from + i);
    if (space == nullptr) continue;
    const std::string bound = name();
    std::string_view trimmed = TrimUnicodeSpaces(bound);
    std::string message = SpaceName(*space) + " is no whitespace to the loader, so ";
    // Trimming the whole bound name tells where the space stands. A no-break space before "PLANT"
    // makes 7 bytes that trim to 5, so the message can name what was probably meant; a space in
    // the middle leaves the size unchanged.
    if (trimmed.size() < bound.size()) {
      message += (item ? "the item binds " : "the binding name is ") + Quote(bound) +
                 ", not " + Quote(trimmed);
      if (!item) message += ", and passes no filter list that names " + Quote(trimmed);
    } else {
      message += item ? "it stays inside the item, which binds " + Quote(bound)
                      : "it stays inside the binding name " + Quote(bound);
    }
    Add("unicode-space", Here(line, from + i, space->length), message);
    return true;
  }
  return false;
}

}  // namespace fyl_tool
