// load_fuzz: whole loads through the host interface, with include files, a
// filter list, lookups, reloads into the same object, store faults and a
// failing filter copy; then the object is deleted.
//
// The input is decoded first (run_length.h: ESC "{N}" B is the byte B N
// times, for lines longer than a line or a read block), then split at each
// "\n%%\n" into sections:
//   0  main.fyl, the file the host loads
//   1  a.fyl     } files an include line can name; a missing section leaves
//   2  b.fyl     } no such file
//   3  the filter list, cut at its first zero byte; "(null)" is a null
//      filter; without this section the one-argument load ("[ALL]") is used
//   4  lookup keys, one a line; without this section the first word of each
//      of the first lines of main.fyl and a.fyl is looked up, bare and with a
//      leading component
//   5  a fault: byte 0 picks what fails (1 to 4: that store operation, see
//      dbfast_faults.h; 5: the filter copy), byte 1 the n-th call to fail
//
// Besides the sanitizers' findings, every answer is checked against what the
// library promises; a broken promise aborts with the details printed.
//
// The files live in a fresh directory under $TMPDIR, and the fuzzer works in
// an empty directory beside them, so that include lines are found beside the
// including file and cannot reach anything else. Inputs whose include lines
// hold a "/" are passed over for the same reason. Give libFuzzer absolute
// paths (corpus, artifact prefix): the working directory changes at the
// first input.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <vector>

#include "dbfast_faults.h"
#include "fuzz_scratch.h"
#include "fyl/fyl.h"
#include "reader/filter.h"
#include "run_length.h"

namespace {

const char* const kFileNames[] = {"main.fyl", "a.fyl", "b.fyl"};
const size_t kMaxKeys = 12;

fyl_fuzz::Scratch gScratch;
std::string gMainPath;
std::string gInput;  // the input being run, as given, for the report

void RemoveScratch() {
  fyl_fuzz::RemoveScratch(gScratch, {std::begin(kFileNames), std::end(kFileNames)});
}

[[noreturn]] void Fail(const std::string& what) {
  fprintf(stderr, "\nload_fuzz: %s\n", what.c_str());
  fyl_fuzz::PrintBytes("input", gInput);
  RemoveScratch();  // abort() skips the atexit handler
  abort();
}

void Check(bool ok, const std::string& what) {
  if (!ok) Fail(what);
}

// The lines of `text` as the format splits them, roughly: enough to find
// the words to look up and the include lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Whether a load of `text` finds its bindings header: a line that begins
// with "[BINDINGS]". Long lines are cut, but what is cut off is dropped up to
// the next line feed, so every line starts at the file's start or after a
// line feed; a zero byte hides the rest of its line, and so cannot stand in
// the marker.
bool HasBindingsHeader(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, 10, "[BINDINGS]") == 0) return true;
    size_t feed = text.find('\n', at);
    if (feed == std::string::npos) break;
    at = feed + 1;
  }
  return false;
}

// The filter copy's allocator, failing its n-th call from the time it is set.
int gAllocatorCountdown = 0;
int gAllocatorFailures = 0;

void* CountingAllocator(size_t count, size_t size) {
  if (gAllocatorCountdown > 0 && --gAllocatorCountdown == 0) {
    ++gAllocatorFailures;
    return nullptr;
  }
  return calloc(count, size);
}

std::string StoreLog() {
  static char text[20 * 1024];
  dbf_calllog(text, sizeof text);
  return text;
}

size_t Count(const std::string& text, const char* word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos;
       at = text.find(word, at + 1)) {
    ++count;
  }
  return count;
}

// What the object holds, as far as the store's call log tells.
struct ObjectState {
  bool table = false;
  bool index = false;
};

