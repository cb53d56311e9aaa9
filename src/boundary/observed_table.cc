// The loads that only the tools and the tests make: heard by an observer, or
// of a text held in memory. Built into their library, not into libfyl.

#include "boundary/definition_table.h"
#include "reader/definition_file_reader.h"
#include "reader/read_listener.h"

namespace fyl {

bool DefinitionTable::Load(const char* filter, const char* path, ReadObserver* observer) {
  if (observer == nullptr) return Load(filter, path);
  ObserverListener listener(observer);
  const ReadSource source = {path, nullptr, nullptr};
  return Loaded(
      ReadDefinitionFile(&table_, &index_, &buffers_, &keys_, filter, source, &listener));
}

bool DefinitionTable::LoadText(const char* filter, const char* name, HeldText text,
                               IncludeOpener* opener, ReadObserver* observer) {
  const ReadSource source = {name, &text, opener};
  if (observer == nullptr) {
    NullListener nobody;
    return Loaded(
        ReadDefinitionFile(&table_, &index_, &buffers_, &keys_, filter, source, &nobody));
  }
  ObserverListener listener(observer);
  return Loaded(
      ReadDefinitionFile(&table_, &index_, &buffers_, &keys_, filter, source, &listener));
}

}  // namespace fyl
