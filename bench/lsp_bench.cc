// lsp_bench: the language server on a generated plant file, beside `fyl
// check` of the same file, in one run: open to diagnostics, document
// symbols, formatting, an edit to its diagnostics, hover, and how many
// analyses a burst of five edits takes. Each time runs from the first byte
// of the message written (its JSON put together before) to the last byte
// of the answer read. The server runs in this process
// (its work counters are read), on a pipe, answering into another pipe
// that a thread here reads, stamping each message as it comes; `fyl check`
// runs as the tool, its output thrown away.
//
//   lsp_bench [--lines=N] [--runs=R] [--table=FILE]
//
// Prints the figures, and writes them as a Markdown table to FILE. Exits 1
// when a target misses.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "generator.h"
#include "lsp/json_rpc.h"
#include "lsp/server.h"
#include "lsp/uri.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using fyl_lsp::Json;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// `fyl check PATH`, in seconds.
double TimeCheck(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string tool = FYL_TOOL_PATH, check = "check";
  char* argv[] = {&tool[0], &check[0], const_cast<char*>(path.c_str()), nullptr};
  Clock::time_point start = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ) != 0) {
    perror("lsp_bench: cannot run fyl");
    exit(2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  double took = Seconds(start, Clock::now());
  posix_spawn_file_actions_destroy(&actions);
  return took;
}

// The server in this process, with the messages it writes as they come.
class Session {
 public:
  Session() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) exit(2);
    serverIn_ = fdopen(in[0], "rb");
    writeEnd_ = in[1];
    serverOut_ = fdopen(out[1], "wb");
    readEnd_ = fdopen(out[0], "rb");
    server_.reset(new fyl_lsp::Server(serverIn_, serverOut_, "[ALL]"));
    serving_ = std::thread([this] {
      server_->Run();
      fclose(serverOut_);
    });
    reading_ = std::thread([this] { Read(); });
  }
  ~Session() {
    close(writeEnd_);
    serving_.join();
    reading_.join();
    fclose(serverIn_);
    fclose(readEnd_);
  }

  const fyl_lsp::WorkCounters& counters() const { return server_->counters(); }

  // A message as it goes on the wire.
  static std::string Framed(const Json& message) {
    std::string body = message.dump();
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  void Write(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      ssize_t wrote = write(writeEnd_, bytes.data() + at, bytes.size() - at);
      if (wrote <= 0) exit(2);
      at += static_cast<size_t>(wrote);
    }
  }
  static std::string Notice(const std::string& method, const Json& params) {
    return Framed(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }
  void Notify(const std::string& method, const Json& params) {
    Write(Notice(method, params));
  }
  // A request of the next id, and that id.
  std::string NextRequest(const std::string& method, const Json& params, int* id) {
    *id = next_++;
    return Framed(
        Json{{"jsonrpc", "2.0"}, {"id", *id}, {"method", method}, {"params", params}});
  }
  int Request(const std::string& method, const Json& params) {
    int id;
    Write(NextRequest(method, params, &id));
    return id;
  }
  // Writes the request; the time its answer came.
  double Timed(const std::string& method, const Json& params) {
    int id;
    const std::string bytes = NextRequest(method, params, &id);
    Clock::time_point start = Clock::now();
    Write(bytes);
    return Seconds(start, Response(id));
  }
  // The time the first message that `wanted` takes came, waiting for it.
  template <typename Wanted>
  Clock::time_point Await(Wanted wanted) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      for (auto it = received_.begin(); it != received_.end(); ++it) {
        if (!wanted(it->second)) continue;
        Clock::time_point at = it->first;
        received_.erase(it);
        return at;
      }
      arrived_.wait(lock);
    }
  }
  Clock::time_point Response(int id) {
    return Await([id](const Json& m) { return m.value("id", Json()) == id; });
  }
  Clock::time_point Published(int version) {
    return Await([version](const Json& m) {
      return m.value("method", "") == "textDocument/publishDiagnostics" &&
             m["params"].value("version", -1) == version;
    });
  }

 private:
  void Read() {
    fyl_lsp::MessageReader reader(readEnd_);
    std::string body, problem;
    while (reader.Next(&body, &problem) == fyl_lsp::ReadStatus::kMessage) {
      Clock::time_point at = Clock::now();
      Json message = Json::parse(body);
      std::lock_guard<std::mutex> lock(mutex_);
      received_.emplace_back(at, std::move(message));
      arrived_.notify_all();
    }
  }

  FILE *serverIn_, *serverOut_, *readEnd_;
  int writeEnd_;
  std::unique_ptr<fyl_lsp::Server> server_;
  std::thread serving_, reading_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::pair<Clock::time_point, Json>> received_;
  int next_ = 1;
};

Json Change(const std::string& uri, int version, int line, const std::string& text) {
  Json start{{"line", line}, {"character", 0}}, end{{"line", line + 1}, {"character", 0}};
  return Json{{"textDocument", {{"uri", uri}, {"version", version}}},
              {"contentChanges",
               {{{"range", {{"start", start}, {"end", end}}}, {"text", text}}}}};
}

