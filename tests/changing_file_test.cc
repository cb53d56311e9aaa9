// A file that another program changes while it is loaded: the load returns
// 1 only with a table of one version of each file, whenever the change
// comes. The change is made right after the library's k-th read, for every
// k, with blocks small enough that each pass takes many reads.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "reader/file_read.h"
#include "reader/read_digest.h"
#include "reader/scan_paths.h"
#include "test_support.h"

namespace {

using fyl_test::TempDir;
using fyl_test::TestTable;

// How the second version comes to be.
enum class Change { kInPlace, kShrunk, kGrown, kTruncated };

const char* Name(Change change) {
  switch (change) {
    case Change::kInPlace:
      return "rewritten in place";
    case Change::kShrunk:
      return "shrunk";
    case Change::kGrown:
      return "grown";
    case Change::kTruncated:
      return "truncated";
  }
  return "?";
}

// Writes `text` over the file at `path` without replacing it, as an editor
// that saves in place or a program that appends does, and cuts the file to
// the text's length.
void WriteInPlace(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
  ASSERT_EQ(std::fclose(file), 0);
  std::filesystem::resize_file(path, text.size());
}

// The two versions of a file under each change. The in-place version has
// every byte in the same place but for the values.
struct Versions {
  std::string first, second;
};

Versions HostVersions(Change change) {
  const std::string head = "[INCLUDE inc.fyl]\n// host\n";
  const std::string first = head +
                            "A FLOAT C TRUE 8 3 a1 b1 c1\n"
                            "B INT K TRUE 4 0 u1 v1 w1\n"
                            "[BINDINGS]\n"
                            "P = A, X.B, Y.C\n";
  switch (change) {
    case Change::kInPlace:
      return {first, head +
                         "A FLOAT D TRUE 8 4 a2 b2 c2\n"
                         "B INT L TRUE 4 0 u2 v2 w2\n"
                         "[BINDINGS]\n"
                         "P = A, X.B, Y.D\n"};
    case Change::kShrunk:
      return {first, head + "A FLOAT\n[BINDINGS]\nP = A\n"};
    case Change::kGrown:
      return {first, head +
                         "A FLOAT C TRUE 8 3 a1 b1 c1\n"
                         "B INT K TRUE 4 0 u1 v1 w1\n"
                         "E STRING\n"
                         "[BINDINGS]\n"
                         "P = A, X.B, Y.C, Z.E, Z.F\n"};
    case Change::kTruncated:
      return {first, first.substr(0, first.size() / 2)};
  }
  return {};
}

Versions IncludedVersions(Change change) {
  const std::string first =
      "C FLOAT Q TRUE 8 1 i1 j1 k1\n"
      "D INT R TRUE 4 0 m1 n1 o1\n"
      "[BINDINGS]\n"
      "P = C, D\n";
  switch (change) {
    case Change::kInPlace:
      return {first,
              "C FLOAT S TRUE 8 2 i2 j2 k2\n"
              "D INT T TRUE 4 0 m2 n2 o2\n"
              "[BINDINGS]\n"
              "P = D, C\n"};
    case Change::kShrunk:
      return {first, "C FLOAT\n[BINDINGS]\n"};
    case Change::kGrown:
      return {first, first + "P = C, D, G\n"};
    case Change::kTruncated:
      return {first, first.substr(0, first.size() / 2)};
  }
  return {};
}

// Counts the library's reads, and at the read numbered `changeAt` writes the
// second version of the file.
struct ReadCounter {
  int reads = 0;
  int changeAt = 0;
  std::string path, text;

  static void Hook(void* context) {
    ReadCounter* counter = static_cast<ReadCounter*>(context);
    if (++counter->reads == counter->changeAt) WriteInPlace(counter->path, counter->text);
  }
};

class ScopedReadHook {
 public:
  explicit ScopedReadHook(ReadCounter* counter) {
    fyl::SetReadHookForTesting(&ReadCounter::Hook, counter);
    fyl::SetReadBlockSizeForTesting(16);
  }
  ~ScopedReadHook() {
    fyl::SetReadHookForTesting(nullptr, nullptr);
    fyl::SetReadBlockSizeForTesting(0);
  }
};

struct Outcome {
  int result;
  std::vector<std::string> rows;
};

// The host file and its included file as `host` and `included` give them,
// loaded once, with the read hook as `counter` sets it.
Outcome LoadFiles(const TempDir& dir, const std::string& host,
                  const std::string& included, ReadCounter* counter,
                  fyl::ReadObserver* observer) {
  fyl_test::WriteFile(dir.PathOf("main.fyl"), host);
  fyl_test::WriteFile(dir.PathOf("inc.fyl"), included);
  fyl_test::ScopedCurrentDir cd(dir.path());
  TestTable table;
  Outcome outcome;
  {
    ScopedReadHook hook(counter);
    outcome.result = table.Load("[ALL]", "main.fyl", observer);
  }
  outcome.rows = table.Dump();
  return outcome;
}

// Hears whether a load failed because a file changed, or because the
// version it read first has no bindings header.
struct ChangeLog : fyl::ReadObserver {
  bool changed = false, noHeader = false;
  void FileChanged() override { changed = true; }
  void NoBindingsHeader(int) override { noHeader = true; }
};

TEST(ChangingFile, ALoadSucceedsOnlyWithOneVersionOfEachFile) {
  ChangeLog listens;
  for (bool changeIncluded : {false, true}) {
    for (Change change :
         {Change::kInPlace, Change::kShrunk, Change::kGrown, Change::kTruncated}) {
      for (fyl::ReadObserver* observer : {static_cast<fyl::ReadObserver*>(nullptr),
                                          static_cast<fyl::ReadObserver*>(&listens)}) {
        SCOPED_TRACE(std::string(changeIncluded ? "included file " : "host file ") +
                     Name(change) + (observer ? ", observed" : ""));
        const Versions host = HostVersions(changeIncluded ? Change::kInPlace : change);
        const Versions inc = IncludedVersions(change);
        TempDir dir;
        // The tables a load of either version gives, and how many reads a
        // whole load takes.
        ReadCounter none;
        const Outcome first = LoadFiles(dir, host.first, inc.first, &none, observer);
        ASSERT_EQ(first.result, 1);
        const int reads = none.reads;
        ReadCounter unused;
        const Outcome second =
            changeIncluded ? LoadFiles(dir, host.first, inc.second, &unused, observer)
                           : LoadFiles(dir, host.second, inc.first, &unused, observer);
        int failed = 0;
        for (int k = 1; k <= reads + 1; ++k) {
          SCOPED_TRACE("changed after read " + std::to_string(k) + " of " +
                       std::to_string(reads));
          ReadCounter counter;
          counter.changeAt = k;
          counter.path = dir.PathOf(changeIncluded ? "inc.fyl" : "main.fyl");
          counter.text = changeIncluded ? inc.second : host.second;
          listens = ChangeLog();
          const Outcome o = LoadFiles(dir, host.first, inc.first, &counter, observer);
          if (o.result == 0) {
            ++failed;
            if (observer != nullptr) {
              EXPECT_TRUE(listens.changed || listens.noHeader);
            }
            continue;
          }
          if (observer != nullptr) {
            EXPECT_FALSE(listens.changed);
          }
          const bool one =
              o.rows == first.rows || (second.result == 1 && o.rows == second.rows);
          EXPECT_TRUE(one) << "a table of no single version: "
                           << ::testing::PrintToString(o.rows);
        }
        // A change after the last read changes nothing that was read; one
        // before the passes are done is seen.
        EXPECT_GT(failed, 0);
      }
    }
  }
}

}  // namespace

