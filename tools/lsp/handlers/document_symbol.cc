#include <climits>

#include "lsp/handlers/handlers.h"
#include "lsp/json_writer.h"
#include "lsp/ranges.h"

namespace fyl_lsp {
namespace {

// Symbol kinds of the protocol.
enum { kSymbolFile = 1, kSymbolNamespace = 3, kSymbolConstant = 14, kSymbolKey = 20 };

// The symbols of one document, written as JSON text in line order: the
// include lines, the definitions and the binding lines with their items.
// Every range is taken on the line's text through the document's one line
// index.
class SymbolWriter {
 public:
  SymbolWriter(const Document& document, const Session& session)
      : document_(document),
        model_(document.analysis().model()),
        encoding_(session.encoding),
        hierarchical_(session.hierarchicalSymbols) {}

  std::string Write() {
    const auto& includes = model_.includes();
    const auto& definitions = model_.definitionLines();
    const auto& bindings = model_.bindings();
    out_.Reserve(definitions.size() * (hierarchical_ ? 200 : 160 + uri().size()));
    out_.BeginArray();
    size_t i = 0, d = 0, b = 0;
    auto lineOf = [](const auto& records, size_t at) {
      return at < records.size() ? records[at].line : INT_MAX;
    };
    for (;;) {
      const int line =
          std::min({lineOf(includes, i), lineOf(definitions, d), lineOf(bindings, b)});
      if (line == INT_MAX) break;
      // One symbol a line; a binding line's before a definition's before an
      // include's, should a line be told as two.
      if (lineOf(bindings, b) == line) {
        Binding(bindings[b]);
      } else if (lineOf(definitions, d) == line) {
        Definition(definitions[d]);
      } else {
        Include(includes[i]);
      }
      while (lineOf(includes, i) == line) ++i;
      while (lineOf(definitions, d) == line) ++d;
      while (lineOf(bindings, b) == line) ++b;
    }
    out_.EndArray();
    return out_.Take();
  }

 private:
  struct Range {
    int line;
    size_t first, last;
  };

  const std::string& uri() const { return document_.uri(); }

  Range On(int line, const Span& span) {
    Range range{line - 1, 0, 0};
    CharactersOnLine(document_.lines().Line(line - 1), span.start, span.end, encoding_,
                     &range.first, &range.last);
    return range;
  }
  Range Whole(int line) {
    return On(line, TrimmedSpan(document_.lines().Line(line - 1)));
  }
  void Put(const Range& range) {
    out_.Range(range.line, range.first, range.line, range.last);
  }

  void Include(const IncludeModel& include) {
    if (include.written.empty()) return;
    Leaf(include.written, include.found.empty() ? "not found" : include.found,
         kSymbolFile, Whole(include.line), On(include.line, include.path));
  }

  void Definition(const DefinitionLineModel& definition) {
    // A name that is only a variant suffix defines nothing.
    const TokenList tokens = model_.Tokens(definition);
    if (tokens.empty() || definition.key.empty() || definition.key[0] == '#') return;
    Leaf(definition.key, tokens.size() > 1 ? tokens[1].text : std::string_view(),
         kSymbolConstant, Whole(definition.line), On(definition.line, tokens[0].span));
  }

  // A symbol without children, flat or not.
  void Leaf(std::string_view name, std::string_view detail, int kind, const Range& whole,
            const Range& selection) {
    if (!hierarchical_) return Flat(name, kind, whole, nullptr);
    out_.BeginObject().Key("detail").String(detail).Key("kind").Int(kind);
    out_.Key("name").String(name).Key("range");
    Put(whole);
    out_.Key("selectionRange");
    Put(selection);
    out_.EndObject();
  }

  void Flat(std::string_view name, int kind, const Range& range,
            const std::string_view* container) {
    out_.BeginObject();
    if (container != nullptr) out_.Key("containerName").String(*container);
    out_.Key("kind").Int(kind).Key("location").BeginObject().Key("range");
    Put(range);
    out_.Key("uri").String(uri()).EndObject();
    out_.Key("name").String(name).EndObject();
  }

  void Binding(const BindingModel& binding) {
    const Range whole = Whole(binding.line);
    const Run<ItemModel> items = model_.Items(binding);
    auto nameOf = [](const ItemModel& item) {
      return item.key.empty() ? item.written : item.key;
    };
    if (!hierarchical_) {
      Flat(binding.bindingName, kSymbolNamespace, whole, nullptr);
      for (const ItemModel& item : items) {
        if (nameOf(item).empty()) continue;
        Flat(nameOf(item), kSymbolKey, On(binding.line, item.span), &binding.bindingName);
      }
      return;
    }
    out_.BeginObject();
    bool children = false;
    for (const ItemModel& item : items) {
      if (nameOf(item).empty()) continue;
      if (!children) out_.Key("children").BeginArray();
      children = true;
      const Range at = On(binding.line, item.span);
      out_.BeginObject().Key("detail").String(item.key.empty() ? "passed over" : "");
      out_.Key("kind").Int(kSymbolKey).Key("name").String(nameOf(item)).Key("range");
      Put(at);
      out_.Key("selectionRange");
      Put(at);
      out_.EndObject();
    }
    if (children) out_.EndArray();
    out_.Key("detail").String(binding.passes ? "passes the filter" : "");
    out_.Key("kind").Int(kSymbolNamespace).Key("name").String(binding.bindingName);
    out_.Key("range");
    Put(whole);
    out_.Key("selectionRange");
    Put(On(binding.line, binding.name));
    out_.EndObject();
  }

  const Document& document_;
  const DocumentModel& model_;
  const PositionEncoding encoding_;
  const bool hierarchical_;
  JsonWriter out_;
};

}  // namespace

Reply DocumentSymbol(Session& session, const Json& params) {
  Document* document = session.Analysed(params);
  if (document == nullptr) return Json::array();
  return Reply::Text(SymbolWriter(*document, session).Write());
}

}  // namespace fyl_lsp
