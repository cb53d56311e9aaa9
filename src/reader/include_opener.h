// Loads that read texts the caller holds: the text of the file a load reads,
// and what an include path opens.
//
// A host's load reads files only: the path it names, and each include path
// as the file system resolves it. A tool may instead hand the load a text
// it holds in memory, named as the file it stands for (an editor's unsaved
// buffer, standard input), and an IncludeOpener that decides what each
// include path opens: the editor's open documents before the file system, a
// map of names to texts for a test. Held texts are read as a file with their
// bytes would be, under the same rules and limits, and never change during
// the load.

#ifndef FYL_READER_INCLUDE_OPENER_H_
#define FYL_READER_INCLUDE_OPENER_H_

#include <stddef.h>

namespace fyl {

// `size` bytes at `data`, which the caller keeps, unchanged, until the load
// returns.
struct HeldText {
  const char* data;
  size_t size;
};

class IncludeOpener {
 public:
  virtual ~IncludeOpener() {}

  // Asked for each path the reader tries for an include line, in its order
  // (as written, then beside the including file's name): true with the text
  // the caller holds under `path`; false when it holds none, and then the
  // path is opened in the file system if OpensFiles() says so, and is not
  // found otherwise.
  virtual bool Held(const char* path, HeldText* text) = 0;
  virtual bool OpensFiles() const { return true; }
};

}  // namespace fyl

#endif  // FYL_READER_INCLUDE_OPENER_H_
