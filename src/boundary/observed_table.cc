// The loads that only the tools and the tests make: heard by an observer, or
// of a text held in memory. Built into their library, not into libfyl.

#include "boundary/definition_table.h"
#include "reader/definition_file_reader.h"
#include "reader/read_listener.h"

namespace fyl {

bool DefinitionTable::Load(const char* filter, const char* path, ReadObserver* observer) {
  if (observer == nullptr) return Load(filter, path);
  return LoadHeard(filter, ReadSource{path, nullptr, nullptr}, observer);
}

bool DefinitionTable::LoadText(const char* filter, const char* name, HeldText text,
                               IncludeOpener* opener, ReadObserver* observer) {
  const ReadSource source = {name, &text, opener};
  if (observer == nullptr) {
    NullListener nobody;
    return Loaded(
        ReadDefinitionFile(&table_, &index_, &buffers_, &keys_, filter, source, &nobody));
  }
  return LoadHeard(filter, source, observer);
}

// A load an observer hears builds no filter of its keys: the tools that
// listen look keys up one at a time, if at all, and the filter's record
// would only add to a large file's peak. Its lookups ask the store for
// every name they try.
bool DefinitionTable::LoadHeard(const char* filter, const ReadSource& source,
                                ReadObserver* observer) {
  ObserverListener listener(observer);
  keys_.Start();
  return Loaded(ReadDefinitionFile(&table_, &index_, &buffers_, nullptr, filter, source,
                                   &listener));
}

}  // namespace fyl