// One lookup through both overloads; "-" when not found, else the answer.
// With `handBack`, a hit's first text is also looked up straight from the
// answer row.
std::string Find(OrvKit::OrvFylLib* lib, const std::string& key, bool handBack = true) {
  static const char kSentinel[] = "sentinel";
  const char *type = kSentinel, *t1 = kSentinel, *t2 = kSentinel, *t3 = kSentinel;
  int precision = -7;
  int found = lib->FindDefinition(key.c_str(), &type, &t1, &t2, &t3, &precision);
  Check(found == 0 || found == 1, "a lookup returned " + std::to_string(found));
  if (found == 0) {
    Check(type == kSentinel && t1 == kSentinel && t2 == kSentinel && t3 == kSentinel &&
              precision == -7,
          "a lookup that found nothing wrote an output, key \"" + key + "\"");
  } else {
    Check(type != nullptr && t1 != nullptr && t2 != nullptr && t3 != nullptr,
          "a null output");
    Check(type[0] != '\0' && strnlen(type, 16) < 16, "a bad value type");
    Check(strnlen(t1, 64) < 64 && strnlen(t2, 64) < 64 && strnlen(t3, 64) < 64,
          "an unterminated text");
    Check(precision == -1 || strcmp(type, "FLOAT") == 0,
          "a precision other than -1 for the value type \"" + std::string(type) + "\"");
  }
  std::string texts =
      found ? std::string(t1) + "|" + t2 + "|" + t3 + "|" + std::to_string(precision)
            : "";
  std::string answer = found ? std::string(type) + "|" + texts : "-";
  const char *u1 = kSentinel, *u2 = kSentinel, *u3 = kSentinel;
  int precision2 = -7;
  int found2 = lib->FindDefinition(key.c_str(), &u1, &u2, &u3, &precision2);
  Check(found2 == found, "the two lookups disagree on \"" + key + "\"");
  if (!found2) {
    Check(u1 == kSentinel && u2 == kSentinel && u3 == kSentinel && precision2 == -7,
          "a lookup that found nothing wrote an output, key \"" + key + "\"");
  } else {
    Check(
        std::string(u1) + "|" + u2 + "|" + u3 + "|" + std::to_string(precision2) == texts,
        "the two lookups answer differently for \"" + key + "\"");
  }
  if (found2 && handBack) {
    // A host may hand an answer straight back as the next key: the key then
    // lies in the row the lookup works in, and must read as its copy would.
    std::string copy = u1;
    std::string expected = Find(lib, copy, false);
    lib->FindDefinition(key.c_str(), &u1, &u2, &u3, &precision2);  // u1 holds copy again
    const char *v0 = kSentinel, *v1 = kSentinel, *v2 = kSentinel, *v3 = kSentinel;
    int precision3 = -7;
    int found3 = lib->FindDefinition(u1, &v0, &v1, &v2, &v3, &precision3);
    std::string again = found3 ? std::string(v0) + "|" + v1 + "|" + v2 + "|" + v3 + "|" +
                                     std::to_string(precision3)
                               : "-";
    Check(again == expected, "the answer \"" + copy + "\" as a key gives " + again +
                                 ", its copy " + expected);
  }
  return answer;
}

std::vector<std::string> FindAll(OrvKit::OrvFylLib* lib,
                                 const std::vector<std::string>& keys) {
  std::vector<std::string> answers;
  for (const std::string& key : keys) answers.push_back(Find(lib, key));
  return answers;
}

struct Load {
  bool hasFilterSection;
  bool nullFilter;
  std::string filter;
};

// One load, checked against the store's call log and against the header
// the main file has.
int LoadAndCheck(OrvKit::OrvFylLib* lib, const Load& load, bool useFilter,
                 ObjectState* state, bool* faulted, const std::string& mainText) {
  dbf_calllog_reset();
  int allocatorFailuresBefore = gAllocatorFailures;
  int result;
  const char* filter = load.nullFilter ? nullptr : load.filter.c_str();
  if (useFilter) {
    result = lib->LoadDefinitions(filter, gMainPath.c_str());
  } else {
    filter = "[ALL]";
    result = lib->LoadDefinitions(gMainPath.c_str());
  }
  Check(result == 0 || result == 1, "a load returned " + std::to_string(result));
  std::string log = StoreLog();
  int64_t storeFaults = dbf_calllog_faults();
  bool copyFailed = gAllocatorFailures != allocatorFailuresBefore;
  *faulted = storeFaults > 0 || copyFailed;

  if (copyFailed) {
    Check(filter != nullptr && filter[0] != '\0', "a filter copy for no filter");
    Check(result == 0, "a load whose filter copy failed returned 1");
    Check(log.empty(), "a load whose filter copy failed called the store: " + log);
    return result;
  }
  if (storeFaults > 0) {
    Check(result == 0, "a load returned 1 though the store failed: " + log);
    size_t bang = log.find('!');
    if (log.find(" ...") == std::string::npos) {
      Check(bang != std::string::npos && bang + 1 == log.size(),
            "the load went on after the store failed: " + log);
    }
  } else {
    Check(result == (HasBindingsHeader(mainText) ? 1 : 0),
          "the load returned " + std::to_string(result) +
              (HasBindingsHeader(mainText) ? " for a file with" : " for a file without") +
              " a bindings header");
  }

  // The set-up: a table if there is none, else a cleared one; then an index
  // if there is none.
  std::string expected = state->table ? "cleartable" : "createtable";
  Check(log.compare(0, expected.size(), expected) == 0,
        "the load began with \"" + log.substr(0, 40) + "\"");
  if (!state->table) state->table = log.compare(0, 12, "createtable!") != 0;
  if (state->table && !state->index) {
    size_t at = expected.size() + 1;
    bool tableFailed = log.compare(0, 12, "createtable!") == 0;
    if (!tableFailed) {
      Check(log.compare(at, 11, "createindex") == 0,
            "no index was made for the table: " + log.substr(0, 60));
      state->index = log.compare(at, 12, "createindex!") != 0;
    }
  }
  Check(Count(log, "createtable") <= 1 && Count(log, "createindex") <= 1,
        "the store was set up twice in one load: " + log.substr(0, 80));
  if (!state->index) {
    Check(log.find("insert") == std::string::npos &&
              log.find("update") == std::string::npos,
          "rows were written without an index: " + log.substr(0, 80));
  }
  return result;
}

