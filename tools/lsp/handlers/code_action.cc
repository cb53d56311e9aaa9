// textDocument/codeAction: the quick fixes of the findings whose published
// range meets the range asked about, each the finding's one fix (Fix,
// analysis/check.h) as a WorkspaceEdit, so that an editor applies the edits
// `fyl check --fix` would. A fix in an included file edits that file.

#include <map>
#include <vector>

#include "lsp/handlers/handlers.h"
#include "lsp/params.h"
#include "lsp/ranges.h"

namespace fyl_lsp {
namespace {

using Place = std::pair<int, size_t>;  // 0-based line, character

Place PlaceIn(const Json& position) {
  return {position.at("line").get<int>(), position.at("character").get<size_t>()};
}

// Whether the client asked for quick fixes: kinds are dotted, and each
// names the kinds under it ("" all of them).
bool WantsQuickFixes(const Json& params) {
  const Json context = params.value("context", Json::object());
  if (!context.is_object() || !context.contains("only")) return true;
  const Json& only = context["only"];
  if (!only.is_array()) throw BadParams{"'only' is not an array"};
  for (const Json& kind : only) {
    if (kind == "" || kind == "quickfix") return true;
  }
  return false;
}

class FixEdits {
 public:
  FixEdits(const Session& session, const Document& document)
      : session_(session), document_(document), analysis_(document.analysis()) {}

  // The WorkspaceEdit of `fix`; null when an edit stands in no file the
  // load read.
  Json Of(const fyl_tool::Fix& fix) {
    std::map<std::string, Json> changes;
    for (const fyl_tool::Edit& edit : fix.edits) {
      std::string_view first, last;
      if (!LineOf(edit.file, edit.line, &first) ||
          !LineOf(edit.file, edit.endLine, &last))
        return nullptr;
      Json range{{"start", PositionOf(edit.line, edit.column, first)},
                 {"end", PositionOf(edit.endLine, edit.endColumn, last)}};
      std::string uri =
          analysis_.IsDocument(edit.file) ? document_.uri() : session_.UriOf(edit.file);
      Json& edits = changes[uri];
      if (edits.is_null()) edits = Json::array();
      edits.push_back(Json{{"range", std::move(range)}, {"newText", edit.text}});
    }
    Json all = Json::object();
    for (auto& change : changes) all[change.first] = std::move(change.second);
    return Json{{"changes", std::move(all)}};
  }

 private:
  // Line `number` (from 1) of `file` as the load read it; the line after
  // the last is empty.
  bool LineOf(const std::string& file, int number, std::string_view* line) const {
    if (number < 1) return false;
    if (analysis_.IsDocument(file)) {
      *line = document_.lines().Line(number - 1);
      return number <= document_.lines().LineCount() + 1;
    }
    const fyl_tool::SourceFile* source = analysis_.IncludedFile(file);
    if (source == nullptr) return false;
    *line = source->Line(number);
    return number <= source->LineCount() + 1;
  }

  Json PositionOf(int number, int column, std::string_view line) const {
    size_t bytes = column > 1 ? static_cast<size_t>(column - 1) : 0;
    if (bytes > line.size()) bytes = line.size();
    return Position(number - 1, CharacterCount(line.substr(0, bytes), session_.encoding));
  }

  const Session& session_;
  const Document& document_;
  const Analysis& analysis_;
};

}  // namespace

Reply CodeAction(Session& session, const Json& params) {
  const Json& asked = Member(params, "range");
  const Place start = PositionIn(Member(asked, "start"));
  const Place end = PositionIn(Member(asked, "end"));
  const bool wanted = WantsQuickFixes(params);
  Document* document = session.Analysed(params);
  Json actions = Json::array();
  if (document == nullptr || !wanted) return actions;
  FixEdits edits(session, *document);
  for (const fyl_tool::Diagnostic& finding : document->analysis().findings()) {
    if (!finding.fix) continue;
    Json diagnostic = PublishedDiagnostic(session, *document, finding);
    const Place from = PlaceIn(diagnostic["range"]["start"]);
    const Place to = PlaceIn(diagnostic["range"]["end"]);
    if (to < start || end < from) continue;
    Json edit = edits.Of(*finding.fix);
    if (edit.is_null()) continue;
    std::string title = finding.fix->description;
    if (!title.empty() && title[0] >= 'a' && title[0] <= 'z')
      title[0] = title[0] - 'a' + 'A';
    actions.push_back(Json{{"title", title},
                           {"kind", "quickfix"},
                           {"diagnostics", Json::array({std::move(diagnostic)})},
                           {"isPreferred", true},
                           {"edit", std::move(edit)}});
  }
  return actions;
}

}  // namespace fyl_lsp
