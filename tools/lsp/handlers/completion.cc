#include <algorithm>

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
  int header = analysis.model().bindingsHeader();
  if (header == 0 || at.line <= header) return Json::array();
  std::string_view line = document->lines().Line(at.line - 1);
  if (line.empty() || line[0] == '#' || line.compare(0, 2, "//") == 0) {
    return Json::array();
  }
  size_t equals = line.find('=');
  if (equals == std::string::npos || at.column <= equals) return Json::array();
  // The item being written: from behind the last comma (or the "=") before
  // the cursor, leading whitespace left out.
  size_t start = line.find_last_of(',', at.column - 1);
  start = start == std::string::npos || start < equals ? equals + 1 : start + 1;
  while (start < at.column && fyl::IsSpace(static_cast<unsigned char>(line[start]))) {
    ++start;
  }
  if (line.find('"', equals) < at.column &&
      std::count(line.begin() + static_cast<long>(equals), line.begin() + at.column,
                 '"') %
              2 ==
          1) {
    return Json::array();  // inside a quoted item, which binds nothing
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
