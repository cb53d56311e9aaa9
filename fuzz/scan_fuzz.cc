// scan_fuzz: the library's scanners against the C library's formatted input
// on one line, the way the format defines them:
//   ScanDefinitionLine  "%63s %15s %15s %15s %d %d %63s %63s %63s"
//                       (numbers outside the 32-bit range excepted: the
//                       scanner saturates, the C library's answer is its own)
//   ScanBindingLine     "%63[^=]%c%[^\n]", where the name fits
//   TakeIncludePath     "[INCLUDE %[^]]", on "[INCLUDE " and the input
// The line is the input up to its first zero byte (the line reader never
// hands out one), and for the last two up to its first line feed. Any
// disagreement aborts with the line printed.

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "reader/binding_line.h"
#include "reader/definition_file_reader.h"
#include "reader/line_reader.h"
#include "reader/token_scanner.h"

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

// Every text the scanner writes has its terminator inside its width: the
// row's columns sit side by side, where a sanitizer sees no overrun.
void CheckTerminated(const char* text, size_t size, const char* what) {
  if (strnlen(text, size) >= size)
    Fail("ScanDefinitionLine", std::string(what) + " overran");
}

void CompareDefinitionLine(const std::string& line) {
  gLine = line;
  char name[64] = {}, valueType[16] = {}, valueClass[16] = {}, token4[16] = {};
  char text1[64] = {}, text2[64] = {}, text3[64] = {};
  int length = 0, precision = 0;
  int expected =
      sscanf(line.c_str(), "%63s %15s %15s %15s %d %d %63s %63s %63s", name, valueType,
             valueClass, token4, &length, &precision, text1, text2, text3);
  if (expected < 0) expected = 0;

  // Exactly sized buffers, so that an overrun of them is a sanitizer report.
  std::unique_ptr<char[]> gotName(new char[64]()), gotToken4(new char[16]());
  std::unique_ptr<fyl::DefinitionRow> row(new fyl::DefinitionRow());
  int got = fyl::ScanDefinitionLine(line.data(), line.size(), gotName.get(), row.get(),
                                    gotToken4.get());
  if (got != expected) {
    Fail("ScanDefinitionLine",
         "tokens read " + std::to_string(got) + ", not " + std::to_string(expected));
  }
  CheckTerminated(row->valueType, sizeof row->valueType, "valueType");
  CheckTerminated(row->valueClass, sizeof row->valueClass, "valueClass");
  CheckTerminated(row->text1, sizeof row->text1, "text1");
  CheckTerminated(row->text2, sizeof row->text2, "text2");
  CheckTerminated(row->text3, sizeof row->text3, "text3");

  const char* wantTexts[] = {name, valueType, valueClass, token4};
  const char* gotTexts[] = {gotName.get(), row->valueType, row->valueClass,
                            gotToken4.get()};
  for (int i = 0; i < 4 && i < got; ++i) {
    if (strcmp(wantTexts[i], gotTexts[i]) != 0) {
      Fail("ScanDefinitionLine", "token " + std::to_string(i + 1) + " is \"" +
                                     gotTexts[i] + "\", not \"" + wantTexts[i] + "\"");
    }
  }
  auto saturated = [](int32_t v) { return v == INT32_MAX || v == INT32_MIN; };
  if (got > 4 && !saturated(row->length) && row->length != length) {
    Fail("ScanDefinitionLine",
         "token 5 is " + std::to_string(row->length) + ", not " + std::to_string(length));
  }
  if (got > 5 && !saturated(row->precision) && row->precision != precision) {
    Fail("ScanDefinitionLine", "token 6 is " + std::to_string(row->precision) + ", not " +
                                   std::to_string(precision));
  }
  const char* wantMore[] = {text1, text2, text3};
  const char* gotMore[] = {row->text1, row->text2, row->text3};
  for (int i = 6; i < got; ++i) {
    if (strcmp(wantMore[i - 6], gotMore[i - 6]) != 0) {
      Fail("ScanDefinitionLine", "token " + std::to_string(i + 1) + " is \"" +
                                     gotMore[i - 6] + "\", not \"" + wantMore[i - 6] +
                                     "\"");
    }
  }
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
