// What one load carries through its reads: the object's table and index,
// the filter list, and whether the load has failed on the way.

#ifndef FYL_READER_LOAD_CONTEXT_H_
#define FYL_READER_LOAD_CONTEXT_H_

namespace fyl {

struct FilterList;
class ReadObserver;

struct LoadContext {
  void** table;  // the object's handles; a top-level read may create them
  void** index;
  const char* filter;            // as the host gave it; null ignores bindings
  const FilterList* filterCopy;  // the load's copy, null when the list is empty
  const char* topPath;           // the path of the top-level read
  ReadObserver* observer;        // null unless a tool listens
  bool storeFailed;              // set by the first failed insert or update
  // Set when an included file was found but could not be read to its end.
  // Last, with its default, so that a context can be written without it.
  bool readFailed = false;
};

// A failed load stops where it failed, keeping the rows written so far.
inline bool LoadFailed(const LoadContext& context) {
  return context.storeFailed || context.readFailed;
}

}  // namespace fyl

#endif  // FYL_READER_LOAD_CONTEXT_H_
