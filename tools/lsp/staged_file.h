// An edited buffer as a file the reader can open.
//
// The reader takes a path, never a buffer, and finds an include beside the
// including file by the text of that file's path. So a buffer that differs
// from its saved file is written to a hidden file of its own, created
// exclusively in the same directory, where every include resolves as it
// would for the saved file; it is removed when the object goes. Where that
// directory cannot be written (or the document has no file), the copy goes
// into a fresh temporary directory, and includes are then found only as
// written, from the server's current directory.
//
// Whether the saved file holds the buffer is told by the load of it (the
// bytes it read), never by reading it beside the load: SavedFileMayHold
// only says whether that load is worth trying.

#ifndef FYL_TOOLS_LSP_STAGED_FILE_H_
#define FYL_TOOLS_LSP_STAGED_FILE_H_

#include <memory>
#include <string>

#include "analysis/private_dir.h"

namespace fyl_lsp {

// Whether the file at `path` may hold a buffer of `size` bytes, by what the
// system tells of it without opening it: a regular file of that size. A
// pipe, a device or a directory never does, nor does a file that cannot be
// looked at.
bool SavedFileMayHold(const std::string& path, size_t size);

class StagedFile {
 public:
  // `documentPath`: the path the reader opens for the saved file ("" when
  // the document has none); `text`: the buffer, written to a copy.
  StagedFile(const std::string& documentPath, const std::string& text);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // The copy's path, to hand the reader; "" when no copy could be written.
  const std::string& path() const { return path_; }
  // Whether includes resolve as for the saved file.
  bool besideDocument() const { return beside_; }

 private:
  std::string path_;
  bool staged_ = false;  // a copy beside the document, removed with the object
  std::unique_ptr<fyl_tool::PrivateDir> elsewhere_;  // the copy, when not beside
  bool beside_ = true;
};

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_STAGED_FILE_H_
