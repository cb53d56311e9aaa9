#include "lsp/server.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <new>
#include <string_view>

#include "analysis/text_escape.h"
#include "lsp/format_adapter.h"
#include "lsp/uri.h"
#include "reader/token_scanner.h"

namespace fyl_lsp {
namespace {

namespace fs = std::filesystem;

// A request whose parameters are wrong; answered with kInvalidParams.
struct BadParams {
  std::string what;
};

// Symbol kinds of the protocol.
enum { kSymbolFile = 1, kSymbolNamespace = 3, kSymbolConstant = 14, kSymbolKey = 20 };

const char* const kTokenRoles[9] = {
    "name",      "value type", "value class", "flag",       "length",
    "precision", "first text", "second text", "third text",
};

// The path the reader is to open for a document: relative to the current
// directory when the document lies under it, as a person would name it to
// `fyl check`, so that messages and includes read the same.
std::string ReaderPath(const std::string& localPath) {
  std::error_code error;
  fs::path absolute = fs::absolute(localPath, error);
  if (error) return localPath;
  fs::path relative = absolute.lexically_relative(fs::current_path(error));
  if (error || relative.empty() || *relative.begin() == "..") {
    return absolute.lexically_normal().make_preferred().string();
  }
  return relative.make_preferred().string();
}

const Json& Member(const Json& object, const char* name) {
  if (!object.is_object() || !object.contains(name)) {
    throw BadParams{std::string("'") + name + "' is missing"};
  }
  return object.at(name);
}

std::string StringMember(const Json& object, const char* name) {
  const Json& value = Member(object, name);
  if (!value.is_string()) throw BadParams{std::string("'") + name + "' is not a string"};
  return value.get<std::string>();
}

int64_t NumberMember(const Json& object, const char* name) {
  const Json& value = Member(object, name);
  if (!value.is_number_integer() || value.get<int64_t>() < 0) {
    throw BadParams{std::string("'") + name + "' is not a position"};
  }
  return value.get<int64_t>();
}

Json Position(int line, size_t character) {
  return Json{{"line", line < 0 ? 0 : line}, {"character", character}};
}

std::string Fenced(const std::string& text, bool markdown) {
  return markdown ? "```text\n" + text + "\n```" : text;
}

}  // namespace

Server::Server(std::FILE* in, std::FILE* out, const std::string& filter)
    : reader_(in), out_(out), filter_(filter) {}

int Server::Run() {
  std::string body, problem;
  for (;;) {
    ReadStatus status = reader_.Next(&body, &problem);
    if (status == ReadStatus::kEnd) return shutdown_ ? 0 : 1;
    if (status == ReadStatus::kTooLarge) {
      Send(ErrorResponse(nullptr, kParseError, problem));
      return shutdown_ ? 0 : 1;
    }
    if (status == ReadStatus::kMalformed) {
      Send(ErrorResponse(nullptr, kParseError, problem));
      continue;
    }
    if (NestingDepth(body, kMaxNesting) > kMaxNesting) {
      Send(ErrorResponse(
          nullptr, kInvalidRequest,
          "the message nests deeper than " + std::to_string(kMaxNesting) + " levels"));
      continue;
    }
    Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded()) {
      Send(ErrorResponse(nullptr, kParseError, "the message is not JSON"));
      continue;
    }
    Handle(message);
    if (exit_) return shutdown_ ? 0 : 1;
  }
}

