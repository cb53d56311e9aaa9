#include "analysis/bound_name_check.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "analysis/check_kinds.h"
#include "analysis/fixes.h"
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

// A bound name that no definition answers.
struct Unknown {
  BoundName bound;
  bool definedWithoutVariant = false;
  const NestedDefinitions::File* nestedIn = nullptr;  // where it is defined, unread
  std::string nestedForm;                             // the form defined there
  std::string suggestion;
  bool onlySuggestion = false;  // no other name is as close
};

// Bound name `index`, which a lookup answers only with its form from byte
// `answeredAt` of its name on, passing over the longer forms, the last from
// `missedAt` on; and the defined name, if any, that one of those (from
// `nearAt` on) is a slip of; whether that is the one name it may be.
struct Fallback {
  size_t index;
  size_t answeredAt, missedAt, nearAt;
  std::string nearMiss;
  bool onlyNearMiss = false;
};

std::string Digits(std::string_view name) {
  std::string digits;
  for (char c : name) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

// Whether `candidate` may stand for `form`: a variant for a variant and a
// plain name for a plain one, and the same numbers, which tell instances
// apart ("Line1" is no slip of "Line2"). The index's search among the
// names of the form (NameIndex::Among::kSameForm) passes over those of
// other numbers on its way, so that refusing them costs nothing.
bool KeepsForm(std::string_view form, std::string_view candidate) {
  return (form.find('#') == std::string_view::npos) ==
             (candidate.find('#') == std::string_view::npos) &&
         Digits(form) == Digits(candidate);
}

std::vector<std::string_view> Parts(std::string_view name) {
  std::vector<std::string_view> parts;
  for (size_t from = 0;;) {
    const size_t dot = name.find('.', from);
    parts.push_back(name.substr(from, dot - from));
    if (dot == std::string_view::npos) return parts;
    from = dot + 1;
  }
}

// Whether `candidate` is a near miss of the form a lookup passed over: the
// same parts but one, which a slip of a word made (not of a letter or two:
// "A" and "B" are names of their own), and the same numbers.
bool NearMiss(std::string_view form, std::string_view candidate) {
  if (!KeepsForm(form, candidate)) return false;
  const std::vector<std::string_view> a = Parts(form), b = Parts(candidate);
  if (a.size() != b.size()) return false;
  size_t differ = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    if (++differ > 1 || a[i].size() < 3 || b[i].size() < 3) return false;
    const size_t slip = std::max<size_t>(1, (a[i].size() + 2) / 3);
    if (EditDistance(std::string(a[i]), std::string(b[i])) > slip) return false;
  }
  return differ == 1;
}

// The closest defined name to `bound` or to one of the shorter forms the
// lookup tries, with what the form drops kept in front.
std::string Suggestion(const NameIndex& defined, const BoundName& bound) {
  for (size_t cut = 0; cut != std::string::npos;) {
    const std::string form = bound.name.substr(cut) + bound.variant;
    std::string close = defined.Closest(
        form, [&](std::string_view candidate) { return KeepsForm(form, candidate); },
        SIZE_MAX, NameIndex::Among::kSameForm);
    if (!close.empty()) return bound.name.substr(0, cut) + close;
    size_t dot = bound.name.find('.', cut);
    cut = dot == std::string::npos ? std::string::npos : dot + 1;
  }
  return "";
}

// The forms the lookup passed over, the longest first, each against the
// defined names one edit away (a character added, dropped or changed):
// a search that stays close to its form, as it is made for every name that
// falls back, and falling back is what the format is for. The near miss
// is the only one when no other name is as close to its form and no
// shorter form passed over is a slip of a name that would bind another.
void FindNearMiss(const NameIndex& defined, const BoundNames& names, Fallback* f) {
  const std::string_view key = names.KeyText(f->index);
  const std::string_view name = key.substr(0, names.NameLength(f->index));
  const std::string_view variant = key.substr(name.size());
  auto nearMiss = [&](size_t cut) {
    const std::string form = std::string(name.substr(cut)) + std::string(variant);
    return defined.Closest(
        form, [&](std::string_view candidate) { return NearMiss(form, candidate); }, 1,
        NameIndex::Among::kSameForm);
  };
  size_t cut = 0;
  for (;; cut = name.find('.', cut) + 1) {
    f->nearMiss = nearMiss(cut);
    if (!f->nearMiss.empty()) break;
    if (cut == f->missedAt) return;
  }
  f->nearAt = cut;
  const std::string form = std::string(name.substr(cut)) + std::string(variant);
  f->onlyNearMiss = defined.OnlyClosest(form, f->nearMiss);
  const std::string item = std::string(name.substr(0, cut)) + f->nearMiss;
  while (f->onlyNearMiss && cut != f->missedAt) {
    cut = name.find('.', cut) + 1;
    const std::string other = nearMiss(cut);
    f->onlyNearMiss = other.empty() || std::string(name.substr(0, cut)) + other == item;
  }
}

