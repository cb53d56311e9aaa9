// Looking names up: the dotted fallback, variants, the key's width, and the
// one row that answers every lookup.

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "lookup/find_definition.h"
#include "lookup/key_filter.h"
#include "test_support.h"

namespace {

using fyl_test::TestTable;

const char kFile[] =
    "N FLOAT C D 8 3 u v w\n"
    "P.Q.R INT C D 4 0 pqr\n"
    "R FLOAT C D 8 1 r\n"
    "R#v BOOL C D 1 0 rv\n"
    "A#1.B FLOAT C D 8 4 ab\n"
    "S FLOAT\n"
    "Bare\n"
    "X.Bare FLOAT C D 8 5 xbare\n"
    "[BINDINGS]\n"
    "ALL = A.N, Only.Bound\n";

TEST(Lookup, FallbackAndVariants) {
  TestTable table;
  ASSERT_EQ(table.LoadText("[ALL]", kFile), 1);
  struct Case {
    const char* key;
    const char* answer;
  } cases[] = {
      {"N", "FLOAT|u|v|w|3"},
      {"A.N", "FLOAT|u|v|w|3"},  // the binding's row has no value type
      {"P.Q.R", "INT|pqr|||-1"},
      {"X.Q.R", "FLOAT|r|||1"},
      {"X.R", "FLOAT|r|||1"},
      {"P.Q.R#v", "BOOL|rv|||-1"},  // every try carries #v: R#v, never R
      {"P.Q.N#v", "-"},
      {"A#1.B", "FLOAT|ab|||4"},
      {"Z.A#1.B", "FLOAT|ab|||4"},  // tried as Z.A, then A, with #1.B
      {"A#1", "-"},
      {"S", "FLOAT||||2"},
      {"Bare", "-"},  // a row without a value type
      {"Only.Bound", "-"},
      {"R.", "-"},
      {"", "-"},
      {"Q", "-"},
      {"..R", "FLOAT|r|||1"},
  };
  for (const auto& c : cases) EXPECT_EQ(table.Find(c.key), c.answer) << c.key;
}

// The filter the lookups ask before the store must never hide a name the
// last load defined, however the name came to have its value type, and must
// forget the names of the load before.
TEST(Lookup, TheKeyFilterHidesNoDefinedName) {
  const std::string longVariant = "#" + std::string(50, 'v');  // carries no hint
  TestTable table;
  ASSERT_EQ(table.LoadText("[ALL]", "Old.Name FLOAT C D 8 1 old\n[BINDINGS]\n"), 1);
  ASSERT_EQ(table.Find("Old.Name"), "FLOAT|old|||1");
  const std::string file =
      "[INCLUDE inc.fyl]\n"
      "Bound.Later FLOAT C D 8 1 bl\n"
      "Twice INT\n"
      "Twice FLOAT C D 8 2 again\n"
      "Long" +
      longVariant +
      " BOOL C D 1 0 long\n"
      "[BINDINGS]\n"
      "ALL = Bound.Later, Only.Bound\n";
  fyl_test::TempDir dir;
  dir.Write("inc.fyl", "From.Include FLOAT C D 8 3 inc\n[BINDINGS]\n");
  ASSERT_EQ(table.Load("[ALL]", dir.Write("main.fyl", file)), 1);
  const struct {
    std::string key;
    const char* answer;
  } cases[] = {
      {"Bound.Later", "FLOAT|bl|||1"},
      {"X.Y.Bound.Later", "FLOAT|bl|||1"},
      {"Twice", "FLOAT|again|||2"},
      {"A.Twice", "FLOAT|again|||2"},
      {"Long" + longVariant, "BOOL|long|||-1"},
      {"A.Long" + longVariant, "BOOL|long|||-1"},
      {"From.Include", "FLOAT|inc|||3"},
      {"Only.Bound", "-"},
      {"Old.Name", "-"},
      {"Name", "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(table.Find(c.key.c_str()), c.answer) << c.key;

  // A load that cannot read its file leaves the table, and what is found in
  // it, as they were.
  EXPECT_EQ(table.Load("[ALL]", dir.path() + "/missing.fyl"), 0);
  EXPECT_EQ(table.Find("Twice"), "FLOAT|again|||2");

  // A load an observer hears builds no filter, and leaves none of the load
  // before it behind.
  fyl::ReadObserver listener;
  ASSERT_EQ(table.LoadText("[ALL]", "Heard FLOAT C D 8 1 h\n[BINDINGS]\n", &listener), 1);
  EXPECT_EQ(table.Find("Heard"), "FLOAT|h|||1");
  EXPECT_EQ(table.Find("A.Heard"), "FLOAT|h|||1");
  EXPECT_EQ(table.Find("Twice"), "-");
}

// Built from recorded hashes: every one of them passes, and about one
// hash in twenty of the others.
TEST(Lookup, TheKeyFilterPassesEveryRecordedHashAndFewOthers) {
  fyl::KeyFilterBuilder builder;
  EXPECT_TRUE(fyl::MayHold(builder.filter(), 12345)) << "no load yet: every key";
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const int keys = round == 0 ? 10000 : 1000;
    builder.Start();
    std::vector<uint64_t> recorded;
    for (int i = 0; i < keys; ++i) {
      recorded.push_back(next());
      builder.Record(recorded.back());
    }
    EXPECT_TRUE(fyl::MayHold(builder.filter(), next())) << "until built: every key";
    builder.Build();
    for (uint64_t hash : recorded) ASSERT_TRUE(fyl::MayHold(builder.filter(), hash));
    int passed = 0;
    const int others = 100000;
    for (int i = 0; i < others; ++i) passed += fyl::MayHold(builder.filter(), next());
    EXPECT_LT(passed, others / 12);
  }
}

TEST(Lookup, OnlyTheFirst63CharactersOfTheKeyCount) {
  const std::string name(63, 'K');
  TestTable table;
  ASSERT_EQ(table.LoadText("[ALL]", name + " FLOAT C D 8 6 long\nK#ab FLOAT C D 8 7 cut\n"
                                           "[BINDINGS]\n"),
            1);
  EXPECT_EQ(table.Find((name + "#seven").c_str()), "FLOAT|long|||6");
  EXPECT_EQ(table.Find((std::string(58, 'J') + ".K#abc").c_str()), "FLOAT|cut|||7");
  EXPECT_EQ(table.Find(std::string(1000, 'K').c_str()), "FLOAT|long|||6");
}

TEST(Lookup, MissesAndNullKeysWriteNothing) {
  TestTable table;
  const char* sentinel = "untouched";
  const char *type = sentinel, *t1 = sentinel, *t2 = sentinel, *t3 = sentinel;
  int precision = 99;
  // No index yet: the store finds nothing.
  EXPECT_EQ(fyl::FindDefinition(table.lookup(), "N", &type, &t1, &t2, &t3, &precision),
            0);
  ASSERT_EQ(table.LoadText("[ALL]", kFile), 1);
  EXPECT_EQ(
      fyl::FindDefinition(table.lookup(), "No.Such", &type, &t1, &t2, &t3, &precision),
      0);
  EXPECT_EQ(
      fyl::FindDefinition(table.lookup(), nullptr, &type, &t1, &t2, &t3, &precision), 0);
  EXPECT_EQ(type, sentinel);
  EXPECT_EQ(t1, sentinel);
  EXPECT_EQ(t3, sentinel);
  EXPECT_EQ(precision, 99);
}

TEST(Lookup, EveryLookupAnswersInTheSharedRow) {
  TestTable one, two;
  ASSERT_EQ(one.LoadText("[ALL]", kFile), 1);
  ASSERT_EQ(two.LoadText("[ALL]", "N INT C D 1 1 other\n[BINDINGS]\n"), 1);
  const char *type, *t1, *t2, *t3;
  int precision;
  ASSERT_EQ(fyl::FindDefinition(one.lookup(), "N", &type, &t1, &t2, &t3, &precision), 1);
  EXPECT_EQ(t1, fyl::sharedQueryRow.text1);
  EXPECT_EQ(type, fyl::sharedQueryRow.valueType);
  const char* firstText = t1;

  const char *type2, *u1, *u2, *u3;
  ASSERT_EQ(fyl::FindDefinition(two.lookup(), "N", &type2, &u1, &u2, &u3, &precision), 1);
  EXPECT_EQ(u1, firstText);
  EXPECT_STREQ(firstText, "other");
  EXPECT_EQ(precision, -1);

  EXPECT_EQ(
      fyl::FindDefinition(one.lookup(), "Missing", &type2, &u1, &u2, &u3, &precision), 0);
  EXPECT_STREQ(firstText, "") << "a miss leaves no earlier answer behind";
}

// Two pages, the second unreadable: a key placed to end at the first page's
// end shows any read past the key's page.
class GuardedPage {
 public:
  GuardedPage() {
#if defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    size_ = info.dwPageSize;
    base_ = static_cast<char*>(
        VirtualAlloc(nullptr, 2 * size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    if (base_ != nullptr) VirtualProtect(base_ + size_, size_, PAGE_NOACCESS, &old);
#else
    size_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* p = mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
    if (base_ != nullptr) mprotect(base_ + size_, size_, PROT_NONE);
#endif
  }
  ~GuardedPage() {
#if defined(_WIN32)
    if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
#else
    if (base_ != nullptr) munmap(base_, 2 * size_);
#endif
  }
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;

  // `key` copied so that `gap` bytes lie between its terminator and the
  // unreadable page.
  const char* Place(const std::string& key, size_t gap) {
    char* at = base_ + size_ - gap - key.size() - 1;
    memset(base_, '.', size_);  // whatever lies around the key
    memcpy(at, key.c_str(), key.size() + 1);
    return at;
  }
  bool ok() const {
    return base_ != nullptr;
  }

 private:
  char* base_ = nullptr;
  size_t size_ = 0;
};

// Every length around the 63-character cut, at every alignment of the key's
// end to 16 bytes, up against an unreadable page: plain names, a leading
// component to drop, and variant suffixes.
TEST(Lookup, KeysOfEveryLengthAndPlaceAreReadUpToTheirEnd) {
  std::string file;
  for (size_t n = 1; n < 64; ++n) {
    file += std::string(n, 'K') + " INT C D 8 0 k" + std::to_string(n) + "\n";
    if (n < 63) {  // K# and n - 1 "v": n + 1 characters
      file +=
          "K#" + std::string(n - 1, 'v') + " INT C D 8 0 v" + std::to_string(n) + "\n";
    }
  }
  file += "[BINDINGS]\n";
  TestTable table;
  ASSERT_EQ(table.LoadText("[ALL]", file), 1);
  GuardedPage page;
  ASSERT_TRUE(page.ok());
  for (size_t length = 0; length <= 70; ++length) {
    const size_t cut = length < 63 ? length : 63;
    struct Case {
      std::string key;
      std::string answer;
    } cases[] = {
        {std::string(length, 'K'), cut ? "INT|k" + std::to_string(cut) + "|||-1" : "-"},
        {length >= 3 ? "X." + std::string(length - 2, 'K') : "X.",
         cut >= 3 ? "INT|k" + std::to_string(cut - 2) + "|||-1" : "-"},
        {length >= 2 ? "K#" + std::string(length - 2, 'v') : "K#",
         "INT|v" + std::to_string(cut >= 2 ? cut - 1 : 1) + "|||-1"},
    };
    for (const Case& c : cases) {
      for (size_t gap = 0; gap < 16; ++gap) {
        EXPECT_EQ(table.Find(page.Place(c.key, gap)), c.answer)
            << c.key.size() << " characters, " << gap << " bytes before the page end";
      }
      // A heap block of the key's size, which memory checkers watch.
      std::unique_ptr<char[]> exact(new char[c.key.size() + 1]);
      memcpy(exact.get(), c.key.c_str(), c.key.size() + 1);
      EXPECT_EQ(table.Find(exact.get()), c.answer) << c.key.size() << " characters";
    }
  }
}

// A name found behind leading components to drop, for every length of the
// name around its 8-byte words, behind prefixes of every length, with
// variants around the longest that leaves the store a hint: each try's key
// as the lookup builds it from the whole key's text must be the key the
// load stored.
TEST(Lookup, ANameIsFoundBehindDroppedComponentsOfEveryLength) {
  const size_t variants[] = {0, 1, 7, 8, 9, 46, 47, 48, 50};
  std::string file;
  for (size_t v : variants) {
    for (size_t n = 1; n <= 24; ++n) {
      const std::string variant = v ? "#" + std::string(v - 1, 'v') : "";
      file += std::string(n, 'N') + variant + " INT C D 8 0 n" + std::to_string(n) + "v" +
              std::to_string(v) + "\n";
    }
  }
  file += "[BINDINGS]\n";
  TestTable table;
  ASSERT_EQ(table.LoadText("[ALL]", file), 1);
  for (size_t v : variants) {
    const std::string variant = v ? "#" + std::string(v - 1, 'v') : "";
    for (size_t n = 1; n <= 24; ++n) {
      const std::string answer =
          "INT|n" + std::to_string(n) + "v" + std::to_string(v) + "|||-1";
      for (size_t drop = 1; drop <= 17; ++drop) {
        // One component of `drop` bytes with its dot, or two of them.
        for (const std::string& lead : {std::string(drop - 1, 'D') + ".",
                                        "E." + std::string(drop - 1, 'D') + "."}) {
          const std::string key = lead + std::string(n, 'N') + variant;
          if (key.size() > 63) continue;
          EXPECT_EQ(table.Find(key.c_str()), answer) << key;
        }
      }
    }
  }
}

// A host may look up a text that an earlier lookup handed back: the key
// points into the row that the lookup overwrites.
TEST(Lookup, AKeyInsideTheSharedRowIsReadBeforeTheRowChanges) {
  TestTable table;
  ASSERT_EQ(table.LoadText("[ALL]",
                           "Self INT C D 8 0 X.N#v\nN#v FLOAT C D 8 3 n\n"
                           "[BINDINGS]\n"),
            1);
  const char *type, *t1, *t2, *t3;
  int precision;
  ASSERT_EQ(fyl::FindDefinition(table.lookup(), "Self", &type, &t1, &t2, &t3, &precision),
            1);
  ASSERT_STREQ(t1, "X.N#v");
  EXPECT_EQ(table.Find(t1), "FLOAT|n|||3");
}

TEST(Lookup, AKeyOfDotsTriesEveryShorterName) {
  TestTable table;
  ASSERT_EQ(table.LoadText("[ALL]", "X FLOAT\n[BINDINGS]\n"), 1);
  EXPECT_EQ(table.Find(std::string(63, '.').c_str()), "-");
  EXPECT_EQ(table.Find((std::string(61, '.') + "X").c_str()), "FLOAT||||2");
}

}  // namespace
