// The library's answer when the table store fails: each creating or writing
// call of the store made to fail in turn, in every pass and inside an
// included file; a failed copy of the filter list; and the order in which an
// object calls the store over its life.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dbfast_faults.h"
#include "fyl/fyl.h"
#include "reader/filter.h"
#include "test_support.h"

namespace {

using Rows = std::vector<std::string>;
using fyl_test::TempDir;
using fyl_test::TestTable;

std::string StoreLog() {
  char text[4096];
  dbf_calllog(text, sizeof text);
  return text;
}

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbf_clearfaults();
    dbf_calllog_reset();
  }
  void TearDown() override {
    dbf_clearfaults();
    fyl::SetFilterAllocatorForTesting(nullptr);
  }
  // Arms the fault and starts the log afresh, so that the log shows the
  // next load alone.
  static void Arm(int op, int n) {
    dbf_setfault(op, n);
    dbf_calllog_reset();
  }
  static void Disarm() {
    dbf_clearfaults();
    dbf_calllog_reset();
  }
  TempDir dir_;
};

TEST_F(FaultTest, ATableThatCannotBeCreatedIsCreatedByTheNextLoad) {
  const std::string path = dir_.Write("a.fyl", "A FLOAT\n[BINDINGS]\n");
  TestTable table;
  Arm(DBF_OP_CREATETABLE, 1);
  EXPECT_EQ(table.Load("[ALL]", path), 0);
  EXPECT_EQ(StoreLog(), "createtable!");
  EXPECT_EQ(table.table(), nullptr);
  EXPECT_EQ(table.index(), nullptr);
  EXPECT_EQ(table.Find("A"), "-");

  Disarm();
  EXPECT_EQ(table.Load("[ALL]", path), 1);
  EXPECT_EQ(StoreLog(), "createtable createindex insert");
  EXPECT_EQ(table.Find("A"), "FLOAT||||2");
}

TEST_F(FaultTest, AnIndexThatCannotBeCreatedIsRetriedByEachLoad) {
  const std::string path = dir_.Write("a.fyl", "A FLOAT\n[BINDINGS]\nALL = B\n");
  TestTable table;
  Arm(DBF_OP_CREATEINDEX, 1);
  EXPECT_EQ(table.Load("[ALL]", path), 0);
  EXPECT_EQ(StoreLog(), "createtable createindex!");
  ASSERT_NE(table.table(), nullptr) << "the table is kept";
  EXPECT_EQ(table.index(), nullptr);
  EXPECT_EQ(table.Find("A"), "-") << "no index, nothing found";
  void* const kept = table.table();

  // Failing again: still no row is written through the table alone.
  Arm(DBF_OP_CREATEINDEX, 1);
  EXPECT_EQ(table.Load("[ALL]", path), 0);
  EXPECT_EQ(StoreLog(), "cleartable createindex!");
  EXPECT_EQ(table.table(), kept);
  EXPECT_EQ(table.index(), nullptr);
  EXPECT_EQ(table.Dump(), Rows{});

  Disarm();
  EXPECT_EQ(table.Load("[ALL]", path), 1);
  EXPECT_EQ(StoreLog(), "cleartable createindex insert insert");
  EXPECT_EQ(table.table(), kept);
  EXPECT_EQ(table.Find("A"), "FLOAT||||2");
}

// A write that fails mid-load: the load returns 0 at once, the rows written
// before stay, and a later load of the same files works as if nothing had
// happened.
struct WriteFaultCase {
  const char* what;
  std::string main;
  std::string included;  // inc.fyl, when not empty
  int op;
  int n;
  std::string log;  // the failing load's store calls
  Rows rows;        // the rows it leaves
};

