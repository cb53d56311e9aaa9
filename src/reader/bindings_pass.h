// The body of BindingsPass (passes.h), for definition_file_reader.h.

#ifndef FYL_READER_BINDINGS_PASS_H_
#define FYL_READER_BINDINGS_PASS_H_

#include <string.h>

#include "dbfast.h"
#include "reader/binding_line.h"
#include "reader/filter.h"
#include "reader/line_kinds.h"
#include "reader/passes.h"
#include "reader/read_listener.h"
#include "reader/token_scanner.h"

namespace fyl {

struct BindingRows {
  DefinitionRow binding;  // inserted for a bound name that has no row yet
  DefinitionRow search;   // the key of an item, then the stored row
};

// Binds one item as written, `length` characters at `text`, under a binding
// that passes the filter or not.
template <class Listener>
void BindItem(LoadContext<Listener>* context, BindingRows* rows, bool passesFilter,
              const char* text, size_t length) {
  Listener* listener = context->listener;
  const size_t writtenLength = length;  // the item as written, for the listener
  if (length > kNameSize - 1) {         // never make a row from a cut name
    listener->BindingItem(text, writtenLength, kItemTooLong, nullptr);
    return;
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
    listener->BindingItem(text, writtenLength, kItemOnlyVariant, nullptr);
    return;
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
    bool stored = context->Stored(dbf_insert(context->table, &rows->binding));
    listener->BindingItem(text, writtenLength, stored ? kItemMadeRow : kItemStoreFailed,
                          stored ? &rows->binding : nullptr);
    return;
  }
  if (!passesFilter) {
    listener->BindingItem(text, writtenLength, kItemNotCounted, search);
    return;
  }
  // Our store matches both key columns exactly, so the row found carries the
  // item's variant and only the first branch runs. The other two are the
  // format's rules for a store that matches keys loosely, as another
  // dbfast.dll that a Windows host puts beside ours may: a row stored without
  // a variant takes the item's and starts counting at 1, and a row with
  // another variant is not counted.
  if (strcmp(search->variant, variant) == 0) {
    // Saturates: billions of bindings of one name must not wrap the count
    // round to the -1 of a binding that failed the filter.
    if (search->bindCount < INT32_MAX) search->bindCount += 1;
  } else if (search->variant[0] == '\0' && variant[0] != '\0') {
    memcpy(search->variant, variant, sizeof variant);
    search->bindCount = 1;
  } else {
    listener->BindingItem(text, writtenLength, kItemNotCounted, search);
    return;
  }
  bool stored = context->Stored(dbf_update(context->index, search));
  listener->BindingItem(text, writtenLength, stored ? kItemCounted : kItemStoreFailed,
                        stored ? search : nullptr);
}

template <class Listener>
void BindingsPass(LoadContext<Listener>* context, LineReader* lines) {
  Listener* listener = context->listener;
  BindingRows rows;
  memset(&rows, 0, sizeof rows);
  Line line;
  while (!LoadFailed(*context) && lines->Next(&line)) {
    const LineKind kind = BindingsSectionKind(line);
    listener->LineRead(*lines, kBindingsPass, line, kind);
    if (kind != kBindingLine || context->filter == nullptr) continue;
    BindingLine binding;
    if (!ScanBindingLine(line, &binding)) {
      listener->BindingLineRead(line, nullptr, false);
      continue;
    }

    ResetRow(&rows.binding);  // BindItem gives it each item's name and variant
    bool passesFilter =
        !binding.nameTooLong && MatchesFilter(binding.name, context->filterCopy);
    if (!passesFilter) rows.binding.bindCount = -1;
    listener->BindingLineRead(line, &binding, passesFilter);

    ItemScanner items(binding.items, binding.itemsEnd);
    const char* text;
    size_t length;
    bool quoted;
    while (items.Next(&text, &length, &quoted)) {
      if (quoted) {
        listener->BindingItem(text, length, kItemQuoted, nullptr);
        continue;
      }
      BindItem(context, &rows, passesFilter, text, length);
      if (LoadFailed(*context)) break;
    }
  }
}

}  // namespace fyl

#endif  // FYL_READER_BINDINGS_PASS_H_
