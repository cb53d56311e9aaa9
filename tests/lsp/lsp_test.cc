// fyl lsp through its standard input and output, as an editor drives it:
// the session's lifecycle, malformed messages, and the answers about a
// document whose buffer is not saved, compared with what `fyl check` and a
// load of the same text give.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "address_sanitizer.h"
#include "fifo_writer.h"
#include "subprocess.h"
#include "test_support.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using fyl_test::Subprocess;

const std::chrono::seconds kTimeout(60);

std::string Frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Takes one whole message off the front of `output` into `message`.
bool TakeMessage(std::string* output, Json* message) {
  size_t end = output->find("\r\n\r\n");
  if (end == std::string::npos) return false;
  std::string header = output->substr(0, end);
  size_t at = header.find("Content-Length: ");
  if (at == std::string::npos) throw std::runtime_error("no Content-Length: " + header);
  size_t length = std::stoul(header.substr(at + 16));
  if (output->size() < end + 4 + length) return false;
  *message = Json::parse(output->substr(end + 4, length));
  output->erase(0, end + 4 + length);
  return true;
}

// A client session with `fyl lsp` running in `directory`.
class Client {
 public:
  explicit Client(const std::string& directory)
      : Client(fyl_test::ProgramCall{FYL_TOOL_PATH, {"lsp"}, directory, {}}) {}
  explicit Client(const fyl_test::ProgramCall& server) : server_(server) {}

  void SendRaw(const std::string& bytes) { server_.Write(bytes); }
  void Send(const Json& message) { SendRaw(Frame(message.dump())); }

  int Request(const std::string& method, const Json& params) {
    Send(Json{
        {"jsonrpc", "2.0"}, {"id", nextId_}, {"method", method}, {"params", params}});
    return nextId_++;
  }
  void Notify(const std::string& method, const Json& params) {
    Send(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }

  // The response to request `id`; fails the test (and returns null) when
  // none comes in time.
  Json Response(const Json& id) {
    return Wait([&](const Json& m) { return m.contains("id") && m["id"] == id; },
                "the response to " + id.dump());
  }
  Json Call(const std::string& method, const Json& params) {
    Json response = Response(Request(method, params));
    EXPECT_FALSE(response.contains("error")) << method << ": " << response.dump();
    return response.value("result", Json());
  }
  // The next notification of `method`, params included.
  Json Notification(const std::string& method) {
    return Wait(
        [&](const Json& m) {
          return !m.contains("id") && m.value("method", "") == method;
        },
        method);
  }

  // The next error response, whatever its id.
  Json NextError() {
    return Wait([](const Json& m) { return m.contains("error"); }, "error response");
  }

  Json Initialize(const Json& capabilities = Json::object()) {
    Json result = Call("initialize", Json{{"processId", nullptr},
                                          {"rootUri", nullptr},
                                          {"capabilities", capabilities}});
    Notify("initialized", Json::object());
    return result;
  }
  void Open(const std::string& uri, const std::string& text, int version = 1) {
    Notify("textDocument/didOpen", Json{{"textDocument",
                                         {{"uri", uri},
                                          {"languageId", "fyl"},
                                          {"version", version},
                                          {"text", text}}}});
  }
  Json At(const std::string& method, const std::string& uri, int line, size_t character) {
    return Call(method, Json{{"textDocument", {{"uri", uri}}},
                             {"position", {{"line", line}, {"character", character}}}});
  }

  // Shuts the server down as a client does; returns its exit status.
  int Finish() {
    Call("shutdown", nullptr);
    Notify("exit", nullptr);
    return ExitStatus();
  }
  int ExitStatus() {
    server_.CloseInput();
    return server_.Wait(kTimeout);
  }

 private:
  Json Wait(const std::function<bool(const Json&)>& wanted, const std::string& what) {
    for (;;) {
      for (auto it = received_.begin(); it != received_.end(); ++it) {
        if (!wanted(*it)) continue;
        Json found = *it;
        received_.erase(it);
        return found;
      }
      bool more = server_.Await(
          [&](std::string* output) {
            Json message;
            bool any = false;
            while (TakeMessage(output, &message)) {
              received_.push_back(message);
              any = true;
            }
            return any;
          },
          kTimeout);
      if (!more) {
        ADD_FAILURE() << "no " << what << " from the server";
        return Json();
      }
    }
  }

  Subprocess server_;
  std::vector<Json> received_;
  int nextId_ = 1;
};

std::string FileUri(const fs::path& path) {
  std::string uri = "file://";
  for (char c : fs::absolute(path).generic_string()) {
    if (c == ' ') {
      uri += "%20";
    } else {
      uri += c;
    }
  }
#if defined(_WIN32)
  uri.insert(7, "/");
#endif
  return uri;
}

// Paths as the server and fyl check show them: with the platform's
// separator, the one by which the loader finds an include beside its file.
std::string Native(std::string text) {
#if defined(_WIN32)
  for (size_t at = 0; (at = text.find("plant dir/", at)) != std::string::npos; ++at) {
    text[at + 9] = '\\';
  }
#endif
  return text;
}

std::string HoverText(const Json& hover) {
  if (hover.is_null()) return "(none)";
  return hover["contents"]["value"].get<std::string>();
}

TEST(LspSession, FollowsTheProtocolsLifecycle) {
  fyl_test::TempDir scratch;
  Client client(scratch.path());
  Json early = client.Response(client.Request("textDocument/hover", Json::object()));
  EXPECT_EQ(early["error"]["code"], -32002) << early.dump();

  Json result = client.Initialize();
  const Json& capabilities = result["capabilities"];
  EXPECT_EQ(capabilities["textDocumentSync"]["change"], 2);  // edits by range
  EXPECT_TRUE(capabilities.contains("codeActionProvider"));
  for (const char* provider : {"hoverProvider", "definitionProvider",
                               "documentSymbolProvider", "documentFormattingProvider"}) {
    EXPECT_EQ(capabilities[provider], true) << provider;
  }
  EXPECT_EQ(capabilities["positionEncoding"], "utf-16");
  Json again = client.Response(client.Request("initialize", Json::object()));
  EXPECT_EQ(again["error"]["code"], -32600);

  EXPECT_TRUE(client.Call("shutdown", nullptr).is_null());
  Json late = client.Response(client.Request("textDocument/hover", Json::object()));
  EXPECT_EQ(late["error"]["code"], -32600);
  client.Notify("exit", nullptr);
  EXPECT_EQ(client.ExitStatus(), 0);
}

TEST(LspSession, EndsWithOneWithoutAShutdown) {
  fyl_test::TempDir scratch;
  {
    Client client(scratch.path());
    client.Initialize();
    client.Notify("exit", nullptr);
    EXPECT_EQ(client.ExitStatus(), 1);
  }
  Client client(scratch.path());
  client.Initialize();
  EXPECT_EQ(client.ExitStatus(), 1);  // the input just ends
}

// Every message here is wrong in its own way. Each gets its error, and the
// next request is still answered: no crash, no hang, no lost framing.
TEST(LspSession, AnswersMalformedMessagesWithErrors) {
  struct Case {
    const char* what;
    std::string bytes;
    int code;
  };
  const Case cases[] = {
      {"a body that is not JSON", Frame("{bad}"), -32700},
      {"JSON cut short", Frame("{\"jsonrpc\": \"2.0\", \"id\": 1"), -32700},
      {"a string that is not UTF-8", Frame("{\"jsonrpc\":\"2.0\",\"method\":\"\xff\"}"),
       -32700},
      {"no Content-Length", "Content-Type: text\r\n\r\n", -32700},
      {"a Content-Length that is no number", "Content-Length: twelve\r\n\r\n", -32700},
      {"a header line that is not Name: value",
       "hello\r\nContent-Length: 13\r\n\r\n{\"id\": 99999}", -32700},
      {"an array", Frame("[1, 2]"), -32600},
      {"parameters nested a million deep",
       Frame(R"({"jsonrpc": "2.0", "id": 7, "method": "textDocument/hover", "params": )" +
             std::string(1000000, '[') + std::string(1000000, ']') + "}"),
       -32600},
      {"brackets in strings that nest nothing",
       Frame(R"({"jsonrpc": "2.0", "id": 7, "method": "no/such", "params": {"a": ")" +
             std::string(1000, '[') + R"(\"{"}})"),
       -32601},
      {"no method", Frame(R"({"jsonrpc": "2.0", "id": 7})"), -32600},
      {"a method that is a number", Frame(R"({"jsonrpc": "2.0", "id": 7, "method": 5})"),
       -32600},
      {"no jsonrpc member", Frame(R"({"id": 7, "method": "shutdown"})"), -32600},
      {"an id that is an object",
       Frame(R"({"jsonrpc": "2.0", "id": {"a": 1}, "method": "shutdown"})"), -32600},
      {"an unknown method", Frame(R"({"jsonrpc": "2.0", "id": 7, "method": "no/such"})"),
       -32601},
      {"parameters that are no object",
       Frame(
           R"({"jsonrpc": "2.0", "id": 7, "method": "textDocument/hover", "params": 5})"),
       -32602},
      {"a hover without a position",
       Frame(R"({"jsonrpc": "2.0", "id": 7, "method": "textDocument/hover",)"
             R"( "params": {"textDocument": {"uri": "file:///x.fyl"}}})"),
       -32602},
      {"a negative line",
       Frame(R"({"jsonrpc": "2.0", "id": 7, "method": "textDocument/hover",)"
             R"( "params": {"textDocument": {"uri": "file:///x.fyl"},)"
             R"( "position": {"line": -1, "character": 0}}})"),
       -32602},
  };
  fyl_test::TempDir scratch;
  Client client(scratch.path());
  client.Initialize();
  for (const Case& c : cases) {
    client.SendRaw(c.bytes);
    Json error = client.NextError();
    EXPECT_EQ(error["error"]["code"], c.code) << c.what << ": " << error.dump();
    // The same session answers the next request.
    Json symbols = client.Call("textDocument/documentSymbol",
                               Json{{"textDocument", {{"uri", "file:///none.fyl"}}}});
    EXPECT_EQ(symbols, Json::array()) << "after " << c.what;
  }
  EXPECT_EQ(client.Finish(), 0);
}

