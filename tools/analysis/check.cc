// The check of one load: the listener's findings, then what needs the whole
// load (bound names no definition answers, filter names no binding uses),
// then the folding of follow-ons into their cause, the in-file switches and
// the levels, and reading order.

#include "analysis/check.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <new>

#include "analysis/bound_name_check.h"
#include "analysis/diagnostic_text.h"
#include "analysis/diagnostics.h"
#include "analysis/fixes.h"
#include "analysis/loaded_table.h"
#include "analysis/name_index.h"
#include "analysis/text_escape.h"
#include "analysis/unused_switches.h"

namespace fyl_tool {
namespace {

namespace fs = std::filesystem;

// What in-file switches set: for whole files, and for single lines.
struct Switches {
  std::map<std::string, std::map<std::string, Level>> files;
  std::map<std::pair<std::string, int>, std::map<std::string, Level>> lines;
  std::vector<AllowSwitch> allows;  // for unused-switch
};

bool IsCommentText(std::string_view line) {
  return line.empty() || line.compare(0, 2, "//") == 0 || line[0] == '#';
}

// "// fyl-check: allow KIND, KIND -- why": the action and its kinds, each
// with its offset in the line; false when the line is no switch at all.
bool ParseSwitch(std::string_view line, std::string* action,
                 std::vector<std::pair<std::string, size_t>>* words, size_t* actionAt) {
  if (line.empty()) return false;
  size_t p = line.compare(0, 2, "//") == 0 ? 2 : 1;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  static const std::string_view kPrefix = "fyl-check:";
  if (line.compare(p, kPrefix.size(), kPrefix) != 0) return false;
  p += kPrefix.size();
  std::vector<std::pair<std::string, size_t>> all;
  while (p < line.size()) {
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == ',')) ++p;
    size_t start = p;
    while (p < line.size() && line[p] != ' ' && line[p] != '\t' && line[p] != ',') ++p;
    if (p == start) break;
    std::string word(line.substr(start, p - start));
    if (word == "--") break;  // the reason, for the reader of the file
    all.push_back({word, start});
  }
  if (all.empty()) {
    action->clear();
    *actionAt = p;
    return true;
  }
  *action = all[0].first;
  *actionAt = all[0].second;
  words->assign(all.begin() + 1, all.end());
  return true;
}

// Whether `close` is the only kind as close to `word`: a fix takes no pick.
bool OnlyClosestKind(const std::string& word, const std::string& close) {
  const size_t distance = EditDistance(word, close);
  for (const Kind& kind : Kinds()) {
    if (kind.name != close && EditDistance(word, kind.name) <= distance) return false;
  }
  return true;
}

Switches ReadSwitches(const std::map<std::string, SourceFile>& sources,
                      DiagnosticsObserver* observer) {
  Switches switches;
  for (const auto& entry : sources) {
    const std::string& file = entry.first;
    const SourceFile& source = entry.second;
    bool top = true;
    std::vector<std::pair<std::string, Level>> pending;
    size_t pendingAllows = switches.allows.size();
    source.ForEachLine([&](int n, std::string_view line) {
      if (!IsCommentText(line)) {
        for (const auto& set : pending) switches.lines[{file, n}][set.first] = set.second;
        pending.clear();
        for (; pendingAllows < switches.allows.size(); ++pendingAllows) {
          switches.allows[pendingAllows].target = n;
        }
        top = false;
        return;
      }
      std::string action;
      std::vector<std::pair<std::string, size_t>> words;
      size_t actionAt = 0;
      if (!ParseSwitch(line, &action, &words, &actionAt)) return;
      auto bad = [&](size_t at, size_t length, const std::string& message,
                     std::optional<Fix> fix = std::nullopt) {
        Diagnostic d;
        d.kind = "bad-switch";
        d.severity = Severity::kWarning;
        d.location = Location{file, n, static_cast<int>(at) + 1,
                              static_cast<int>(at + length) + 1};
        d.message = message;
        d.sourceLine = EchoLine(line);
        d.fix = std::move(fix);
        const long order[4] = {n, 0, n, static_cast<long>(at) + 1};
        observer->Push(d, order);
      };
      Level level;
      if (action == "allow") {
        level = Level::kOff;
      } else if (action == "deny") {
        level = Level::kError;
      } else if (action == "enable") {
        level = Level::kNote;  // its own level, below
      } else {
        bad(actionAt, action.size(),
            "switch " + Quote(action) +
                " is not 'allow', 'enable' or 'deny', so the line switches nothing");
        return;
      }
      if (words.empty()) bad(actionAt, action.size(), "the switch names no kind");
      if (action == "allow" && !words.empty()) {
        AllowSwitch allow{file, n, top, 0, {}};
        for (const auto& word : words) {
          allow.words.push_back(
              {word.first, word.second, FindKind(word.first) != nullptr});
        }
        switches.allows.push_back(std::move(allow));
      }
      for (const auto& word : words) {
        const Kind* kind = FindKind(word.first);
        if (kind == nullptr) {
          std::string close = ClosestKind(word.first);
          Location at{file, n, static_cast<int>(word.second) + 1,
                      static_cast<int>(word.second + word.first.size()) + 1};
          std::optional<Fix> fix;
          if (!close.empty() && OnlyClosestKind(word.first, close)) {
            fix = ReplaceFix(at, close, "write " + Quote(close));
          }
          bad(word.second, word.first.size(),
              "the switch names no known kind " + Quote(word.first) +
                  (close.empty() ? "" : "; did you mean " + Quote(close) + "?"),
              fix);
          continue;
        }
        Level set = action == "enable" ? kind->level : level;
        if (top) {
          switches.files[file][word.first] = set;
        } else {
          pending.push_back({word.first, set});
        }
      }
    });
  }
  return switches;
}

