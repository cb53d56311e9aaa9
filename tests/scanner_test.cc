// The token scanner against the C library's formatted input, field by field,
// on generated lines and on hand-picked nasty ones.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "reader/binding_line.h"
#include "reader/definition_file_reader.h"
#include "reader/token_scanner.h"
#include "scan_oracle.h"

namespace {

void ExpectSameFields(const std::string& line) {
  EXPECT_EQ(fyl_test::DefinitionScanDisagreement(line), "") << "line: \"" << line << "\"";
}

TEST(DefinitionScan, AgreesWithFormattedInputOnNastyLines) {
  const std::vector<std::string> lines = {
      "",
      " \t\v\f\r\n",
      "A",
      "A FLOAT",
      "  A\tFLOAT C FALSE 10 3 u v w trailing words",
      "A FLOAT C D 12abc 3",
      "A FLOAT C D 12-5 7 x",
      "A FLOAT C D +7 -8 x y z",
      "A FLOAT C D + 8",
      "A FLOAT C D - 8",
      "A FLOAT C D -",
      "A FLOAT C D 0008 -0 a",
      "A FLOAT C D x 1",
      "A 12345678901234567890 C D 1 2",
      "A FLOAT 123456789012345678 1 2 3",
      std::string(70, 'N') + " FLOAT",
      std::string(63, 'N') + " " + std::string(15, 'T') + " " + std::string(16, 'C'),
      "A FLOAT C D 1 2 " + std::string(200, 'x') + " y",
      "A\x01 FLOAT\xff\x80 C",
      "A FLOAT C D 2147483647 -2147483648 x",
      "A#x#y FLOAT",
      "#x FLOAT",
      // The longest line there is, its last token running to the end of the text.
      std::string(fyl::kMaxLineLength - 17, '\t') + "A B C D 1 2 x y z",
      "A B C D 1 2 x y " + std::string(fyl::kMaxLineLength - 16, 'z'),
  };
  for (const std::string& line : lines) ExpectSameFields(line);
}

// Lines of random tokens from an alphabet that stresses each rule: signs,
// digits, runs longer than the widths, every kind of whitespace.
std::string RandomLine(std::mt19937& random) {
  static const char kSpaces[] = " \t\v\f\r";
  static const char kChars[] = "AB.#_+-0123456789xyzF\x7f\xe4";
  std::string line;
  std::uniform_int_distribution<int> tokens(0, 11), spaces(0, 3), kind(0, 9);
  int count = tokens(random);
  if (spaces(random) == 0) line += ' ';
  for (int t = 0; t < count; ++t) {
    if (t > 0) {
      int n = 1 + spaces(random);
      for (int i = 0; i < n; ++i) line += kSpaces[random() % 5];
    }
    int k = kind(random);
    if (k < 4) {  // a number, sometimes with a tail
      if (random() % 3 == 0) line += (random() % 2) ? '-' : '+';
      int digits = 1 + random() % 9;
      for (int i = 0; i < digits; ++i) line += static_cast<char>('0' + random() % 10);
      if (random() % 4 == 0) line += "ab";
    } else {
      int length = k == 9 ? 10 + random() % 80 : 1 + random() % 12;
      for (int i = 0; i < length; ++i) line += kChars[random() % (sizeof kChars - 1)];
    }
  }
  if (random() % 2) line += '\n';
  return line;
}

TEST(DefinitionScan, AgreesWithFormattedInputOnGeneratedLines) {
  std::mt19937 random(20261222);
  for (int i = 0; i < 200000; ++i) {
    ExpectSameFields(RandomLine(random));
    if (HasFailure()) return;
  }
}

TEST(DefinitionScan, NumbersOutsideTheRangeSaturate) {
  struct Case {
    const char* line;
    int length, precision;
  } cases[] = {
      {"A B C D 2147483648 -2147483649", INT32_MAX, INT32_MIN},
      {"A B C D 99999999999999999999999 -99999999999999999999", INT32_MAX, INT32_MIN},
      {"A B C D 2147483647 -2147483648", INT32_MAX, INT32_MIN},
      {"A B C D 000000000000000000001 -0", 1, 0},
  };
  for (const Case& c : cases) {
    char name[fyl::kNameSize], flagToken[fyl::kWordSize];
    fyl::DefinitionRow row = {};
    EXPECT_EQ(fyl::ScanDefinitionLine(c.line, std::strlen(c.line), name, &row, flagToken),
              6)
        << c.line;
    EXPECT_EQ(row.length, c.length) << c.line;
    EXPECT_EQ(row.precision, c.precision) << c.line;
  }
}

fyl::Line LineOf(const std::string& text) {
  fyl::Line line;
  line.text = text.data();
  line.newline = !text.empty() && text.back() == '\n';
  line.length = text.size() - (line.newline ? 1 : 0);
  line.number = 1;
  return line;
}

TEST(IncludePath, AgreesWithFormattedInput) {
  const std::vector<std::string> lines = {
      "[INCLUDE a.fyl]",        "[INCLUDE a.fyl]\n", "[INCLUDE    \t a b.fyl ]x",
      "[INCLUDE a.fyl\n",       "[INCLUDE a.fyl",    "[INCLUDE ]",
      "[INCLUDE    ]\n",        "[INCLUDE \n",       "[INCLUDE ",
      "[INCLUDE \\dir\\x.fyl]", "[INCLUDE x]y]",     "[INCLUDE  \x01]",
  };
  for (const std::string& text : lines) {
    char expected[2048] = {};
    int n = std::sscanf(text.c_str(), "[INCLUDE %2047[^]]", expected);
    char got[2048] = {};
    bool taken = fyl::TakeIncludePath(LineOf(text), got);
    EXPECT_EQ(taken, n == 1) << text;
    if (n == 1) {
      EXPECT_STREQ(got, expected) << text;
    }
  }
}

std::string Trimmed(std::string name) {
  while (name.size() > 1 && std::isspace(static_cast<unsigned char>(name.back())))
    name.pop_back();
  return name;
}

TEST(BindingLineScan, AgreesWithFormattedInputWhereTheNameFits) {
  std::vector<std::string> lines = {
      "PLANT = A, B", "  B =X", "=X",       "B=",   "B =  ",   "no separator",
      "B= \t X",      "B==X",   "B\t\t= X", " = X", "B=\"Q\"",
  };
  std::mt19937 random(7);
  static const char kChars[] = "AB =,\" \t#[].";
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    int length = random() % 30;
    for (int j = 0; j < length; ++j) line += kChars[random() % (sizeof kChars - 1)];
    lines.push_back(line);
  }
  for (const std::string& text : lines) {
    char name[64] = {}, items[2048] = {}, separator = 0;
    int n = std::sscanf(text.c_str(), "%63[^=]%c%2047[^\n]", name, &separator, items);
    fyl::BindingLine binding;
    bool scanned = fyl::ScanBindingLine(LineOf(text), &binding);
    ASSERT_EQ(scanned, n == 3) << text;
    if (!scanned) continue;
    EXPECT_EQ(std::string(binding.name), Trimmed(name)) << text;
    std::string rest = items;
    rest.erase(0, rest.find_first_not_of(" \t\n\v\f\r") == std::string::npos
                      ? rest.size()
                      : rest.find_first_not_of(" \t\n\v\f\r"));
    EXPECT_EQ(std::string(binding.items, binding.itemsEnd), rest) << text;
    EXPECT_FALSE(binding.nameTooLong);
  }
}

