#include <string.h>

#include "dbfast.h"
#include "reader/binding_line.h"
#include "reader/filter.h"
#include "reader/line_kinds.h"
#include "reader/passes.h"
#include "reader/read_observer.h"
#include "reader/token_scanner.h"

namespace fyl {
namespace {

struct BindingRows {
  DefinitionRow binding;  // inserted for a bound name that has no row yet
  DefinitionRow search;   // the key of an item, then the stored row
};

void ObserveItem(LoadContext* context, const char* text, size_t length,
                 BindingItemOutcome outcome, bool stored, const DefinitionRow* row) {
  if (!stored) {
    outcome = kItemStoreFailed;
    row = nullptr;
  }
  context->observer->BindingItem(text, length, outcome, row);
}

// Binds one item as written. Returns false when the store failed.
bool BindItem(LoadContext* context, BindingRows* rows, bool passes, const char* text,
              size_t length) {
  const size_t written = length;  // the item as written, for the observer
  if (length > kNameSize - 1) {   // never make a row from a cut name
    if (context->observer) {
      context->observer->BindingItem(text, written, kItemTooLong, nullptr);
    }
    return true;
  }
  char item[kNameSize];
  memcpy(item, text, length);
  item[length] = '\0';
  while (length > 0 && IsSpace((unsigned char)item[length - 1])) item[--length] = '\0';

  char variant[kNameSize];
  memset(variant, 0, sizeof variant);
  const char* hash = FindVariantSuffix(item, length);
  if (hash != nullptr) {
    size_t at = (size_t)(hash - item);
    memcpy(variant, hash, length - at);
    item[at] = '\0';
    length = at;
  }
  memcpy(rows->binding.variant, variant, sizeof variant);
  if (length == 0) {
    if (context->observer) {
      context->observer->BindingItem(text, written, kItemOnlyVariant, nullptr);
    }
    return true;
  }

  char name[kNameSize];
  memset(name, 0, sizeof name);
  if (memchr(item, '[', length) != nullptr) {
    StripBrackets(item, length, name);
  } else {
    memcpy(name, item, length);
  }

  DefinitionRow* search = &rows->search;
  memcpy(search->name, name, sizeof name);
  memcpy(search->variant, variant, sizeof variant);
  if (dbf_select(context->index, search) != 0) {
    memcpy(rows->binding.name, name, sizeof name);
    bool stored = dbf_insert(context->table, &rows->binding) == 0;
    if (context->observer) {
      ObserveItem(context, text, written, kItemMadeRow, stored, &rows->binding);
    }
    return stored;
  }
  if (!passes) {
    if (context->observer) {
      context->observer->BindingItem(text, written, kItemNotCounted, search);
    }
    return true;
  }
  if (strcmp(search->variant, variant) == 0) {
    // Saturates: billions of bindings of one name must not wrap the count
    // round to the -1 of a binding that failed the filter.
    if (search->bindCount < INT32_MAX) search->bindCount += 1;
  } else if (search->variant[0] == '\0' && variant[0] != '\0') {
    memcpy(search->variant, variant, sizeof variant);
    search->bindCount = 1;
  } else {
    if (context->observer) {
      context->observer->BindingItem(text, written, kItemNotCounted, search);
    }
    return true;
  }
  bool stored = dbf_update(context->index, search) == 0;
  if (context->observer)
    ObserveItem(context, text, written, kItemCounted, stored, search);
  return stored;
}

}  // namespace

void BindingsPass(LoadContext* context, LineReader* lines) {
  BindingRows rows;
  memset(&rows, 0, sizeof rows);
  Line line;
  while (!context->storeFailed && lines->Next(&line)) {
    if (IsCommentLine(line) || IsShortLine(line)) {
      if (context->observer) {
        ObserveLine(context, *lines, kBindingsPass, line,
                    IsCommentLine(line) ? kCommentLine : kShortLine);
      }
      continue;
    }
    if (context->observer) {
      ObserveLine(context, *lines, kBindingsPass, line, kBindingLine);
    }
    if (context->filter == nullptr) continue;
    BindingLine binding;
    if (!ScanBindingLine(line, &binding)) {
      if (context->observer) {
        context->observer->BindingLineRead(line, nullptr, DescribeBindingLine(line),
                                           false);
      }
      continue;
    }

    memset(rows.binding.variant, 0, sizeof rows.binding.variant);
    ResetRow(&rows.binding);
    bool passes =
        !binding.nameTooLong && MatchesFilter(binding.name, context->filterCopy) == 1;
    if (!passes) rows.binding.bindCount = -1;
    if (context->observer) {
      context->observer->BindingLineRead(line, &binding, kBindingLineScans, passes);
    }

    ItemScanner items(binding.items, binding.itemsEnd);
    const char* text;
    size_t length;
    bool quoted;
    while (items.Next(&text, &length, &quoted)) {
      if (quoted) {
        if (context->observer) {
          context->observer->BindingItem(text, length, kItemQuoted, nullptr);
        }
        continue;
      }
      if (!BindItem(context, &rows, passes, text, length)) {
        context->storeFailed = true;
        break;
      }
    }
  }
}

}  // namespace fyl