// A header that gives a length over the most a body may hold is refused at
// once, without waiting for a body that may never come, and the session
// ends there: the server cannot know where the next message starts.
TEST(LspSession, RefusesALengthItWillNotReadAndStops) {
  const char* const kLengths[] = {"67108865", "999999999999999999"};
  for (const char* length : kLengths) {
    fyl_test::TempDir scratch;
    Client client(scratch.path());
    client.Initialize();
    client.SendRaw(std::string("Content-Length: ") + length + "\r\n\r\n{\"jsonrpc\": ");
    Json error = client.NextError();
    EXPECT_EQ(error["error"]["code"], -32700) << error.dump();
    EXPECT_EQ(error["error"]["message"],
              std::string("a message of ") + length +
                  " bytes is more than the server takes (64 MiB); the server stops, as "
                  "it cannot find the next message without reading this one");
    EXPECT_EQ(client.ExitStatus(), 1);
  }
}

// A document in a directory whose name holds a blank, beside the file it
// includes, edited and not saved: the file on disk still holds an older text.
// The server runs in the directory above, so the include is found beside
// the document, not as written.
class UnsavedDocument : public ::testing::Test {
 protected:
  static constexpr const char* kText =
      "// plant\n"
      "[INCLUDE common.fyl]\n"
      "Boiler.Temp  FLOAT  ANALOG  TRUE  8  1.5  degC  Water_temperature  TT-101\n"
      "Pump.Flow    FLOAT  ANALOG  TRUE  8  1    m3/h  Feed_flow          FT-201\n"
      "Temp         FLOAT  ANALOG  TRUE  8  3    degC  Temperature        -\n"
      "[BINDINGS]\n"
      "PLANT = Line1.Boiler.Temp, Line1.Pump[2].Flow, \"Spare.Flow\"\n"
      "ALL = Status.Alarm, Line2.Temp\n";

  void SetUp() override {
    fs::create_directory(fs::path(scratch_.path()) / "plant dir");
    scratch_.Write("plant dir/plant.fyl", "// saved long ago\n[BINDINGS]\n");
    scratch_.Write(
        "plant dir/common.fyl",
        "Status.Alarm  BOOL   DIGITAL  FALSE  1  0  -     Common_alarm  XA-001\n"
        "Temp          FLOAT  ANALOG   TRUE   8  1  degC  Temperature   -\n"
        "Tank.Level    float  ANALOG   TRUE   8  1  m     Level         LT-1\n"
        "[BINDINGS]\n");
    uri_ = FileUri(fs::path(scratch_.path()) / "plant dir" / "plant.fyl");
    commonUri_ = FileUri(fs::path(scratch_.path()) / "plant dir" / "common.fyl");
    client_.reset(new Client(scratch_.path()));
    client_->Initialize(
        Json{{"textDocument",
              {{"documentSymbol", {{"hierarchicalDocumentSymbolSupport", true}}}}}});
    client_->Open(uri_, kText);
    opened_ = client_->Notification("textDocument/publishDiagnostics")["params"];
  }

  void TearDown() override { EXPECT_EQ(client_->Finish(), 0); }

  // What the tool prints, run on the buffer once it is saved, and its exit
  // status.
  std::string RunOnSaved(const std::vector<std::string>& arguments, int* status) {
    scratch_.Write("plant dir/plant.fyl", kText);
    std::vector<std::string> call = arguments;
    call.push_back(Native("plant dir/plant.fyl"));
    fyl_test::ToolRun run = fyl_test::RunTool(scratch_.path(), call);
    EXPECT_EQ(run.err, "");
    *status = run.status;
    return run.out;
  }

