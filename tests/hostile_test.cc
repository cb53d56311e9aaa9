// Files, filter lists and keys made to hurt: zero bytes, byte-order marks,
// lone carriage returns, megabyte lines, directories and pipes where files
// belong, files that cannot be read to their end or never end, texts one past
// every width, and the same include ten thousand times. Each case says what
// must hold afterwards.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>
#endif

#include "dbfast.h"
#include "reader/filter.h"
#include "reader/line_reader.h"
#include "reader/read_observer.h"
#include "test_support.h"

namespace {

using namespace std::string_literals;
using Rows = std::vector<std::string>;
using fyl_test::TempDir;
using fyl_test::TestTable;

std::string Repeat(const std::string& text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

const std::string n61(61, 'N'), n62(62, 'N'), n63(63, 'N'), n64(64, 'N'), n65(65, 'N');
const size_t kMegabyte = 1 << 20;

// Rows as RowText (test_support.h) gives them.
struct HostileCase {
  const char* what;
  std::string main;
  // Files beside main.fyl; a name ending in "/" is made a directory.
  std::map<std::string, std::string> beside;
  std::string filter;
  int result;
  Rows rows;
};

void RunCases(const std::vector<HostileCase>& cases) {
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, text] : c.beside) {
      if (name.back() == '/') {
        std::filesystem::create_directory(dir.PathOf(name));
      } else {
        dir.Write(name, text);
      }
    }
    TestTable table;
    EXPECT_EQ(table.Load(c.filter.c_str(), dir.Write("main.fyl", c.main)), c.result);
    Rows rows = table.Dump();
    for (std::string& row : rows) {
      if (row.size() > 200) row = row.substr(0, 200) + "...";
    }
    EXPECT_EQ(rows, c.rows);
  }
}

// The reader's size limit lowered, and its allocator replaced, for one scope.
class ScopedReadLimits {
 public:
  explicit ScopedReadLimits(unsigned long long limit,
                            fyl::FileAllocator allocator = nullptr) {
    fyl::SetFileSizeLimitForTesting(limit);
    fyl::SetFileAllocatorForTesting(allocator);
  }
  ~ScopedReadLimits() {
    fyl::SetFileSizeLimitForTesting(0);
    fyl::SetFileAllocatorForTesting(nullptr);
  }
};

// Allocators that have no memory for a file's buffer past a size.
void* NoMemoryPast50k(void* block, size_t size) {
  return size > 50000 ? nullptr : std::realloc(block, size);
}

#if !defined(_WIN32)
void* NoMemoryPast100k(void* block, size_t size) {
  return size > 100000 ? nullptr : std::realloc(block, size);
}

// Runs `load` while a thread of its own opens the FIFO at `path` once for
// writing and writes `text` into it: once, or, when `endless`, again and
// again until the reader closes it. Should the load wait for a writer that
// has come and gone already, a stand-in writer that writes nothing ends
// its wait after 60 s (valgrind runs the writer and the reader slowly, one
// at a time), so that the test fails instead of hanging; `stalled`
// tells. The writer is released and joined before this returns, whatever
// the load did.
int LoadWhileWriting(const std::string& path, const std::string& text, bool endless,
                     const std::function<int()>& load, bool* stalled) {
  signal(SIGPIPE, SIG_IGN);  // a reader that stops early must not end the test
  std::atomic<bool> written(false), loaded(false);
  std::thread writer([&] {
    int fd = open(path.c_str(), O_WRONLY);
    if (fd >= 0) {
      bool open = true;
      do {
        for (size_t at = 0; open && at < text.size();) {
          ssize_t n =
              write(fd, text.data() + at, std::min<size_t>(4096, text.size() - at));
          if (n <= 0) open = false;
          at += n > 0 ? static_cast<size_t>(n) : 0;
        }
      } while (endless && open);
      close(fd);
    }
    written = true;
  });
  std::mutex mutex;
  std::condition_variable done;
  *stalled = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (done.wait_for(lock, std::chrono::seconds(60), [&] { return loaded.load(); })) {
      return;
    }
    *stalled = true;
    while (!loaded) {
      lock.unlock();
      int fd = open(path.c_str(), O_RDWR | O_NONBLOCK);
      if (fd >= 0) close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      lock.lock();
    }
  });
  int result = load();
  {
    std::lock_guard<std::mutex> lock(mutex);
    loaded = true;
  }
  done.notify_all();
  watchdog.join();
  // A writer still waiting for a reader, or writing to one that is gone,
  // ends once a reader has come and gone.
  while (!written) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  writer.join();
  return result;
}
#endif

