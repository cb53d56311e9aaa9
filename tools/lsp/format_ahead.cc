#include "lsp/format_ahead.h"

#include "lsp/format_adapter.h"

namespace fyl_lsp {

FormatAhead::~FormatAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void FormatAhead::Offer(uint64_t generation, const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    offered_ = generation;
    text_ = text;
    pending_ = true;
    if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
  }
  changed_.notify_all();
}

bool FormatAhead::Take(uint64_t generation, std::string* formatted, bool* offers) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return done_ == generation || offered_ != generation; });
  if (done_ != generation) return false;
  *formatted = formatted_;
  *offers = offers_;
  return true;
}

void FormatAhead::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_ || pending_; });
    if (stop_) return;
    std::string text = std::move(text_);
    const uint64_t generation = offered_;
    pending_ = false;
    lock.unlock();
    std::string formatted;
    const bool offers = FormatText(text, &formatted);
    lock.lock();
    offers_ = offers;
    done_ = generation;
    formatted_ = std::move(formatted);
    changed_.notify_all();
  }
}

}  // namespace fyl_lsp
