// The check's dedupe of what it finds: a diagnostic already there (a file
// read twice tells each of its lines once) is found among those of the same
// kind, place and message, not by a comparison with every one found.

#include <gtest/gtest.h>

#include <string>

#include "analysis/diagnostics.h"

namespace {

fyl_tool::Diagnostic Finding(int line, const std::string& message) {
  fyl_tool::Diagnostic d;
  d.kind = "unknown-name";
  d.severity = fyl_tool::Severity::kWarning;
  d.location = fyl_tool::Location{"plant.fyl", line, 3, 9};
  d.message = message;
  return d;
}

TEST(DiagnosticsPushTest, KeepsOneOfEachAndComparesOnlyWithItsLike) {
  fyl_tool::DiagnosticsObserver observer([](const std::string& path) { return path; },
                                         false);
  const long order[4] = {1, 0, 1, 3};
  const int kCount = 20000;
  for (int round = 0; round < 2; ++round) {
    for (int i = 1; i <= kCount; ++i) observer.Push(Finding(i, "bound name"), order);
  }
  // The same place with another message, and the same message at another
  // column, are other findings.
  observer.Push(Finding(1, "another"), order);
  fyl_tool::Diagnostic moved = Finding(1, "bound name");
  moved.location.column = 4;
  observer.Push(moved, order);
  EXPECT_EQ(observer.found().size(), static_cast<size_t>(kCount) + 2);
  // Each repeat is compared with the one it repeats; a comparison with every
  // finding would make 200 000 000.
  EXPECT_LE(observer.pushComparisons(), static_cast<size_t>(kCount) + 100);
}

TEST(DiagnosticsPushTest, StillFindsRepeatsOnceFindingsWereTakenOut) {
  fyl_tool::DiagnosticsObserver observer([](const std::string& path) { return path; },
                                         false);
  const long order[4] = {1, 0, 1, 3};
  for (int i = 1; i <= 10; ++i) observer.Push(Finding(i, "bound name"), order);
  // The folding takes some out, as notes of their cause.
  auto& found = observer.found();
  found.erase(found.begin(), found.begin() + 4);
  observer.Push(Finding(7, "bound name"), order);  // still there
  observer.Push(Finding(2, "bound name"), order);  // taken out: told again
  ASSERT_EQ(found.size(), 7u);
  EXPECT_EQ(found.back().diagnostic.location.line, 2);
}

}  // namespace