  // What `fyl check --format json` says of the buffer once it is saved.
  Json CheckSaved() {
    int status = 0;
    Json checked = Json::parse(RunOnSaved({"check", "--format", "json"}, &status));
    EXPECT_EQ(status, 1);
    return checked;
  }

  fyl_test::TempDir scratch_;
  std::unique_ptr<Client> client_;
  std::string uri_, commonUri_;
  Json opened_;
};

TEST_F(UnsavedDocument, PublishesWhatCheckSaysOfTheBuffer) {
  EXPECT_EQ(opened_["uri"], uri_);
  EXPECT_EQ(opened_["version"], 1);
  const Json& published = opened_["diagnostics"];
  Json checked = CheckSaved();
  ASSERT_EQ(published.size(), checked.size()) << published.dump(1);
  for (size_t i = 0; i < checked.size(); ++i) {
    const Json &d = published[i], &c = checked[i];
    EXPECT_EQ(d["code"], c["kind"]);
    EXPECT_EQ(d["severity"], c["severity"] == "error" ? 1 : 2);
    EXPECT_EQ(d["source"], "fyl");
    std::string file = c["file"];
    int line = c["line"];
    if (file == Native("plant dir/plant.fyl")) {
      EXPECT_EQ(d["message"], c["message"]);
      EXPECT_EQ(d["range"]["start"],
                (Json{{"line", line - 1}, {"character", c["column"].get<int>() - 1}}))
          << d.dump();
      continue;
    }
    // In the included file: told at the include line, pointing to its place.
    EXPECT_EQ(file, Native("plant dir/common.fyl"));
    EXPECT_EQ(d["message"], Native("in included file plant dir/common.fyl:") +
                                std::to_string(line) + ": " +
                                c["message"].get<std::string>());
    EXPECT_EQ(d["range"]["start"], (Json{{"line", 1}, {"character", 9}}));
    EXPECT_EQ(d["range"]["end"], (Json{{"line", 1}, {"character", 19}}));
    const Json& place = d["relatedInformation"][0];
    EXPECT_EQ(place["location"]["uri"], commonUri_);
    EXPECT_EQ(place["location"]["range"]["start"],
              (Json{{"line", line - 1}, {"character", c["column"].get<int>() - 1}}));
    EXPECT_EQ(place["message"], c["message"]);
    const Json& chain = d["relatedInformation"].back();
    EXPECT_EQ(chain["location"]["uri"], uri_);
    EXPECT_EQ(chain["location"]["range"], d["range"]);
    EXPECT_EQ(chain["message"], "included from here");
  }
  // The faults the buffer holds, where they stand.
  std::vector<std::string> kinds;
  for (const Json& d : published) kinds.push_back(d["code"]);
  EXPECT_EQ(kinds, (std::vector<std::string>{"float-case", "number-cut", "item-quoted"}));
  // The rest of the cut number, and what the cut did to the line after it.
  const Json& cut = published[1];
  EXPECT_EQ(cut["range"], (Json{{"start", {{"line", 2}, {"character", 38}}},
                                {"end", {{"line", 2}, {"character", 40}}}}));
  ASSERT_EQ(cut["relatedInformation"].size(), 1u) << cut.dump();
  const Json& after = cut["relatedInformation"][0];
  EXPECT_EQ(after["location"]["range"]["start"], (Json{{"line", 2}, {"character", 67}}));
  EXPECT_NE(after["message"].get<std::string>().find("[extra-tokens]"), std::string::npos)
      << after.dump();
}

TEST_F(UnsavedDocument, LeavesNoCopyOfTheBufferBehind) {
  std::vector<std::string> names;
  for (const auto& entry :
       fs::directory_iterator(fs::path(scratch_.path()) / "plant dir")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"common.fyl", "plant.fyl"}));
}

TEST_F(UnsavedDocument, PublishesAgainOnChangeAndSave) {
  std::string fixed = kText;
  fixed.replace(fixed.find("1.5 "), 4, "1   ");
  client_->Notify("textDocument/didChange",
                  Json{{"textDocument", {{"uri", uri_}, {"version", 2}}},
                       {"contentChanges", {{{"text", fixed}}}}});
  Json changed = client_->Notification("textDocument/publishDiagnostics")["params"];
  EXPECT_EQ(changed["version"], 2);
  std::vector<std::string> kinds;
  for (const Json& d : changed["diagnostics"]) kinds.push_back(d["code"]);
  EXPECT_EQ(kinds, (std::vector<std::string>{"float-case", "item-quoted"}));

  // The included file mended on disk: a save reads it again.
  scratch_.Write("plant dir/common.fyl",
                 "Temp  FLOAT  ANALOG  TRUE  8  3  degC  Temperature  -\n[BINDINGS]\n");
  scratch_.Write("plant dir/plant.fyl", fixed);
  client_->Notify("textDocument/didSave", Json{{"textDocument", {{"uri", uri_}}}});
  Json saved = client_->Notification("textDocument/publishDiagnostics")["params"];
  kinds.clear();
  for (const Json& d : saved["diagnostics"]) kinds.push_back(d["code"]);
  EXPECT_EQ(kinds, (std::vector<std::string>{"duplicate-definition", "item-quoted",
                                             "unknown-name"}));

  client_->Notify("textDocument/didClose", Json{{"textDocument", {{"uri", uri_}}}});
  Json closed = client_->Notification("textDocument/publishDiagnostics")["params"];
  EXPECT_EQ(closed["diagnostics"], Json::array());
}

