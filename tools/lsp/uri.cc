#include "lsp/uri.h"

#include <cctype>

namespace fyl_lsp {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Decode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

bool IsDriveLetter(const std::string& text, size_t at) {
  return text.size() >= at + 2 && std::isalpha(static_cast<unsigned char>(text[at])) &&
         text[at + 1] == ':';
}

}  // namespace

bool FileUriToPath(const std::string& uri, std::string* path) {
  const std::string scheme = "file://";
  if (uri.size() < scheme.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(uri[i])) != scheme[i]) return false;
  }
  size_t slash = uri.find('/', scheme.size());
  std::string host =
      uri.substr(scheme.size(),
                 slash == std::string::npos ? std::string::npos : slash - scheme.size());
  std::string rest = slash == std::string::npos ? "/" : Decode(uri.substr(slash));
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
#if defined(_WIN32)
  if (!host.empty() && host != "localhost") {
    rest = "//" + Decode(host) + rest;
  } else if (rest.size() >= 3 && rest[0] == '/' && IsDriveLetter(rest, 1)) {
    rest.erase(0, 1);
  }
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
#else
  if (!host.empty() && host != "localhost") return false;
#endif
  *path = rest;
  return true;
}

std::string PathToFileUri(const std::string& absolutePath) {
  std::string path = absolutePath;
#if defined(_WIN32)
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.compare(0, 2, "//") == 0) {
    // \\host\share\x: the host is the URI's authority.
    return "file:" + path;
  }
  if (IsDriveLetter(path, 0)) path = "/" + path;
#endif
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    bool plain = std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' ||
                 c == '~' || (c == ':' && i == 2 && IsDriveLetter(path, 1));
    if (plain) {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 15]);
    }
  }
  return uri;
}

}  // namespace fyl_lsp