void Server::Handle(const Json& message) {
  if (!message.is_object()) {
    Send(ErrorResponse(nullptr, kInvalidRequest, "a message is a JSON object"));
    return;
  }
  bool hasId = message.contains("id");
  Json id = hasId ? message.at("id") : Json();
  if (hasId && !id.is_number_integer() && !id.is_string()) {
    Send(ErrorResponse(nullptr, kInvalidRequest,
                       "the id is neither a number nor a string"));
    return;
  }
  if (!message.contains("method")) {
    // A response to a request of ours: the server sends none it waits for.
    if (hasId && (message.contains("result") || message.contains("error"))) return;
    Send(ErrorResponse(id, kInvalidRequest, "the message has no method"));
    return;
  }
  const Json& method = message.at("method");
  if (!method.is_string() || message.value("jsonrpc", Json()) != "2.0") {
    Send(ErrorResponse(id, kInvalidRequest,
                       method.is_string() ? "the message is not JSON-RPC 2.0"
                                          : "the method is not a string"));
    return;
  }
  Json params = message.contains("params") ? message.at("params") : Json::object();
  std::string name = method.get<std::string>();
  if (!hasId) {
    try {
      Notice(name, params);
    } catch (const BadParams& bad) {
      Log(name + ": " + bad.what);
    } catch (const std::exception& e) {
      Log(name + ": " + e.what());
    }
    return;
  }
  try {
    Json result = Call(name, params);
    Send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
  } catch (const BadParams& bad) {
    Send(ErrorResponse(id, kInvalidParams, name + ": " + bad.what));
  } catch (const std::pair<int, std::string>& refusal) {
    Send(ErrorResponse(id, refusal.first, refusal.second));
  } catch (const std::exception& e) {
    Send(ErrorResponse(id, kInternalError, name + ": " + e.what()));
  }
}

Json Server::Call(const std::string& method, const Json& params) {
  using Refusal = std::pair<int, std::string>;
  if (method == "initialize") {
    if (initialized_) throw Refusal{kInvalidRequest, "the server is initialized already"};
    return Initialize(params);
  }
  if (!initialized_) {
    throw Refusal{kServerNotInitialized, "the server is not initialized yet"};
  }
  if (shutdown_) throw Refusal{kInvalidRequest, "the server is shut down"};
  if (method == "shutdown") {
    shutdown_ = true;
    return nullptr;
  }
  if (method == "textDocument/hover") return Hover(params);
  if (method == "textDocument/definition") return Definition(params);
  if (method == "textDocument/documentSymbol") return Symbols(params);
  if (method == "textDocument/formatting") return Formatting(params);
  if (method == "textDocument/completion") return Completion(params);
  throw Refusal{kMethodNotFound, "no method '" + method + "'"};
}

void Server::Notice(const std::string& method, const Json& params) {
  if (method == "exit") {
    exit_ = true;
    return;
  }
  // Before initialize, and after shutdown, notifications are dropped.
  if (!initialized_ || shutdown_) return;
  if (method == "textDocument/didOpen") return Open(params);
  if (method == "textDocument/didChange") return Change(params);
  if (method == "textDocument/didSave") return Save(params);
  if (method == "textDocument/didClose") return Close(params);
  if (method == "workspace/didChangeConfiguration") {
    return Configure(Member(params, "settings"));
  }
  // "initialized", "$/cancelRequest" (every answer is given at once), and
  // whatever else a client tells: nothing to do.
}