TEST_F(UnsavedDocument, HoverTellsWhatALookupAnswersAndWhere) {
  struct Case {
    int line;
    size_t character;
    const char* text;
  };
  const Case cases[] = {
      {6, 30,
       "binding item 'Line1.Pump[2].Flow' binds 'Line1.Pump.Flow'\n"
       "Line1.Pump.Flow: FLOAT \"m3/h\" \"Feed_flow\" \"FT-201\" precision 1\n"
       "  tried 'Line1.Pump.Flow': a row without a value type, made by a binding at "
       "plant dir/plant.fyl:7\n"
       "  tried 'Pump.Flow': found, defined at plant dir/plant.fyl:4"},
      {7, 25,
       "Line2.Temp: FLOAT \"degC\" \"Temperature\" \"-\" precision 3\n"
       "  tried 'Line2.Temp': a row without a value type, made by a binding at "
       "plant dir/plant.fyl:8\n"
       "  tried 'Temp': found, defined at plant dir/plant.fyl:5"},
      {7, 8,
       "Status.Alarm: BOOL \"-\" \"Common_alarm\" \"XA-001\" precision -1\n"
       "  tried 'Status.Alarm': found, defined at plant dir/common.fyl:1"},
      {6, 1,
       "binding 'PLANT' does not pass the filter list '[ALL]': the rows its items "
       "make are not counted"},
      {6, 50, "binding item '\"Spare.Flow\"' is quoted, so it is passed over"},
      {4, 2,
       "Temp: FLOAT \"degC\" \"Temperature\" \"-\" precision 3\n"
       "  tried 'Temp': found, defined at plant dir/plant.fyl:5"},
      // "1.5": the number ends after "1", and ".5" is read on as a text.
      {2, 38, "'.5' is read as the first text of 'Boiler.Temp'"},
      {2, 44, "'degC' is read as the second text of 'Boiler.Temp'"},
      {1, 12, "includes 'common.fyl', found beside the file as 'plant dir/common.fyl'"},
      {0, 3, "(none)"},
      {5, 3, "(none)"},
  };
  for (const Case& c : cases) {
    Json hover = client_->At("textDocument/hover", uri_, c.line, c.character);
    EXPECT_EQ(HoverText(hover), Native(c.text))
        << "line " << c.line << ", character " << c.character;
  }
  // The range is the name, the item or the token hovered.
  Json item = client_->At("textDocument/hover", uri_, 6, 30);
  EXPECT_EQ(item["range"], (Json{{"start", {{"line", 6}, {"character", 27}}},
                                 {"end", {{"line", 6}, {"character", 45}}}}));
}

TEST_F(UnsavedDocument, DefinitionGoesWhereTheAnswerWasDefined) {
  struct Case {
    int line;
    size_t character;
    Json location;  // null for none
  };
  auto at = [](const std::string& uri, int line, int start, int end) {
    return Json{{"uri", uri},
                {"range",
                 {{"start", {{"line", line}, {"character", start}}},
                  {"end", {{"line", line}, {"character", end}}}}}};
  };
  const Case cases[] = {
      {1, 12, at(commonUri_, 0, 0, 0)},  // the included file
      {7, 25, at(uri_, 4, 0, 4)},        // Line2.Temp: the document's Temp wins
      {7, 8, at(commonUri_, 0, 0, 12)},  // Status.Alarm, defined by the included file
      {6, 30, at(uri_, 3, 0, 9)},        // Line1.Pump[2].Flow -> Pump.Flow
      {3, 4, at(uri_, 3, 0, 9)},         // a name on its own definition line
      {6, 1, Json()},                    // a binding name defines nothing
      {6, 50, Json()},                   // nor does a quoted item
  };
  for (const Case& c : cases) {
    EXPECT_EQ(client_->At("textDocument/definition", uri_, c.line, c.character),
              c.location)
        << "line " << c.line << ", character " << c.character;
  }
}

TEST_F(UnsavedDocument, ListsTheDocumentsSymbols) {
  Json symbols = client_->Call("textDocument/documentSymbol",
                               Json{{"textDocument", {{"uri", uri_}}}});
  std::vector<std::string> shown;
  for (const Json& symbol : symbols) {
    std::string line =
        symbol["name"].get<std::string>() + " " +
        std::to_string(symbol["kind"].get<int>()) + " @" +
        std::to_string(symbol["selectionRange"]["start"]["line"].get<int>());
    for (const Json& child : symbol.value("children", Json::array())) {
      line += " [" + child["name"].get<std::string>() + "]";
    }
    shown.push_back(line);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "common.fyl 1 @1",
                       "Boiler.Temp 14 @2",
                       "Pump.Flow 14 @3",
                       "Temp 14 @4",
                       "PLANT 3 @6 [Line1.Boiler.Temp] [Line1.Pump.Flow] [Spare.Flow]",
                       "ALL 3 @7 [Status.Alarm] [Line2.Temp]",
                   }));
}

// Applies LSP text edits to an ASCII text.
std::string Applied(std::string text, const Json& edits) {
  std::vector<size_t> lineStarts{0};
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') lineStarts.push_back(i + 1);
  }
  auto offset = [&](const Json& position) {
    return lineStarts.at(position["line"].get<size_t>()) +
           position["character"].get<size_t>();
  };
  std::vector<Json> ordered(edits.begin(), edits.end());
  std::sort(ordered.begin(), ordered.end(), [&](const Json& a, const Json& b) {
    return offset(a["range"]["start"]) > offset(b["range"]["start"]);
  });
  for (const Json& edit : ordered) {
    size_t start = offset(edit["range"]["start"]), end = offset(edit["range"]["end"]);
    text.replace(start, end - start, edit["newText"].get<std::string>());
  }
  return text;
}

// Formatting edits the lines fyl fmt changes, one edit a line, into the text
// fyl fmt prints, which loads to the same table; the formatted buffer gets
// no edits.
TEST_F(UnsavedDocument, FormattingEditsWhatFmtChanges) {
  const Json params{{"textDocument", {{"uri", uri_}}},
                    {"options", {{"tabSize", 4}, {"insertSpaces", true}}}};
  Json edits = client_->Call("textDocument/formatting", params);
  ASSERT_TRUE(edits.is_array()) << edits.dump();
  std::vector<int> lines;
  for (const Json& edit : edits) {
    EXPECT_EQ(edit["range"]["start"]["line"], edit["range"]["end"]["line"])
        << edit.dump();
    lines.push_back(edit["range"]["start"]["line"]);
  }
  // The line with "1.5" and the item list with a quoted item stay as they
  // are; the last binding line is in form already.
  EXPECT_EQ(lines, (std::vector<int>{3, 4}));

  std::string text = Applied(kText, edits);
  int status = 0;
  EXPECT_EQ(text, RunOnSaved({"fmt"}, &status));
  EXPECT_EQ(status, 0);
  fyl_test::TestTable before, after;
  before.LoadText("[ALL]", kText);
  after.LoadText("[ALL]", text);
  EXPECT_EQ(after.Dump(), before.Dump());

  client_->Notify("textDocument/didChange",
                  Json{{"textDocument", {{"uri", uri_}, {"version", 2}}},
                       {"contentChanges", {{{"text", text}}}}});
  EXPECT_EQ(client_->Call("textDocument/formatting", params), Json::array());
}

TEST_F(UnsavedDocument, CompletesDefinedNamesInAnItemList) {
  // Behind "ALL = Status.Alarm, Li": the item being written starts at "Li".
  Json completion = client_->At("textDocument/completion", uri_, 7, 22);
  std::vector<std::string> labels;
  for (const Json& item : completion["items"]) {
    labels.push_back(item["label"]);
    EXPECT_EQ(item["textEdit"]["range"],
              (Json{{"start", {{"line", 7}, {"character", 20}}},
                    {"end", {{"line", 7}, {"character", 22}}}}));
  }
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<std::string>{"Boiler.Temp", "Pump.Flow", "Status.Alarm",
                                              "Tank.Level", "Temp"}));
  // Not in a definition line, nor before a binding's "=".
  EXPECT_EQ(client_->At("textDocument/completion", uri_, 3, 5), Json::array());
  EXPECT_EQ(client_->At("textDocument/completion", uri_, 7, 2), Json::array());
}

