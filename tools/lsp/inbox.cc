/*
 * Moves messages from the input to the server through a queue guarded by one mutex. The reader
 * thread frames, checks and parses outside the lock and holds it only to push, so taking a message
 * never waits on parsing in progress unless the queue is empty. Refused messages are queued too,
 * with their error.
 */
#include "lsp/inbox.h"

#include "lsp/message_parse.h"

namespace fyl_lsp {
namespace {

Incoming Parse(ReadStatus status, const std::string& body, std::string problem) {
  Incoming next;
  next.status = status;
  next.what = std::move(problem);
  if (status != ReadStatus::kMessage) return next;
  // Exactly kMaxNesting levels pass; one more is refused before the parser sees the body.
  if (NestingDepth(body, kMaxNesting) > kMaxNesting) {
    next.error = kInvalidRequest;
    next.what =
        "the message nests deeper than " + std::to_string(kMaxNesting) + " levels";
    return next;
  }
  next.message = ParseMessage(body);
  if (next.message.is_discarded()) {
    next.error = kParseError;
    next.what = "the message is not JSON";
  }
  return next;
}

}  // namespace

bool IsExitNotice(const Json& message) {
  return message.is_object() && !message.contains("id") &&
         message.value("method", Json()) == "exit" &&
         message.value("jsonrpc", Json()) == "2.0";
}

Inbox::Inbox(std::FILE* in) : reader_(in) {}

Inbox::~Inbox() {
  // Blocks until Read() returns, which takes the end of the input, an oversized length or an exit
  // notice.
  if (thread_.joinable()) thread_.join();
}

void Inbox::Start() {
  if (!thread_.joinable()) thread_ = std::thread(&Inbox::Read, this);
}

void Inbox::Read() {
  std::string body, problem;
  for (;;) {
    ReadStatus status = reader_.Next(&body, &problem);
    Incoming next = Parse(status, body, problem);
    // Worked out before the push, which moves `next` away. The error test keeps a refused body
    // from being looked into.
    const bool last = status == ReadStatus::kEnd || status == ReadStatus::kTooLarge ||
                      (next.error == 0 && IsExitNotice(next.message));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(next));
    }
    arrived_.notify_one();
    if (last) return;
  }
}

bool Inbox::TryTake(Incoming* next) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.empty()) return false;
  *next = std::move(queue_.front());
  queue_.pop_front();
  return true;
}

void Inbox::Take(Incoming* next) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate covers spurious wakeups and messages queued before the wait began. Once the
  // reader's last message is taken, a further call would not return.
  arrived_.wait(lock, [this] { return !queue_.empty(); });
  *next = std::move(queue_.front());
  queue_.pop_front();
}

size_t Inbox::Waiting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

}  // namespace fyl_lsp
