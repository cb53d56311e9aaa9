#include "in_process_server.h"

#include <fcntl.h>

#include <stdexcept>

#if defined(_WIN32)
#include <io.h>
#define FYL_PIPE(fds) _pipe(fds, 1 << 16, _O_BINARY)
#define FYL_WRITE _write
#define FYL_CLOSE _close
#define FYL_FDOPEN _fdopen
#else
#include <unistd.h>
#define FYL_PIPE(fds) pipe(fds)
#define FYL_WRITE write
#define FYL_CLOSE close
#define FYL_FDOPEN fdopen
#endif

namespace fyl_test {

using Json = nlohmann::json;

InProcessServer::InProcessServer() {
  int fds[2];
  if (FYL_PIPE(fds) != 0) throw std::runtime_error("no pipe");
  in_ = FYL_FDOPEN(fds[0], "rb");
  writeEnd_ = fds[1];
  out_ = std::tmpfile();
  if (in_ == nullptr || out_ == nullptr) throw std::runtime_error("no streams");
  server_.reset(new fyl_lsp::Server(in_, out_, "[ALL]"));
}

InProcessServer::~InProcessServer() {
  Finish();
  server_.reset();
  std::fclose(in_);
  std::fclose(out_);
}

void InProcessServer::Start() {
  thread_ = std::thread([this] { status_ = server_->Run(); });
}

void InProcessServer::Send(const Json& message) {
  std::string body = message.dump();
  std::string bytes =
      "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  for (size_t at = 0; at < bytes.size();) {
    auto wrote =
        FYL_WRITE(writeEnd_, bytes.data() + at, static_cast<unsigned>(bytes.size() - at));
    if (wrote <= 0) throw std::runtime_error("the server's input is closed");
    at += static_cast<size_t>(wrote);
  }
}

void InProcessServer::Notify(const std::string& method, const Json& params) {
  Send(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

void InProcessServer::Request(int id, const std::string& method, const Json& params) {
  Send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
}

std::vector<Json> InProcessServer::Finish(int* status) {
  if (writeEnd_ >= 0) {
    FYL_CLOSE(writeEnd_);
    writeEnd_ = -1;
  }
  if (thread_.joinable()) thread_.join();
  if (status != nullptr) *status = status_;
  std::fflush(out_);
  std::rewind(out_);
  std::string output;
  char block[65536];
  for (size_t got; (got = std::fread(block, 1, sizeof block, out_)) > 0;) {
    output.append(block, got);
  }
  std::vector<Json> messages;
  for (size_t at = 0; at < output.size();) {
    size_t end = output.find("\r\n\r\n", at);
    if (end == std::string::npos) break;
    size_t length = std::stoul(output.substr(at + 16, end - at - 16));
    messages.push_back(Json::parse(output.substr(end + 4, length)));
    at = end + 4 + length;
  }
  return messages;
}

}  // namespace fyl_test
