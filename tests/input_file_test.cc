// Files read in blocks: the lines they give against the same file read whole,
// what the first read notes for the header pass, the buffers kept from load
// to load, and a file that changes while it is loaded.

#include "reader/input_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#endif

#include "reader/line_reader.h"
#include "test_support.h"

namespace {

using namespace std::string_literals;
using fyl_test::TempDir;
using fyl_test::TestTable;

// What a reader hands out, line by line: the text, "$" for a newline, the
// line number and the length of a cut line. With `skipTo`, each line is
// found with SkipToLineStartingWith first.
std::vector<std::string> Lines(fyl::LineReader* reader, char skipTo = 0) {
  std::vector<std::string> out;
  fyl::Line line;
  for (;;) {
    if (skipTo != 0) reader->SkipToLineStartingWith(skipTo);
    if (!reader->Next(&line)) break;
    out.push_back(std::string(line.text, line.length) + (line.newline ? "$" : "") + " #" +
                  std::to_string(line.number) + " cut " +
                  std::to_string(reader->CutLength(line)));
  }
  return out;
}

// Texts past several blocks, whose line ends, carriage returns, zero bytes,
// long lines and "[" lines fall on every side of the blocks' edges.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  uint64_t random = 0x9e3779b97f4a7c15ull;
  auto next = [&](uint64_t n) {
    random ^= random << 13;
    random ^= random >> 7;
    random ^= random << 17;
    return random % n;
  };
  const size_t lengths[] = {0, 1, 2, 2045, 2046, 2047, 2048, 2049, 5000, 70000, 140000};
  for (int t = 0; t < 12; ++t) {
    std::string text;
    while (text.size() < 300000) {
      size_t length = next(4) == 0 ? lengths[next(sizeof lengths / sizeof *lengths)]
                                   : next(t % 3 == 0 ? 4 : 120);
      std::string line(length, 'x');
      for (char& c : line) c = static_cast<char>('a' + next(26));
      if (length > 0 && next(3) == 0) line[0] = '[';
      if (length > 0 && next(40) == 0) line[next(length)] = '\0';
      if (length > 0 && next(20) == 0) line[next(length)] = '\r';
      text += line;
      text += next(3) == 0 ? "\r\n" : "\n";
    }
    if (t % 2 == 1) text += std::string(next(3000), 'z');  // no newline at the end
    texts.push_back(text);
  }
  // Tiny lines only: some line end is split at every edge.
  std::string tiny;
  while (tiny.size() < 200000) tiny += "a\r\n[\n\r\n";
  texts.push_back(tiny);
  return texts;
}

// The lines of `path` read in blocks into `buffer` are those of the file
// read whole, found line by line and from one "[" line to the next.
void ExpectTheLinesOfTheWholeFile(const std::string& path, fyl::ReadBuffer* buffer) {
  fyl::FileText whole;
  ASSERT_EQ(fyl::ReadWholeFile(path.c_str(), &whole), fyl::kFileRead);
  fyl::LineReader memory(whole);
  fyl::InputFile blocks;
  ASSERT_EQ(blocks.Open(path.c_str(), buffer, nullptr), fyl::kFileRead);
  for (char skipTo : {'\0', '['}) {
    std::vector<std::string> want = Lines(&memory, skipTo);
    EXPECT_EQ(Lines(blocks.lines(), skipTo), want);
    memory.Rewind();
    blocks.lines()->Rewind();
  }
  EXPECT_FALSE(blocks.lines()->Failed());
  fyl::FreeFileText(&whole);
}

// Blocks of a few bytes meet every kind of line at every offset; the largest
// are those of the loads.
TEST(InputFile, BlocksGiveTheLinesOfTheWholeFile) {
  TempDir dir;
  const std::vector<std::string> texts = Texts();
  for (size_t block : {size_t{7}, size_t{300}, size_t{4096}, size_t{0}}) {
    fyl::SetReadBlockSizeForTesting(block);
    fyl::ReadBuffer buffer;
    for (size_t n = 0; n < texts.size(); ++n) {
      SCOPED_TRACE("block " + std::to_string(block) + ", text " + std::to_string(n));
      ExpectTheLinesOfTheWholeFile(dir.Write("f", texts[n]), &buffer);
    }
  }
  fyl::SetReadBlockSizeForTesting(0);
}

