#include "summary.h"

#include <stdio.h>
#include <stdlib.h>

#include <set>

namespace fyl_bench {
namespace {

using Counts = std::map<std::string, double>;

std::string Format(const char* format, double value) {
  if (value < 0) return "–";
  char buffer[64];
  snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string Line(const std::vector<std::string>& cells) {
  std::string out = "|";
  for (const std::string& cell : cells) out += " " + cell + " |";
  return out + "\n";
}

std::string Rule(size_t left, size_t right) {
  std::string out = "|";
  for (size_t i = 0; i < left; ++i) out += "---|";
  for (size_t i = 0; i < right; ++i) out += "---:|";
  return out + "\n";
}

std::string Name(const std::string& kind, const std::string& store, size_t size) {
  return kind + "/" + store + "/" + std::to_string(size);
}

double Ratio(double a, double b) {
  return a > 0 && b > 0 ? a / b : -1;
}

double Count(const Counts& counts, const std::string& name) {
  auto it = counts.find(name);
  return it == counts.end() ? -1 : it->second;
}

// Instructions per key of a lookup stretch, the loop's own taken off.
double LookupCount(const Counts& counts, const std::string& mix, const std::string& store,
                   size_t size) {
  const double total = Count(counts, Name("lookup/" + mix, store, size));
  const double loop = Count(counts, "lookup/loop/" + std::to_string(size));
  return total < 0 ? -1 : total - (loop > 0 ? loop : 0);
}

// The sizes the counts were taken on, from their names' last component.
std::set<size_t> CountedSizes(const Counts& counts) {
  std::set<size_t> sizes;
  for (const auto& entry : counts) {
    const size_t slash = entry.first.rfind('/');
    if (slash != std::string::npos)
      sizes.insert(strtoull(entry.first.c_str() + slash + 1, nullptr, 10));
  }
  return sizes;
}

// The lookup targets' limit at a size, or negative where none is set.
double LookupLimit(size_t size) {
  return size == 10000 ? 0.25 : size == 100000 ? 0.30 : size == 1000000 ? 0.35 : -1;
}

bool Targeted(size_t size) {
  return size == 10000 || size == 100000 || size == 1000000;
}

class TargetTable {
 public:
  TargetTable(const std::vector<size_t>& sizes, Verdicts* verdicts)
      : sizes_(sizes), verdicts_(verdicts) {}

  // One target: `value(size)` measured at each size, judged by `holds` at
  // the sizes `judged` names.
  void Add(const std::string& what, const char* format,
           const std::function<double(size_t)>& value,
           const std::function<bool(size_t)>& judged,
           const std::function<bool(size_t, double)>& holds, const std::string& goal,
           bool binding = false) {
    std::vector<std::string> cells = {binding ? "**" + what + "**" : what};
    for (size_t size : sizes_) {
      const double v = value(size);
      std::string cell = Format(format, v);
      if (v >= 0 && judged(size)) {
        const bool ok = holds(size, v);
        ++verdicts_->judged;
        if (ok) ++verdicts_->held;
        if (binding) {
          ++verdicts_->bindingJudged;
          if (!ok) ++verdicts_->bindingMissed;
        }
        cell += ok ? " ✓" : " ✗";
      }
      cells.push_back(cell);
    }
    cells.push_back(goal);
    text_ += Line(cells);
  }
  const std::string& text() const { return text_; }

 private:
  std::vector<size_t> sizes_;
  Verdicts* verdicts_;
  std::string text_;
};

}  // namespace

std::string Summary(const Times& ns, const std::vector<std::unique_ptr<SizeRun>>& runs,
                    const Counts& counts, Verdicts* verdicts) {
  std::vector<size_t> sizes;
  std::map<size_t, const SizeRun*> bySize;
  for (const auto& run : runs) {
    sizes.push_back(run->size);
    bySize[run->size] = run.get();
  }
  std::vector<std::string> header = {"definitions"};
  for (size_t size : sizes) header.push_back(std::to_string(size));
  std::string out;

  // --- loads ---
  out +=
      "Load: median ns per line of both files (every kind of line counted), MB/s of "
      "both files in brackets\n\n";
  out += Line(header) + Rule(1, sizes.size());
  {
    std::vector<std::string> cells = {"both files"};
    for (const auto& run : runs) {
      cells.push_back(Format("%.1f MB", static_cast<double>(run->set.bytes) / 1e6) +
                      ", " + std::to_string(run->set.lines) + " lines");
    }
    out += Line(cells);
  }
  auto loadRow = [&](const std::string& what, const std::string& kind) {
    std::vector<std::string> cells = {what};
    for (const auto& run : runs) {
      const double t = ns(kind + "/" + std::to_string(run->size));
      const double lines = static_cast<double>(run->set.lines);
      const double mb = static_cast<double>(run->set.bytes) / 1e6;
      cells.push_back(t < 0 ? "–"
                            : Format("%.1f", t / lines) + " (" +
                                  Format("%.0f MB/s", mb / (t / 1e9)) + ")");
    }
    out += Line(cells);
  };
  auto freshRow = [&](const std::string& what, const std::string& kind) {
    std::vector<std::string> cells = {what};
    for (const auto& run : runs) {
      const double t = ns(kind + "/" + std::to_string(run->size));
      cells.push_back(
          t < 0
              ? "–"
              : Format("%.1f", t / static_cast<double>(run->set.lines)) + " (" +
                    Format("%.1f MB", static_cast<double>(run->tableBytes) / 1e6) + ")");
    }
    out += Line(cells);
  };
  loadRow("`floor`: both passes, read in blocks, lines found with memchr", "load/floor");
  freshRow("`fresh`: the library's table faulted in, 4 KiB pages", "fresh");
  freshRow("`fresh`: the same, huge pages past its first 2 MB", "fresh-huge");
  loadRow("library, into a new object", "load/ours");
  loadRow("library, again into the same object", "reload/ours");
  loadRow("baseline 1: unordered_map", "load/map");
  loadRow("baseline 2: SQLite", "load/sqlite");
  loadRow("baseline 3: flat_hash_map", "load/flat");
  loadRow("baseline 3, again into the same object", "reload/flat");

  // --- lookups ---
  out += "\nLookup: median ns per key\n\n";
  out += Line({"definitions", "mix", "library", "unordered_map", "SQLite",
               "flat_hash_map", "two dependent loads"}) +
         Rule(2, 5);
  for (const auto& run : runs) {
    const double chase = ns("chase/" + std::to_string(run->size));
    for (const char* mix : kMixes) {
      const std::string kind = std::string("lookup/") + mix;
      out += Line({std::to_string(run->size), mix,
                   Format("%.1f", ns(Name(kind, "ours", run->size))),
                   Format("%.1f", ns(Name(kind, "map", run->size))),
                   Format("%.0f", ns(Name(kind, "sqlite", run->size))),
                   Format("%.1f", ns(Name(kind, "flat", run->size))),
                   Format("%.1f", chase)});
    }
  }

  // --- instructions ---
  const std::set<size_t> counted = CountedSizes(counts);
  if (!counts.empty()) {
    out +=
        "\nInstructions (callgrind; counted, not timed): per definition line of a load, "
        "per key of a lookup";
    for (size_t size : counted) {
      const double loop = Count(counts, "lookup/loop/" + std::to_string(size));
      if (loop > 0) {
        out += " (the lookup loop's own " + Format("%.1f", loop) + " a key at " +
               std::to_string(size) + " taken off)";
      }
    }
    out += "\n\n";
    out += Line({"definitions", "what", "library", "unordered_map", "SQLite",
                 "flat_hash_map", "floor"}) +
           Rule(2, 5);
    for (size_t size : counted) {
      const std::string n = std::to_string(size);
      auto load = [&](const char* kind, const char* what, bool floor) {
        out += Line({n, what, Format("%.0f", Count(counts, Name(kind, "ours", size))),
                     Format("%.0f", Count(counts, Name(kind, "map", size))),
                     Format("%.0f", Count(counts, Name(kind, "sqlite", size))),
                     Format("%.0f", Count(counts, Name(kind, "flat", size))),
                     floor ? Format("%.0f", Count(counts, "load/floor/" + n)) : "–"});
      };
      load("load", "load into a new object", true);
      load("reload", "load again into the same object", false);
      auto lookup = [&](const char* mix, const char* what) {
        out += Line({n, what, Format("%.0f", LookupCount(counts, mix, "ours", size)),
                     Format("%.0f", LookupCount(counts, mix, "map", size)),
                     Format("%.0f", LookupCount(counts, mix, "sqlite", size)),
                     Format("%.0f", LookupCount(counts, mix, "flat", size)), "–"});
      };
      lookup("exact", "lookup exact");
      lookup("fallback", "lookup fallback");
      lookup("fallback2", "lookup fallback, the keys of two tries");
      lookup("fallback3", "lookup fallback, the keys of three tries");
      lookup("miss", "lookup miss");
    }
  }

  // --- memory ---
  out +=
      "\nMemory, each store and size in a fresh process: resident bytes the load left, "
      "per row; the load's peak resident size above the process before it\n\n";
  out += Line({"definitions", "rows", "bytes per row: library", "unordered_map", "SQLite",
               "flat_hash_map", "peak MiB: library", "unordered_map", "SQLite",
               "flat_hash_map"}) +
         Rule(0, 10);
  for (const auto& run : runs) {
    std::vector<std::string> cells = {std::to_string(run->size),
                                      std::to_string(run->rows)};
    for (int store = 0; store < kStoreCount; ++store) {
      cells.push_back(
          Format("%.0f", run->retained[store] < 0
                             ? -1
                             : run->retained[store] / static_cast<double>(run->rows)));
    }
    for (int store = 0; store < kStoreCount; ++store)
      cells.push_back(
          Format("%.1f", run->peak[store] < 0 ? -1 : run->peak[store] / 1048576));
    out += Line(cells);
  }

  // --- targets ---
  out += "\nTargets (✓ holds, ✗ missed; ratios within this run)\n\n";
  std::vector<std::string> targetHeader = {"target"};
  for (size_t size : sizes) targetHeader.push_back(std::to_string(size));
  targetHeader.push_back("goal");
  out += Line(targetHeader) + Rule(1, sizes.size());
  out.insert(out.size() - 1, "---|");  // the goal column, left-aligned
  TargetTable table(sizes, verdicts);
  auto time = [&](const std::string& kind, const char* store) {
    return [&, kind, store](size_t size) { return ns(Name(kind, store, size)); };
  };
  auto always = [](size_t size) { return Targeted(size); };
  auto large = [](size_t size) { return size == 100000 || size == 1000000; };
  table.Add(
      "load time ÷ baseline 1's", "%.3f×",
      [&](size_t s) { return Ratio(time("load", "ours")(s), time("load", "map")(s)); },
      always, [](size_t, double v) { return v <= 0.12; }, "≤ 0.12×");
  table.Add(
      "baseline 2's load time ÷ library's", "%.1f×",
      [&](size_t s) { return Ratio(time("load", "sqlite")(s), time("load", "ours")(s)); },
      always, [](size_t, double v) { return v >= 25; }, "≥ 25×");
  for (const char* mix : kMixes) {
    const std::string kind = std::string("lookup/") + mix;
    table.Add(
        std::string("lookup ") + mix + " ÷ baseline 1", "%.3f×",
        [&, kind](size_t s) {
          return Ratio(time(kind, "ours")(s), time(kind, "map")(s));
        },
        [](size_t s) { return LookupLimit(s) > 0; },
        [](size_t s, double v) { return v <= LookupLimit(s); },
        "≤ 0.25× at 10000, 0.30× at 100000, 0.35× at 1000000");
  }
  auto counts10k = [](size_t s) { return s == 10000; };
  auto instructions = [&](const std::string& what, const std::function<double()>& value,
                          double limit) {
    table.Add(
        what, "%.0f",
        [&, value](size_t s) { return s == 10000 && counted.count(s) ? value() : -1; },
        counts10k, [limit](size_t, double v) { return v <= limit; },
        "≤ " + Format("%.0f", limit) + " at 10000", true);
  };
  instructions(
      "instructions, a definition line of a load into a new object (callgrind)",
      [&] { return Count(counts, Name("load", "ours", 10000)); }, 860);
  instructions(
      "instructions, an exact hit (callgrind)",
      [&] { return LookupCount(counts, "exact", "ours", 10000); }, 350);
  instructions(
      "instructions, a key of the fallback mix (callgrind)",
      [&] { return LookupCount(counts, "fallback", "ours", 10000); }, 500);
  instructions(
      "instructions, a miss (callgrind)",
      [&] { return LookupCount(counts, "miss", "ours", 10000); }, 340);
  table.Add(
      "load time ÷ baseline 3's", "%.2f×",
      [&](size_t s) { return Ratio(time("load", "ours")(s), time("load", "flat")(s)); },
      always, [](size_t, double v) { return v <= 0.8; }, "≤ 0.8×", true);
  for (const char* mix : kMixes) {
    const std::string kind = std::string("lookup/") + mix;
    table.Add(
        std::string("lookup ") + mix + " ÷ baseline 3", "%.2f×",
        [&, kind](size_t s) {
          return Ratio(time(kind, "ours")(s), time(kind, "flat")(s));
        },
        always, [](size_t, double v) { return v <= 0.8; }, "≤ 0.8×", true);
  }
  table.Add(
      "peak resident ÷ baseline 3's", "%.2f×",
      [&](size_t s) { return Ratio(bySize[s]->peak[0], bySize[s]->peak[3]); }, always,
      [](size_t, double v) { return v <= 0.8; }, "≤ 0.8×", true);
  table.Add(
      "peak resident ÷ baseline 2's", "%.2f×",
      [&](size_t s) { return Ratio(bySize[s]->peak[0], bySize[s]->peak[2]); }, large,
      [](size_t, double v) { return v <= 0.7; }, "≤ 0.7× at 100000 and 1000000");
  table.Add(
      "bytes retained per row", "%.0f",
      [&](size_t s) {
        const SizeRun* run = bySize[s];
        return run->retained[0] < 0 ? -1
                                    : run->retained[0] / static_cast<double>(run->rows);
      },
      large, [](size_t, double v) { return v <= 100; }, "≤ 100 at 100000 and 1000000",
      true);
  table.Add(
      "ns per line ÷ at 10000", "%.2f×",
      [&](size_t s) {
        if (!bySize.count(10000)) return -1.0;
        const SizeRun* small = bySize[10000];
        const SizeRun* run = bySize[s];
        return Ratio(time("load", "ours")(s) / static_cast<double>(run->set.lines),
                     time("load", "ours")(10000) / static_cast<double>(small->set.lines));
      },
      [](size_t s) { return s == 1000000; }, [](size_t, double v) { return v <= 1.3; },
      "≤ 1.3× at 1000000");
  table.Add(
      "second load into the same object ÷ first", "%.2f×",
      [&](size_t s) { return Ratio(time("reload", "ours")(s), time("load", "ours")(s)); },
      always, [](size_t, double v) { return v <= 0.6; }, "≤ 0.6×", true);
  out += table.text();
  out += "\n" + std::to_string(verdicts->held) + " of " +
         std::to_string(verdicts->judged) +
         " judged targets hold; of those in bold, against baseline 3, " +
         std::to_string(verdicts->bindingJudged - verdicts->bindingMissed) + " of " +
         std::to_string(verdicts->bindingJudged) +
         " (scripts/bench.sh fails when one misses). The answers check passed on every "
         "size before the timings.\n";
  return out;
}

}  // namespace fyl_bench
