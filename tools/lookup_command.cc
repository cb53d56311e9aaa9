// fyl lookup: answers keys through the library's interface, as a host would;
// with --explain, from a load the tool listens to, showing every name the
// lookup tries and where its answer was defined.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "dbfast.h"
#include "fyl/fyl.h"
#include "loaded_table.h"
#include "lookup/find_definition.h"
#include "read_recorder.h"

namespace fyl_tool {
namespace {

class Library {
 public:
  Library() { FylFactoryCreate(&handle_); }
  ~Library() { FylFactoryDelete(&handle_); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  OrvKit::OrvFylLib* get() const { return static_cast<OrvKit::OrvFylLib*>(handle_); }

 private:
  void* handle_ = nullptr;
};

void PrintAnswer(const std::string& key, const char* valueType, const char* text1,
                 const char* text2, const char* text3, int precision) {
  std::printf("%s: %s \"%s\" \"%s\" \"%s\" precision %d\n", key.c_str(), valueType, text1,
              text2, text3, precision);
}

int Plain(const char* filter, const char* path, const std::vector<std::string>& keys) {
  Library library;
  if (library.get() == nullptr) {
    std::fprintf(stderr, "fyl: out of memory\n");
    return 2;
  }
  if (library.get()->LoadDefinitions(filter, path) != 1) {
    ReportFailedLoad(path);
    return 2;
  }
  int status = 0;
  for (const std::string& key : keys) {
    const char *valueType, *text1, *text2, *text3;
    int precision;
    if (library.get()->FindDefinition(key.c_str(), &valueType, &text1, &text2, &text3,
                                      &precision) == 1) {
      PrintAnswer(key, valueType, text1, text2, text3, precision);
    } else {
      std::printf("%s: not defined\n", key.c_str());
      status = 1;
    }
  }
  return status;
}

// The names a lookup of `key` tries, in order, each with the variant: the key
// cut at 63 characters and split once at its last "#", then the name without
// its leading dotted components one by one.
std::vector<std::string> NamesTried(const std::string& key, std::string* variant) {
  std::string name = key.substr(0, fyl::kNameSize - 1);
  size_t hash = name.rfind('#');
  *variant = hash == std::string::npos ? "" : name.substr(hash);
  if (hash != std::string::npos) name.erase(hash);
  std::vector<std::string> names{name};
  for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.')) {
    name.erase(0, dot + 1);
    names.push_back(name);
  }
  return names;
}

std::string Origin(const RowHistory& history) {
  std::string origin;
  if (history.bound.known())
    origin += ", made by a binding at " + ToString(history.bound);
  if (history.defined.known()) origin += ", defined at " + ToString(history.defined);
  return origin;
}

// Prints the tries of one key; returns whether the last of them found a row.
bool PrintTries(const LoadedTable& table, const ReadRecorder& recorder,
                const std::string& key, std::string* foundName) {
  std::string variant;
  for (const std::string& name : NamesTried(key, &variant)) {
    fyl::DefinitionRow row;
    std::memset(&row, 0, sizeof row);
    std::memcpy(row.name, name.data(), name.size());
    std::memcpy(row.variant, variant.data(), variant.size());
    std::string shown = "  tried '" + name + variant + "': ";
    if (dbf_select(table.index(), &row) != 0) {
      std::printf("%sno row\n", shown.c_str());
      continue;
    }
    RowHistory history = recorder.HistoryOf(name + variant);
    if (row.valueType[0] == '\0') {
      std::printf("%sa row without a value type%s\n", shown.c_str(),
                  Origin(history).c_str());
      continue;
    }
    std::string where;
    if (history.defined.known()) where = ", defined at " + ToString(history.defined);
    std::printf("%sfound%s\n", shown.c_str(), where.c_str());
    *foundName = name + variant;
    return true;
  }
  return false;
}

int Explain(const char* filter, const char* path, const std::vector<std::string>& keys) {
  ReadRecorder recorder;
  LoadedTable table;
  if (table.Load(filter, path, &recorder) != 1) {
    ReportFailedLoad(path);
    return 2;
  }
  int status = 0;
  for (const std::string& key : keys) {
    const char *valueType, *text1, *text2, *text3;
    int precision;
    bool found = fyl::FindDefinition(table.index(), key.c_str(), &valueType, &text1,
                                     &text2, &text3, &precision) == 1;
    if (found) {
      PrintAnswer(key, valueType, text1, text2, text3, precision);
    } else {
      std::printf("%s: not defined\n", key.c_str());
      status = 1;
    }
    std::string foundName;
    if (PrintTries(table, recorder, key, &foundName) != found) {
      std::fprintf(stderr, "fyl: the tries shown for '%s' disagree with the lookup\n",
                   key.c_str());
      return 2;
    }
  }
  return status;
}

}  // namespace

int LookupCommand(int argc, char** argv) {
  Arguments arguments;
  std::string problem;
  if (!ParseArguments(argc, argv, {{"filter", true, {}}, {"explain", false, {}}},
                      &arguments, &problem)) {
    return UsageError(problem);
  }
  if (arguments.operands.size() < 2) {
    return UsageError("lookup needs a FILE and at least one KEY");
  }
  std::string filter = arguments.Get("filter", "[ALL]");
  const std::string& path = arguments.operands[0];
  std::vector<std::string> keys(arguments.operands.begin() + 1, arguments.operands.end());
  if (arguments.Has("explain")) return Explain(filter.c_str(), path.c_str(), keys);
  return Plain(filter.c_str(), path.c_str(), keys);
}

}  // namespace fyl_tool
