#include "lsp/handlers/cursor.h"
#include "lsp/handlers/handlers.h"
#include "lsp/params.h"
#include "lsp/ranges.h"

namespace fyl_lsp {
namespace {

// The name token of a definition line, in an open document when the file
// is one (its buffer), else in the line's text as the load read it.
Json SiteLocation(const Session& session, const DefinitionSite& site) {
  const int line = site.place.line - 1;
  const Document* open = session.DocumentAt(site.place.file);
  std::string_view text =
      open != nullptr ? open->lines().Line(line) : std::string_view(site.head);
  return Json{{"uri", session.UriOf(site.place.file)},
              {"range", RangeOnLine(text, line, site.name.start, site.name.end,
                                    session.encoding)}};
}

}  // namespace

Reply Definition(Session& session, const Json& params) {
  std::pair<int, size_t> position = PositionOf(params);
  Document* document = session.Analysed(params);
  if (document == nullptr) return nullptr;
  const Analysis& analysis = document->analysis();
  const DocumentModel& model = analysis.model();
  Cursor at = CursorOf(document->lines(), position, session.encoding);
  std::string key;
  if (const IncludeModel* include = model.IncludeAt(at.line)) {
    if (include->found.empty()) return nullptr;
    return Json{{"uri", session.UriOf(std::string(include->found))},
                {"range", FileStartRange()}};
  }
  if (const DefinitionLineModel* line = model.DefinitionLineAt(at.line)) {
    const TokenList tokens = model.Tokens(*line);
    if (!tokens.empty() && Holds(tokens[0].span, at.column)) key = line->key;
  } else if (const BindingModel* binding = model.BindingAt(at.line)) {
    if (const ItemModel* item = Touched(model.Items(*binding), at.column, ItemSpan)) {
      key = item->key;
    }
  }
  DefinitionSite site;
  if (key.empty() || !analysis.DefinitionOf(key, &site)) return nullptr;
  return SiteLocation(session, site);
}

}  // namespace fyl_lsp
