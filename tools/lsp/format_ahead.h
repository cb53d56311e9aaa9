// A document's formatting worked out ahead of the request, on a thread of
// its own, once the analysis of its text is published (so that it never
// slows the findings down): an editor that formats on save asks for it
// just after the last edit. The thread formats the latest text it was
// offered, one text at a time, and a text offered while it works waits for
// it to finish the one before; a request for a text not offered is
// formatted on the spot.

#ifndef FYL_TOOLS_LSP_FORMAT_AHEAD_H_
#define FYL_TOOLS_LSP_FORMAT_AHEAD_H_

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace fyl_lsp {

class FormatAhead {
 public:
  FormatAhead() = default;
  ~FormatAhead();  // waits for the formatting under way
  FormatAhead(const FormatAhead&) = delete;
  FormatAhead& operator=(const FormatAhead&) = delete;

  // The text of the document's version `generation` (which only grows),
  // to format next.
  void Offer(uint64_t generation, const std::string& text);
  // The formatted text of the text offered as `generation` and whether
  // the formatter offers it (FormatText), waiting for it to be done; false
  // when another text was offered since (or none was).
  bool Take(uint64_t generation, std::string* formatted, bool* offers);

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
  bool stop_ = false;
  uint64_t offered_ = 0, done_ = 0;  // 0: none
  std::string text_;                 // offered, not yet taken up
  bool pending_ = false;
  std::string formatted_;  // of done_
  bool offers_ = false;
};

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_FORMAT_AHEAD_H_