TEST_F(FaultTest, AFailedWriteStopsTheLoad) {
  const WriteFaultCase cases[] = {
      {"an insert in the definitions pass",
       "A FLOAT\nB FLOAT\nC FLOAT\n[BINDINGS]\n",
       "",
       DBF_OP_INSERT,
       2,
       "createtable createindex insert insert!",
       {"A type=FLOAT count=-1"}},
      {"an insert in the bindings pass, before any definition",
       "A FLOAT\n[BINDINGS]\nALL = X, Y, Z\n",
       "",
       DBF_OP_INSERT,
       2,
       "createtable createindex insert insert!",
       {"X"}},
      {"an update in the definitions pass",
       "A FLOAT\nA INT\nB FLOAT\n[BINDINGS]\n",
       "",
       DBF_OP_UPDATE,
       1,
       "createtable createindex insert update!",
       {"A type=FLOAT count=-1"}},
      {"an update in the bindings pass",
       "[BINDINGS]\nALL = X\nALL = X, Y\n",
       "",
       DBF_OP_UPDATE,
       1,
       "createtable createindex insert update!",
       {"X"}},
      {"an insert inside an included file",
       "[INCLUDE inc.fyl]\n[INCLUDE inc.fyl]\nM FLOAT\n[BINDINGS]\nALL = MB\n",
       "I1 FLOAT\nI2 FLOAT\n[BINDINGS]\nALL = IB\n",
       DBF_OP_INSERT,
       2,
       "createtable createindex insert insert!",
       {"IB"}},
      {"an update inside an included file",
       "[INCLUDE inc.fyl]\nM FLOAT\n[BINDINGS]\n",
       "I FLOAT\nI INT\n[BINDINGS]\n",
       DBF_OP_UPDATE,
       1,
       "createtable createindex insert update!",
       {"I type=FLOAT count=-1"}},
      {"the included file's second read",
       "[INCLUDE inc.fyl]\n[INCLUDE inc.fyl]\nM FLOAT\n[BINDINGS]\n",
       "I FLOAT\n[BINDINGS]\n",
       DBF_OP_UPDATE,
       1,
       "createtable createindex insert update!",
       {"I type=FLOAT count=-1"}},
  };
  for (const WriteFaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (!c.included.empty()) dir.Write("inc.fyl", c.included);
    const std::string path = dir.Write("main.fyl", c.main);

    Disarm();
    TestTable clean;
    ASSERT_EQ(clean.Load("[ALL]", path), 1);
    const Rows all = clean.Dump();

    TestTable table;
    Arm(c.op, c.n);
    EXPECT_EQ(table.Load("[ALL]", path), 0);
    EXPECT_EQ(StoreLog(), c.log);
    EXPECT_EQ(table.Dump(), c.rows);
    // What the failed load defined is found.
    for (const std::string& row : c.rows) {
      const std::string name = row.substr(0, row.find(' '));
      if (row.find(" type=") != std::string::npos) {
        EXPECT_NE(table.Find(name.c_str()), "-") << name;
      }
    }

    Disarm();
    EXPECT_EQ(table.Load("[ALL]", path), 1) << "the object is still usable";
    EXPECT_EQ(table.Dump(), all);
  }
}

// A store whose select matches the variant loosely, as another dbfast.dll
// beside ours may: X#v finds the row X, which takes the variant and counts 1;
// X then finds X#v and counts nothing. Our store would give X 1 and X#v 0.
TEST_F(FaultTest, AStoreThatMatchesVariantsLooselyGetsTheFormatsRulesForIt) {
  dbf_setloosekey(fyl::kKeyColumns[1]);  // the variant column
  TestTable table;
  EXPECT_EQ(table.LoadText("[ALL]", "[BINDINGS]\nALL = X\nALL = X#v\nALL = X\n"), 1);
  EXPECT_EQ(table.Dump(), Rows{"X variant=#v count=1"});
}

void* FailingAllocator(size_t, size_t) {
  return nullptr;
}

