#include "analysis/opened_path.h"

#include "analysis/text_escape.h"
#include "reader/file_open.h"

namespace fyl_tool {

bool HoldsNonAscii(const std::string& path) {
  for (char c : path) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

size_t FirstNonUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    size_t length = Utf8Length(text, i);
    if (length == 0) return i;
    i += length;
  }
  return std::string::npos;
}

std::filesystem::path AsOpened(const std::string& path) {
#if defined(_WIN32)
  // A narrow std::filesystem::path is read in the ANSI code page, as fopen
  // reads it.
  std::filesystem::path ansi(path);
  std::error_code error;
  if (std::filesystem::exists(ansi, error) || !HoldsNonAscii(path) ||
      path.size() > fyl::kMaxUtf8PathLength || FirstNonUtf8(path) != std::string::npos) {
    return ansi;
  }
  return std::filesystem::u8path(path);
#else
  return path;
#endif
}

}  // namespace fyl_tool
