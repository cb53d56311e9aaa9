#include "lsp/handlers/cursor.h"
#include "lsp/handlers/handlers.h"
#include "lsp/params.h"
#include "lsp/ranges.h"
#include "reader/token_scanner.h"

namespace fyl_lsp {

Reply Completion(Session& session, const Json& params) {
  std::pair<int, size_t> position = PositionOf(params);
  Document* document = session.Analysed(params);
  if (document == nullptr) return Json::array();
  const Analysis& analysis = document->analysis();
  Cursor at = CursorOf(document->lines(), position, session.encoding);
  // Only in the item list of a line the reader read as a binding line, as
  // the load read it, and not inside an item it passed over as quoted.
  const DocumentModel& model = analysis.model();
  const BindingModel* binding = model.BindingAt(at.line);
  if (binding == nullptr || at.column < binding->list.start) return Json::array();
  std::string_view line = document->lines().Line(at.line - 1);
  // The item being written: the one the cursor stands in or just behind;
  // else a new one at the cursor, when only separators stand between it
  // and the last item the reader read (or the list's start): text there
  // that the reader read no item from binds nothing.
  size_t start = at.column, read = binding->list.start;
  bool inItem = false;
  for (const ItemModel& item : model.Items(*binding)) {
    if (Holds(item.span, at.column)) {
      if (item.outcome == fyl::kItemQuoted) return Json::array();
      start = item.span.start;
      inItem = true;
    } else if (item.span.end < at.column && item.span.end > read) {
      read = item.span.end;
    }
  }
  if (!inItem) {
    for (size_t i = read; i < at.column && i < line.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if (!fyl::IsSpace(c) && c != ',' && c != '"') return Json::array();
    }
  }
  Json range = RangeOnLine(line, at.line - 1, start, at.column, session.encoding);
  Json items = Json::array();
  for (const auto& name : analysis.DefinedNames()) {
    items.push_back(Json{{"label", name.first},
                         {"kind", 21},  // Constant
                         {"detail", name.second},
                         {"filterText", name.first},
                         {"textEdit", {{"range", range}, {"newText", name.first}}}});
  }
  return Json{{"isIncomplete", false}, {"items", items}};
}

}  // namespace fyl_lsp
