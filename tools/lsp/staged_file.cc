#include "lsp/staged_file.h"

#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fyl_lsp {
namespace {

namespace fs = std::filesystem;

#if !defined(O_BINARY)
#define O_BINARY 0
#endif

// Creates `path`, which must not exist yet, holding `text`.
bool WriteNew(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0600);
  if (fd < 0) return false;
  size_t written = 0;
  while (written < text.size()) {
    auto n =
        write(fd, text.data() + written, static_cast<unsigned>(text.size() - written));
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  bool complete = written == text.size();
  if (close(fd) != 0) complete = false;
  if (!complete) std::remove(path.c_str());
  return complete;
}

std::string RandomTag() {
  static std::mt19937_64 random(std::random_device{}());
  return std::to_string(random() % 1000000000);
}

}  // namespace

bool SavedFileMayHold(const std::string& path, size_t size) {
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  if (error || !fs::is_regular_file(status)) return false;
  const std::uintmax_t saved = fs::file_size(path, error);
  return !error && saved == size;
}

StagedFile::StagedFile(const std::string& documentPath, const std::string& text) {
  if (!documentPath.empty()) {
    // The same directory as written in the document's path, so that the
    // reader's "beside" is the same text.
    fs::path document(documentPath);
    std::string base = document.filename().string();
    for (int attempt = 0; attempt < 16 && !staged_; ++attempt) {
      fs::path copy = document.parent_path() / ("." + base + ".fyl-lsp-" + RandomTag());
      if (WriteNew(copy.string(), text)) {
        path_ = copy.string();
        staged_ = true;
      }
    }
    if (staged_) return;
  }
  beside_ = false;
  elsewhere_.reset(new fyl_tool::PrivateDir);
  path_ = elsewhere_->Write(
      documentPath.empty() ? "buffer.fyl" : fs::path(documentPath).filename().string(),
      text);
}

StagedFile::~StagedFile() {
  std::error_code error;
  if (staged_) fs::remove(path_, error);
}

}  // namespace fyl_lsp
