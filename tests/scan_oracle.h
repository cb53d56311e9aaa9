// The C library's formatted input as the oracle of the definition line scan,
// for the differential test and the fuzzer: sscanf reads the line with
//   "%63s %15s %15s %15s %d %d %63s %63s %63s"
// and every way of the library's scan must read as many tokens and the same
// ones. Numbers outside the 32-bit range are excepted: the scanner saturates,
// and the C library's answer for them is its own.

#ifndef FYL_TESTS_SCAN_ORACLE_H_
#define FYL_TESTS_SCAN_ORACLE_H_

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "reader/line_reader.h"
#include "reader/scan_paths.h"
#include "reader/token_scanner.h"

namespace fyl_test {

// The nine tokens of one definition line as a scan left them.
struct ScannedFields {
  int count = 0;
  char name[fyl::kNameSize] = {};
  char flagToken[fyl::kWordSize] = {};
  fyl::DefinitionRow row = {};
};

inline ScannedFields ScanWithSscanf(const std::string& line) {
  ScannedFields f;
  f.count = sscanf(line.c_str(), "%63s %15s %15s %15s %d %d %63s %63s %63s", f.name,
                   f.row.valueType, f.row.valueClass, f.flagToken, &f.row.length,
                   &f.row.precision, f.row.text1, f.row.text2, f.row.text3);
  if (f.count < 0) f.count = 0;
  return f;
}

namespace scan_oracle_detail {

// One way of the library's scan into buffers of exactly their sizes, so that
// an overrun of them is a sanitizer report: with a report; plain, with the
// line alone in memory; plain, in place, with bytes that are no whitespace
// behind the line, as many as the line reader's buffers have.
enum Way { kReported, kPlain, kInPlace };

inline std::string Check(const std::string& line, const ScannedFields& want, Way way) {
  std::unique_ptr<char[]> name(new char[fyl::kNameSize]());
  std::unique_ptr<char[]> flagToken(new char[fyl::kWordSize]());
  std::unique_ptr<fyl::DefinitionRow> row(new fyl::DefinitionRow());
  int got;
  if (way == kReported) {
    fyl::DefinitionScan report;
    got = fyl::ScanDefinitionLine(line.data(), line.size(), name.get(), row.get(),
                                  flagToken.get(), &report);
    if (report.count != got) return "the report counts another number of tokens";
  } else if (way == kPlain) {
    std::unique_ptr<char[]> alone(new char[line.size() + 1]);
    memcpy(alone.get(), line.data(), line.size());
    got = fyl::ScanDefinitionLine(alone.get(), line.size(), name.get(), row.get(),
                                  flagToken.get(), nullptr, alone.get() + line.size());
  } else {
    const size_t slack = fyl::kReadSlack;
    std::unique_ptr<char[]> padded(new char[line.size() + slack]);
    memcpy(padded.get(), line.data(), line.size());
    memset(padded.get() + line.size(), 'x', slack);
    got = fyl::ScanDefinitionLine(padded.get(), line.size(), name.get(), row.get(),
                                  flagToken.get(), nullptr,
                                  padded.get() + line.size() + slack);
  }
  if (got != want.count) {
    return "tokens read " + std::to_string(got) + ", not " + std::to_string(want.count);
  }
  // Every text has its terminator inside its column: the row's columns sit
  // side by side, where a sanitizer sees no overrun.
  const struct {
    const char* what;
    const char* text;
    size_t size;
  } columns[] = {
      {"valueType", row->valueType, sizeof row->valueType},
      {"valueClass", row->valueClass, sizeof row->valueClass},
      {"text1", row->text1, sizeof row->text1},
      {"text2", row->text2, sizeof row->text2},
      {"text3", row->text3, sizeof row->text3},
  };
  for (const auto& c : columns) {
    if (strnlen(c.text, c.size) >= c.size) return std::string(c.what) + " overran";
  }

  const char* wantTexts[] = {
      want.name, want.row.valueType, want.row.valueClass, want.flagToken, nullptr,
      nullptr,   want.row.text1,     want.row.text2,      want.row.text3};
  const char* gotTexts[] = {name.get(),      row->valueType, row->valueClass,
                            flagToken.get(), nullptr,        nullptr,
                            row->text1,      row->text2,     row->text3};
  const int32_t wantNumbers[] = {0, 0, 0, 0, want.row.length, want.row.precision};
  const int32_t gotNumbers[] = {0, 0, 0, 0, row->length, row->precision};
  for (int i = 0; i < got; ++i) {
    const std::string token = "token " + std::to_string(i + 1) + " is ";
    if (wantTexts[i] != nullptr) {
      if (strcmp(wantTexts[i], gotTexts[i]) != 0) {
        return token + "\"" + gotTexts[i] + "\", not \"" + wantTexts[i] + "\"";
      }
      continue;
    }
    const int32_t number = gotNumbers[i];
    if (number != INT32_MAX && number != INT32_MIN && number != wantNumbers[i]) {
      return token + std::to_string(number) + ", not " + std::to_string(wantNumbers[i]);
    }
  }
  return "";
}

}  // namespace scan_oracle_detail

// The scan paths this build has on this processor (scan_paths.h).
inline std::vector<fyl::ScanPath> ScanPaths() {
  std::vector<fyl::ScanPath> paths;
  for (int p = 0; p < fyl::kScanPathCount; ++p) {
    if (fyl::HasScanPath(static_cast<fyl::ScanPath>(p))) {
      paths.push_back(static_cast<fyl::ScanPath>(p));
    }
  }
  return paths;
}

inline const char* ScanPathName(fyl::ScanPath path) {
  static const char* const kNames[fyl::kScanPathCount] = {"bytewise", "sse2", "avx2"};
  return kNames[path];
}

// How the library's scans of `line` differ from sscanf's, the first
// difference of each way that has one, or "" when all agree. The ways:
// ScanDefinitionLine with a report, and plain, alone in memory and in place,
// by each scan path this build has (forced with SetScanPathForTesting, then
// left to the library's choice again). `line` holds no zero byte, as no line
// of the line reader does.
inline std::string DefinitionScanDisagreement(const std::string& line) {
  namespace d = scan_oracle_detail;
  const ScannedFields want = ScanWithSscanf(line);
  std::string out;
  auto check = [&](const std::string& way, const std::string& difference) {
    if (!difference.empty()) out += (out.empty() ? "" : "; ") + way + ": " + difference;
  };
  check("reported", d::Check(line, want, d::kReported));
  for (fyl::ScanPath path : ScanPaths()) {
    fyl::SetScanPathForTesting(path);
    check(std::string(ScanPathName(path)) + " plain", d::Check(line, want, d::kPlain));
    check(std::string(ScanPathName(path)) + " in place",
          d::Check(line, want, d::kInPlace));
  }
  fyl::SetScanPathForTesting(fyl::kScanPathCount);
  return out;
}

}  // namespace fyl_test

#endif  // FYL_TESTS_SCAN_ORACLE_H_