struct Figures {
  double check = 0, open = 0, symbols = 0, formatting = 0, edit = 0, hover = 0;
  long burstAnalyses = 0;
};

Figures RunOnce(const std::string& path, const std::string& text, size_t lines) {
  Figures f;
  const std::string uri = fyl_lsp::PathToFileUri(path);
  Session session;
  session.Request("initialize", Json{{"capabilities", Json::object()}});
  session.Notify("initialized", Json::object());
  std::string open = Session::Notice(
      "textDocument/didOpen",
      Json{{"textDocument",
            {{"uri", uri}, {"languageId", "fyl"}, {"version", 1}, {"text", text}}}});
  Clock::time_point start = Clock::now();
  session.Write(open);
  f.open = Seconds(start, session.Published(1));

  Json document{{"textDocument", {{"uri", uri}}}};
  f.symbols = session.Timed("textDocument/documentSymbol", document);
  Json formatting = document;
  formatting["options"] = Json{{"tabSize", 2}, {"insertSpaces", true}};
  f.formatting = session.Timed("textDocument/formatting", formatting);

  // A definition line in the middle changed.
  const int middle = static_cast<int>(lines / 3);
  std::string edit = Session::Notice(
      "textDocument/didChange",
      Change(uri, 2, middle, "Edited.Name  FLOAT  ANALOG  TRUE  8  2  degC  E  E\n"));
  start = Clock::now();
  session.Write(edit);
  f.edit = Seconds(start, session.Published(2));

  // Hover on the first item of the last binding line.
  Json hover = document;
  hover["position"] = Json{{"line", static_cast<int>(lines) - 2}, {"character", 6}};
  f.hover = session.Timed("textDocument/hover", hover);

  long before = session.counters().analyses;
  for (int version = 3; version <= 7; ++version) {
    session.Notify("textDocument/didChange",
                   Change(uri, version, middle + version,
                          "Burst" + std::to_string(version) +
                              ".Name  FLOAT  ANALOG  TRUE  8  2  degC  E  E\n"));
  }
  session.Published(7);
  f.burstAnalyses = session.counters().analyses - before;
  session.Response(session.Request("shutdown", nullptr));
  session.Notify("exit", nullptr);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  size_t lines = 100000;
  int runs = 3;
  std::string table;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--lines=", 0) == 0) lines = std::stoul(arg.substr(8));
    if (arg.rfind("--runs=", 0) == 0) runs = std::stoi(arg.substr(7));
    if (arg.rfind("--table=", 0) == 0) table = arg.substr(8);
  }
  namespace fs = std::filesystem;
  fs::path dir =
      fs::temp_directory_path() / ("fyl-lsp-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "plant.fyl").string();
  const std::string text = fyl_bench::PlantText(lines);
  std::ofstream(path, std::ios::binary) << text;

  std::vector<double> check, open, symbols, formatting, edit, hover;
  long burst = 0;
  for (int r = 0; r < runs; ++r) {
    check.push_back(TimeCheck(path));
    Figures f = RunOnce(path, text, lines);
    open.push_back(f.open);
    symbols.push_back(f.symbols);
    formatting.push_back(f.formatting);
    edit.push_back(f.edit);
    hover.push_back(f.hover);
    burst = std::max(burst, f.burstAnalyses);
  }
  fs::remove_all(dir);

  const double c = Median(check);
  struct Row {
    const char* what;
    double seconds;
    std::string target;
    bool holds;
  };
  const Row rows[] = {
      {"`fyl check` of the file", c, "", true},
      {"open to diagnostics", Median(open), "<= 1.5x check", Median(open) <= 1.5 * c},
      {"document symbols", Median(symbols), "<= 1x check", Median(symbols) <= c},
      {"formatting", Median(formatting), "<= 1x check", Median(formatting) <= c},
      {"an edit to its diagnostics", Median(edit), "<= 1.5x check",
       Median(edit) <= 1.5 * c},
      {"hover", Median(hover), "< 50 ms", Median(hover) < 0.050},
  };
  std::string out = "`fyl lsp` on a plant file of " + std::to_string(lines) +
                    " lines (medians of " + std::to_string(runs) + " runs):\n\n" +
                    "| | seconds | x check | target | |\n|---|---|---|---|---|\n";
  bool all = true;
  char line[256];
  for (const Row& row : rows) {
    snprintf(line, sizeof line, "| %s | %.3f | %.2f | %s | %s |\n", row.what, row.seconds,
             row.seconds / c, row.target.c_str(),
             row.target.empty() ? ""
             : row.holds        ? "holds"
                                : "MISSES");
    out += line;
    all = all && row.holds;
  }
  snprintf(line, sizeof line,
           "| a burst of five edits | %ld analyses | | at most 2 | %s |\n", burst,
           burst <= 2 ? "holds" : "MISSES");
  out += line;
  all = all && burst <= 2;
  fputs(out.c_str(), stdout);
  if (!table.empty()) std::ofstream(table, std::ios::app) << "\n" << out;
  return all ? 0 : 1;
}
