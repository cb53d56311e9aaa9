#include "lsp/handlers/handlers.h"
#include "lsp/json_writer.h"
#include "lsp/ranges.h"

namespace fyl_lsp {

Reply Formatting(Session& session, const Json& params) {
  Document* document = session.Find(params);
  std::string formatted;
  if (document == nullptr || !document->Formatted(&formatted) ||
      formatted == document->text()) {
    return Json::array();
  }
  // The formatter keeps the lines and their ends, so an edit for each line
  // it changes says it all and leaves the rest of the buffer (marks, folds,
  // the cursor) alone.
  const std::string& text = document->text();
  const LineIndex& before = document->lines();
  LineIndex after(formatted);
  const PositionEncoding encoding = session.encoding;
  if (before.LineCount() == after.LineCount()) {
    JsonWriter edits;
    edits.BeginArray();
    bool same = true;
    for (int line = 0; line < before.LineCount() && same; ++line) {
      std::string_view was = before.Line(line), now = after.Line(line);
      // What follows the line up to the next one's start: its line end.
      size_t wasEnd =
          line + 1 < before.LineCount() ? before.LineStart(line + 1) : text.size();
      size_t nowEnd =
          line + 1 < after.LineCount() ? after.LineStart(line + 1) : formatted.size();
      std::string_view wasTail =
          std::string_view(text).substr(before.LineStart(line) + was.size(),
                                        wasEnd - before.LineStart(line) - was.size());
      std::string_view nowTail =
          std::string_view(formatted).substr(after.LineStart(line) + now.size(),
                                             nowEnd - after.LineStart(line) - now.size());
      same = wasTail == nowTail;
      if (was == now) continue;
      edits.BeginObject().Key("newText").String(now).Key("range");
      edits.Range(line, 0, line, CharacterCount(was, encoding)).EndObject();
    }
    edits.EndArray();
    if (same) return Reply::Text({edits.Take()});
  }
  int line;
  size_t character;
  before.End(encoding, &line, &character);
  return Json::array(
      {Json{{"range", {{"start", Position(0, 0)}, {"end", Position(line, character)}}},
            {"newText", formatted}}});
}

}  // namespace fyl_lsp
