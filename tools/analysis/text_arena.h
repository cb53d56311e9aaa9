// Short texts kept for the length of a check, each copied once into large
// blocks that never move: a pointer to one holds while the arena lives, and
// a million names cost their bytes and no allocation of their own.

#ifndef FYL_TOOLS_ANALYSIS_TEXT_ARENA_H_
#define FYL_TOOLS_ANALYSIS_TEXT_ARENA_H_

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace fyl_tool {

class TextArena {
 public:
  // A copy of `text`, then `more`, then a zero byte; valid while the arena
  // lives.
  const char* Keep(std::string_view text, std::string_view more = std::string_view()) {
    const size_t need = text.size() + more.size() + 1;
    if (need > left_) {
      const size_t size = need > kBlock ? need : kBlock;
      blocks_.emplace_back(new char[size]);
      next_ = blocks_.back().get();
      left_ = size;
    }
    char* kept = next_;
    if (!text.empty()) std::memcpy(kept, text.data(), text.size());
    if (!more.empty()) std::memcpy(kept + text.size(), more.data(), more.size());
    kept[need - 1] = '\0';
    next_ += need;
    left_ -= need;
    return kept;
  }

 private:
  static constexpr size_t kBlock = 1 << 20;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  size_t left_ = 0;
};

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_TEXT_ARENA_H_
