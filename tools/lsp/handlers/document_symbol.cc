#include <map>
#include <vector>

#include "lsp/handlers/handlers.h"
#include "lsp/ranges.h"

namespace fyl_lsp {
namespace {

// Symbol kinds of the protocol.
enum { kSymbolFile = 1, kSymbolNamespace = 3, kSymbolConstant = 14, kSymbolKey = 20 };

struct Symbol {
  std::string name, detail;
  int kind;
  Json range, selection;
  std::vector<Symbol> children;
};

// Each symbol at its line: the include lines, the definitions and the
// binding lines with their items. Every range is taken on the line's text
// through the document's one line index.
std::map<int, Symbol> SymbolsByLine(const Document& document, PositionEncoding encoding) {
  const Analysis& analysis = document.analysis();
  const DocumentModel& model = analysis.model();
  const LineIndex& lines = document.lines();
  std::map<int, Symbol> byLine;
  auto range = [&](int line, const Span& span) {
    return RangeOnLine(lines.Line(line - 1), line - 1, span.start, span.end, encoding);
  };
  auto whole = [&](int line) {
    return TrimmedLineRange(lines.Line(line - 1), line - 1, encoding);
  };
  for (const auto& [line, include] : model.includes) {
    if (include.written.empty()) continue;
    byLine[line] = Symbol{include.written,
                          include.found.empty() ? "not found" : include.found,
                          kSymbolFile,
                          whole(line),
                          range(line, include.path),
                          {}};
  }
  for (const auto& [line, definition] : model.definitionLines) {
    // A name that is only a variant suffix defines nothing.
    if (definition.tokens.empty() || definition.key.empty() || definition.key[0] == '#')
      continue;
    byLine[line] = Symbol{definition.key,
                          definition.tokens.size() > 1 ? definition.tokens[1].text : "",
                          kSymbolConstant,
                          whole(line),
                          range(line, definition.tokens[0].span),
                          {}};
  }
  for (const auto& [line, binding] : model.bindings) {
    Symbol symbol{binding.bindingName,       binding.passes ? "passes the filter" : "",
                  kSymbolNamespace,          whole(line),
                  range(line, binding.name), {}};
    for (const ItemModel& item : binding.items) {
      std::string name = item.key.empty() ? item.written : item.key;
      if (name.empty()) continue;
      Json at = range(line, item.span);
      symbol.children.push_back(
          Symbol{name, item.key.empty() ? "passed over" : "", kSymbolKey, at, at, {}});
    }
    byLine[line] = std::move(symbol);
  }
  return byLine;
}

Json Hierarchical(Symbol& symbol) {
  Json out{{"name", std::move(symbol.name)},
           {"detail", std::move(symbol.detail)},
           {"kind", symbol.kind},
           {"range", std::move(symbol.range)},
           {"selectionRange", std::move(symbol.selection)}};
  if (symbol.children.empty()) return out;
  Json children = Json::array();
  for (Symbol& child : symbol.children) children.push_back(Hierarchical(child));
  out["children"] = std::move(children);
  return out;
}

}  // namespace

Json DocumentSymbol(Session& session, const Json& params) {
  Document* document = session.Analysed(params);
  if (document == nullptr) return Json::array();
  Json symbols = Json::array();
  std::map<int, Symbol> byLine = SymbolsByLine(*document, session.encoding);
  for (auto& entry : byLine) {
    Symbol& symbol = entry.second;
    if (session.hierarchicalSymbols) {
      symbols.push_back(Hierarchical(symbol));
      continue;
    }
    symbols.push_back(Json{
        {"name", symbol.name},
        {"kind", symbol.kind},
        {"location", {{"uri", document->uri()}, {"range", std::move(symbol.range)}}}});
    for (Symbol& child : symbol.children) {
      symbols.push_back(Json{
          {"name", child.name},
          {"kind", child.kind},
          {"containerName", symbol.name},
          {"location", {{"uri", document->uri()}, {"range", std::move(child.range)}}}});
    }
  }
  return symbols;
}

}  // namespace fyl_lsp