// Completion goes by what the reader made of the line, not by a parse of
// its own: nothing on a line the reader reads no binding from (nothing
// before its "="), nor where it reads no item (behind a quoted item that
// opens the list), nor inside a quoted item; behind a separator the next
// item is completed.
TEST_F(UnsavedDocument, CompletesWhereTheReaderReadsABindingItem) {
  std::string text = kText;
  text += "= Te\nALL = \"X\", Te\nALL = Temp, \"Te\nALL = Temp, \n";
  client_->Notify("textDocument/didChange",
                  Json{{"textDocument", {{"uri", uri_}, {"version", 2}}},
                       {"contentChanges", {{{"text", text}}}}});
  EXPECT_EQ(client_->At("textDocument/completion", uri_, 8, 4), Json::array());
  EXPECT_EQ(client_->At("textDocument/completion", uri_, 9, 13), Json::array());
  EXPECT_EQ(client_->At("textDocument/completion", uri_, 10, 15), Json::array());
  Json completion = client_->At("textDocument/completion", uri_, 11, 12);
  ASSERT_FALSE(completion["items"].empty()) << completion.dump();
  EXPECT_EQ(completion["items"][0]["textEdit"]["range"]["start"],
            (Json{{"line", 11}, {"character", 12}}));
}

// Characters are counted in UTF-16 code units unless the client offers
// UTF-8; a text token before the hovered one holds a two-byte, a three-byte
// and a four-byte character.
TEST(LspPositions, CountCharactersInTheAgreedEncoding) {
  const std::string line =
      "Motor.Temp  FLOAT  ANALOG  TRUE  8  1  \xC2\xB0"
      "C  "
      "\xE2\x82\xAC_\xF0\x9D\x94\x97  TT-1\n";
  const size_t bytesBefore = line.find("TT-1");
  // ° and € are one UTF-16 unit each, 𝔗 two: 1 + 2 + 2 bytes fewer.
  const size_t unitsBefore = bytesBefore - 1 - 2 - 2;
  struct Case {
    Json encodings;
    const char* agreed;
    size_t character;
  };
  const Case cases[] = {
      {Json::array(), "utf-16", unitsBefore},
      {Json::array({"utf-16"}), "utf-16", unitsBefore},
      {Json::array({"utf-8", "utf-16"}), "utf-8", bytesBefore},
  };
  fyl_test::TempDir scratch;
  std::string path = scratch.Write("motor.fyl", line + "[BINDINGS]\n");
  for (const Case& c : cases) {
    Client client(scratch.path());
    Json result =
        client.Initialize(Json{{"general", {{"positionEncodings", c.encodings}}}});
    EXPECT_EQ(result["capabilities"]["positionEncoding"], c.agreed);
    client.Open(FileUri(path), line + "[BINDINGS]\n");
    Json hover = client.At("textDocument/hover", FileUri(path), 0, c.character);
    EXPECT_EQ(HoverText(hover), "'TT-1' is read as the third text of 'Motor.Temp'")
        << c.agreed;
    EXPECT_EQ(hover["range"]["start"]["character"], c.character);
    EXPECT_EQ(hover["range"]["end"]["character"], c.character + 4);
    EXPECT_EQ(client.Finish(), 0);
  }
}

// Each finding's fix is a quick fix at the range the finding is published
// at: the edits `fyl check --fix` makes, counted in the agreed encoding, in
// the file they edit (an included file's under its own URI). Nothing where
// no finding has a fix, nor for a client that asks for other kinds.
TEST(LspCodeActions, OfferEachFixAsAQuickFix) {
  const std::string kCommon =
      "Tank.Level  float  ANALOG  TRUE  8  1  m  Level  LT-1\n[BINDINGS]\n";
  const std::string kText =
      "[INCLUDE common.fyl]\n"
      "Br\xC3\xBBleur.State  BOOL  DIGITAL  false  1  0  -  On  XS-1\n"
      "[BINDINGS]\n"
      "PLANT = Tank.Level Br\xC3\xBBleur.State\n"
      "SERVICE => Tank.Level\n";
  fyl_test::TempDir scratch;
  scratch.Write("common.fyl", kCommon);
  const std::string uri = FileUri(scratch.Write("plant.fyl", kText));
  const std::string commonUri = FileUri(fs::path(scratch.path()) / "common.fyl");
  // What `fyl check --fix` makes of the same files.
  fyl_test::TempDir saved;
  saved.Write("common.fyl", kCommon);
  saved.Write("plant.fyl", kText);
  fyl_test::ToolRun fixed =
      fyl_test::RunTool(saved.path(), {"check", "--fix", "plant.fyl"});
  EXPECT_EQ(fixed.status, 0) << fixed.out << fixed.err;

  const size_t flagBytes = std::string(kText).find("false") - kText.find('\n') - 1;
  struct Case {
    Json encodings;
    size_t flag;  // the flag's character offset
  };
  const Case cases[] = {
      {Json::array(), flagBytes - 1},  // 'û' is one UTF-16 unit, two bytes
      {Json::array({"utf-8"}), flagBytes},
  };
  for (const Case& c : cases) {
    Client client(scratch.path());
    Json result =
        client.Initialize(Json{{"general", {{"positionEncodings", c.encodings}}}});
    EXPECT_EQ(result["capabilities"]["codeActionProvider"],
              (Json{{"codeActionKinds", {"quickfix"}}}));
    client.Open(uri, kText);
    client.Notification("textDocument/publishDiagnostics");
    auto actions = [&](int line, size_t character, Json context) {
      Json at{{"line", line}, {"character", character}};
      return client.Call("textDocument/codeAction",
                         Json{{"textDocument", {{"uri", uri}}},
                              {"range", {{"start", at}, {"end", at}}},
                              {"context", context}});
    };
    auto change = [](int line, size_t from, size_t to, const char* text) {
      return Json{{"range",
                   {{"start", {{"line", line}, {"character", from}}},
                    {"end", {{"line", line}, {"character", to}}}}},
                  {"newText", text}};
    };
    const Json any{{"diagnostics", Json::array()}};
    Json flag = actions(1, c.flag + 2, any);
    ASSERT_EQ(flag.size(), 1u) << flag.dump();
    EXPECT_EQ(flag[0]["title"], "Write the flag 'FALSE' in capitals");
    EXPECT_EQ(flag[0]["kind"], "quickfix");
    EXPECT_EQ(flag[0]["isPreferred"], true);
    EXPECT_EQ(flag[0]["diagnostics"][0]["code"], "flag-case");
    EXPECT_EQ(flag[0]["edit"],
              (Json{{"changes", {{uri, {change(1, c.flag, c.flag + 5, "FALSE")}}}}}));
    // The included file's finding stands at the include line's path.
    Json include = actions(0, 12, any);
    ASSERT_EQ(include.size(), 1u) << include.dump();
    EXPECT_EQ(include[0]["diagnostics"][0]["code"], "float-case");
    EXPECT_EQ(include[0]["edit"],
              (Json{{"changes", {{commonUri, {change(0, 12, 17, "FLOAT")}}}}}));
    Json comma =
        actions(3, 18, Json{{"diagnostics", Json::array()}, {"only", {"quickfix"}}});
    ASSERT_EQ(comma.size(), 1u) << comma.dump();
    EXPECT_EQ(comma[0]["edit"], (Json{{"changes", {{uri, {change(3, 18, 19, ", ")}}}}}));
    Json separator = actions(4, 9, any);
    ASSERT_EQ(separator.size(), 1u) << separator.dump();
    EXPECT_EQ(separator[0]["title"], "Write '=' alone");
    EXPECT_EQ(separator[0]["diagnostics"][0]["code"], "binding-separator");
    EXPECT_EQ(separator[0]["edit"],
              (Json{{"changes", {{uri, {change(4, 8, 10, "=")}}}}}));

    EXPECT_EQ(actions(2, 3, any), Json::array());
    EXPECT_EQ(
        actions(1, c.flag, Json{{"diagnostics", Json::array()}, {"only", {"refactor"}}}),
        Json::array());
    if (c.encodings.empty()) {
      EXPECT_EQ(client.Finish(), 0);
      continue;
    }
    // Applied, the quick fixes make what `fyl check --fix` wrote.
    Json edits = flag[0]["edit"]["changes"][uri];
    edits.push_back(comma[0]["edit"]["changes"][uri][0]);
    edits.push_back(separator[0]["edit"]["changes"][uri][0]);
    EXPECT_EQ(Applied(kText, edits), fyl_test::ReadAll(saved.path() + "/plant.fyl"));
    EXPECT_EQ(Applied(kCommon, include[0]["edit"]["changes"][commonUri]),
              fyl_test::ReadAll(saved.path() + "/common.fyl"));
    EXPECT_EQ(client.Finish(), 0);
  }
}

