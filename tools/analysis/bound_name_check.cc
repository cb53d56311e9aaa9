#include "analysis/bound_name_check.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/check_kinds.h"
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

// A bound name that no definition answers, or (`answeredAt` not npos) one
// that the lookup answered only with the form that starts at that byte.
struct Unknown {
  BoundName bound;
  bool definedWithoutVariant = false;
  size_t answeredAt = std::string::npos;
  const NestedDefinitions::File* nestedIn = nullptr;  // where it is defined, unread
  std::string nestedForm;                             // the form defined there
  std::string suggestion;
  std::string missed, nearMiss;  // the form passed over, and the name it slips from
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
// apart ("Line1" is no slip of "Line2").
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
// same parts but one, which a slip of a word (not of a letter or two, "A"
// and "B" are names of their own) made.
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
    std::string close = defined.Closest(
        bound.name.substr(cut) + bound.variant, [&](std::string_view candidate) {
          return KeepsForm(bound.name.substr(cut) + bound.variant, candidate);
        });
    if (!close.empty()) return bound.name.substr(0, cut) + close;
    size_t dot = bound.name.find('.', cut);
    cut = dot == std::string::npos ? std::string::npos : dot + 1;
  }
  return "";
}

// For a name answered by a shorter form: the first form the lookup passed
// over that a defined name is a near miss of.
void FindNearMiss(const NameIndex& defined, Unknown* u) {
  const BoundName& bound = u->bound;
  for (size_t cut = 0; cut < u->answeredAt;) {
    const std::string form = bound.name.substr(cut) + bound.variant;
    std::string close = defined.Closest(
        form, [&](std::string_view candidate) { return NearMiss(form, candidate); });
    if (!close.empty()) {
      u->missed = form;
      u->nearMiss = close;
      u->suggestion = bound.name.substr(0, cut) + close;
      return;
    }
    cut = bound.name.find('.', cut) + 1;
  }
}

// Where the form of bound name `i` that a lookup answers with starts in
// its name, npos when that is not known (a key the lookup cuts).
size_t AnsweringForm(const BoundNames& names, size_t i, const DefinedPlaces& places) {
  const std::string_view key = names.KeyText(i);
  if (key.size() >= sizeof(fyl::DefinitionRow::name)) return std::string::npos;
  const size_t nameLength = names.NameLength(i);
  const std::string_view name = key.substr(0, nameLength);
  const std::string_view variant = key.substr(nameLength);
  for (size_t cut = 0;;) {
    std::string form(name.substr(cut));
    form += variant;
    if (places.Typed(form)) return cut;
    const size_t dot = name.find('.', cut);
    if (dot == std::string_view::npos) return std::string::npos;
    cut = dot + 1;
  }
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
        Unknown& u = (*unknown)[i];
        if (u.answeredAt != std::string::npos) {
          FindNearMiss(defined, &u);
        } else if (u.nestedIn == nullptr) {
          u.suggestion = Suggestion(defined, u.bound);
        }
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

void TellNearMiss(const Unknown& u, DiagnosticsObserver* observer) {
  const BoundName& bound = u.bound;
  const std::string answer = bound.name.substr(u.answeredAt) + bound.variant;
  Diagnostic d;
  d.kind = "fallback-near-miss";
  d.severity = Severity::kWarning;
  d.location = bound.location;
  d.message = "bound name " + Quote(bound.name + bound.variant) +
              " is answered by the definition of " + Quote(answer) +
              ", which the lookup falls back to, passing over " + Quote(u.missed) +
              ", one slip from the defined " + Quote(u.nearMiss) + "; did you mean " +
              Quote(u.suggestion) + "?";
  d.includedFrom = bound.includedFrom;
  auto source = observer->sources().find(bound.location.file);
  if (source != observer->sources().end()) {
    const std::string_view line = source->second.Line(bound.location.line);
    d.sourceLine = EchoLine(line);
    // The item is corrected in place only where it is written as it is bound.
    const size_t from = static_cast<size_t>(bound.location.column) - 1;
    const size_t to = static_cast<size_t>(bound.location.endColumn) - 1;
    if (to <= line.size() && from < to &&
        line.substr(from, to - from) == bound.name + bound.variant) {
      const Location& at = bound.location;
      d.fix =
          Fix{"bind " + Quote(u.suggestion),
              {Edit{at.file, at.line, at.column, at.line, at.endColumn, u.suggestion}}};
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
      const size_t at = loaded ? AnsweringForm(names, i, places) : std::string::npos;
      if (at != std::string::npos && at > 0) {
        if (!maker.started()) maker.Start(places);
        Unknown u;
        u.bound = names.At(i);
        u.answeredAt = at;
        unknown.push_back(std::move(u));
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
  if (unknown.empty()) return;
  if (!maker.started()) {
    std::vector<std::string> defined;
    fyl::DefinitionRow row;
    for (long long i = 0; table.RowAt(i, &row); ++i) {
      if (row.valueType[0] != '\0') defined.push_back(FullName(row));
    }
    maker.index().emplace(defined);
  }
  // A name defined where inclusion does not reach is pointed at there.
  NestedDefinitions& nested = observer->nestedDefinitions();
  if (!nested.empty()) {
    for (Unknown& u : unknown) {
      if (u.answeredAt != std::string::npos) continue;
      for (size_t cut = 0; cut != std::string::npos && u.nestedIn == nullptr;) {
        u.nestedForm = u.bound.name.substr(cut) + u.bound.variant;
        u.nestedIn = nested.Defining(u.nestedForm);
        const size_t dot = u.bound.name.find('.', cut);
        cut = dot == std::string::npos ? dot : dot + 1;
      }
    }
  }
  Suggest(maker.Index(), &unknown);

  for (Unknown& u : unknown) {
    const BoundName& bound = u.bound;
    if (u.answeredAt != std::string::npos) {
      if (!u.nearMiss.empty()) TellNearMiss(u, observer);
      continue;
    }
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
    if (u.nestedIn != nullptr) {
      d.notes.push_back(Note{
          u.nestedIn->at, Quote(u.nestedForm) + " is defined in " +
                              Quote(u.nestedIn->written) +
                              ", which this include line of an included file names; "
                              "inclusion is one level deep, so that file is never read"});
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
