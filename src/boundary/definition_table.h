// One definition table: the table and its index, as the table store holds
// them, with the load that fills them and the lookup that answers from them.
// The library object holds one; the tool and the tests use one directly, to
// listen to a load or to walk the stored rows.

#ifndef FYL_BOUNDARY_DEFINITION_TABLE_H_
#define FYL_BOUNDARY_DEFINITION_TABLE_H_

#include "lookup/find_definition.h"
#include "lookup/key_filter.h"
#include "reader/file_read.h"
#include "reader/include_opener.h"

namespace fyl {

class ReadObserver;
struct ReadSource;

// Owns both handles from the load that creates them until destruction, which
// releases the index and then the table, the buffers that its loads read
// files into, kept from one load to the next, and the filter of the keys the
// last load wrote. Never copied.
class DefinitionTable {
 public:
  DefinitionTable() : table_(nullptr), index_(nullptr), lookup_{nullptr, kEveryKey} {}
  ~DefinitionTable();

  // Reads the definition file at `path`, and the files it includes, into the
  // table: the first load creates the table and its index, every later one
  // empties the table first. `filter` is the filter list (null ignores every
  // bindings section). True when the file was read to its end; every other
  // ending, and what it leaves in the table, is listed at LoadDefinitions in
  // fyl/fyl.h.
  bool Load(const char* filter, const char* path);
  // The same with `observer` listening to the read; null listens to nothing.
  bool Load(const char* filter, const char* path, ReadObserver* observer);
  // Reads `text`, which the caller holds, as Load reads a file at `name`
  // holding it: its includes are found beside `name`, and events name it.
  // `opener` decides what each include path opens (null: the file system);
  // `observer` listens, when not null.
  bool LoadText(const char* filter, const char* name, HeldText text,
                IncludeOpener* opener, ReadObserver* observer);

  // The definition of `key` (see lookup/find_definition.h): true when found,
  // with the texts pointing into the process-wide query row.
  bool Find(const char* key, const char** valueType, const char** text1,
            const char** text2, const char** text3, int* precision) const;

  // The store's handles, null until a load creates them: for the tools and
  // tests that walk the stored rows or select through the index themselves.
  // Find knows only the keys a load defined: a key given a value type
  // through these is found once a load defines it.
  void* table() const { return table_; }
  void* index() const { return index_; }
  // What FindDefinition asks, as the last load left it.
  const LookupIndex* lookup() const { return &lookup_; }

 private:
  DefinitionTable(const DefinitionTable&) = delete;
  DefinitionTable& operator=(const DefinitionTable&) = delete;

  // The loads an observer hears (observed_table.cc).
  bool LoadHeard(const char* filter, const ReadSource& source, ReadObserver* observer);
  // After every load: the index it made and the filter it built.
  bool Loaded(bool read) {
    lookup_.index = index_;
    lookup_.filter = keys_.filter();
    return read;
  }

  void* table_;
  void* index_;
  ReadBuffers buffers_;
  KeyFilterBuilder keys_;
  LookupIndex lookup_;
};

}  // namespace fyl

#endif  // FYL_BOUNDARY_DEFINITION_TABLE_H_
