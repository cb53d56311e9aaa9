// What one load carries through its reads: the object's table and index,
// the filter list, and whether the table store has failed.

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
};

}  // namespace fyl

#endif  // FYL_READER_LOAD_CONTEXT_H_
