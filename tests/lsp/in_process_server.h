// The language server run in the test's own process, on a thread of its
// own, so that a test can see what it counted (fyl_lsp::WorkCounters) and
// step in before each analysis. Its input is a pipe the test writes
// framed messages into; its output goes to a temporary file, read once the
// server has ended.

#ifndef FYL_TESTS_LSP_IN_PROCESS_SERVER_H_
#define FYL_TESTS_LSP_IN_PROCESS_SERVER_H_

#include <chrono>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "lsp/server.h"

namespace fyl_test {

class InProcessServer {
 public:
  InProcessServer();
  ~InProcessServer();  // ends the input, waits for the server

  fyl_lsp::Server& server() { return *server_; }
  // Starts serving (after the server's hooks are set).
  void Start();

  void Send(const nlohmann::json& message);
  void Notify(const std::string& method, const nlohmann::json& params);
  void Request(int id, const std::string& method, const nlohmann::json& params);

  // Ends the input, waits for the server to end, and returns every message
  // it wrote; `status` gets Run's result.
  std::vector<nlohmann::json> Finish(int* status = nullptr);

 private:
  int writeEnd_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  std::unique_ptr<fyl_lsp::Server> server_;
  std::thread thread_;
  int status_ = -1;
};

// Waits until `done` holds; false when it does not within a minute.
template <typename Done>
bool Eventually(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace fyl_test

#endif  // FYL_TESTS_LSP_IN_PROCESS_SERVER_H_
