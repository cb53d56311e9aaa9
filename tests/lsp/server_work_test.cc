// The language server's work, counted rather than timed, in process: one
// line index per document version whatever is asked of it, one load per
// analysis, and edits that come while an analysis runs merged into one
// analysis of the latest version.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "in_process_server.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string UriOf(const std::string& path) {
  std::string uri = "file://";
#if defined(_WIN32)
  uri += "/";
#endif
  for (char c : fs::absolute(path).generic_string()) {
    if (c == ' ') {
      uri += "%20";
    } else {
      uri += c;
    }
  }
  return uri;
}

// `count` definitions and a binding line naming each, every tenth name not
// defined (an unknown-name finding for each).
std::string PlantText(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text +=
        "Unit" + std::to_string(i) + ".Temp  FLOAT  ANALOG  TRUE  8  1  degC  T  TT\n";
  }
  text += "[BINDINGS]\n";
  for (int i = 0; i < count; ++i) {
    text += "ALL = Unit" + std::to_string(i % 10 == 0 ? i + count : i) + ".Temp\n";
  }
  return text;
}

Json Edit(const std::string& uri, int version, int line, const std::string& text) {
  Json at{{"line", line}, {"character", 0}};
  return Json{
      {"textDocument", {{"uri", uri}, {"version", version}}},
      {"contentChanges", {{{"range", {{"start", at}, {"end", at}}}, {"text", text}}}}};
}

void Begin(fyl_test::InProcessServer* client) {
  client->Request(1, "initialize", Json{{"capabilities", Json::object()}});
  client->Notify("initialized", Json::object());
}

std::vector<Json> Published(const std::vector<Json>& messages, const std::string& uri) {
  std::vector<Json> found;
  for (const Json& m : messages) {
    if (m.value("method", "") == "textDocument/publishDiagnostics" &&
        m["params"]["uri"] == uri) {
      found.push_back(m["params"]);
    }
  }
  return found;
}

// Five edits sent while the first of them is analysed: the other four wait
// in the queue, are all applied, and their last version alone is analysed
// and published.
TEST(LspWork, AnEditBurstDuringAnAnalysisIsAnalysedTwice) {
  fyl_test::TempDir scratch;
  const std::string uri = UriOf(scratch.Write("plant.fyl", PlantText(200)));
  fyl_test::InProcessServer client;
  std::mutex mutex;
  std::vector<int> analysed;  // the versions, in order
  std::atomic<bool> release{false};
  client.server().SetBeforeAnalysis([&](const std::string&, const Json& version) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      analysed.push_back(version.get<int>());
    }
    // The first edit's analysis waits until the rest of the burst is queued.
    if (version == 2) fyl_test::Eventually([&] { return release.load(); });
  });
  client.Start();
  Begin(&client);
  client.Notify("textDocument/didOpen", Json{{"textDocument",
                                              {{"uri", uri},
                                               {"languageId", "fyl"},
                                               {"version", 1},
                                               {"text", PlantText(200)}}}});
  ASSERT_TRUE(
      fyl_test::Eventually([&] { return client.server().counters().analyses == 1; }));
  client.Notify("textDocument/didChange", Edit(uri, 2, 0, "// edit 2\n"));
  ASSERT_TRUE(fyl_test::Eventually([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return analysed.size() == 2;
  }));
  for (int version = 3; version <= 6; ++version) {
    client.Notify("textDocument/didChange",
                  Edit(uri, version, 0, "// edit " + std::to_string(version) + "\n"));
  }
  ASSERT_TRUE(fyl_test::Eventually([&] { return client.server().Waiting() == 4; }));
  release = true;
  // A request after the burst answers from the latest version.
  client.Request(2, "textDocument/hover",
                 Json{{"textDocument", {{"uri", uri}}},
                      {"position", {{"line", 5}, {"character", 0}}}});
  client.Request(3, "shutdown", nullptr);
  client.Notify("exit", nullptr);
  int status = -1;
  std::vector<Json> messages = client.Finish(&status);
  EXPECT_EQ(status, 0);

  EXPECT_EQ(analysed, (std::vector<int>{1, 2, 6}));
  std::vector<int> versions;
  for (const Json& published : Published(messages, uri)) {
    versions.push_back(published["version"].get<int>());
  }
  EXPECT_EQ(versions, (std::vector<int>{1, 2, 6}));
  // The hover stands on the line the five edits moved the first
  // definition to.
  for (const Json& m : messages) {
    if (m.value("id", Json()) != 2) continue;
    EXPECT_NE(m["result"]["contents"]["value"].get<std::string>().find("Unit0.Temp"),
              std::string::npos)
        << m.dump();
  }
  EXPECT_EQ(client.server().counters().loads, client.server().counters().analyses);
}

// A document's lines are indexed once, when it is opened: its edits bring
// the index up to date by their own bytes, and publishing a finding for
// every tenth binding line, its symbols, hovers and its formatting all use
// that one index. Each analysis loads the document once.
TEST(LspWork, OneLineIndexAndOneLoadForEachAnalysis) {
  const int kCount = 2000;
  fyl_test::TempDir scratch;
  const std::string uri = UriOf(scratch.PathOf("plant.fyl"));
  fyl_test::InProcessServer client;
  client.Start();
  Begin(&client);
  client.Notify("textDocument/didOpen", Json{{"textDocument",
                                              {{"uri", uri},
                                               {"languageId", "fyl"},
                                               {"version", 1},
                                               {"text", PlantText(kCount)}}}});
  int id = 10;
  for (int version = 2; version <= 4; ++version) {
    client.Notify("textDocument/didChange", Edit(uri, version, 1, "// note\n"));
    client.Request(id++, "textDocument/documentSymbol",
                   Json{{"textDocument", {{"uri", uri}}}});
    client.Request(id++, "textDocument/formatting",
                   Json{{"textDocument", {{"uri", uri}}},
                        {"options", {{"tabSize", 2}, {"insertSpaces", true}}}});
    client.Request(id++, "textDocument/hover",
                   Json{{"textDocument", {{"uri", uri}}},
                        {"position", {{"line", kCount + 5}, {"character", 8}}}});
  }
  client.Request(id, "shutdown", nullptr);
  client.Notify("exit", nullptr);
  std::vector<Json> messages = client.Finish();

  const fyl_lsp::WorkCounters& counters = client.server().counters();
  EXPECT_EQ(counters.lineIndexBuilds, 1);
  EXPECT_GE(counters.analyses, 2);
  EXPECT_LE(counters.analyses, 4);
  EXPECT_EQ(counters.loads, counters.analyses);
  std::vector<Json> published = Published(messages, uri);
  ASSERT_FALSE(published.empty());
  EXPECT_EQ(published.back()["version"], 4);
  EXPECT_EQ(published.back()["diagnostics"].size(), static_cast<size_t>(kCount / 10));
}

}  // namespace
