// The project file as TOML, through toml++ (header-only here: this is the one
// file that includes it, so its parser is compiled once), checked key by key
// against what project_config.h lists.

#include <filesystem>
#include <fstream>

#include "analysis/opened_path.h"
#include "analysis/project_config.h"

// These must stand before the include to take effect. With exceptions off, toml::parse hands back
// a result to be tested for failure instead of throwing.
#define TOML_HEADER_ONLY 1
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_WINDOWS_COMPAT 0
#include <toml++/toml.h>

namespace fyl_tool {
namespace {

// A project file is a few lines; anything past this is not one (a device
// that never ends, say).
const std::streamsize kMaxConfigSize = 1 << 20;

// Walks the parsed document and fills the caller's tables. Its methods return false at the first
// problem, after Fail has filled `error`, and each caller passes that false straight up, so one
// error is reported per read. `error` is borrowed and must outlive the Reader.
struct Reader {
  std::string shown;
  ConfigError* error;

  // Returns false in every case, so that a check can report and leave in one statement.
  bool Fail(const toml::source_region& at, const std::string& message) {
    error->path = shown;
    error->line = static_cast<int>(at.begin.line);
    error->column = static_cast<int>(at.begin.column);
    error->message = message;
    return false;
  }

  // A list of strings, each with its place, into `out`; or, when
  // `stringToo`, a single string. `form` shows the key written right.
  bool Strings(const toml::node& node, const std::string& what, const std::string& form,
               std::vector<std::pair<std::string, toml::source_region>>* out,
               bool stringToo = false) {
    const std::string kind = stringToo ? " is a string or a list of strings, as in "
                                       : " is a list of strings, as in ";
    if (const toml::value<std::string>* text = node.as_string()) {
      if (!stringToo) return Fail(node.source(), what + kind + form);
      out->push_back({text->get(), node.source()});
      return true;
    }
    const toml::array* list = node.as_array();
    if (list == nullptr) return Fail(node.source(), what + kind + form);
    for (const toml::node& item : *list) {
      const toml::value<std::string>* text = item.as_string();
      if (text == nullptr) {
        // Placed at the item rather than the list, so the message points at the wrong entry even
        // in a list over several lines.
        return Fail(item.source(), what + " holds only strings, as in " + form);
      }
      out->push_back({text->get(), item.source()});
    }
    return true;
  }

  // Sets `level` for each kind listed under `key`. `setBy` is shared by the allow, deny and enable
  // keys of one table, so a kind named twice is refused, whether in one list or in two: with
  // "flag-case" under both allow and deny, the second one read fails and names the first key.
  bool Kinds(const toml::node& node, const std::string& key, Level level,
             const std::string& where, ConfigTable* table,
             std::map<std::string, std::string>* setBy) {
    std::vector<std::pair<std::string, toml::source_region>> names;
    if (!Strings(node, "'" + key + "'", key + " = [\"flag-case\"]", &names)) return false;
    for (const auto& name : names) {
      const Kind* kind = FindKind(name.first);
      if (kind == nullptr) {
        std::string close = ClosestKind(name.first);
        return Fail(name.second,
                    "no kind is named '" + name.first + "'" +
                        (close.empty() ? "" : "; did you mean '" + close + "'?"));
      }
      auto earlier = setBy->find(name.first);
      if (earlier != setBy->end()) {
        return Fail(name.second, "kind '" + name.first + "' is named in '" +
                                     earlier->second + "' already, in " + where);
      }
      (*setBy)[name.first] = key;
      // kNote comes only from 'enable' and stands for "whatever level the kind has by itself"; it
      // is replaced here and not stored as such.
      table->levels[name.first] = level == Level::kNote ? kind->level : level;
    }
    return true;
  }

  // Brings both forms to one list separated by blanks: ["PLANT", "SERVICE"] and "PLANT SERVICE"
  // both give PLANT SERVICE. An empty list still sets the filter, to an empty string, which
  // FilterFor tells apart from a filter not given.
  bool Filter(const toml::node& node, ConfigTable* table) {
    std::vector<std::pair<std::string, toml::source_region>> names;
    if (!Strings(node, "'filter'",
                 "filter = \"PLANT SERVICE\" or [\"PLANT\", \"SERVICE\"]", &names,
                 true)) {
      return false;
    }
    std::string list;
    for (const auto& name : names) {
      // Only names in a list are held to this: a blank inside one would split it into two once
      // joined, while a single string may hold several names.
      if (node.is_array() && (name.first.empty() ||
                              name.first.find_first_of(" \x01") != std::string::npos)) {
        return Fail(name.second, "filter name '" + name.first +
                                     "' is empty or holds a blank: give each name of "
                                     "the list as a string of its own");
      }
      list += (list.empty() ? "" : " ") + name.first;
    }
    table->filter = list;
    return true;
  }