// Where the form of bound name `i` that a lookup answers with starts in
// its name, and the form one part longer; false when that is not known (a
// key the lookup cuts) or the name answers as it stands.
bool AnsweringForm(const BoundNames& names, size_t i, const DefinedPlaces& places,
                   Fallback* f) {
  const std::string_view key = names.KeyText(i);
  if (key.size() >= sizeof(fyl::DefinitionRow::name)) return false;
  const size_t nameLength = names.NameLength(i);
  const std::string_view name = key.substr(0, nameLength);
  const std::string_view variant = key.substr(nameLength);
  std::string form;
  for (size_t cut = 0, before = 0;;) {
    form.assign(name.substr(cut));
    form += variant;
    if (places.Typed(form)) {
      *f = Fallback{i, cut, before, 0, ""};
      return cut > 0;
    }
    const size_t dot = name.find('.', cut);
    if (dot == std::string_view::npos) return false;
    before = cut;
    cut = dot + 1;
  }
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

// Runs `search` for each of `count` searches, on a few threads when there
// are many.
template <class Search>
void SearchAll(size_t count, const Search& search) {
  // A thread pays for itself from a few dozen searches on.
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t helpers = std::min<size_t>({3, cores - 1, count / 64});
  std::atomic<size_t> next{0};
  OnThreads(helpers, [&] {
    constexpr size_t kChunk = 16;
    for (size_t from; (from = next.fetch_add(kChunk)) < count;) {
      const size_t to = std::min(count, from + kChunk);
      for (size_t i = from; i < to; ++i) search(i);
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

void TellNearMiss(const Fallback& f, const BoundNames& names,
                  DiagnosticsObserver* observer) {
  const BoundName bound = names.At(f.index);
  const std::string answer = bound.name.substr(f.answeredAt) + bound.variant;
  const std::string missed = bound.name.substr(f.nearAt) + bound.variant;
  const std::string suggestion = bound.name.substr(0, f.nearAt) + f.nearMiss;
  Diagnostic d;
  d.kind = "fallback-near-miss";
  d.severity = Severity::kWarning;
  d.location = bound.location;
  d.message = "bound name " + Quote(bound.name + bound.variant) +
              " is answered by the definition of " + Quote(answer) +
              ", which the lookup falls back to, passing over " + Quote(missed) +
              ", one slip from the defined " + Quote(f.nearMiss) + "; did you mean " +
              Quote(suggestion) + "?";
  d.includedFrom = bound.includedFrom;
  auto source = observer->sources().find(bound.location.file);
  if (source != observer->sources().end()) {
    const std::string_view line = source->second.Line(bound.location.line);
    d.sourceLine = EchoLine(line);
    // The item is corrected in place only where it is written as it is
    // bound, and where the near miss is no pick among several.
    const size_t from = static_cast<size_t>(bound.location.column) - 1;
    const size_t to = static_cast<size_t>(bound.location.endColumn) - 1;
    if (f.onlyNearMiss && to <= line.size() && from < to &&
        line.substr(from, to - from) == bound.name + bound.variant) {
      const Location& at = bound.location;
      d.fix = Fix{"bind " + Quote(suggestion),
                  {Edit{at.file, at.line, at.column, at.line, at.endColumn, suggestion}}};
    }
  }
  observer->Push(d, bound.order);
}

}  // namespace

void CheckBoundNames(const LoadedTable& table, bool loaded,
                     DiagnosticsObserver* observer) {
  const BoundNames& names = observer->boundNames();
  const DefinedPlaces& places = observer->definedPlaces();
  IndexMaker maker;
  std::vector<Unknown> unknown;
  std::vector<Fallback> fallbacks;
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
      // Answered by a shorter form: where a longer one is a slip away, the
      // answer is most likely not the one meant.
      Fallback f;
      if (loaded && AnsweringForm(names, i, places, &f)) {
        if (!maker.started()) maker.Start(places);
        fallbacks.push_back(std::move(f));
      }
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
  if (!fallbacks.empty()) {
    const NameIndex& index = maker.Index();
    SearchAll(fallbacks.size(),
              [&](size_t k) { FindNearMiss(index, names, &fallbacks[k]); });
    for (const Fallback& f : fallbacks) {
      if (!f.nearMiss.empty()) TellNearMiss(f, names, observer);
    }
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
  // A name defined where inclusion does not reach is pointed at there.
  NestedDefinitions& nested = observer->nestedDefinitions();
  if (!nested.empty()) {
    for (Unknown& u : unknown) {
      for (size_t cut = 0; cut != std::string::npos && u.nestedIn == nullptr;) {
        u.nestedForm = u.bound.name.substr(cut) + u.bound.variant;
        u.nestedIn = nested.Defining(u.nestedForm);
        const size_t dot = u.bound.name.find('.', cut);
        cut = dot == std::string::npos ? dot : dot + 1;
      }
    }
  }
  // A name bound in several places is searched for once: what is offered
  // hangs on its name and variant alone.
  std::vector<size_t> searched;
  std::vector<size_t> sameAs(unknown.size());
  {
    std::unordered_map<std::string, size_t> first;
    for (size_t k = 0; k < unknown.size(); ++k) {
      if (unknown[k].nestedIn != nullptr) continue;
      auto found = first.emplace(unknown[k].bound.name + unknown[k].bound.variant, k);
      sameAs[k] = found.first->second;
      if (found.second) searched.push_back(k);
    }
  }
  const NameIndex& index = maker.Index();
  SearchAll(searched.size(), [&](size_t s) {
    Unknown& u = unknown[searched[s]];
    u.suggestion = Suggestion(index, u.bound);
    u.onlySuggestion = OnlySuggestion(index, u);
  });
  for (size_t k = 0; k < unknown.size(); ++k) {
    if (unknown[k].nestedIn != nullptr || sameAs[k] == k) continue;
    unknown[k].suggestion = unknown[sameAs[k]].suggestion;
    unknown[k].onlySuggestion = unknown[sameAs[k]].onlySuggestion;
  }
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
    if (u.nestedIn != nullptr) {
      d.notes.push_back(Note{
          u.nestedIn->at, Quote(u.nestedForm) + " is defined in " +
                              Quote(u.nestedIn->written) +
                              ", which this include line of an included file names; "
                              "inclusion is one level deep, so that file is never read"});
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
