#include "analysis/text_escape.h"
#include "lsp/handlers/cursor.h"
#include "lsp/handlers/handlers.h"
#include "lsp/params.h"
#include "lsp/ranges.h"

namespace fyl_lsp {
namespace {

const char* const kTokenRoles[9] = {
    "name",      "value type", "value class", "flag",       "length",
    "precision", "first text", "second text", "third text",
};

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
      return "binding item " + fyl_tool::Quote("\"" + std::string(item.written) + "\"") +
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

std::string BindingHover(const Analysis& analysis, const BindingModel& binding,
                         size_t column, fyl::LineSpan* span) {
  const Run<ItemModel> items = analysis.model().Items(binding);
  if (const ItemModel* item = Touched(items, column, ItemSpan)) {
    *span = item->span;
    std::string text = ItemHover(*item);
    if (!text.empty()) return text;
    if (item->key != item->written) {
      text = "binding item " + fyl_tool::Quote(item->written) + " binds " +
             fyl_tool::Quote(item->key) + "\n";
    }
    return text + analysis.Explain(std::string(item->key));
  }
  if (!Holds(binding.name, column)) return "";
  *span = binding.name;
  return "binding " + fyl_tool::Quote(binding.bindingName) +
         (binding.passes ? " passes" : " does not pass") + " the filter list " +
         fyl_tool::Quote(analysis.filter()) +
         (binding.passes ? ": each item it names is counted"
                         : ": the rows its items make are not counted");
}

}  // namespace

Reply Hover(Session& session, const Json& params) {
  std::pair<int, size_t> position = PositionOf(params);
  Document* document = session.Analysed(params);
  if (document == nullptr) return nullptr;
  const Analysis& analysis = document->analysis();
  const DocumentModel& model = analysis.model();
  Cursor at = CursorOf(document->lines(), position, session.encoding);
  std::string text;
  fyl::LineSpan span{};
  if (const IncludeModel* include = model.IncludeAt(at.line)) {
    text = IncludeHover(*include);
    span = include->path;
  } else if (const DefinitionLineModel* line = model.DefinitionLineAt(at.line)) {
    const TokenList tokens = model.Tokens(*line);
    if (const DefinitionToken* token = Touched(tokens, at.column, TokenSpan)) {
      span = token->span;
      text = token->index == 0
                 ? analysis.Explain(std::string(line->key))
                 : fyl_tool::Quote(token->text) + " is read as the " +
                       kTokenRoles[token->index] + " of " + fyl_tool::Quote(line->key);
    }
  } else if (const BindingModel* binding = model.BindingAt(at.line)) {
    text = BindingHover(analysis, *binding, at.column, &span);
  }
  if (text.empty()) return nullptr;
  const bool markdown = session.markdown;
  return Json{{"contents",
               {{"kind", markdown ? "markdown" : "plaintext"},
                {"value", markdown ? "```text\n" + text + "\n```" : text}}},
              {"range", RangeOnLine(document->lines().Line(at.line - 1), at.line - 1,
                                    span.start, span.end, session.encoding)}};
}

}  // namespace fyl_lsp