// A line far longer than a line holds, and one whose line feed falls on the
// first byte after the reader's first window of the file (its carried part
// and one block of 64 KiB): the cut is published with what the file holds,
// and the lines after it are read as ever.
TEST(LspLongLines, PublishesTheCutAndReadsOn) {
  const size_t kWindow = 2048 + 65536;
  const std::string kHead = "A.Temp  FLOAT  ANALOG  TRUE  8  1  degC  Temp  TT-1\n";
  const size_t kLengths[] = {70000, kWindow - kHead.size()};
  for (size_t length : kLengths) {
    fyl_test::TempDir scratch;
    std::string text =
        kHead + "#" + std::string(length - 1, 'x') + "\n[BINDINGS]\nALL = A.Temp\n";
    std::string uri = FileUri(fs::path(scratch.path()) / "long.fyl");
    Client client(scratch.path());
    client.Initialize();
    client.Open(uri, text);
    Json published = client.Notification("textDocument/publishDiagnostics")["params"];
    ASSERT_EQ(published["diagnostics"].size(), 1u) << published.dump().substr(0, 2000);
    const Json& cut = published["diagnostics"][0];
    EXPECT_EQ(cut["code"], "long-line");
    EXPECT_EQ(cut["range"], (Json{{"start", {{"line", 1}, {"character", 2047}}},
                                  {"end", {{"line", 1}, {"character", length}}}}));
    std::string message = cut["message"];
    EXPECT_EQ(message.substr(0, message.find(',')),
              "line is " + std::to_string(length) +
                  " characters long; a line holds at most 2047 with its newline")
        << message;
    EXPECT_NE(message.find("the other " + std::to_string(length - 2047) + ", 'xxx"),
              std::string::npos)
        << message;
    EXPECT_LT(message.size(), 400u);
    Json hover = client.At("textDocument/hover", uri, 3, 8);
    EXPECT_EQ(HoverText(hover).substr(0, 19), "A.Temp: FLOAT \"degC") << hover.dump();
    EXPECT_EQ(client.Finish(), 0);
  }
}

// A position past the document's last line stands at the end of its text
// (as one past a line's end stands at that end), up to the largest line a
// position may name; a range edit there appends. A line beyond that is no
// position.
TEST(LspPositions, PastTheDocumentStandAtItsEnd) {
  const std::string kText =
      "Boiler.Temp  FLOAT  ANALOG  TRUE  8  1  degC  Water  TT-1\n"
      "[BINDINGS]\n"
      "ALL = Boiler.Temp";
  const int64_t kLast = 2147483647;
  fyl_test::TempDir scratch;
  std::string uri = FileUri(fs::path(scratch.path()) / "past.fyl");
  Client client(scratch.path());
  client.Initialize();
  client.Open(uri, kText);
  client.Notification("textDocument/publishDiagnostics");
  for (const char* method :
       {"textDocument/hover", "textDocument/completion", "textDocument/definition"}) {
    Json atEnd = client.At(method, uri, 2, 17);
    EXPECT_FALSE(atEnd.is_null()) << method;
    for (int64_t character : {int64_t{0}, kLast, int64_t{1} << 40}) {
      Json past = client.Call(
          method, Json{{"textDocument", {{"uri", uri}}},
                       {"position", {{"line", kLast}, {"character", character}}}});
      EXPECT_EQ(past, atEnd) << method << " at character " << character;
    }
    Json beyond = client.Response(client.Request(
        method, Json{{"textDocument", {{"uri", uri}}},
                     {"position", {{"line", kLast + 1}, {"character", 0}}}}));
    EXPECT_EQ(beyond["error"]["code"], -32602) << method << ": " << beyond.dump();
  }
  // Each edit appends a binding line that does not scan, the first as line 3.
  int appended = 3;
  for (int64_t line : {kLast, kLast + 1, int64_t{1} << 32}) {
    Json past{{"line", line}, {"character", 0}};
    Json change{{"range", {{"start", past}, {"end", past}}}, {"text", "\nBAD"}};
    client.Notify("textDocument/didChange",
                  Json{{"textDocument", {{"uri", uri}, {"version", appended}}},
                       {"contentChanges", Json::array({change})}});
    Json changed = client.Notification("textDocument/publishDiagnostics")["params"];
    ASSERT_FALSE(changed["diagnostics"].empty()) << "line " << line;
    const Json& last = changed["diagnostics"].back();
    EXPECT_EQ(last["code"], "binding-no-scan") << "line " << line << ": " << last.dump();
    EXPECT_EQ(last["range"]["start"]["line"], appended) << "line " << line;
    ++appended;
  }
  EXPECT_EQ(client.Finish(), 0);
}

