#include "lsp/server.h"

#include "lsp/handlers/handlers.h"
#include "lsp/params.h"

namespace fyl_lsp {

Server::Server(std::FILE* in, std::FILE* out, const std::string& filter, bool filterGiven)
    : inbox_(in), out_(out) {
  session_.filter = filter;
  session_.filterGiven = filterGiven;
  session_.send = [this](const Json& message) { Send(message); };
}

int Server::Run() {
  inbox_.Start();
  for (;;) {
    Incoming next;
    if (!inbox_.TryTake(&next)) {
      // Nothing waiting: the time to analyse what changed.
      if (initialized_ && !shutdown_ && session_.AnalyseOneStale()) continue;
      inbox_.Take(&next);
    }
    switch (next.status) {
      case ReadStatus::kEnd:
        AnalyseAll();
        return shutdown_ ? 0 : 1;
      case ReadStatus::kTooLarge:
        AnalyseAll();
        Send(ErrorResponse(nullptr, kParseError, next.what));
        return shutdown_ ? 0 : 1;
      case ReadStatus::kMalformed:
        Send(ErrorResponse(nullptr, kParseError, next.what));
        continue;
      case ReadStatus::kMessage:
        break;
    }
    if (next.error != 0) {
      Send(ErrorResponse(nullptr, next.error, next.what));
      continue;
    }
    Handle(next.message);
    if (exit_) return shutdown_ ? 0 : 1;
  }
}

void Server::AnalyseAll() {
  if (!initialized_ || shutdown_) return;
  while (session_.AnalyseOneStale()) {
  }
}

void Server::Handle(Json& message) {
  if (!message.is_object()) {
    Send(ErrorResponse(nullptr, kInvalidRequest, "a message is a JSON object"));
    return;
  }
  bool hasId = message.contains("id");
  Json id = hasId ? message.at("id") : Json();
  if (hasId && !id.is_number_integer() && !id.is_string()) {
    Send(ErrorResponse(nullptr, kInvalidRequest,
                       "the id is neither a number nor a string"));
    return;
  }
  if (!message.contains("method")) {
    // A response to a request of ours: the server sends none it waits for.
    if (hasId && (message.contains("result") || message.contains("error"))) return;
    Send(ErrorResponse(id, kInvalidRequest, "the message has no method"));
    return;
  }
  const Json& method = message.at("method");
  if (!method.is_string() || message.value("jsonrpc", Json()) != "2.0") {
    Send(ErrorResponse(id, kInvalidRequest,
                       method.is_string() ? "the message is not JSON-RPC 2.0"
                                          : "the method is not a string"));
    return;
  }
  Json params =
      message.contains("params") ? std::move(message.at("params")) : Json::object();
  std::string name = method.get<std::string>();
  if (!hasId) {
    try {
      Notice(name, params);
    } catch (const BadParams& bad) {
      session_.Log(name + ": " + bad.what);
    } catch (const std::exception& e) {
      session_.Log(name + ": " + e.what());
    }
    return;
  }
  try {
    Reply result = Call(name, params);
    if (result.written) {
      // The members in name order, as a dump of the same object gives them.
      const std::string head =
          "{\"id\":" + id.dump(-1, ' ', false, Json::error_handler_t::replace) +
          ",\"jsonrpc\":\"2.0\",\"result\":";
      std::vector<std::string_view> body{head};
      body.insert(body.end(), result.text.begin(), result.text.end());
      body.push_back("}");
      WriteBody(out_, body);
    } else {
      Send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result.value)}});
    }
  } catch (const BadParams& bad) {
    Send(ErrorResponse(id, kInvalidParams, name + ": " + bad.what));
  } catch (const Refusal& refusal) {
    Send(ErrorResponse(id, refusal.code, refusal.message));
  } catch (const std::exception& e) {
    Send(ErrorResponse(id, kInternalError, name + ": " + e.what()));
  }
}

Reply Server::Call(const std::string& method, const Json& params) {
  if (method == "initialize") {
    if (initialized_) throw Refusal{kInvalidRequest, "the server is initialized already"};
    Reply result = Initialize(session_, params);
    initialized_ = true;
    return result;
  }
  if (!initialized_) {
    throw Refusal{kServerNotInitialized, "the server is not initialized yet"};
  }
  if (shutdown_) throw Refusal{kInvalidRequest, "the server is shut down"};
  if (method == "shutdown") {
    shutdown_ = true;
    return nullptr;
  }
  using Handler = Reply (*)(Session&, const Json&);
  static const std::pair<const char*, Handler> kRequests[] = {
      {"textDocument/hover", Hover},
      {"textDocument/definition", Definition},
      {"textDocument/documentSymbol", DocumentSymbol},
      {"textDocument/formatting", Formatting},
      {"textDocument/completion", Completion},
      {"textDocument/codeAction", CodeAction},
  };
  for (const auto& request : kRequests) {
    if (method == request.first) return request.second(session_, params);
  }
  throw Refusal{kMethodNotFound, "no method '" + method + "'"};
}

void Server::Notice(const std::string& method, Json& params) {
  if (method == "exit") {
    exit_ = true;
    return;
  }
  // Before initialize, and after shutdown, notifications are dropped.
  if (!initialized_ || shutdown_) return;
  using Handler = void (*)(Session&, Json&);
  static const std::pair<const char*, Handler> kNotices[] = {
      {"textDocument/didOpen", DidOpen},
      {"textDocument/didChange", DidChange},
      {"textDocument/didSave", DidSave},
      {"textDocument/didClose", DidClose},
      {"workspace/didChangeConfiguration", DidChangeConfiguration},
  };
  for (const auto& notice : kNotices) {
    if (method == notice.first) return notice.second(session_, params);
  }
  // "initialized", "$/cancelRequest" (every answer is given at once), and
  // whatever else a client tells: nothing to do.
}

}  // namespace fyl_lsp