// The level of a finding: its kind's, the project file's for its file, the
// caller's, then the file's and the line's switches.
Level LevelOf(const Diagnostic& d, const CheckSettings& settings,
              const std::map<std::string, Level>& configured, const Switches& switches) {
  const Kind* kind = FindKind(d.kind);
  Level level = kind != nullptr ? DefaultLevel(*kind) : Level::kWarning;
  auto set = configured.find(d.kind);
  if (set != configured.end()) level = set->second;
  auto given = settings.levels.find(d.kind);
  if (given != settings.levels.end()) level = given->second;
  auto file = switches.files.find(d.location.file);
  if (file != switches.files.end()) {
    auto set = file->second.find(d.kind);
    if (set != file->second.end()) level = set->second;
  }
  auto line = switches.lines.find({d.location.file, d.location.line});
  if (line != switches.lines.end()) {
    auto set = line->second.find(d.kind);
    if (set != line->second.end()) level = set->second;
  }
  return level;
}

int KindRank(const std::string& name) {
  const std::vector<Kind>& kinds = Kinds();
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (name == kinds[i].name) return static_cast<int>(i);
  }
  return INT_MAX;
}

Folds FoldsOf(const Diagnostic& d) {
  const Kind* kind = FindKind(d.kind);
  if (kind == nullptr || kind->level == Level::kError || !kind->onByDefault) {
    return Folds::kNothing;
  }
  return kind->folds;
}

Note AsNote(const Diagnostic& d) {
  std::string message = d.message;
  return Note{d.location, "as a result, " + message + " [" + d.kind + "]"};
}

// Follow-ons go into their cause as notes: a line cause takes every other
// warning of its line, a token cause those that stand after it or concern
// the token it cut.
void Fold(std::vector<DiagnosticsObserver::Found>* found) {
  std::map<std::pair<std::string, int>, std::vector<size_t>> byLine;
  for (size_t i = 0; i < found->size(); ++i) {
    const Location& at = (*found)[i].diagnostic.location;
    if (at.line > 0) byLine[{at.file, at.line}].push_back(i);
  }
  std::vector<bool> taken(found->size(), false);
  for (const auto& entry : byLine) {
    const std::vector<size_t>& here = entry.second;
    size_t cause = SIZE_MAX;
    for (size_t i : here) {
      const Diagnostic& d = (*found)[i].diagnostic;
      if (FoldsOf(d) != Folds::kLine) continue;
      if (cause == SIZE_MAX ||
          KindRank(d.kind) < KindRank((*found)[cause].diagnostic.kind))
        cause = i;
    }
    if (cause == SIZE_MAX) {
      for (size_t i : here) {
        const Diagnostic& d = (*found)[i].diagnostic;
        if (FoldsOf(d) != Folds::kLaterTokens) continue;
        if (cause == SIZE_MAX ||
            d.location.column < (*found)[cause].diagnostic.location.column)
          cause = i;
      }
    }
    if (cause == SIZE_MAX) continue;
    Diagnostic& into = (*found)[cause].diagnostic;
    bool line = FoldsOf(into) == Folds::kLine;
    std::vector<size_t> ordered = here;
    std::sort(ordered.begin(), ordered.end(), [&](size_t a, size_t b) {
      return (*found)[a].diagnostic.location.column <
             (*found)[b].diagnostic.location.column;
    });
    for (size_t i : ordered) {
      const Diagnostic& d = (*found)[i].diagnostic;
      if (i == cause || d.severity == Severity::kError) continue;
      // A token cause takes what stands after it, and what concerns the
      // token it cut (a name cut at its width that repeats another).
      if (!line && d.location.column <= into.location.column &&
          d.location.endColumn <= into.location.column)
        continue;
      into.notes.push_back(AsNote(d));
      taken[i] = true;
    }
  }
  std::vector<DiagnosticsObserver::Found> kept;
  for (size_t i = 0; i < found->size(); ++i) {
    if (!taken[i]) kept.push_back(std::move((*found)[i]));
  }
  *found = std::move(kept);
}

// A filter or binding name as it is most likely meant: without enclosing
// quotes, in capitals.
std::string Unquoted(const std::string& name) {
  std::string bare = name;
  if (bare.size() >= 2 && (bare.front() == '"' || bare.front() == '\'') &&
      bare.back() == bare.front()) {
    bare = bare.substr(1, bare.size() - 2);
  }
  return Upper(bare);
}