TEST(BindingLineScan, ANameTooLongStillEndsAtTheFirstEquals) {
  std::string text = std::string(70, 'N') + "=A,B";
  fyl::BindingLine binding;
  ASSERT_TRUE(fyl::ScanBindingLine(LineOf(text), &binding));
  EXPECT_TRUE(binding.nameTooLong);
  EXPECT_EQ(std::string(binding.items, binding.itemsEnd), "A,B");
  EXPECT_FALSE(fyl::ScanBindingLine(LineOf(std::string(70, 'N')), &binding));
}

std::vector<std::string> Items(const std::string& list) {
  std::vector<std::string> out;
  fyl::ItemScanner scanner(list.data(), list.data() + list.size());
  const char* text;
  size_t length;
  bool quoted;
  while (scanner.Next(&text, &length, &quoted)) {
    out.push_back((quoted ? "q:" : "") + std::string(text, length));
  }
  return out;
}

TEST(ItemList, SplitsAtCommasAndQuotes) {
  struct Case {
    const char* list;
    std::vector<std::string> items;
  } cases[] = {
      {"A, B,C", {"A", "B", "C"}},
      {"A B, C ", {"A B", "C "}},
      {"A, \"Q\", B", {"A", "q:Q", "B"}},
      {"A, \" Q\", B", {"A", "Q", "B"}},
      {"A,,, B", {"A", "B"}},
      {"\"Q\", A", {}},
      {", A", {}},
      {"A, \"Q, R\", B", {"A", "q:Q, R", "B"}},
      {"A, \"Q", {"A", "q:Q"}},
      {"A\"B\"C", {"A", "q:B", "C"}},
      {"A,", {"A"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Items(c.list), c.items) << c.list;
}

TEST(ItemList, BracketStripping) {
  struct Case {
    const char* item;
    const char* name;
  } cases[] = {
      {"A[1].B", "A.B"},     {"[x].B", "B"},     {"A.[x].B", "A.B"},
      {"A[x[y]z]B", "Az]B"}, {"A[x", "A"},       {"..A[1]", "A"},
      {"A[1].", "A."},       {"A[1]..B", "A.B"}, {"[x]", ""},
  };
  for (const Case& c : cases) {
    char out[64];
    size_t length = fyl::StripBrackets(c.item, std::strlen(c.item), out);
    EXPECT_STREQ(out, c.name) << c.item;
    EXPECT_EQ(length, std::strlen(c.name));
  }
}

}  // namespace