void MakeScratch() {
  gScratch = fyl_fuzz::MakeScratch("fyl-load-fuzz");
  gMainPath = gScratch.dir + "/main.fyl";
  atexit(RemoveScratch);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fyl::SetFilterAllocatorForTesting(CountingAllocator);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (gScratch.dir.empty()) MakeScratch();
  gInput.assign(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> sections =
      fyl_fuzz::SplitSections(fyl_fuzz::DecodeRuns(data, size));
  const std::string& mainText = sections[0];
  for (const std::string& line : Lines(mainText)) {
    if (line.compare(0, 9, "[INCLUDE ") == 0 && line.find('/') != std::string::npos) {
      return -1;
    }
  }
  for (size_t i = 0; i < 3; ++i) {
    const std::string path = gScratch.dir + "/" + kFileNames[i];
    Check(fyl_fuzz::WriteOrRemove(path, i < sections.size() ? &sections[i] : nullptr),
          "cannot write " + path);
  }

  Load load;
  load.hasFilterSection = sections.size() > 3;
  load.nullFilter = load.hasFilterSection && sections[3] == "(null)";
  if (load.hasFilterSection) load.filter = sections[3].c_str();  // cut at a zero byte

  std::vector<std::string> keys;
  if (sections.size() > 4) {
    for (const std::string& line : Lines(sections[4])) {
      if (keys.size() == kMaxKeys) break;
      keys.push_back(line.c_str());
    }
  } else {
    for (size_t file = 0; file < 2 && file < sections.size(); ++file) {
      for (const std::string& line : Lines(sections[file])) {
        if (keys.size() >= kMaxKeys) break;
        std::string word = line.substr(0, line.find_first_of(" \t\r\v\f")).c_str();
        if (word.empty()) continue;
        keys.push_back(word);
        keys.push_back("Any." + word);
      }
    }
  }

  dbf_clearfaults();
  gAllocatorCountdown = 0;
  if (sections.size() > 5 && !sections[5].empty()) {
    int what = static_cast<unsigned char>(sections[5][0]) % 6;
    int n = sections[5].size() > 1 ? 1 + static_cast<unsigned char>(sections[5][1]) : 1;
    if (what >= DBF_OP_CREATETABLE && what <= DBF_OP_UPDATE) dbf_setfault(what, n);
    if (what == 5) gAllocatorCountdown = n;
  }

  dbf_calllog_reset();
  void* handle = nullptr;
  FylFactoryCreate(&handle);
  Check(handle != nullptr, "no object");
  Check(StoreLog().empty(), "creating the object called the store");
  auto* lib = static_cast<OrvKit::OrvFylLib*>(handle);
  for (const std::string& key : keys) {
    Check(Find(lib, key) == "-", "an object without a load found \"" + key + "\"");
  }

  // The load as given, one with "[ALL]", and the first again: the third must
  // answer as the first did, whatever the second left behind.
  ObjectState state;
  bool faulted1 = false, faulted2 = false, faulted3 = false;
  LoadAndCheck(lib, load, load.hasFilterSection, &state, &faulted1, mainText);
  std::vector<std::string> first = FindAll(lib, keys);
  LoadAndCheck(lib, load, false, &state, &faulted2, mainText);
  FindAll(lib, keys);
  LoadAndCheck(lib, load, load.hasFilterSection, &state, &faulted3, mainText);
  std::vector<std::string> third = FindAll(lib, keys);
  if (!faulted1 && !faulted3) {
    for (size_t i = 0; i < keys.size(); ++i) {
      Check(first[i] == third[i], "the same load answers \"" + keys[i] +
                                      "\" first with " + first[i] + " and then with " +
                                      third[i]);
    }
  }

  dbf_calllog_reset();
  FylFactoryDelete(&handle);
  Check(handle == nullptr, "the handle survived its deletion");
  std::string expected = std::string(state.index ? "dropindex" : "") +
                         (state.index && state.table ? " " : "") +
                         (state.table ? "droptable" : "");
  Check(StoreLog() == expected,
        "deletion called \"" + StoreLog() + "\", not \"" + expected + "\"");
  dbf_clearfaults();
  gAllocatorCountdown = 0;
  return 0;
}
