// The diagnostics of the bindings section: binding lines, their names and
// their items, as the bindings pass read them.

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/diagnostic_text.h"
#include "analysis/diagnostics.h"
#include "analysis/fixes.h"
#include "analysis/loaded_table.h"
#include "analysis/text_escape.h"
#include "reader/binding_line.h"

namespace fyl_tool {
namespace {

bool IsWhitespace(char c) {
  return fyl::IsSpace(static_cast<unsigned char>(c));
}

}  // namespace

void DiagnosticsObserver::EndBindingLine() {
  if (binding_.open && binding_.items == 0 && !binding_.listStartTold) {
    Add("binding-empty", binding_.location,
        "binding " + Quote(binding_.name) + " lists no items, so it binds nothing");
  }
  binding_.open = false;
}

void DiagnosticsObserver::BindingLineRead(const fyl::Line& line,
                                          const fyl::BindingLine* binding,
                                          fyl::BindingLineProblem problem, bool passes,
                                          const fyl::BindingSpans& spans) {
  ReadRecorder::BindingLineRead(line, binding, problem, passes, spans);
  std::string text = LineText(line);
  if (binding == nullptr) {
    const char* why = problem == fyl::kBindingLineNoEquals ? "it has no '='"
                      : problem == fyl::kBindingLineNothingBefore
                          ? "nothing stands before its '='"
                          : "nothing stands after its '='";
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
  binding_.open = true;
  binding_.location = Here(line, 0, spans.equals);
  binding_.name = name;
  binding_.items = 0;
  binding_.listStartTold = false;
  size_t start = LeadingSpace(name);
  if (start > 0) {
    std::string bare = Quote(name.substr(start));
    Add("binding-name-space", Here(line, 0, start),
        "binding name " + Quote(name) +
            " starts with whitespace, which belongs to the name: it is not " + bare +
            ", and passes no filter list that names " + bare,
        {}, UnindentFix(line, start, "remove the whitespace before the binding name"));
  }
  size_t blank = name.find_first_of(" \t\v\f\r", start);
  if (blank != std::string::npos && !binding->nameTooLong) {
    Add("binding-name-blank", Here(line, blank, 1),
        "binding name " + Quote(name) +
            " holds a blank, so it is one name, not several: it passes only the filter "
            "list that is exactly " +
            Quote(name));
  }
  if (binding->nameTooLong) {
    Add("binding-name-long", Here(line, 0, std::min<size_t>(spans.equals, 63)),
        "binding name " + Quote(text.substr(0, spans.name.end)) +
            " is longer than 63 characters, so the binding never passes the filter");
  }
  const char* items = binding->items;
  if (items < binding->itemsEnd && (*items == ',' || *items == '"')) {
    binding_.listStartTold = true;
    Add("item-list-start", Here(line, spans.items.start, 1),
        std::string("the item list starts with ") +
            (*items == ',' ? "a comma" : "a double quote") +
            ", and a list that starts with a comma or a double quote binds nothing: "
            "none of the items of this line is bound");
  }
}

bool DiagnosticsObserver::CheckItem(std::string_view item, size_t offset,
                                    const fyl::DefinitionRow* row) {
  // Most items hold none of what is looked for below.
  auto plain = [](char c) {
    return c != '/' && c != '[' && c != ']' && c != ' ' && c != '\t' && c != '\v' &&
           c != '\f' && c != '\r';
  };
  if (std::all_of(item.begin(), item.end(), plain)) return false;
  // What the item binds, for the messages.
  auto bound = [row] { return row != nullptr ? Column(row->name) : std::string(); };
  const Location& line = binding_.location;
  auto at = [&](size_t from, size_t length) {
    return Location{line.file, line.line, static_cast<int>(offset + from) + 1,
                    static_cast<int>(offset + from + length) + 1};
  };
  size_t comment = item.find("//");
  if (comment != std::string::npos) {
    Add("inline-comment", at(comment, item.size() - comment),
        "'//' starts no comment in a binding line: the item " + Quote(item) +
            " is bound as written");
    return true;
  }
  size_t blank = item.find_first_of(" \t\v\f\r");
  if (blank != std::string::npos) {
    size_t after = blank;
    while (after < item.size() && IsWhitespace(item[after])) ++after;
    if (item[blank - 1] == '.' || item[after] == '.') {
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

void DiagnosticsObserver::BindingItem(const char* text, size_t length,
                                      fyl::BindingItemOutcome outcome,
                                      const fyl::DefinitionRow* row,
                                      const fyl::ItemSpans& spans) {
  ReadRecorder::BindingItem(text, length, outcome, row, spans);
  ++binding_.items;
  std::string_view item(text, length);
  while (!item.empty() && IsWhitespace(item.back())) item.remove_suffix(1);
  const size_t offset = spans.written.start;
  const Location& line = binding_.location;
  const int column = static_cast<int>(offset) + 1;
  const int endColumn = static_cast<int>(offset + item.size()) + 1;
  auto at = [&] { return Location{line.file, line.line, column, endColumn}; };
  switch (outcome) {
    case fyl::kItemQuoted:
      Add("item-quoted", Location{line.file, line.line, column - 1, endColumn + 1},
          "binding item " + Quote("\"" + std::string(item) + "\"") +
              " is quoted, so it is passed over");
      return;
    case fyl::kItemTooLong:
      Add("item-long", at(),
          "binding item " + Quote(item) +
              " is longer than 63 characters, so it is passed over");
      return;
    case fyl::kItemOnlyVariant:
      Add("item-variant", at(),
          "binding item " + Quote(item) +
              " is only a variant suffix, so it is passed over");
      return;
    case fyl::kItemMadeRow:
    case fyl::kItemCounted:
    case fyl::kItemNotCounted:
      if (row == nullptr) return;
      if (CheckItem(item, offset, row)) return;
      if (row->name[0] == '\0') {
        Add("item-empty", at(),
            "binding item " + Quote(item) +
                " leaves an empty name once its bracketed qualifiers are removed; it "
                "binds the empty name");
        return;
      }
      boundNames_.Add(ColumnView(row->name), ColumnView(row->variant), line.file,
                      line.line, column, endColumn,
                      ThroughInclude() ? &include_ : nullptr);
      return;
    case fyl::kItemStoreFailed:
      return;
  }
}

}  // namespace fyl_tool