TEST(InputFile, TheFirstReadFindsTheBindingsHeaderAndCountsIncludeLines) {
  const struct {
    std::string text;
    bool header;
    unsigned long long offset;
    long includes;
  } cases[] = {
      {"", false, 0, 0},
      {"[BINDINGS]\n", true, 0, 0},
      {"A FLOAT\n//[BINDINGS]\n [BINDINGS]\n[INCLUDE a]\n[BINDINGS] x\n[INCLUDE b]\n",
       true, 45, 1},
      {"[INCLUDE a]\r\n[INCLUDE b]\n[INCLUDE]\n", false, 0, 2},
      {"[BIND\0INGS]\n[BINDINGS]"s, true, 12, 0},
      {std::string(70000, 'x') + "\n[INCLUDE a]\n" + std::string(70000, '[') +
           "\n[BINDINGS]\n",
       true, 70000 + 13 + 70001, 1},
  };
  TempDir dir;
  fyl::ReadBuffer buffer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    fyl::InputFile file;
    ASSERT_EQ(file.Open(dir.Write("f", c.text).c_str(), &buffer, nullptr), fyl::kFileRead);
    EXPECT_EQ(file.survey().hasBindingsHeader, c.header);
    if (c.header) {
      EXPECT_EQ(file.survey().bindingsHeaderOffset, c.offset);
    }
    EXPECT_EQ(file.survey().includeLines, c.includes);
  }
}

// The counting allocator of one test: how many blocks were asked for, and
// the largest.
size_t gAllocations, gLargest;
void* CountingAllocator(void* block, size_t size) {
  ++gAllocations;
  if (size > gLargest) gLargest = size;
  return std::realloc(block, size);
}

TEST(InputFile, LoadsReadIntoBuffersKeptFromLoadToLoad) {
  TempDir dir;
  std::string big;
  for (int i = 0; big.size() < 1000000; ++i) big += "N" + std::to_string(i) + " FLOAT\n";
  dir.Write("inc.fyl", big + "[BINDINGS]\n");
  const std::string main = dir.Write(
      "main.fyl", "[INCLUDE inc.fyl]\n" + big + "[INCLUDE inc.fyl]\n[BINDINGS]\n");
  gAllocations = gLargest = 0;
  fyl::SetFileAllocatorForTesting(CountingAllocator);
  TestTable table;
  EXPECT_EQ(table.Load("[ALL]", main), 1);
  const size_t firstLoad = gAllocations;
  EXPECT_EQ(table.Load("[ALL]", main), 1);
  fyl::SetFileAllocatorForTesting(nullptr);
  EXPECT_EQ(firstLoad, 2u) << "one buffer for the host's file, one for the included";
  EXPECT_EQ(gAllocations, firstLoad) << "the second load allocates no buffer";
  EXPECT_LT(gLargest, big.size() / 10) << "a block, not the file";
}

#if !defined(_WIN32)
// The host's file includes a pipe, whose writer rewrites the host's file
// once the include has opened the pipe: the header pass comes back to a file
// whose bindings header is no longer where the first read found it, and the
// load fails with the rows written so far. Without that change the same load
// succeeds.
TEST(InputFile, AFileThatChangesWhileItIsLoadedFailsTheLoad) {
  for (bool change : {false, true}) {
    SCOPED_TRACE(change ? "changed" : "unchanged");
    TempDir dir;
    const std::string pipe = dir.PathOf("pipe.fyl");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string main =
        dir.Write("main.fyl", "[INCLUDE " + pipe + "]\nA FLOAT\n[BINDINGS]\nALL = B\n");
    std::thread writer([&] {
      int fd = open(pipe.c_str(), O_WRONLY);
      if (fd < 0) return;
      if (change) fyl_test::WriteFile(main, "[INCLUDE " + pipe + "]\nA FLOAT\nC INT\n");
      const std::string text = "P FLOAT\n[BINDINGS]\n";
      EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
      close(fd);
    });
    TestTable table;
    const int result = table.Load("[ALL]", main);
    writer.join();
    EXPECT_EQ(result, change ? 0 : 1);
    const std::vector<std::string> rows =
        change ? std::vector<std::string>{"P type=FLOAT count=-1"}
               : std::vector<std::string>{"P type=FLOAT count=-1", "B",
                                          "A type=FLOAT count=-1"};
    EXPECT_EQ(table.Dump(), rows);
  }
}
#endif

}  // namespace