TEST_F(FaultTest, AFilterCopyThatCannotBeMadeLeavesTheTableAlone) {
  const std::string first = dir_.Write("a.fyl", "A FLOAT\n[BINDINGS]\n");
  const std::string second = dir_.Write("b.fyl", "B FLOAT\n[BINDINGS]\n");
  TestTable loaded;
  ASSERT_EQ(loaded.Load("[ALL]", first), 1);
  TestTable fresh;

  fyl::SetFilterAllocatorForTesting(FailingAllocator);
  dbf_calllog_reset();
  EXPECT_EQ(loaded.Load("[ALL]", second), 0);
  EXPECT_EQ(fresh.Load("X Y", second), 0);
  EXPECT_EQ(StoreLog(), "") << "no store call at all";
  EXPECT_EQ(loaded.Dump(), Rows{"A type=FLOAT count=-1"});
  EXPECT_EQ(loaded.Find("A"), "FLOAT||||2");
  EXPECT_EQ(fresh.table(), nullptr);

  // A null or empty list needs no copy.
  EXPECT_EQ(loaded.Load(nullptr, second), 1);
  EXPECT_EQ(loaded.Find("B"), "FLOAT||||2");
  EXPECT_EQ(fresh.Load("", first), 1);
  EXPECT_EQ(fresh.Find("A"), "FLOAT||||2");
}

// Through the host's interface: what an object's life asks of the store.
class ObjectLife : public FaultTest {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    ASSERT_EQ(FylFactoryCreate(&handle_), 0);
    ASSERT_NE(handle_, nullptr);
  }
  void TearDown() override {
    FylFactoryDelete(&handle_);
    FaultTest::TearDown();
  }
  OrvKit::OrvFylLib* lib() const { return static_cast<OrvKit::OrvFylLib*>(handle_); }
  std::string Delete() {
    dbf_calllog_reset();
    EXPECT_EQ(FylFactoryDelete(&handle_), 0);
    EXPECT_EQ(handle_, nullptr);
    return StoreLog();
  }
  void* handle_ = nullptr;
};

TEST_F(ObjectLife, WithoutALoadNoStoreCall) {
  EXPECT_EQ(Delete(), "");
}

TEST_F(ObjectLife, ALoadedObjectDropsItsIndexThenItsTable) {
  const std::string path = dir_.Write("a.fyl", "A FLOAT\n[BINDINGS]\n");
  ASSERT_EQ(lib()->LoadDefinitions(path.c_str()), 1);
  ASSERT_EQ(lib()->LoadDefinitions(path.c_str()), 1);
  EXPECT_EQ(Delete(), "dropindex droptable");
}

TEST_F(ObjectLife, AfterFailedSetUpsOnlyWhatWasMadeIsDropped) {
  const std::string path = dir_.Write("a.fyl", "A FLOAT\n[BINDINGS]\n");
  Arm(DBF_OP_CREATETABLE, 1);
  EXPECT_EQ(lib()->LoadDefinitions(path.c_str()), 0);
  Arm(DBF_OP_CREATEINDEX, 1);
  EXPECT_EQ(lib()->LoadDefinitions(path.c_str()), 0);
  EXPECT_EQ(StoreLog(), "createtable createindex!");
  EXPECT_EQ(Delete(), "droptable");
}

TEST_F(ObjectLife, AnObjectWhoseLoadFailedMidwayIsDeletedWhole) {
  const std::string path = dir_.Write("a.fyl", "A FLOAT\nB FLOAT\n[BINDINGS]\nALL = X\n");
  Arm(DBF_OP_INSERT, 2);
  EXPECT_EQ(lib()->LoadDefinitions(path.c_str()), 0);
  const char *t1, *t2, *t3;
  int precision;
  EXPECT_EQ(lib()->FindDefinition("A", &t1, &t2, &t3, &precision), 0)
      << "the bindings pass came first; A was never written";
  EXPECT_EQ(Delete(), "dropindex droptable");
}

}  // namespace