  // The keys of [check] (perPath null) or of one of its per-path tables.
  bool Table(const toml::table& source, const std::string& where, ConfigTable* table,
             std::vector<ConfigTable>* perPath) {
    std::vector<std::string> known = {"filter", "allow", "deny", "enable"};
    // `perPath` also tells which table this is. A per-path table gets null, so a 'per-path' key
    // inside it falls through to the unknown keys, and the recursion through PerPath stops at one
    // level.
    known.push_back(perPath != nullptr ? "per-path" : "glob");
    // New for each table: a per-path table may name a kind that [check] or another per-path table
    // names too, since LevelsFor lays one over the other.
    std::map<std::string, std::string> setBy;
    for (const auto& entry : source) {
      const std::string key(entry.first.str());
      const toml::node& node = entry.second;
      if (key == "filter") {
        if (!Filter(node, table)) return false;
      } else if (key == "allow" || key == "deny" || key == "enable") {
        Level level = key == "allow"  ? Level::kOff
                      : key == "deny" ? Level::kError
                                      : Level::kNote;  // the kind's own, in Kinds
        if (!Kinds(node, key, level, where, table, &setBy)) return false;
      } else if (key == "glob" && perPath == nullptr) {
        std::vector<std::pair<std::string, toml::source_region>> globs;
        if (!Strings(node, "'glob'", "glob = \"legacy/**\"", &globs, true)) return false;
        for (const auto& glob : globs) {
          if (glob.first.empty())
            return Fail(glob.second, "a glob is empty, and matches no file");
          table->globs.push_back(glob.first);
        }
      } else if (key == "per-path" && perPath != nullptr) {
        if (!PerPath(node, perPath)) return false;
      } else {
        // `known` serves only this suggestion; the branches above decide what is accepted, so a
        // new key needs a place in both.
        std::string close = Closest(key, known);
        return Fail(entry.first.source(),
                    "unknown key '" + key + "' in " + where +
                        (close.empty() ? "" : "; did you mean '" + close + "'?"));
      }
    }
    return true;
  }

  // Keeps the tables in the order they stand in the file, which LevelsFor and FilterFor rely on to
  // let the later one win.
  bool PerPath(const toml::node& node, std::vector<ConfigTable>* perPath) {
    const toml::array* tables = node.as_array();
    if (tables == nullptr || !tables->is_array_of_tables()) {
      return Fail(node.source(),
                  "'per-path' is a list of tables, each given as [[check.per-path]]");
    }
    for (const toml::node& item : *tables) {
      ConfigTable table;
      // as_table cannot give null here, since the array was found to hold only tables.
      if (!Table(*item.as_table(), "[[check.per-path]]", &table, nullptr)) return false;
      // Reached both without a 'glob' key and with an empty list, for which Strings succeeds and
      // adds nothing.
      if (table.globs.empty()) {
        return Fail(item.source(),
                    "a [[check.per-path]] table needs a 'glob', the files it is for");
      }
      perPath->push_back(std::move(table));
    }
    return true;
  }
};

}  // namespace

// Reads the file whole, parses it, then checks its keys. `config` is added to and not reset, so it
// should come in empty; after a false it may hold part of the settings.
bool ReadProjectConfig(const std::string& path, const std::string& shown,
                       ProjectConfig* config, ConfigError* error) {
  *error = ConfigError{shown, 0, 0, ""};
  std::ifstream in(AsOpened(path), std::ios::binary);
  std::string text;
  char block[4096];
  // The last read usually comes up short and sets the stream's fail and end bits, so gcount tells
  // how much of the block counts. A file of exactly 1 MiB passes: after 256 full blocks the size
  // equals the limit, and one more read finds the end. A longer input stops at most one block past
  // the limit.
  while (in && static_cast<std::streamsize>(text.size()) <= kMaxConfigSize) {
    in.read(block, sizeof block);
    text.append(block, static_cast<size_t>(in.gcount()));
  }
  // A stream that failed without reaching the end was never opened or broke off while reading;
  // whether the path exists picks the message.
  if (!in && !in.eof()) {
    std::error_code failed;
    error->message = std::filesystem::exists(AsOpened(path), failed)
                         ? "the project file cannot be read"
                         : "there is no such project file";
    return false;
  }
  if (static_cast<std::streamsize>(text.size()) > kMaxConfigSize) {
    error->message = "the project file is larger than 1 MiB, more than one holds";
    return false;
  }
  toml::parse_result parsed = toml::parse(text, shown);
  Reader reader{shown, error};
  if (!parsed) {
    const toml::parse_error& problem = parsed.error();
    return reader.Fail(problem.source(),
                       "the file is not TOML: " + std::string(problem.description()));
  }
  const toml::table& root = parsed.table();
  config->path = shown;
  std::error_code failed;
  std::filesystem::path absolute = std::filesystem::absolute(AsOpened(path), failed);
  // Normalized before the last part is dropped: for sub/../fyl.toml read from /work this gives
  // /work, the form that Matches compares files against.
  config->directory =
      (failed ? AsOpened(path) : absolute).lexically_normal().parent_path().string();
  // An empty document passes and sets no levels or filter.
  for (const auto& entry : root) {
    const std::string key(entry.first.str());
    if (key != "check") {
      std::string close = Closest(key, {"check"});
      return reader.Fail(entry.first.source(),
                         "unknown key '" + key + "'" +
                             (close.empty() ? ": the project file holds a [check] table"
                                            : "; did you mean 'check'?"));
    }
    const toml::table* check = entry.second.as_table();
    if (check == nullptr) {
      return reader.Fail(entry.second.source(), "'check' is a table, given as [check]");
    }
    if (!reader.Table(*check, "[check]", &config->check, &config->perPath)) return false;
  }
  return true;
}

}  // namespace fyl_tool