// Names of the filter list that no binding line of the load uses.
void CheckFilterNames(const CheckSettings& settings, const std::string& file,
                      DiagnosticsObserver* observer) {
  const std::set<std::string>& used = observer->bindingNames();
  if (!settings.filterGiven || used.count(settings.filter) != 0) return;
  NameIndex names(std::vector<std::string>(used.begin(), used.end()));
  std::set<std::string> told;
  const std::string& list = settings.filter;
  for (size_t p = 0; p < list.size();) {
    size_t end = list.find_first_of(" \x01", p);
    if (end == std::string::npos) end = list.size();
    std::string name = list.substr(p, end - p);
    p = end + 1;
    if (name.empty() || used.count(name) != 0 || !told.insert(name).second) continue;
    std::string close, why;
    // Names are compared exactly: a binding name in other letters or without
    // the quotes is what was meant before any slip.
    for (const std::string& binding : used) {
      if (Unquoted(binding) == Unquoted(name)) {
        close = binding;
        why = binding.size() != name.size() ? " (the quotes belong to the name)"
                                            : " (the letter case counts)";
        break;
      }
    }
    if (close.empty() && name.find(',') != std::string::npos) {
      // "PLANT,HMI": the list is split at blanks, so this is one name.
      std::string split = name;
      std::replace(split.begin(), split.end(), ',', ' ');
      bool known = false;
      for (size_t q = 0; q < split.size();) {
        size_t e = std::min(split.find(' ', q), split.size());
        known = known || used.count(split.substr(q, e - q)) != 0;
        q = e + 1;
      }
      if (known) {
        close = split;
        why = " (names in the list are separated by blanks, not commas)";
      }
    }
    if (close.empty()) close = names.Closest(name);
    observer->AddAtEnd(
        "unused-filter", Location{file, 0, 0, 0},
        "filter name " + Quote(name) +
            " is used by no binding line of the load, so it lets no binding pass" +
            (close.empty() ? "" : "; did you mean " + Quote(close) + "?" + why));
  }
}

}  // namespace

std::vector<Diagnostic> CheckDefinitionFile(const std::string& path,
                                            std::optional<std::string_view> contents,
                                            const CheckSettings& settings,
                                            const CheckLoad& load) {
  // Standard input is named so that no directory holds it: its includes
  // are found as written, from the current directory.
  const bool standardInput = path == "-";
  const std::string shownTop = standardInput ? "<stdin>" : path;
  auto shown = [&](const std::string& opened) -> std::string {
    return opened == path ? shownTop : opened;
  };

  DiagnosticsObserver observer(shown, standardInput);
  LoadedTable ownTable;
  LoadedTable& table = load.table != nullptr ? *load.table : ownTable;
  int result = 0;
  if (contents) {
    result = table.LoadText(settings.filter.c_str(), path.c_str(), *contents, load.opener,
                            {&observer, load.observer});
  } else if (!path.empty()) {
    result =
        table.Load(settings.filter.c_str(), path.c_str(), {&observer, load.observer});
  }
  // Thrown here, not from inside the load, whose code has no exceptions.
  if (observer.outOfMemory()) throw std::bad_alloc();
  if (result != 1 && !observer.failureTold()) {
    observer.AddAtEnd("load-failed", Location{shownTop, 0, 0, 0}, "the load fails");
  }
  CheckBoundNames(table, result == 1, &observer);
  CheckFilterNames(settings, shownTop, &observer);

  std::vector<DiagnosticsObserver::Found>& found = observer.found();
  Fold(&found);
  Switches switches = ReadSwitches(observer.sources(), &observer);
  ReportUnusedSwitches(switches.allows, &observer);
  std::stable_sort(
      found.begin(), found.end(),
      [](const DiagnosticsObserver::Found& a, const DiagnosticsObserver::Found& b) {
        for (int i = 0; i < 4; ++i) {
          if (a.order[i] != b.order[i]) return a.order[i] < b.order[i];
        }
        return a.sequence < b.sequence;
      });
  std::vector<Diagnostic> diagnostics;
  std::map<std::string, std::map<std::string, Level>> configured;  // by file
  for (DiagnosticsObserver::Found& f : found) {
    const std::string& file = f.diagnostic.location.file;
    auto levels = configured.find(file);
    if (levels == configured.end()) {
      levels =
          configured
              .emplace(file, settings.config != nullptr ? settings.config->LevelsFor(file)
                                                        : std::map<std::string, Level>())
              .first;
    }
    Level level = LevelOf(f.diagnostic, settings, levels->second, switches);
    if (level == Level::kOff) continue;
    if (level == Level::kWarning && settings.werror) level = Level::kError;
    f.diagnostic.severity = level == Level::kError  ? Severity::kError
                            : level == Level::kNote ? Severity::kNote
                                                    : Severity::kWarning;
    diagnostics.push_back(std::move(f.diagnostic));
  }
  if (load.sources != nullptr) *load.sources = observer.TakeSources();
  return diagnostics;
}

}  // namespace fyl_tool