void Server::Notify(const std::string& method, const Json& params) {
  Send(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

void Server::Log(const std::string& message) {
  Notify("window/logMessage", Json{{"type", 3}, {"message", "fyl: " + message}});
}

Json Server::Initialize(const Json& params) {
  if (!params.is_object()) throw BadParams{"the parameters are not an object"};
  Json capabilities = params.value("capabilities", Json::object());
  Json encodings = capabilities.value("general", Json::object())
                       .value("positionEncodings", Json::array());
  for (const Json& encoding : encodings) {
    if (encoding == "utf-8") encoding_ = PositionEncoding::kUtf8;
  }
  Json textDocument = capabilities.value("textDocument", Json::object());
  for (const Json& format : textDocument.value("hover", Json::object())
                                .value("contentFormat", Json::array())) {
    if (format == "markdown") markdown_ = true;
  }
  hierarchicalSymbols_ = textDocument.value("documentSymbol", Json::object())
                             .value("hierarchicalDocumentSymbolSupport", false);
  Json options = params.value("initializationOptions", Json::object());
  if (options.is_object() && options.contains("filter") &&
      options["filter"].is_string()) {
    filter_ = options["filter"].get<std::string>();
  }
  initialized_ = true;
  return Json{
      {"capabilities",
       {{"positionEncoding", encoding_ == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
        {"textDocumentSync",
         {{"openClose", true}, {"change", 1}, {"save", {{"includeText", true}}}}},
        {"hoverProvider", true},
        {"definitionProvider", true},
        {"documentSymbolProvider", true},
        {"documentFormattingProvider", true},
        {"completionProvider", {{"triggerCharacters", {"=", ","}}}}}},
      {"serverInfo", {{"name", "fyl"}}}};
}

void Server::Open(const Json& params) {
  const Json& item = Member(params, "textDocument");
  Document document;
  document.uri = StringMember(item, "uri");
  document.text = StringMember(item, "text");
  document.version = item.value("version", Json());
  std::string local;
  if (pathOfUri_ ? pathOfUri_(document.uri, &local)
                 : FileUriToPath(document.uri, &local)) {
    document.path = ReaderPath(local);
  }
  Document& stored = documents_[document.uri] = std::move(document);
  Analyse(&stored);
  Publish(stored);
}

void Server::Change(const Json& params) {
  Document* document = Find(params);
  if (document == nullptr) return;
  for (const Json& change : Member(params, "contentChanges")) {
    std::string text = StringMember(change, "text");
    if (!change.contains("range")) {
      document->text = text;
      continue;
    }
    // A client that sends ranges although the server asked for whole texts.
    LineIndex lines(document->text);
    const Json& range = change.at("range");
    size_t offsets[2];
    const char* ends[2] = {"start", "end"};
    for (int i = 0; i < 2; ++i) {
      const Json& position = Member(range, ends[i]);
      int64_t line = NumberMember(position, "line");
      size_t character = static_cast<size_t>(NumberMember(position, "character"));
      if (line >= lines.LineCount()) {
        offsets[i] = document->text.size();
        continue;
      }
      size_t start = 0;
      for (int l = 0; l < line; ++l) start = document->text.find('\n', start) + 1;
      offsets[i] = start + lines.ToColumn(static_cast<int>(line), character, encoding_);
    }
    if (offsets[1] < offsets[0]) throw BadParams{"the range ends before it starts"};
    document->text.replace(offsets[0], offsets[1] - offsets[0], text);
  }
  document->version = Member(params, "textDocument").value("version", Json());
  Analyse(document);
  Publish(*document);
}

void Server::Save(const Json& params) {
  Document* document = Find(params);
  if (document == nullptr) return;
  if (params.contains("text") && params["text"].is_string()) {
    document->text = params["text"].get<std::string>();
  }
  // The saved file may be included by other open documents.
  for (auto& entry : documents_) {
    Analyse(&entry.second);
    Publish(entry.second);
  }
}

void Server::Close(const Json& params) {
  Document* document = Find(params);
  if (document == nullptr) return;
  Notify("textDocument/publishDiagnostics",
         Json{{"uri", document->uri}, {"diagnostics", Json::array()}});
  std::string uri = document->uri;
  documents_.erase(uri);
}

void Server::Configure(const Json& settings) {
  if (!settings.is_object()) return;
  Json fyl = settings.value("fyl", Json::object());
  if (!fyl.is_object() || !fyl.contains("filter") || !fyl["filter"].is_string()) return;
  filter_ = fyl["filter"].get<std::string>();
  for (auto& entry : documents_) {
    Analyse(&entry.second);
    Publish(entry.second);
  }
}

Server::Document* Server::Find(const Json& params) {
  std::string uri = StringMember(Member(params, "textDocument"), "uri");
  auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : &found->second;
}

void Server::Analyse(Document* document) {
  // Every change of a document's text comes here: its lines are indexed
  // once, for all the ranges of its diagnostics and answers.
  document->lines.reset(new LineIndex(document->text));
  try {
    document->analysis.reset(new Analysis(document->path, document->text, filter_));
  } catch (const std::bad_alloc&) {
    // Too little memory for this buffer's load: the document is known as
    // one that could not be read, and the server goes on.
    document->analysis.reset(new Analysis(filter_));
    Log("too little memory to load " + document->uri);
    return;
  }
  if (!document->analysis->besideDocument() && !document->path.empty()) {
    Log("cannot write beside " + document->path +
        ", so its unsaved text was loaded elsewhere: includes are found only from " +
        "the current directory until it is saved");
  }
}

std::string Server::UriOf(const std::string& shownPath) const {
  const Document* document = DocumentAt(shownPath);
  if (document != nullptr) return document->uri;
  std::error_code error;
  fs::path absolute = fs::absolute(shownPath, error);
  return PathToFileUri(error ? shownPath : absolute.lexically_normal().string());
}

const Server::Document* Server::DocumentAt(const std::string& shownPath) const {
  for (const auto& entry : documents_) {
    if (!entry.second.path.empty() && entry.second.path == shownPath)
      return &entry.second;
  }
  return nullptr;
}

Json Server::Range(const Document& document, int line, size_t start, size_t end) const {
  const LineIndex& lines = *document.lines;
  return Json{{"start", Position(line, lines.ToCharacter(line, start, encoding_))},
              {"end", Position(line, lines.ToCharacter(line, end, encoding_))}};
}

Json Server::LineRange(const Document& document, int line) const {
  std::string text = document.lines->Line(line);
  size_t end = text.size();
  while (end > 0 && fyl::IsSpace(static_cast<unsigned char>(text[end - 1]))) --end;
  size_t start = 0;
  while (start < end && fyl::IsSpace(static_cast<unsigned char>(text[start]))) ++start;
  return Range(document, line, start, end);
}

Json Server::Location(const std::string& shownPath, int line, size_t start, size_t end,
                      const std::string& head) const {
  // `head`: the line's text up to `end` at least, where the place is in a
  // file that is not open.
  const Document* document = DocumentAt(shownPath);
  Json range;
  if (document != nullptr) {
    range = Range(*document, line, start, end);
  } else {
    size_t to = end < head.size() ? end : head.size();
    size_t from = start < to ? start : to;
    range =
        Json{{"start", Position(line, CharacterCount(head.substr(0, from), encoding_))},
             {"end", Position(line, CharacterCount(head.substr(0, to), encoding_))}};
  }
  return Json{{"uri", UriOf(shownPath)}, {"range", range}};
}

void Server::Publish(const Document& document) {
  const Analysis& analysis = *document.analysis;
  Json diagnostics = Json::array();
  // The place's bytes, or its whole line without the blanks around it.
  auto rangeOf = [&](const CheckPlace& place) {
    if (place.line <= 0) return Json{{"start", Position(0, 0)}, {"end", Position(0, 0)}};
    if (analysis.IsDocument(place.file)) {
      if (place.column < 0) return LineRange(document, place.line - 1);
      return Range(document, place.line - 1, static_cast<size_t>(place.column),
                   static_cast<size_t>(std::max(place.column, place.endColumn)));
    }
    // Another file's line as the load read it: that file is never read again.
    const fyl_tool::SourceFile* file = analysis.IncludedFile(place.file);
    std::string content(file != nullptr ? file->Line(place.line) : std::string_view());
    LineIndex lines(content);
    size_t start = 0, end = content.size();
    if (place.column >= 0) {
      start = static_cast<size_t>(place.column);
      end = static_cast<size_t>(std::max(place.column, place.endColumn));
    }
    return Json{
        {"start", Position(place.line - 1, lines.ToCharacter(0, start, encoding_))},
        {"end", Position(place.line - 1, lines.ToCharacter(0, end, encoding_))}};
  };
  auto locationOf = [&](const CheckPlace& place) {
    return Json{{"uri", UriOf(place.file)}, {"range", rangeOf(place)}};
  };
  if (!analysis.read()) {
    Log("the buffer of " + document.uri + " could not be loaded");
  }
  for (const CheckFinding& finding : analysis.findings()) {
    Json related = Json::array();
    Json range;
    std::string message = finding.message;
    if (analysis.IsDocument(finding.place.file) || finding.place.file.empty()) {
      range = rangeOf(finding.place);
    } else {
      // A finding in an included file stands at the include line that read
      // it, and points to its own place.
      const CheckPlace* include = nullptr;
      for (const CheckPlace& from : finding.includedFrom) {
        if (analysis.IsDocument(from.file)) include = &from;
      }
      range = include != nullptr
                  ? rangeOf(*include)
                  : Json{{"start", Position(0, 0)}, {"end", Position(0, 0)}};
      std::string where = finding.place.file;
      if (finding.place.line > 0) where += ":" + std::to_string(finding.place.line);
      message = "in included file " + where + ": " + message;
      related.push_back(
          Json{{"location", locationOf(finding.place)}, {"message", finding.message}});
    }
    for (const CheckNote& note : finding.notes) {
      related.push_back(
          Json{{"location", locationOf(note.place)}, {"message", note.message}});
    }
    for (const CheckPlace& include : finding.includedFrom) {
      related.push_back(
          Json{{"location", locationOf(include)}, {"message", "included from here"}});
    }
    // The protocol's severities: 1 error, 2 warning, 3 information.
    const int severity = finding.severity == CheckSeverity::kError     ? 1
                         : finding.severity == CheckSeverity::kWarning ? 2
                                                                       : 3;
    Json diagnostic{{"range", range},
                    {"severity", severity},
                    {"code", finding.kind},
                    {"source", "fyl"},
                    {"message", message}};
    if (!related.empty()) diagnostic["relatedInformation"] = related;
    diagnostics.push_back(diagnostic);
  }
  Json params{{"uri", document.uri}, {"diagnostics", diagnostics}};
  if (document.version.is_number_integer()) params["version"] = document.version;
  Notify("textDocument/publishDiagnostics", params);
}

namespace {

// Where a request points: the document line (1-based, as the reader counts)
// and the byte in it.
struct Cursor {
  int line;
  size_t column;
};

// The position a request names, checked before anything else is looked at.
std::pair<int, size_t> PositionOf(const Json& params) {
  const Json& position = Member(params, "position");
  int64_t line = NumberMember(position, "line");
  int64_t character = NumberMember(position, "character");
  if (line > INT32_MAX) throw BadParams{"'line' is not a position"};
  return {static_cast<int>(line), static_cast<size_t>(character)};
}

// A position past the last line stands at the end of the text, as one past
// the end of a line stands at that end.
Cursor CursorOf(const LineIndex& lines, std::pair<int, size_t> position,
                PositionEncoding encoding) {
  int line = position.first;
  size_t character = position.second;
  if (line >= lines.LineCount()) {
    line = lines.LineCount() - 1;
    character = SIZE_MAX;
  }
  return Cursor{line + 1, lines.ToColumn(line, character, encoding)};
}

// Of the tokens or items on a line, the one the cursor stands on, else the
// one it stands just behind; null when neither.
template <typename Items, typename SpanOf>
const typename Items::value_type* Touched(const Items& items, size_t column,
                                          SpanOf spanOf) {
  for (const auto& item : items) {
    const Span& span = spanOf(item);
    if (column >= span.start && column < span.end) return &item;
  }
  for (const auto& item : items) {
    if (spanOf(item).Holds(column)) return &item;
  }
  return nullptr;
}

const Span& TokenSpan(const DefinitionToken& token) {
  return token.span;
}
const Span& ItemSpan(const ItemModel& item) {
  return item.span;
}

template <typename Map>
const typename Map::mapped_type* AtLine(const Map& map, int line) {
  auto found = map.find(line);
  return found == map.end() ? nullptr : &found->second;
}

std::string IncludeHover(const IncludeModel& include) {
  std::string path = fyl_tool::Quote(include.written);
  switch (include.outcome) {
    case fyl::kIncludeFoundAsWritten:
      return "includes " + path + ", found as written (from the current directory)";
    case fyl::kIncludeFoundBeside:
      return "includes " + path + ", found beside the file as " +
             fyl_tool::Quote(include.found);
    case fyl::kIncludeNotFound:
      return "includes " + path + ", which is found neither as written" +
             (include.tried.empty() ? std::string()
                                    : " nor as " + fyl_tool::Quote(include.tried)) +
             ": nothing is included";
    default:
      return "the include line names no file; it is ignored";
  }
}

std::string ItemHover(const ItemModel& item) {
  switch (item.outcome) {
    case fyl::kItemQuoted:
      return "binding item " + fyl_tool::Quote("\"" + item.written + "\"") +
             " is quoted, so it is passed over";
    case fyl::kItemTooLong:
      return "binding item " + fyl_tool::Quote(item.written) +
             " is longer than 63 characters, so it is passed over";
    case fyl::kItemOnlyVariant:
      return "binding item " + fyl_tool::Quote(item.written) +
             " is only a variant suffix, so it is passed over";
    case fyl::kItemStoreFailed:
      return "the table store failed on binding item " + fyl_tool::Quote(item.written);
    default:
      return "";
  }
}

}  // namespace

Json Server::Hover(const Json& params) {
  std::pair<int, size_t> position = PositionOf(params);
  Document* document = Find(params);
  if (document == nullptr) return nullptr;
  const Analysis& analysis = *document->analysis;
  const DocumentModel& model = analysis.model();
  Cursor at = CursorOf(*document->lines, position, encoding_);
  std::string text;
  Span span;
  if (const IncludeModel* include = AtLine(model.includes, at.line)) {
    text = IncludeHover(*include);
    span = include->path;
  } else if (const DefinitionLineModel* line = AtLine(model.definitionLines, at.line)) {
    if (const DefinitionToken* token = Touched(line->tokens, at.column, TokenSpan)) {
      span = token->span;
      text = token->index == 0
                 ? analysis.Explain(line->key)
                 : fyl_tool::Quote(token->text) + " is read as the " +
                       kTokenRoles[token->index] + " of " + fyl_tool::Quote(line->key);
    }
  } else if (const BindingModel* binding = AtLine(model.bindings, at.line)) {
    if (const ItemModel* item = Touched(binding->items, at.column, ItemSpan)) {
      span = item->span;
      text = ItemHover(*item);
      if (text.empty()) {
        if (item->key != item->written) {
          text = "binding item " + fyl_tool::Quote(item->written) + " binds " +
                 fyl_tool::Quote(item->key) + "\n";
        }
        text += analysis.Explain(item->key);
      }
    }
    if (text.empty() && binding->name.Holds(at.column)) {
      span = binding->name;
      text = "binding " + fyl_tool::Quote(binding->bindingName) +
             (binding->passes ? " passes" : " does not pass") + " the filter list " +
             fyl_tool::Quote(analysis.filter()) +
             (binding->passes ? ": each item it names is counted"
                              : ": the rows its items make are not counted");
    }
  }
  if (text.empty()) return nullptr;
  return Json{{"contents",
               {{"kind", markdown_ ? "markdown" : "plaintext"},
                {"value", Fenced(text, markdown_)}}},
              {"range", Range(*document, at.line - 1, span.start, span.end)}};
}

Json Server::Definition(const Json& params) {
  std::pair<int, size_t> position = PositionOf(params);
  Document* document = Find(params);
  if (document == nullptr) return nullptr;
  const Analysis& analysis = *document->analysis;
  const DocumentModel& model = analysis.model();
  Cursor at = CursorOf(*document->lines, position, encoding_);
  std::string key;
  if (const IncludeModel* include = AtLine(model.includes, at.line)) {
    if (include->found.empty()) return nullptr;
    return Json{{"uri", UriOf(analysis.Shown(include->found))},
                {"range", {{"start", Position(0, 0)}, {"end", Position(0, 0)}}}};
  }
  if (const DefinitionLineModel* line = AtLine(model.definitionLines, at.line)) {
    if (!line->tokens.empty() && line->tokens[0].span.Holds(at.column)) key = line->key;
  } else if (const BindingModel* binding = AtLine(model.bindings, at.line)) {
    if (const ItemModel* item = Touched(binding->items, at.column, ItemSpan)) {
      key = item->key;
    }
  }
  DefinitionSite site;
  if (key.empty() || !analysis.DefinitionOf(key, &site)) return nullptr;
  return Location(site.place.file, site.place.line - 1, site.name.start, site.name.end,
                  site.head);
}

Json Server::Symbols(const Json& params) {
  Document* document = Find(params);
  if (document == nullptr) return Json::array();
  const DocumentModel& model = document->analysis->model();
  struct Symbol {
    std::string name, detail;
    int kind;
    Json range, selection;
    std::vector<Symbol> children;
  };
  std::map<int, Symbol> byLine;
  for (const auto& entry : model.includes) {
    const IncludeModel& include = entry.second;
    if (include.written.empty()) continue;
    byLine[entry.first] = Symbol{
        include.written,
        include.found.empty() ? "not found" : document->analysis->Shown(include.found),
        kSymbolFile,
        LineRange(*document, entry.first - 1),
        Range(*document, entry.first - 1, include.path.start, include.path.end),
        {}};
  }
  for (const auto& entry : model.definitionLines) {
    const DefinitionLineModel& line = entry.second;
    // A name that is only a variant suffix defines nothing.
    if (line.tokens.empty() || line.key.empty() || line.key[0] == '#') continue;
    const Span& name = line.tokens[0].span;
    byLine[entry.first] = Symbol{line.key,
                                 line.tokens.size() > 1 ? line.tokens[1].text : "",
                                 kSymbolConstant,
                                 LineRange(*document, entry.first - 1),
                                 Range(*document, entry.first - 1, name.start, name.end),
                                 {}};
  }
  for (const auto& entry : model.bindings) {
    const BindingModel& binding = entry.second;
    Symbol symbol{binding.bindingName,
                  binding.passes ? "passes the filter" : "",
                  kSymbolNamespace,
                  LineRange(*document, entry.first - 1),
                  Range(*document, entry.first - 1, binding.name.start, binding.name.end),
                  {}};
    for (const ItemModel& item : binding.items) {
      std::string name = item.key.empty() ? item.written : item.key;
      if (name.empty()) continue;
      Json range = Range(*document, entry.first - 1, item.span.start, item.span.end);
      symbol.children.push_back(Symbol{
          name, item.key.empty() ? "passed over" : "", kSymbolKey, range, range, {}});
    }
    byLine[entry.first] = symbol;
  }
  Json symbols = Json::array();
  for (const auto& entry : byLine) {
    const Symbol& symbol = entry.second;
    if (hierarchicalSymbols_) {
      Json children = Json::array();
      for (const Symbol& child : symbol.children) {
        children.push_back(Json{{"name", child.name},
                                {"detail", child.detail},
                                {"kind", child.kind},
                                {"range", child.range},
                                {"selectionRange", child.selection}});
      }
      Json out{{"name", symbol.name},
               {"detail", symbol.detail},
               {"kind", symbol.kind},
               {"range", symbol.range},
               {"selectionRange", symbol.selection}};
      if (!children.empty()) out["children"] = children;
      symbols.push_back(out);
      continue;
    }
    symbols.push_back(
        Json{{"name", symbol.name},
             {"kind", symbol.kind},
             {"location", {{"uri", document->uri}, {"range", symbol.range}}}});
    for (const Symbol& child : symbol.children) {
      symbols.push_back(
          Json{{"name", child.name},
               {"kind", child.kind},
               {"containerName", symbol.name},
               {"location", {{"uri", document->uri}, {"range", child.range}}}});
    }
  }
  return symbols;
}

Json Server::Formatting(const Json& params) {
  Document* document = Find(params);
  std::string formatted;
  if (document == nullptr || !FormatText(document->text, &formatted) ||
      formatted == document->text) {
    return Json::array();
  }
  // The formatter keeps the lines and their ends, so an edit for each line
  // it changes says it all and leaves the rest of the buffer (marks, folds,
  // the cursor) alone.
  const std::string& text = document->text;
  LineIndex before(text), after(formatted);
  if (before.LineCount() == after.LineCount()) {
    Json edits = Json::array();
    std::string rebuilt;
    size_t start = 0;
    for (int line = 0; line < before.LineCount(); ++line) {
      size_t end = text.find('\n', start);
      end = end == std::string::npos ? text.size() : end + 1;
      std::string was = before.Line(line), now = after.Line(line);
      rebuilt += now + text.substr(start + was.size(), end - start - was.size());
      start = end;
      if (was == now) continue;
      edits.push_back(Json{{"range",
                            {{"start", Position(line, 0)},
                             {"end", Position(line, CharacterCount(was, encoding_))}}},
                           {"newText", now}});
    }
    if (rebuilt == formatted) return edits;
  }
  int line;
  size_t character;
  before.End(encoding_, &line, &character);
  return Json::array(
      {Json{{"range", {{"start", Position(0, 0)}, {"end", Position(line, character)}}},
            {"newText", formatted}}});
}

Json Server::Completion(const Json& params) {
  std::pair<int, size_t> position = PositionOf(params);
  Document* document = Find(params);
  if (document == nullptr) return Json::array();
  const Analysis& analysis = *document->analysis;
  Cursor at = CursorOf(*document->lines, position, encoding_);
  int header = analysis.model().bindingsHeader;
  if (header == 0 || at.line <= header) return Json::array();
  std::string line = document->lines->Line(at.line - 1);
  if (line.empty() || line[0] == '#' || line.compare(0, 2, "//") == 0) {
    return Json::array();
  }
  size_t equals = line.find('=');
  if (equals == std::string::npos || at.column <= equals) return Json::array();
  // The item being written: from behind the last comma (or the "=") before
  // the cursor, leading whitespace left out.
  size_t start = line.find_last_of(",", at.column - 1);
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
  Json range = Range(*document, at.line - 1, start, at.column);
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
