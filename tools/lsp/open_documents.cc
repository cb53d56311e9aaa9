/*
 * Turns a path into an absolute, normalised key without resolving symlinks, and lends the reader
 * the held text under that key; false means no open buffer matches.
 */
#include "lsp/open_documents.h"

#include <filesystem>

namespace fyl_lsp {

std::string FileKey(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) return path;
  return absolute.lexically_normal().string();
}

bool OpenDocuments::Held(const char* path, fyl::HeldText* text) {
  if (texts_.empty()) return false;
  auto found = texts_.find(FileKey(path));
  if (found == texts_.end()) return false;
  *text = fyl::HeldText{found->second->data(), found->second->size()};
  return true;
}

}  // namespace fyl_lsp
