// What an include path opens while the server loads a document: the text
// of an open document whose file the path names (its buffer, as the editor
// holds it, saved or not), else the file itself. Paths are compared as the
// absolute, normalised paths they name.

#ifndef FYL_TOOLS_LSP_OPEN_DOCUMENTS_H_
#define FYL_TOOLS_LSP_OPEN_DOCUMENTS_H_

#include <map>
#include <string>

#include "reader/include_opener.h"

namespace fyl_lsp {

// The absolute, normalised form of `path`, by which files are told apart;
// `path` itself when it has none.
std::string FileKey(const std::string& path);

class OpenDocuments : public fyl::IncludeOpener {
 public:
  // Holds `text` (kept by the caller until the load returns) for the file
  // of key `key`.
  void Hold(const std::string& key, const std::string* text) { texts_[key] = text; }

  bool Held(const char* path, fyl::HeldText* text) override;

 private:
  std::map<std::string, const std::string*> texts_;
};

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_OPEN_DOCUMENTS_H_