// The names a directory holds, sorted.
std::vector<std::string> NamesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Codes(const Json& published) {
  std::vector<std::string> codes;
  for (const Json& d : published["diagnostics"]) codes.push_back(d["code"]);
  return codes;
}

// An included file open in the editor is read from its buffer, saved or
// not, and an edit of it is heard by the documents that include it.
TEST(LspBuffers, AnOpenIncludedDocumentIsReadFromItsBuffer) {
  fyl_test::TempDir scratch;
  scratch.Write("common.fyl",
                "Old.Name  FLOAT  ANALOG  TRUE  8  1  degC  T  TT\n[BINDINGS]\n");
  const std::string commonUri = FileUri(fs::path(scratch.path()) / "common.fyl");
  const std::string plantUri = FileUri(fs::path(scratch.path()) / "plant.fyl");
  Client client(scratch.path());
  client.Initialize();
  client.Open(commonUri,
              "New.Name  FLOAT  ANALOG  TRUE  8  1  degC  T  TT\n[BINDINGS]\n");
  client.Notification("textDocument/publishDiagnostics");
  client.Open(plantUri, "[INCLUDE common.fyl]\n[BINDINGS]\nALL = New.Name\n");
  Json plant = client.Notification("textDocument/publishDiagnostics")["params"];
  EXPECT_EQ(plant["uri"], plantUri);
  EXPECT_EQ(Codes(plant), std::vector<std::string>()) << plant.dump(1);

  // The included buffer loses the name: the including document is told.
  Json whole{{"start", {{"line", 0}, {"character", 0}}},
             {"end", {{"line", 1}, {"character", 0}}}};
  client.Notify(
      "textDocument/didChange",
      Json{{"textDocument", {{"uri", commonUri}, {"version", 2}}},
           {"contentChanges",
            {{{"range", whole},
              {"text", "Other.Name  FLOAT  ANALOG  TRUE  8  1  degC  T  TT\n"}}}}});
  bool toldPlant = false;
  for (int i = 0; i < 2 && !toldPlant; ++i) {
    Json published = client.Notification("textDocument/publishDiagnostics")["params"];
    if (published["uri"] != plantUri) continue;
    toldPlant = true;
    EXPECT_EQ(Codes(published), std::vector<std::string>{"unknown-name"})
        << published.dump(1);
  }
  EXPECT_TRUE(toldPlant);
  EXPECT_EQ(NamesIn(scratch.path()), (std::vector<std::string>{"common.fyl"}));
  EXPECT_EQ(client.Finish(), 0);
}

// The project file nearest a document, two folders up, sets the filter list
// its load uses and the kinds reported; the client's own filter list and
// --no-config outweigh it, and a wrong project file is shown to the user
// while the document is checked without it.
TEST(LspProjectConfig, LoadsWithTheFilterListOfTheNearestProjectFile) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    Json options;
    const char* config;
    std::vector<std::string> codes;
    const char* hover;  // on the binding name SERVICE
    bool shown;         // whether a message tells of a wrong project file
  };
  const Case cases[] = {
      {"the walk up",
       {},
       Json::object(),
       "[check]\nfilter = [\"SERVICE\", \"SPARE\"]\nallow = [\"item-quoted\"]\n",
       {"unused-filter"},
       "passes the filter list 'SERVICE SPARE'",
       false},
      {"the client's filter list",
       {},
       Json{{"filter", "SERVICE"}},
       "[check]\nfilter = \"PLANT SPARE\"\nallow = [\"item-quoted\"]\n",
       {},
       "passes the filter list 'SERVICE'",
       false},
      {"--no-config",
       {"--no-config"},
       Json::object(),
       "[check]\nfilter = \"SERVICE SPARE\"\nallow = [\"item-quoted\"]\n",
       {"item-quoted"},
       "does not pass the filter list '[ALL]'",
       false},
      {"no project file",
       {},
       Json{{"config", false}},
       "[check]\nfilter = \"SERVICE SPARE\"\n",
       {"item-quoted"},
       "does not pass the filter list '[ALL]'",
       false},
      {"an unknown kind",
       {},
       Json::object(),
       "[check]\nallow = [\"item-qoted\"]\n",
       {"item-quoted"},
       "does not pass the filter list '[ALL]'",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fyl_test::TempDir scratch;
    fs::create_directories(fs::path(scratch.path()) / "plant" / "lines" / "one");
    scratch.Write("plant/fyl.toml", c.config);
    const std::string uri =
        FileUri(fs::path(scratch.path()) / "plant" / "lines" / "one" / "line.fyl");
    std::vector<std::string> arguments = {"lsp"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Client client(fyl_test::ProgramCall{FYL_TOOL_PATH, arguments, scratch.path(), {}});
    client.Call("initialize", Json{{"processId", nullptr},
                                   {"rootUri", nullptr},
                                   {"capabilities", Json::object()},
                                   {"initializationOptions", c.options}});
    client.Notify("initialized", Json::object());
    client.Open(uri,
                "Boiler.Temp  FLOAT  ANALOG  TRUE  8  1  degC  T  TT\n[BINDINGS]\n"
                "SERVICE = Boiler.Temp, \"Spare.Temp\"\n");
    if (c.shown) {
      Json message = client.Notification("window/showMessage")["params"];
      EXPECT_EQ(message["type"], 1);
      EXPECT_NE(message["message"].get<std::string>().find(
                    "fyl.toml:2:10: error: no kind is named 'item-qoted'"),
                std::string::npos)
          << message.dump();
    }
    Json published = client.Notification("textDocument/publishDiagnostics")["params"];
    EXPECT_EQ(Codes(published), c.codes) << published.dump(1);
    EXPECT_NE(HoverText(client.At("textDocument/hover", uri, 2, 2)).find(c.hover),
              std::string::npos)
        << HoverText(client.At("textDocument/hover", uri, 2, 2));
    EXPECT_EQ(client.Finish(), 0);
  }
}

// An included file opened after the document that includes it, with a
// buffer that differs from the file (as a quick fix's edit to a file that
// was not open leaves it): the including document is read again.
TEST(LspBuffers, AnIncludedFileOpenedLaterIsReadFromItsBuffer) {
  fyl_test::TempDir scratch;
  scratch.Write("common.fyl",
                "Tank.Level  float  ANALOG  TRUE  8  1  m  Level  LT-1\n[BINDINGS]\n");
  const std::string commonUri = FileUri(fs::path(scratch.path()) / "common.fyl");
  const std::string plantUri = FileUri(fs::path(scratch.path()) / "plant.fyl");
  Client client(scratch.path());
  client.Initialize();
  client.Open(plantUri, "[INCLUDE common.fyl]\n[BINDINGS]\nALL = Tank.Level\n");
  Json plant = client.Notification("textDocument/publishDiagnostics")["params"];
  EXPECT_EQ(Codes(plant), std::vector<std::string>{"float-case"}) << plant.dump(1);
  client.Open(commonUri,
              "Tank.Level  FLOAT  ANALOG  TRUE  8  1  m  Level  LT-1\n[BINDINGS]\n");
  bool toldPlant = false;
  for (int i = 0; i < 2 && !toldPlant; ++i) {
    Json published = client.Notification("textDocument/publishDiagnostics")["params"];
    if (published["uri"] != plantUri) continue;
    toldPlant = true;
    EXPECT_EQ(Codes(published), std::vector<std::string>()) << published.dump(1);
  }
  EXPECT_TRUE(toldPlant);
  EXPECT_EQ(client.Finish(), 0);
}

#if !defined(_WIN32)

// An unsaved buffer in a folder the server may not write to: its include is
// found beside it, and nothing is written into the folder, nor beside it.
TEST(LspBuffers, AnUnsavedBufferInAReadOnlyFolderIncludesBesideIt) {
  fyl_test::TempDir scratch;
  const fs::path folder = fs::path(scratch.path()) / "read only";
  fs::create_directory(folder);
  scratch.Write("read only/common.fyl",
                "Boiler.Temp  FLOAT  ANALOG  TRUE  8  1  degC  T  TT\n[BINDINGS]\n");
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  const std::string uri = FileUri(folder / "plant.fyl");
  Client client(scratch.path());
  client.Initialize();
  client.Open(uri, "[INCLUDE common.fyl]\n[BINDINGS]\nALL = Boiler.Temp, Pump.Flow\n");
  Json published = client.Notification("textDocument/publishDiagnostics")["params"];
  // Only the name the included file does not define is unknown.
  EXPECT_EQ(Codes(published), std::vector<std::string>{"unknown-name"})
      << published.dump(1);
  EXPECT_EQ(HoverText(client.At("textDocument/hover", uri, 0, 10)),
            "includes 'common.fyl', found beside the file as '" +
                (fs::path("read only") / "common.fyl").string() + "'");
  EXPECT_EQ(client.Finish(), 0);
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"common.fyl"}));
  EXPECT_EQ(NamesIn(scratch.path()), (std::vector<std::string>{"read only"}));
  fs::permissions(folder, fs::perms::owner_all);
}

