#include <algorithm>
#include <climits>
#include <thread>
#include <vector>

#include "lsp/handlers/handlers.h"
#include "lsp/json_writer.h"
#include "lsp/ranges.h"

namespace fyl_lsp {
namespace {

// Symbol kinds of the protocol.
enum { kSymbolFile = 1, kSymbolNamespace = 3, kSymbolConstant = 14, kSymbolKey = 20 };

// The symbols of a document's lines [first, last), written as JSON text in
// line order, the array's elements without its brackets: the include lines,
// the definitions and the binding lines with their items. Every range is
// taken on the line's text through the document's one line index. Writers
// of different lines may run at once: they only read the document.
class SymbolWriter {
 public:
  SymbolWriter(const Document& document, const Session& session)
      : document_(document),
        uri_(QuotedUri(document.uri())),
        model_(document.analysis().model()),
        encoding_(session.encoding),
        hierarchical_(session.hierarchicalSymbols) {}

  std::string Write(int first, int last) {
    const auto& includes = model_.includes();
    const auto& definitions = model_.definitionLines();
    const auto& bindings = model_.bindings();
    size_t i = From(includes, first), d = From(definitions, first),
           b = From(bindings, first);
    size_t symbols = From(definitions, last) - d;
    for (size_t at = b; at < From(bindings, last); ++at)
      symbols += 1 + bindings[at].itemCount;
    out_.Reserve(symbols * (hierarchical_ ? 200 : 150 + uri_.size()));
    auto lineOf = [last](const auto& records, size_t at) {
      return at < records.size() && records[at].line < last ? records[at].line : INT_MAX;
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
    return out_.Take();
  }

 private:
  struct Range {
    int line;
    size_t first, last;
  };

  // The first of `records` at `line` or after.
  template <typename Records>
  static size_t From(const Records& records, int line) {
    auto at = std::lower_bound(
        records.begin(), records.end(), line,
        [](const auto& record, int number) { return record.line < number; });
    return static_cast<size_t>(at - records.begin());
  }
  static std::string QuotedUri(const std::string& uri) {
    std::string quoted;
    AppendJsonString(uri, &quoted);
    return quoted;
  }

  Range On(int line, const fyl::LineSpan& span) {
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

  // The most numerous, so put together from fixed pieces, the URI quoted
  // once.
  void Flat(std::string_view name, int kind, const Range& range,
            const std::string_view* container) {
    std::string& s = scratch_;
    s.clear();
    s += '{';
    if (container != nullptr) {
      s += "\"containerName\":";
      AppendJsonString(*container, &s);
      s += ',';
    }
    s += "\"kind\":";
    AppendInt(kind, &s);
    s += ",\"location\":{\"range\":{\"end\":{\"character\":";
    AppendInt(static_cast<long long>(range.last), &s);
    s += ",\"line\":";
    AppendInt(range.line, &s);
    s += "},\"start\":{\"character\":";
    AppendInt(static_cast<long long>(range.first), &s);
    s += ",\"line\":";
    AppendInt(range.line, &s);
    s += "}},\"uri\":";
    s += uri_;
    s += "},\"name\":";
    AppendJsonString(name, &s);
    s += '}';
    out_.Raw(s);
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
  const std::string uri_;  // as JSON
  const DocumentModel& model_;
  const PositionEncoding encoding_;
  const bool hierarchical_;
  JsonWriter out_;
  std::string scratch_;
};

// The lines where `parts` parts of about as many symbols start, and one past
// the last line: a binding line counts with its items.
std::vector<int> PartBounds(const DocumentModel& model, int parts) {
  std::vector<std::pair<int, size_t>> weights;  // line, symbols, in line order
  for (const auto& binding : model.bindings()) {
    weights.emplace_back(binding.line, 1 + binding.itemCount);
  }
  size_t total = model.includes().size() + model.definitionLines().size();
  for (const auto& weight : weights) total += weight.second;
  std::vector<int> bounds{1};
  const auto& definitions = model.definitionLines();
  size_t d = 0, b = 0, seen = 0;
  for (int part = 1; part < parts; ++part) {
    const size_t wanted = total * static_cast<size_t>(part) / static_cast<size_t>(parts);
    // Includes are few: they count where they fall, not in the split.
    while (seen < wanted && (d < definitions.size() || b < weights.size())) {
      if (b >= weights.size() ||
          (d < definitions.size() && definitions[d].line < weights[b].first)) {
        ++seen;
        ++d;
      } else {
        seen += weights[b++].second;
      }
    }
    const int next = d < definitions.size() && (b >= weights.size() ||
                                                definitions[d].line < weights[b].first)
                         ? definitions[d].line
                     : b < weights.size() ? weights[b].first
                                          : INT_MAX;
    bounds.push_back(std::max(next, bounds.back()));
  }
  bounds.push_back(INT_MAX);
  return bounds;
}

}  // namespace

Reply DocumentSymbol(Session& session, const Json& params) {
  Document* document = session.Analysed(params);
  if (document == nullptr) return Json::array();
  // A large document's lines in a few parts of about as many symbols, each
  // written by a thread.
  const DocumentModel& model = document->analysis().model();
  const size_t symbols = model.includes().size() + model.definitionLines().size() +
                         model.bindings().size() * 11;
  const int parts = static_cast<int>(std::clamp<size_t>(
      std::min<size_t>(std::thread::hardware_concurrency(), symbols / 20000), 1, 4));
  std::vector<int> bounds = PartBounds(model, parts);
  std::vector<std::string> texts(static_cast<size_t>(parts));
  auto write = [&](int part) {
    const size_t at = static_cast<size_t>(part);
    texts[at] = SymbolWriter(*document, session).Write(bounds[at], bounds[at + 1]);
  };
  std::vector<std::thread> threads;
  for (int part = 1; part < parts; ++part) threads.emplace_back(write, part);
  write(0);
  for (std::thread& thread : threads) thread.join();
  // The parts as they are, each but the first after a comma.
  std::vector<std::string> pieces{"["};
  for (std::string& text : texts) {
    if (text.empty()) continue;
    if (pieces.size() > 1) pieces.push_back(",");
    pieces.push_back(std::move(text));
  }
  pieces.push_back("]");
  return Reply::Text(std::move(pieces));
}

}  // namespace fyl_lsp
