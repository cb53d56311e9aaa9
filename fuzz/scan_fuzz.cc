// scan_fuzz: the library's scanners against the C library's formatted input
// on one line, the way the format defines them:
//   ScanDefinitionLine  "%63s %15s %15s %15s %d %d %63s %63s %63s", every
//                       way of it (tests/scan_oracle.h)
//   ScanBindingLine     "%63[^=]%c%[^\n]", where the name fits
//   TakeIncludePath     "[INCLUDE %[^]]", on "[INCLUDE " and the input
// The line is the input up to its first zero byte (the line reader never
// hands out one), and for the last two up to its first line feed. Any
// disagreement aborts with the line printed.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "reader/binding_line.h"
#include "reader/definition_file_reader.h"
#include "reader/line_reader.h"
#include "reader/token_scanner.h"
#include "scan_oracle.h"

namespace {

std::string gLine;  // the line being compared, for the report

[[noreturn]] void Fail(const char* scanner, const std::string& what) {
  fprintf(stderr, "\nscan_fuzz: %s disagrees with sscanf: %s\nline (%zu bytes): \"",
          scanner, what.c_str(), gLine.size());
  for (unsigned char c : gLine) {
    if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
      fputc(c, stderr);
    } else {
      fprintf(stderr, "\\x%02x", c);
    }
  }
  fputs("\"\n", stderr);
  abort();
}

bool IsCSpace(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

void CompareDefinitionLine(const std::string& line) {
  gLine = line;
  const std::string difference = fyl_test::DefinitionScanDisagreement(line);
  if (!difference.empty()) Fail("ScanDefinitionLine", difference);
}

fyl::Line LineOf(const std::string& text, bool newline) {
  fyl::Line line;
  line.text = text.data();
  line.length = text.size();
  line.newline = newline;
  line.number = 1;
  return line;
}

void CompareBindingLine(const std::string& text) {
  gLine = text;
  size_t equals = text.find('=');
  // Past 63 characters the C library's name ends where the scanner's does not.
  bool fits = equals == std::string::npos ? text.size() <= 63 : equals <= 63;
  if (!fits) return;

  char name[64] = {}, separator = 0;
  std::vector<char> items(text.size() + 1);
  int n = sscanf(text.c_str(), "%63[^=]%c%[^\n]", name, &separator, items.data());
  fyl::BindingLine binding;
  bool scanned = fyl::ScanBindingLine(LineOf(text, false), &binding);
  if (scanned != (n == 3)) {
    Fail("ScanBindingLine", scanned ? "a binding where sscanf sees none"
                                    : "no binding where sscanf sees one");
  }
  if (!scanned) return;
  if (binding.nameTooLong) Fail("ScanBindingLine", "a fitting name is too long");
  std::string wantName = name;
  while (wantName.size() > 1 && IsCSpace(static_cast<unsigned char>(wantName.back()))) {
    wantName.pop_back();
  }
  if (wantName != binding.name) {
    Fail("ScanBindingLine",
         "the name is \"" + std::string(binding.name) + "\", not \"" + wantName + "\"");
  }
  std::string wantItems = items.data();
  size_t first = 0;
  while (first < wantItems.size() &&
         IsCSpace(static_cast<unsigned char>(wantItems[first]))) {
    ++first;
  }
  wantItems.erase(0, first);
  std::string gotItems(binding.items, binding.itemsEnd);
  if (gotItems != wantItems) {
    Fail("ScanBindingLine",
         "the items are \"" + gotItems + "\", not \"" + wantItems + "\"");
  }
}

void CompareIncludePath(const std::string& text, bool newline) {
  gLine = text + (newline ? "\n" : "");
  std::vector<char> want(gLine.size() + 1);
  int n = sscanf(gLine.c_str(), "[INCLUDE %[^]]", want.data());
  char got[fyl::kLineBufferSize];
  bool taken = fyl::TakeIncludePath(LineOf(text, newline), got);
  if (taken != (n == 1)) {
    Fail("TakeIncludePath",
         taken ? "a path where sscanf sees none" : "no path where sscanf sees one");
  }
  if (taken && strcmp(got, want.data()) != 0) {
    Fail("TakeIncludePath",
         "the path is \"" + std::string(got) + "\", not \"" + want.data() + "\"");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  input = input.c_str();  // a line holds no zero byte
  if (input.size() > fyl::kMaxLineLength - 1) input.resize(fyl::kMaxLineLength - 1);
  CompareDefinitionLine(input);

  std::string line = input.substr(0, input.find('\n'));
  CompareBindingLine(line);

  // An include line is at most a line long, its newline counted.
  std::string include = "[INCLUDE " + line;
  if (include.size() > fyl::kMaxLineLength - 1) include.resize(fyl::kMaxLineLength - 1);
  CompareIncludePath(include, false);
  CompareIncludePath(include, true);
  return 0;
}