TEST(Hostile, ZeroBytes) {
  RunCases({
      {"in a bindings line the items end there",
       "[BINDINGS]\nALL = X, Y\0, Z\nALL = W"s,
       {},
       "[ALL]",
       1,
       {"X", "Y", "W"}},
      {"inside the bindings marker there is no header",
       "A FLOAT\n[BIND\0INGS]\n"s,
       {},
       "[ALL]",
       0,
       {}},
      {"right after the bindings marker the header stands",
       "A FLOAT\n[BINDINGS]\0junk\n"s,
       {},
       "[ALL]",
       1,
       {"A type=FLOAT count=-1"}},
      {"in an include line the path ends there",
       "[INCLUDE inc\0.fyl]\n[BINDINGS]\n"s,
       {{"inc", "I FLOAT\n[BINDINGS]\n"}, {"inc.fyl", "J FLOAT\n[BINDINGS]\n"}},
       "[ALL]",
       1,
       {"I type=FLOAT count=-1"}},
      {"a file of zero bytes only", std::string(4096, '\0'), {}, "[ALL]", 0, {}},
      {"a zero byte first on every line hides every line",
       "\0A FLOAT\n\0[BINDINGS]\n"s,
       {},
       "[ALL]",
       0,
       {}},
  });
}

TEST(Hostile, ByteOrderMarksAreText) {
  // UTF-16: every line ends at the zero byte after its first character.
  std::string utf16 = "\xff\xfe";
  for (char c : std::string("A FLOAT\n[BINDINGS]\n")) {
    utf16 += c;
    utf16 += '\0';
  }
  RunCases({
      {"a mark hides the header of a file that starts with it",
       "\xef\xbb\xbf[BINDINGS]\nALL = X\n",
       {},
       "[ALL]",
       0,
       {}},
      {"a mark turns an include line into a definition",
       "\xef\xbb\xbf[INCLUDE inc.fyl]\n[BINDINGS]\n",
       {{"inc.fyl", "I FLOAT\n[BINDINGS]\n"}},
       "[ALL]",
       1,
       {"\xef\xbb\xbf[INCLUDE type=inc.fyl] prec=-1 count=-1"}},
      {"a UTF-16 file reads as lines of one character", utf16, {}, "[ALL]", 0, {}},
  });
}

TEST(Hostile, CarriageReturns) {
  RunCases({
      {"lone carriage returns end no line",
       "A FLOAT\rB INT\r[BINDINGS]\r",
       {},
       "[ALL]",
       0,
       {}},
      {"a carriage return before CRLF is whitespace",
       "A FLOAT\r\r\n[BINDINGS]\r\r\nALL = X\r\r\n",
       {},
       "[ALL]",
       1,
       {"X", "A type=FLOAT count=-1"}},
      {"a carriage return inside a name splits it",
       "A\rB FLOAT\n[BINDINGS]\n",
       {},
       "[ALL]",
       1,
       {"A type=B class=FLOAT prec=-1 count=-1"}},
  });
}

TEST(Hostile, MegabyteLines) {
  const std::string x15(15, 'x'), x63(63, 'x');
  RunCases({
      {"a definition line keeps its first 2047 characters",
       "A FLOAT " + std::string(kMegabyte, 'x') + "\nB FLOAT\n[BINDINGS]\n",
       {},
       "[ALL]",
       1,
       {"A type=FLOAT class=" + x15 + " count=-1", "B type=FLOAT count=-1"}},
      {"a line of one word before the header",
       std::string(kMegabyte, 'x') + "\n[BINDINGS]\n",
       {},
       "[ALL]",
       1,
       {x63 + " type=" + x15 + " class=" + x15 + " prec=-1 count=-1"}},
      {"a bindings line binds the items of its first 2047 characters",
       "[BINDINGS]\nALL = " + Repeat("Y, ", kMegabyte / 3) + "\nALL = Z\n",
       {},
       "[ALL]",
       1,
       {"Y count=680", "Z"}},
      {"an include line names no file",
       "[INCLUDE " + std::string(kMegabyte, 'p') + "]\nA FLOAT\n[BINDINGS]\n",
       {},
       "[ALL]",
       1,
       {"A type=FLOAT count=-1"}},
      {"the last line, without a newline",
       "A FLOAT\n[BINDINGS]\nALL = X, " + std::string(kMegabyte, 'z'),
       {},
       "[ALL]",
       1,
       {"X", "A type=FLOAT count=-1"}},
  });
}