namespace {

fyl::ReadDigest DigestOf(const std::string& text, const std::vector<size_t>& cuts,
                         unsigned long long from, unsigned long long to) {
  fyl::ReadDigest digest;
  digest.Clear();
  size_t start = 0;
  for (size_t i = 0; i <= cuts.size(); ++i) {
    const size_t end = i < cuts.size() ? cuts[i] : text.size();
    digest.Add(start, text.data() + start, end - start, from, to);
    start = end;
  }
  return digest;
}

TEST(ReadDigest, AddsUpHoweverTheReadsCutTheFile) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += static_cast<char>('A' + (i * 7919) % 61);
  fyl::SetScanPathForTesting(fyl::kBytewiseScan);
  const fyl::ReadDigest whole = DigestOf(text, {}, 0, ~0ull);
  EXPECT_EQ(whole.bytes, text.size());
  // Every way of summing the vector paths have gives the same sums.
  for (int path = 0; path < fyl::kScanPathCount; ++path) {
    if (!fyl::HasScanPath(static_cast<fyl::ScanPath>(path))) continue;
    fyl::SetScanPathForTesting(static_cast<fyl::ScanPath>(path));
    for (size_t length : {0, 15, 16, 31, 32, 33, 48, 999}) {
      SCOPED_TRACE(std::to_string(path) + " " + std::to_string(length));
      fyl::SetScanPathForTesting(fyl::kBytewiseScan);
      const fyl::ReadDigest expected = DigestOf(text, {length}, 0, ~0ull);
      fyl::SetScanPathForTesting(static_cast<fyl::ScanPath>(path));
      EXPECT_TRUE(DigestOf(text, {length}, 0, ~0ull).Equals(expected));
      EXPECT_TRUE(DigestOf(text, {length}, 1, ~0ull)
                      .Plus(DigestOf(text, {}, 0, 1))
                      .Equals(expected));
    }
  }
  fyl::SetScanPathForTesting(fyl::kScanPathCount);
  const std::vector<std::vector<size_t>> cuts = {
      {1}, {15, 16, 17}, {3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987}, {999}};
  for (const std::vector<size_t>& c : cuts) {
    for (unsigned long long at : {0ull, 1ull, 16ull, 17ull, 500ull, 999ull, 1000ull}) {
      SCOPED_TRACE(at);
      const fyl::ReadDigest before = DigestOf(text, c, 0, at);
      const fyl::ReadDigest after = DigestOf(text, c, at, ~0ull);
      EXPECT_TRUE(before.Plus(after).Equals(whole));
      EXPECT_EQ(before.bytes, at);
    }
  }
}

TEST(ReadDigest, TellsChangedTextApart) {
  std::string text(4096, 'x');
  for (size_t i = 0; i < text.size(); i += 17) text[i] = '\n';
  const fyl::ReadDigest whole = DigestOf(text, {}, 0, ~0ull);
  std::vector<std::string> changed;
  for (size_t at : {0, 15, 16, 2047, 4095}) {
    std::string one = text;
    one[at] = 'y';
    changed.push_back(one);
  }
  // Lines moved, chunks swapped, words swapped within a chunk.
  changed.push_back(text.substr(17) + text.substr(0, 17));
  changed.push_back(text.substr(16, 16) + text.substr(0, 16) + text.substr(32));
  changed.push_back(text.substr(8, 8) + text.substr(0, 8) + text.substr(16));
  for (const std::string& other : changed) {
    EXPECT_FALSE(DigestOf(other, {}, 0, ~0ull).Equals(whole));
  }
}

}  // namespace