// The server with far less memory than the 4 GiB a read may reach, so that
// a read without a bound fails at once instead of taking the machine's
// memory. Built with AddressSanitizer, whose shadow takes terabytes of
// address space, it is held to small allocations instead.
fyl_test::ProgramCall LimitedServer(const std::string& directory) {
  fyl_test::ProgramCall call{FYL_TOOL_PATH, {"lsp"}, directory, {}};
#if defined(FYL_TEST_ADDRESS_SANITIZER)
  const char* given = std::getenv("ASAN_OPTIONS");
  call.environment.push_back(std::string("ASAN_OPTIONS=") +
                             (given != nullptr ? std::string(given) + ":" : "") +
                             "allocator_may_return_null=1:max_allocation_size_mb=256");
#else
  call.addressSpace = 512ull << 20;
#endif
  return call;
}

// The server reads the files of a document once, through its load, and
// within the library's bound, whatever they are: a document whose file is a
// link to an endless device, one that includes such a link, and one that
// includes a FIFO written once. Each is answered, and the server goes on.
TEST(LspReads, EachFileOnceAndWithinTheLimit) {
  fyl_test::TempDir scratch;
  fs::create_symlink("/dev/zero", fs::path(scratch.path()) / "zero.fyl");
  const std::string pipe = "A FLOAT\n[Bindings]\n[BINDINGS]\n";
  fyl_test::FifoWriter writer(scratch.PathOf("pipe.fyl"), pipe);
  Client client(LimitedServer(scratch.path()));
  client.Initialize();
  const std::string text = "B FLOAT\n[BINDINGS]\n";

  // The document's own file is never read beside the load, which reads the
  // buffer.
  const std::string zero = FileUri(fs::path(scratch.path()) / "zero.fyl");
  client.Open(zero, text);
  Json opened = client.Notification("textDocument/publishDiagnostics")["params"];
  EXPECT_EQ(opened["uri"], zero);
  EXPECT_EQ(opened["diagnostics"], Json::array());
  EXPECT_EQ(HoverText(client.At("textDocument/hover", zero, 0, 0)),
            "B: FLOAT \"\" \"\" \"\" precision 2\n"
            "  tried 'B': found, defined at zero.fyl:1");

  // A failed read of an included file fails the load there (once the file
  // is closed: an open one is read from its buffer).
  client.Notify("textDocument/didClose", Json{{"textDocument", {{"uri", zero}}}});
  client.Notification("textDocument/publishDiagnostics");
  const std::string main = FileUri(fs::path(scratch.path()) / "main.fyl");
  client.Open(main, "[INCLUDE zero.fyl]\n" + text);
  Json failed =
      client.Notification("textDocument/publishDiagnostics")["params"]["diagnostics"];
  ASSERT_EQ(failed.size(), 1u) << failed.dump(1);
  EXPECT_EQ(failed[0]["code"], "include-unreadable");
  EXPECT_EQ(failed[0]["range"], (Json{{"start", {{"line", 0}, {"character", 9}}},
                                      {"end", {{"line", 0}, {"character", 17}}}}));
  EXPECT_NE(failed[0]["message"].get<std::string>().find(
                "included file 'zero.fyl' is found but cannot be read to its end ("),
            std::string::npos)
      << failed[0].dump();

  // The FIFO's line, placed by the bytes the load read from it.
  const std::string piped = FileUri(fs::path(scratch.path()) / "piped.fyl");
  client.Open(piped, "[INCLUDE pipe.fyl]\n" + text);
  Json marker =
      client.Notification("textDocument/publishDiagnostics")["params"]["diagnostics"];
  ASSERT_EQ(marker.size(), 1u) << marker.dump(1);
  EXPECT_EQ(marker[0]["code"], "marker");
  EXPECT_EQ(marker[0]["range"]["start"], (Json{{"line", 0}, {"character", 9}}));
  const Json& place = marker[0]["relatedInformation"][0]["location"];
  EXPECT_EQ(place["uri"], FileUri(fs::path(scratch.path()) / "pipe.fyl"));
  EXPECT_EQ(place["range"], (Json{{"start", {{"line", 1}, {"character", 0}}},
                                  {"end", {{"line", 1}, {"character", 10}}}}));
  // The server goes on.
  EXPECT_EQ(HoverText(client.At("textDocument/hover", piped, 1, 0)),
            "B: FLOAT \"\" \"\" \"\" precision 2\n"
            "  tried 'B': found, defined at piped.fyl:2");
  EXPECT_EQ(client.Finish(), 0);
}
#endif  // !_WIN32

}  // namespace