TEST(Hostile, IncludesThatAreNotFiles) {
  RunCases({
      {"a directory beside the including file",
       "[INCLUDE sub]\nA FLOAT\n[BINDINGS]\n",
       {{"sub/", ""}},
       "[ALL]",
       1,
       {"A type=FLOAT count=-1"}},
      {"the current directory",
       "[INCLUDE .]\nA FLOAT\n[BINDINGS]\n",
       {},
       "[ALL]",
       1,
       {"A type=FLOAT count=-1"}},
  });
}

// What does not open as a file to read is not found, on every platform
// alike, so the file of that name beside the including file is read. A
// directory opens on POSIX systems and then fails to read; Windows refuses to
// open one.
TEST(Hostile, WhatDoesNotOpenAsAFileIsNotFound) {
  TempDir current, dir;
  dir.Write("inc.fyl", "A FLOAT C D 8 1 beside\n[BINDINGS]\n");
  const std::string main = dir.Write("main.fyl", "[INCLUDE inc.fyl]\n[BINDINGS]\n");
  fyl_test::ScopedCurrentDir cd(current.path());
  const struct {
    const char* what;
    void (*make)(const std::string& path);
    bool permission;
  } cases[] = {
    {"missing", [](const std::string&) {}, false},
    {"a directory",
     [](const std::string& path) {
       ASSERT_TRUE(std::filesystem::create_directory(path));
     },
     false},
#if !defined(_WIN32)
    {"not permitted",
     [](const std::string& path) {
       fyl_test::WriteFile(path, "A FLOAT C D 8 1 current\n[BINDINGS]\n");
       ASSERT_EQ(chmod(path.c_str(), 0), 0);
     },
     true},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    std::filesystem::remove_all(current.PathOf("inc.fyl"), ignored);
    c.make(current.PathOf("inc.fyl"));
    FILE* readable = c.permission ? std::fopen("inc.fyl", "rb") : nullptr;
    if (readable != nullptr) {  // a superuser reads it all the same
      std::fclose(readable);
      continue;
    }
    TestTable table;
    EXPECT_EQ(table.Load("[ALL]", main), 1);
    EXPECT_EQ(table.Find("A"), "FLOAT|beside|||1");
  }
}

