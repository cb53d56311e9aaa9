// A FIFO that a thread writes once, as a program piping its output into a
// path does: for the tests that hold the tools to reading each file once
// (a second opening of it would wait for a writer that is gone). POSIX only;
// header-only, for the tool's and the language server's tests alike.

#ifndef FYL_TESTS_FIFO_WRITER_H_
#define FYL_TESTS_FIFO_WRITER_H_

#if !defined(_WIN32)

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace fyl_test {

class FifoWriter {
 public:
  // Makes the FIFO at `path` and writes `text` into it once, when a reader
  // opens it; then closes it.
  FifoWriter(const std::string& path, const std::string& text) : path_(path) {
    // A reader that stops early must not end the test.
    signal(SIGPIPE, SIG_IGN);
    if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("no FIFO " + path);
    writer_ = std::thread([this, text] {
      int fd = open(path_.c_str(), O_WRONLY);
      if (fd >= 0) {
        for (size_t at = 0; at < text.size();) {
          ssize_t n = write(fd, text.data() + at, text.size() - at);
          if (n <= 0) break;
          at += static_cast<size_t>(n);
        }
        close(fd);
      }
      done_ = true;
    });
  }
  // When no reader came, stands in for one, so that the writer ends.
  ~FifoWriter() {
    while (!done_) {
      int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (fd >= 0) close(fd);
    }
    writer_.join();
  }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

 private:
  std::string path_;
  std::atomic<bool> done_{false};
  std::thread writer_;
};

}  // namespace fyl_test

#endif  // !_WIN32

#endif  // FYL_TESTS_FIFO_WRITER_H_
