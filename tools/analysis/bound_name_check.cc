#include "analysis/bound_name_check.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/name_index.h"
#include "analysis/name_parts.h"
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
      }
    }
  });
}

// The defined names a suggestion may offer: not those with an empty dotted
// part, which no lookup reaches as meant, so that no suggestion adds a
// stray dot.
std::vector<std::string_view> Offered(std::vector<std::string_view> names) {
  names.erase(std::remove_if(names.begin(), names.end(), HasEmptyPart), names.end());
  return names;
}

// The defined names with an empty dotted part, by the name without it that
// they most likely mean: from `typed` after a load, else from the table.
std::map<std::string, std::string> StrayDots(const std::vector<std::string_view>& typed,
                                             const LoadedTable& table, bool loaded) {
  std::map<std::string, std::string> names;
  auto add = [&names](std::string_view full) {
    if (!HasEmptyPart(full)) return;
    size_t hash = full.rfind('#');
    std::string_view variant = hash == std::string_view::npos ? "" : full.substr(hash);
    names.emplace(WithoutEmptyParts(full.substr(0, hash)) + std::string(variant),
                  std::string(full));
  };
  if (loaded) {
    for (std::string_view full : typed) add(full);
    return names;
  }
  fyl::DefinitionRow row;
  for (long long i = 0; table.RowAt(i, &row); ++i) {
    if (row.valueType[0] != '\0') add(FullName(row));
  }
  return names;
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
      index_.emplace(Offered(places.TypedNames()));
      return;
    }
    try {
      thread_ = std::thread([this, &places] {
        try {
          index_.emplace(Offered(places.TypedNames()));
        } catch (...) {
          failure_ = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      index_.emplace(Offered(places.TypedNames()));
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
      if (row.valueType[0] != '\0' && !HasEmptyPart(FullName(row)))
        defined.push_back(FullName(row));
    }
    maker.index().emplace(defined);
  }
  Suggest(maker.Index(), &unknown);
  const std::map<std::string, std::string> strayDots = StrayDots(
      loaded ? places.TypedNames() : std::vector<std::string_view>(), table, loaded);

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
    for (size_t cut = 0; !strayDots.empty() && cut != std::string::npos;) {
      auto meant = strayDots.find(bound.name.substr(cut) + bound.variant);
      if (meant != strayDots.end()) {
        d.notes.push_back(Note{Location(), Quote(meant->second) +
                                               " is defined, but its empty dotted part "
                                               "keeps the lookup of " +
                                               Quote(meant->first) +
                                               " from reaching it"});
        break;
      }
      size_t dot = bound.name.find('.', cut);
      cut = dot == std::string::npos ? dot : dot + 1;
    }
    if (u.definedWithoutVariant) {
      d.notes.push_back(Note{Location(), Quote(bound.name) +
                                             " is defined, but a lookup with a variant "
                                             "never falls back to the name without it"});
    }
    observer->Push(d, bound.order);
  }
}

}  // namespace fyl_tool