// An included file that is found and cannot be read to its end fails the
// load where it stands, as a failed store write does: the rows written before
// it stay, nothing after it is read, and the object stays usable.
TEST(Hostile, IncludedFilesThatCannotBeReadToTheirEndFailTheLoad) {
  std::string hundredK;
  while (hundredK.size() < 100000) hundredK += "N FLOAT\n";
  std::string twoHundredK = hundredK + hundredK + "[BINDINGS]\n";
  hundredK += "[BINDINGS]\n";
  const struct {
    const char* what;
    std::string path;  // on the include line; bad.fyl in the directory when empty
    std::string text;  // what bad.fyl holds, or what its writer writes
    bool fifo, endless;
    unsigned long long limit;  // 0 for the reader's own
    fyl::FileAllocator allocator;
  } cases[] = {
    {"one byte past the size limit", "", std::string(1000, '\n') + "[BINDINGS]\n", false,
     false, 1010, nullptr},
    {"no memory for it", "", hundredK, false, false, 0, NoMemoryPast50k},
#if !defined(_WIN32)
    {"a pipe whose buffer cannot grow", "", twoHundredK, true, false, 0,
     NoMemoryPast100k},
    {"an endless pipe", "", "A FLOAT\n", true, true, 1 << 20, nullptr},
    {"/dev/zero", "/dev/zero", "", false, false, 1 << 20, nullptr},
#endif
#if defined(__linux__)
    {"a read error", "/proc/self/mem", "", false, false, 0, nullptr},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("first.fyl", "First FLOAT\n[BINDINGS]\n");
    dir.Write("after.fyl", "After FLOAT\n[BINDINGS]\n");
    std::string bad = c.path.empty() ? dir.PathOf("bad.fyl") : c.path;
    if (c.path.empty() && !c.fifo) dir.Write("bad.fyl", c.text);
    const std::string main =
        dir.Write("main.fyl", "[INCLUDE first.fyl]\n[INCLUDE " + bad +
                                  "]\n[INCLUDE after.fyl]\n"
                                  "M FLOAT\n[BINDINGS]\nALL = B\n");
    TestTable table;
    int result = -1;
    {
      ScopedReadLimits limits(c.limit, c.allocator);
      auto load = [&] { return table.Load("[ALL]", main); };
#if !defined(_WIN32)
      if (c.fifo) {
        ASSERT_EQ(mkfifo(bad.c_str(), 0600), 0);
        bool stalled;
        result = LoadWhileWriting(bad, c.text, c.endless, load, &stalled);
        EXPECT_FALSE(stalled);
      }
#endif
      if (!c.fifo) result = load();
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(table.Dump(), Rows{"First type=FLOAT count=-1"});
    EXPECT_EQ(table.Load("[ALL]", dir.Write("good.fyl", "G FLOAT\n[BINDINGS]\n")), 1);
    EXPECT_EQ(table.Dump(), Rows{"G type=FLOAT count=-1"});
  }
}

// The host's file past the limit fails as one that cannot be read: the table
// is left as it was.
TEST(Hostile, HostFilesPastTheSizeLimitLeaveTheTableAsItWas) {
  TempDir dir;
  TestTable table;
  ASSERT_EQ(table.Load("[ALL]", dir.Write("a.fyl", "A FLOAT\n[BINDINGS]\n")), 1);
  ScopedReadLimits limits(1 << 20);
  std::vector<std::string> paths = {
      dir.Write("big.fyl", std::string((1 << 20) + 1, '\n') + "[BINDINGS]\n")};
#if !defined(_WIN32)
  paths.push_back("/dev/zero");
#endif
  for (const std::string& path : paths) {
    EXPECT_EQ(table.Load("[ALL]", path), 0) << path;
    EXPECT_EQ(table.Dump(), Rows{"A type=FLOAT count=-1"}) << path;
  }
}

// The limit holds to the byte, whether the file tells its size or the buffer
// grows as a pipe is read.
TEST(Hostile, TheSizeLimitIsExact) {
  const size_t limit = 100000;  // past the first buffer of a pipe, not a doubling of it
  ScopedReadLimits limits(limit);
  for (size_t size : {limit, limit + 1}) {
    SCOPED_TRACE(size);
    std::string text(size, 'x');
    const fyl::FileReadResult expected =
        size <= limit ? fyl::kFileRead : fyl::kFileReadFailed;
    TempDir dir;
    fyl::FileText file;
    ASSERT_EQ(fyl::ReadWholeFile(dir.Write("f", text).c_str(), &file), expected);
    if (expected == fyl::kFileRead) {
      EXPECT_EQ(file.size, size);
    }
    fyl::FreeFileText(&file);
#if !defined(_WIN32)
    const std::string pipe = dir.PathOf("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    bool stalled;
    fyl::FileReadResult read = static_cast<fyl::FileReadResult>(LoadWhileWriting(
        pipe, text, false, [&] { return fyl::ReadWholeFile(pipe.c_str(), &file); },
        &stalled));
    EXPECT_EQ(read, expected);
    if (read == fyl::kFileRead) {
      EXPECT_EQ(file.size, size);
    }
    fyl::FreeFileText(&file);
#endif
  }
}

// The size a file reports sizes the buffer, also past 2 GiB, where a 32-bit
// position (Windows' ftell) loses it and the buffer would grow to twice the
// file. The file is sparse, and the allocator refuses the buffer after
// noting its size, so nothing of it is read.
TEST(Hostile, SizesPastTwoGigabytesSizeTheBuffer) {
  static size_t firstRequest;
  firstRequest = 0;
  ScopedReadLimits limits(0, [](void*, size_t size) -> void* {
    if (firstRequest == 0) firstRequest = size;
    return nullptr;
  });
  TempDir dir;
  const std::string path = dir.PathOf("sparse.fyl");
  fyl_test::WriteFile(path, "");
  const std::uintmax_t size = (std::uintmax_t{1} << 31) + 4096;
  std::error_code error;
  std::filesystem::resize_file(path, size, error);
  if (error) GTEST_SKIP() << "no sparse file of 2 GiB here: " << error.message();
  fyl::FileText file;
  EXPECT_EQ(fyl::ReadWholeFile(path.c_str(), &file), fyl::kFileReadFailed);
  EXPECT_EQ(firstRequest, size + 1);
}

TEST(Hostile, TenThousandIncludeLines) {
  RunCases({
      {"of one file: read each time, its bindings counted each time",
       Repeat("[INCLUDE inc.fyl]\n", 10000) + "[BINDINGS]\n",
       {{"inc.fyl", "I FLOAT C D 8 1 i\n[BINDINGS]\nALL = X\n"}},
       "[ALL]",
       1,
       {"X count=9999", "I type=FLOAT class=C prec=1 count=-1 text1=i"}},
      {"of a missing file",
       Repeat("[INCLUDE missing.fyl]\n", 10000) + "A FLOAT\n[BINDINGS]\n",
       {},
       "[ALL]",
       1,
       {"A type=FLOAT count=-1"}},
  });
}

TEST(Hostile, NamesAndItemsAtTheWidth) {
  RunCases({
      {"definition names of 64 and 65 characters are the name of 63",
       n63 + " FLOAT C\n" + n64 + " INT\n" + n65 + " BOOL\n[BINDINGS]\n",
       {},
       "[ALL]",
       1,
       {n63 + " type=NN class=BOOL prec=-1 count=-1"}},
      {"a variant past the width is cut with the name",
       std::string(62, 'N') + "#v FLOAT\n[BINDINGS]\n",
       {},
       "[ALL]",
       1,
       {std::string(62, 'N') + " variant=# type=v class=FLOAT prec=-1 count=-1"}},
      {"items over 63 characters are passed over, variant and brackets counted",
       "[BINDINGS]\nALL = " + n62 + "#v, " + n61 + "#v, A[" + std::string(61, 'x') +
           "]B, " + n65 + ", Y\n",
       {},
       "[ALL]",
       1,
       {n61 + " variant=#v", "Y"}},
      {"a binding name of 65 characters fails though the list names it",
       "[BINDINGS]\n" + n65 + "=X\n" + n63 + "  =Y\n" + n63 + "=Z\n",
       {},
       n65 + " " + n63,
       1,
       {"X count=-1", "Y count=-1", "Z"}},
  });
}

TEST(Hostile, LongFilterLists) {
  const std::string t200(200, 'T');
  RunCases({
      {"a token of 200 characters is compared whole",
       "[BINDINGS]\nB = X\n" + t200.substr(0, 63) + " = Y\n",
       {},
       t200 + " B",
       1,
       {"X", "Y count=-1"}},
      {"a token of 64 characters matches no binding name",
       "[BINDINGS]\n" + n63 + " = X\n",
       {},
       n64,
       1,
       {"X count=-1"}},
      {"a list of a megabyte",
       "[BINDINGS]\nB = X\nF = Y\n",
       {},
       Repeat("G \x01", kMegabyte / 3) + "B",
       1,
       {"X", "Y count=-1"}},
  });
}

TEST(Hostile, KeysAroundTheWidth) {
  const std::string k62(62, 'K'), k63(63, 'K');
  TestTable table;
  ASSERT_EQ(table.LoadText("[ALL]", k62 + " FLOAT C D 8 1 k62\n" + k63 +
                                        " FLOAT C D 8 2 k63\n" + k62 +
                                        "#v INT\n"  // k62, "#", value type "v"
                                        "A FLOAT C D 8 3 a\n[BINDINGS]\n"),
            1);
  struct Case {
    const char* what;
    std::string key;
    const char* answer;
  } cases[] = {
      {"62", k62, "FLOAT|k62|||1"},
      {"63", k63, "FLOAT|k63|||2"},
      {"64: the 64th character does not count", k63 + "K", "FLOAT|k63|||2"},
      {"65 with a variant past the width", k63 + "#v", "FLOAT|k63|||2"},
      {"64 with a variant cut to its hash, as the definition was", k62 + "#v", "v||||-1"},
      {"1000 characters of components", Repeat("A.", 500), "FLOAT|a|||3"},
      {"control and high bytes", "\x01\x7f\xff.A", "FLOAT|a|||3"},
      {"a bare hash", "#", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(table.Find(c.key.c_str()), c.answer) << c.what;
}

TEST(Hostile, PathsThatNameNoFile) {
  TempDir dir;
  TestTable table;
  ASSERT_EQ(table.Load("[ALL]", dir.Write("a.fyl", "A FLOAT\n[BINDINGS]\n")), 1);
  const std::string paths[] = {"", std::string(5000, 'p'), dir.path() + "/"};
  for (const std::string& path : paths) {
    EXPECT_EQ(table.Load("[ALL]", path), 0) << path.substr(0, 80);
    EXPECT_EQ(table.Find("A"), "FLOAT||||2") << "the table is left as it was";
  }
}

#if !defined(_WIN32)
// A pipe tells no size, so the file is read in growing steps to its end.
TEST(Hostile, AFifoWithAnEndIsReadToItsEnd) {
  TempDir dir;
  const std::string path = dir.PathOf("pipe.fyl");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "N" + std::to_string(i) + " FLOAT C D 8 1\n";
  text += "[BINDINGS]\nALL = Bound\n";
  ASSERT_GT(text.size(), 4u << 16) << "past the first read and two growths";
  TestTable table;
  bool stalled;
  int result = LoadWhileWriting(
      path, text, false, [&] { return table.Load("[ALL]", path); }, &stalled);
  EXPECT_FALSE(stalled);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(table.Rows().size(), 20001u);
  EXPECT_EQ(table.Find("N19999"), "FLOAT||||1");
}

// An include is opened once and what opened is read: a pipe whose writer
// writes once is read, found as written or beside the including file. A
// reader that opened the pipe to test it and then again to read it would
// find the writer gone whenever the writer is quicker than the second open,
// about every other time, hence the rounds.
TEST(Hostile, AnIncludedFifoIsOpenedOnce) {
  for (int round = 0; round < 5; ++round) {
    for (bool beside : {false, true}) {
      SCOPED_TRACE(std::string(beside ? "beside" : "as written") + ", round " +
                   std::to_string(round));
      TempDir dir;
      const std::string pipe = dir.PathOf("pipe.fyl");
      ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
      const std::string main =
          dir.Write("main.fyl", "[INCLUDE " + (beside ? std::string("pipe.fyl") : pipe) +
                                    "]\nA INT\n[BINDINGS]\n");
      TestTable table;
      bool stalled;
      int result = LoadWhileWriting(
          pipe, "P FLOAT C D 8 4\n[BINDINGS]\nALL = A\n", false,
          [&] { return table.Load("[ALL]", main); }, &stalled);
      EXPECT_FALSE(stalled) << "the pipe's writer was used up before the read";
      EXPECT_EQ(result, 1);
      EXPECT_EQ(table.Dump(),
                (Rows{"A type=INT prec=-1", "P type=FLOAT class=C prec=4 count=-1"}));
    }
  }
}
#endif

// Counting bindings saturates rather than overflows: reaching the limit by
// loading takes billions of bindings, so the count is set near it while the
// load runs, before the binding line that counts three more.
TEST(Hostile, BindingCountsSaturate) {
  struct NearTheLimit : fyl::ReadObserver {
    const TestTable* table = nullptr;
    void BindingLineRead(const fyl::Line& line, const fyl::BindingLine*,
                         fyl::BindingLineProblem, bool,
                         const fyl::BindingSpans&) override {
      if (line.number != 3) return;
      fyl::DefinitionRow row;
      std::memset(&row, 0, sizeof row);
      std::strcpy(row.name, "X");
      ASSERT_EQ(dbf_select(table->index(), &row), 0);
      row.bindCount = INT32_MAX - 1;
      ASSERT_EQ(dbf_update(table->index(), &row), 0);
    }
  };
  TestTable table;
  NearTheLimit observer;
  observer.table = &table;
  ASSERT_EQ(table.LoadText("[ALL]", "[BINDINGS]\nALL = X\nALL = X, X, X\n", &observer),
            1);
  EXPECT_EQ(table.Rows().at(0).bindCount, INT32_MAX);
}

// Not in the default run: each writes and reads a large file.

TEST(HostileLong, DISABLED_AHundredMegabytesOfTinyLines) {
  std::string pattern = "x\n#\n\n\r\ny\n// c\n";
  std::string text = Repeat(pattern, (100 * kMegabyte) / pattern.size());
  text += "[BINDINGS]\nALL = x\n";
  TestTable table;
  EXPECT_EQ(table.LoadText("[ALL]", text), 1);
  EXPECT_EQ(table.Dump(), (Rows{"x prec=-1", "y prec=-1 count=-1"}));
}

// Line numbers stop at INT_MAX instead of overflowing: a file of 2^31 + 2
// line feeds, read in memory.
TEST(HostileLong, DISABLED_MoreLinesThanAnIntCounts) {
  const size_t count = (size_t{1} << 31) + 2;
  fyl::FileText file = {static_cast<char*>(std::malloc(count)), count, false};
  ASSERT_NE(file.data, nullptr);
  std::memset(file.data, '\n', count);
  fyl::LineReader lines(file);
  fyl::Line line;
  size_t seen = 0;
  int last = 0;
  while (lines.Next(&line)) {
    ++seen;
    last = line.number;
  }
  std::free(file.data);
  EXPECT_EQ(seen, count);
  EXPECT_EQ(last, INT_MAX);
}

}  // namespace
