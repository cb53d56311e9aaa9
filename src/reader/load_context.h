// What one load carries through its reads: the table and index it fills, the
// filter list, who listens, and whether the load has failed on the way.

#ifndef FYL_READER_LOAD_CONTEXT_H_
#define FYL_READER_LOAD_CONTEXT_H_

namespace fyl {

class KeyFilterBuilder;
struct FilterList;
class IncludeOpener;
class ReadBuffer;

// Made by the top-level read once the table is set up, and shared by the
// reads of its included files. `Listener` is one of read_listener.h.
template <class Listener>
struct LoadContext {
  LoadContext(void* table, void* index, KeyFilterBuilder* keys, const char* filter,
              const FilterList* filterCopy, const char* topPath,
              ReadBuffer* includedBuffer, IncludeOpener* opener, Listener* listener)
      : table(table),
        index(index),
        keys(keys),
        filter(filter),
        filterCopy(filterCopy),
        topPath(topPath),
        includedBuffer(includedBuffer),
        opener(opener),
        listener(listener),
        storeFailed(false),
        readFailed(false) {}

  void* const table;
  void* const index;
  // Hears every key the definitions pass writes; null when the load builds
  // no filter of them.
  KeyFilterBuilder* const keys;
  const char* const filter;            // as the host gave it; null ignores bindings
  const FilterList* const filterCopy;  // the load's copy, null when the list is empty
  const char* const topPath;           // the path of the top-level read
  ReadBuffer* const includedBuffer;    // what an included file is read into
  IncludeOpener* const opener;         // null: include paths open files
  Listener* const listener;
  bool storeFailed;  // set by the first failed insert or update
  bool readFailed;   // an included file was found but could not be read to its
                     // end, or a file failed to read again in a later pass

  // Whether the table store took a row: `storeResult` is what dbf_insert or
  // dbf_update returned, 0 when done. A refusal fails the load.
  bool Stored(int storeResult) {
    if (storeResult != 0) storeFailed = true;
    return storeResult == 0;
  }
};

// A failed load stops where it failed, keeping the rows written so far.
template <class Listener>
inline bool LoadFailed(const LoadContext<Listener>& context) {
  return context.storeFailed || context.readFailed;
}

}  // namespace fyl

#endif  // FYL_READER_LOAD_CONTEXT_H_
