// The messages of the client as they come: a thread of their own reads the
// input, frames each message and parses it, and queues it, so that what
// the client sends while the server is busy (edits while a document is
// analysed) waits in the queue, all of it, for the server to take when it
// is done, and the server can see whether more is waiting.
//
// The thread stops at the end of the input, at a length it will not read
// past (ReadStatus::kTooLarge), and after an "exit" notification, past
// which the server reads nothing; so it has stopped, or soon will, when the
// server is done, and is waited for then.

#ifndef FYL_TOOLS_LSP_INBOX_H_
#define FYL_TOOLS_LSP_INBOX_H_

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "lsp/json_rpc.h"

namespace fyl_lsp {

struct Incoming {
  ReadStatus status = ReadStatus::kEnd;
  Json message;      // kMessage: the parsed body, unless `error` is set
  int error = 0;     // kMessage: the error code of a body that was refused
  std::string what;  // why it was refused, or the problem of the header
};

class Inbox {
 public:
  explicit Inbox(std::FILE* in);
  ~Inbox();  // waits for the thread
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;

  // Starts reading (once).
  void Start();
  // The next message, if one is waiting.
  bool TryTake(Incoming* next);
  // The next message, waiting for it.
  void Take(Incoming* next);
  // How many are waiting.
  size_t Waiting() const;

 private:
  void Read();

  MessageReader reader_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Incoming> queue_;
};

// Whether `message` is the notification that ends the session.
bool IsExitNotice(const Json& message);

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_INBOX_H_
