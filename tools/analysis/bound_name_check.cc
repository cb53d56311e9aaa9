#include "analysis/bound_name_check.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/fixes.h"
#include "analysis/name_index.h"
#include "analysis/text_escape.h"

namespace fyl_tool {
namespace {

// Whether a lookup of bound name `i` answers from its first try because the
// load defined that name with a value type (`typed`): when the lookup reads
// the key as the item's name and variant (at most 63 bytes, split at its
// last '#').
bool DefinedAsLookedUp(const BoundNames& names, size_t i, bool typed) {
  const std::string_view key = names.KeyText(i);
  const size_t hash = key.rfind('#');
  const size_t split = hash == std::string_view::npos ? key.size() : hash;
  return typed && key.size() < sizeof(fyl::DefinitionRow::name) &&
         split == names.NameLength(i);
}

struct Unknown {
  BoundName bound;
  bool definedWithoutVariant = false;
  std::string suggestion;
  bool onlySuggestion = false;  // no other name is as close
};

// The closest defined name to `bound` or to one of the shorter forms the
// lookup tries, with what the form drops kept in front.
std::string Suggestion(const NameIndex& defined, const BoundName& bound) {
  for (size_t cut = 0; cut != std::string::npos;) {
    std::string close = defined.Closest(bound.name.substr(cut) + bound.variant);
    if (!close.empty()) return bound.name.substr(0, cut) + close;
    size_t dot = bound.name.find('.', cut);
    cut = dot == std::string::npos ? std::string::npos : dot + 1;
  }
  return "";
}

// Whether the suggestion is the one name as close to the form it was found
// for, so that putting it in place of the item is no pick among several.
bool OnlySuggestion(const NameIndex& defined, const Unknown& u) {
  const std::string& name = u.bound.name;
  if (u.suggestion.empty()) return false;
  for (size_t cut = 0; cut != std::string::npos;) {
    if (u.suggestion.compare(0, cut, name, 0, cut) == 0) {
      std::string form = name.substr(cut) + u.bound.variant;
      std::string_view close = std::string_view(u.suggestion).substr(cut);
      if (defined.Closest(form) == close) return defined.OnlyClosest(form, close);
    }
    size_t dot = name.find('.', cut);
    cut = dot == std::string::npos ? std::string::npos : dot + 1;
  }
  return false;
}

// The fix of an unknown name: the suggestion in place of the item, when the
// item is written as the name it binds (no brackets, nothing cut).
std::optional<Fix> UnknownNameFix(const Unknown& u, std::string_view line) {
  const Location& at = u.bound.location;
  if (!u.onlySuggestion || at.column < 1 || at.endColumn <= at.column)
    return std::nullopt;
  const size_t start = static_cast<size_t>(at.column - 1);
  const size_t length = static_cast<size_t>(at.endColumn - at.column);
  if (start + length > line.size() ||
      line.substr(start, length) != u.bound.name + u.bound.variant) {
    return std::nullopt;
  }
  // A suggestion that drops or changes the variant names another value.
  const size_t hash = u.suggestion.rfind('#');
  const std::string variant = hash == std::string::npos ? "" : u.suggestion.substr(hash);
  if (variant != u.bound.variant) return std::nullopt;
  return ReplaceFix(at, u.suggestion, "write " + Quote(u.suggestion));
}

// Runs `work` on this thread and on up to `helpers` more, and rethrows what
// the first of them threw.
template <class Work>
void OnThreads(size_t helpers, const Work& work) {
  std::vector<std::exception_ptr> failures(helpers + 1);
  std::vector<std::thread> threads;
  for (size_t t = 1; t <= helpers; ++t) {
    try {
      threads.emplace_back([&failures, &work, t] {
        try {
          work();
        } catch (...) {
          failures[t] = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      break;  // no more threads: fewer do the work
    }
  }
  try {
    work();
  } catch (...) {
    failures[0] = std::current_exception();
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

void Suggest(const NameIndex& defined, std::vector<Unknown>* unknown) {
  // A thread pays for itself from a few dozen searches on.
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t helpers = std::min<size_t>({3, cores - 1, unknown->size() / 64});
  std::atomic<size_t> next{0};
  OnThreads(helpers, [&] {
    constexpr size_t kChunk = 16;
    for (size_t from; (from = next.fetch_add(kChunk)) < unknown->size();) {
      const size_t to = std::min(unknown->size(), from + kChunk);
      for (size_t i = from; i < to; ++i) {
        (*unknown)[i].suggestion = Suggestion(defined, (*unknown)[i].bound);
        (*unknown)[i].onlySuggestion = OnlySuggestion(defined, (*unknown)[i]);
      }
    }
  });
}

// The index of the defined names made on a thread of its own, or on the
// caller's when there are too few names for a thread to pay or no thread
// can be had.
class IndexMaker {
 public:
  ~IndexMaker() {
    if (thread_.joinable()) thread_.join();
  }
  void Start(const DefinedPlaces& places) {
    if (places.size() < 2048) {
      index_.emplace(places.TypedNames());
      return;
    }
    try {
      thread_ = std::thread([this, &places] {
        try {
          index_.emplace(places.TypedNames());
        } catch (...) {
          failure_ = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      index_.emplace(places.TypedNames());
    }
  }
  bool started() const { return thread_.joinable() || index_.has_value(); }
  const NameIndex& Index() {
    if (thread_.joinable()) thread_.join();
    if (failure_) std::rethrow_exception(failure_);
    return *index_;
  }
  std::optional<NameIndex>& index() { return index_; }

 private:
  std::optional<NameIndex> index_;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace

void CheckBoundNames(const LoadedTable& table, bool loaded,
                     DiagnosticsObserver* observer) {
  const BoundNames& names = observer->boundNames();
  const DefinedPlaces& places = observer->definedPlaces();
  IndexMaker maker;
  std::vector<Unknown> unknown;
  constexpr size_t kBatch = 256;
  std::string_view keys[kBatch];
  bool typed[kBatch] = {};
  const char *valueType, *text1, *text2, *text3;
  int precision;
  for (size_t i = 0; i < names.size(); ++i) {
    if (loaded && i % kBatch == 0) {
      const size_t n = std::min(kBatch, names.size() - i);
      for (size_t k = 0; k < n; ++k) keys[k] = names.KeyText(i + k);
      places.Typed(keys, n, typed);
    }
    if (loaded && DefinedAsLookedUp(names, i, typed[i % kBatch])) continue;
    if (table.Find(names.Key(i), &valueType, &text1, &text2, &text3, &precision) == 1) {
      continue;
    }
    if (loaded && !maker.started()) maker.Start(places);
    Unknown u;
    u.bound = names.At(i);
    u.definedWithoutVariant =
        !u.bound.variant.empty() && table.Find(u.bound.name.c_str(), &valueType, &text1,
                                               &text2, &text3, &precision) == 1;
    unknown.push_back(std::move(u));
  }
  if (unknown.empty()) return;
  if (!maker.started()) {
    std::vector<std::string> defined;
    fyl::DefinitionRow row;
    for (long long i = 0; table.RowAt(i, &row); ++i) {
      if (row.valueType[0] != '\0') defined.push_back(FullName(row));
    }
    maker.index().emplace(defined);
  }
  Suggest(maker.Index(), &unknown);

  for (Unknown& u : unknown) {
    const BoundName& bound = u.bound;
    std::string message = "bound name " + Quote(bound.name + bound.variant) +
                          " is defined nowhere in the load, nor is any of its shorter "
                          "forms, so a lookup of it answers nothing";
    if (!u.suggestion.empty()) message += "; did you mean " + Quote(u.suggestion) + "?";
    Diagnostic d;
    d.kind = "unknown-name";
    d.severity = Severity::kWarning;
    d.location = bound.location;
    d.message = message;
    d.includedFrom = bound.includedFrom;
    auto source = observer->sources().find(bound.location.file);
    if (source != observer->sources().end()) {
      d.sourceLine = EchoLine(source->second.Line(bound.location.line));
    }
    d.fix = UnknownNameFix(u, d.sourceLine);
    if (u.definedWithoutVariant) {
      d.notes.push_back(Note{Location(), Quote(bound.name) +
                                             " is defined, but a lookup with a variant "
                                             "never falls back to the name without it"});
    }
    observer->Push(d, bound.order);
  }
}

}  // namespace fyl_tool
