#include "analysis/path_glob.h"

#include <vector>

namespace fyl_tool {
namespace {

std::vector<std::string> Parts(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) return parts;
    start = slash + 1;
  }
}

// The bytes of the character that starts at `at`: a UTF-8 lead byte and
// its continuation bytes.
size_t CharacterLength(const std::string& text, size_t at) {
  size_t end = at + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
    ++end;
  }
  return end - at;
}

// One part against one part of the glob: '*' and '?' within it.
bool PartMatches(const std::string& glob, size_t g, const std::string& name, size_t n) {
  while (g < glob.size()) {
    if (glob[g] == '*') {
      // The star takes none, one, ... of the characters left.
      for (size_t from = n;; from += CharacterLength(name, from)) {
        if (PartMatches(glob, g + 1, name, from)) return true;
        if (from >= name.size()) return false;
      }
    }
    if (n >= name.size()) return false;
    if (glob[g] == '?') {
      n += CharacterLength(name, n);
      ++g;
      continue;
    }
    if (glob[g] != name[n]) return false;
    ++g;
    ++n;
  }
  return n == name.size();
}

bool PartsMatch(const std::vector<std::string>& glob, size_t g,
                const std::vector<std::string>& path, size_t p) {
  if (g == glob.size()) return p == path.size();
  if (glob[g] == "**") {
    for (size_t from = p; from <= path.size(); ++from) {
      if (PartsMatch(glob, g + 1, path, from)) return true;
    }
    return false;
  }
  return p < path.size() && PartMatches(glob[g], 0, path[p], 0) &&
         PartsMatch(glob, g + 1, path, p + 1);
}

}  // namespace

bool GlobMatches(const std::string& glob, const std::string& path) {
  // "./x" and "/x" stand for "x" in the project file's own folder.
  if (glob.compare(0, 2, "./") == 0)
    return PartsMatch(Parts(glob.substr(2)), 0, Parts(path), 0);
  if (glob.compare(0, 1, "/") == 0)
    return PartsMatch(Parts(glob.substr(1)), 0, Parts(path), 0);
  if (glob.find('/') == std::string::npos) {
    size_t slash = path.rfind('/');
    return PartMatches(glob, 0,
                       slash == std::string::npos ? path : path.substr(slash + 1), 0);
  }
  return PartsMatch(Parts(glob), 0, Parts(path), 0);
}

}  // namespace fyl_tool
