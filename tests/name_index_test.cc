// The suggestion index of `fyl check`: the same answer as a comparison with
// every name (Closest, the oracle), and a search whose work stays the same
// when there are a hundred times as many names, also where every near name
// differs from the word in its numbers.

#include "analysis/name_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/check_kinds.h"

namespace {

using fyl_tool::NameIndex;

// Plant-like dotted names, as the generated benchmark files hold them.
std::vector<std::string> PlantNames(size_t count) {
  static const char* const kEquipment[] = {"Boiler", "Pump",  "Valve", "Tank",
                                           "Motor",  "Mixer", "Kiln",  "Silo"};
  static const char* const kMeasures[] = {"Temp",  "Flow",  "Level", "Speed",
                                          "State", "Alarm", "Power", "Count"};
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    char name[96];
    std::snprintf(name, sizeof name, "Site%02zu.Line%zu.%s%05zu.%s%s", i % 30, i % 12,
                  kEquipment[i % 8], i, kMeasures[(i / 8) % 8],
                  i % 10 == 0 ? "#raw" : "");
    names.push_back(name);
  }
  return names;
}

// `name` with one slip: a byte changed, dropped, doubled, or two swapped.
std::string Slip(const std::string& name, std::mt19937& random) {
  std::string slipped = name;
  size_t at = random() % (name.size() - 1);
  switch (random() % 4) {
    case 0:
      slipped[at] = slipped[at] == 'q' ? 'z' : 'q';
      break;
    case 1:
      slipped.erase(at, 1);
      break;
    case 2:
      slipped.insert(at, 1, slipped[at]);
      break;
    default:
      std::swap(slipped[at], slipped[at + 1]);
      break;
  }
  return slipped;
}

std::string RandomWord(std::mt19937& random, const std::string& alphabet,
                       size_t longest) {
  std::string word(1 + random() % longest, ' ');
  for (char& c : word) c = alphabet[random() % alphabet.size()];
  return word;
}

TEST(NameIndexTest, AnswersAsClosestDoes) {
  struct Case {
    std::vector<std::string> names;
    std::string word;
  };
  const std::vector<Case> cases = {
      // The fixtures' suggestions: a swap, and a variant too many.
      {{"Line20.Boiler.Temp", "Line3.Pump.Flow", "Line3.Pump.Flaw"},
       "Line20.Boiler.Tmep"},
      {{"Line20.Boiler.Temp", "Line3.Pump.Flow"}, "Line3.Pump.Flow#raw"},
      {{"PLANT", "SERVICE", "ARCHIVE"}, "SERVCE"},
      // Ties go to the least in byte order, whichever search finds them.
      {{"abd", "abc", "abe"}, "abx"},
      {{"Tank.B", "Tank.A"}, "Tank.C"},
      {{"x\xC3\xA9", "xz", "x\x7F"}, "xy"},
      // The word itself is never its own suggestion; the next closest is.
      {{"Pump.Flow", "Pump.Flaw"}, "Pump.Flow"},
      // Nothing within a slip: one edit in three characters.
      {{"Boiler.Temp"}, "Mixer.Speed"},
      {{"ab"}, "xy"},
      {{"a"}, "b"},
      {{}, "anything"},
      {{"", "a"}, "b"},
      // A prefix of the word, and the word a prefix of a name.
      {{"Pump", "Pump.Flow.Avg"}, "Pump.Flow"},
  };
  for (const Case& c : cases) {
    NameIndex index(c.names);
    EXPECT_EQ(index.Closest(c.word), fyl_tool::Closest(c.word, c.names)) << c.word;
  }
}

TEST(NameIndexTest, AgreesWithClosestOnRandomNames) {
  std::mt19937 random(20260101);
  // A small alphabet makes many names close to each other and many ties.
  for (const std::string& alphabet :
       {std::string("ab."), std::string("abc.#"), std::string("aAzZ09.\x80\xFF")}) {
    for (int round = 0; round < 40; ++round) {
      std::vector<std::string> names;
      size_t count = 1 + random() % 60;
      for (size_t i = 0; i < count; ++i) names.push_back(RandomWord(random, alphabet, 9));
      names.push_back(names[random() % names.size()]);  // a repeat
      NameIndex index(names);
      for (int query = 0; query < 30; ++query) {
        std::string word = query % 2 == 0 && names[query % names.size()].size() > 1
                               ? Slip(names[query % names.size()], random)
                               : RandomWord(random, alphabet, 12);
        ASSERT_EQ(index.Closest(word), fyl_tool::Closest(word, names))
            << "word '" << word << "' among " << names.size() << " names";
        // Among the names a test takes: those a comparison with each of them
        // that passes it gives, however many closer ones it refuses.
        const char refused = alphabet[query % alphabet.size()];
        auto accept = [refused](std::string_view name) {
          return name.find(refused) == std::string_view::npos;
        };
        std::vector<std::string> taken;
        for (const std::string& name : names) {
          if (accept(name)) taken.push_back(name);
        }
        ASSERT_EQ(index.Closest(word, accept), fyl_tool::Closest(word, taken))
            << "word '" << word << "' among the names without '" << refused << "'";
      }
    }
  }
}

// Whether `name` is one a search among the names of the word's form looks
// at: the word's digits in its order, and no '#' unless the word has one.
bool OfTheForm(std::string_view word, std::string_view name) {
  auto digits = [](std::string_view text) {
    std::string kept;
    for (char c : text) {
      if (c >= '0' && c <= '9') kept += c;
    }
    return kept;
  };
  return digits(word) == digits(name) && (word.find('#') != std::string_view::npos ||
                                          name.find('#') == std::string_view::npos);
}

// Closest among the names that `accept` takes, as a search within `most`
// edits answers.
std::string ClosestWithin(const std::string& word, const std::vector<std::string>& taken,
                          size_t most) {
  std::string closest = fyl_tool::Closest(word, taken);
  return fyl_tool::EditDistance(word, closest) <= most ? closest : "";
}

TEST(NameIndexTest, AmongTheWordsFormAgreesWithClosestOfThose) {
  using Among = NameIndex::Among;
  std::mt19937 random(20260102);
  // Few letters and digits, so that many names are close and many of those
  // differ from the word only in a digit or a '#'.
  for (const std::string& alphabet :
       {std::string("a1.#"), std::string("ab01.#"), std::string("aZ9\x80.#123")}) {
    for (int round = 0; round < 40; ++round) {
      std::vector<std::string> names;
      size_t count = 1 + random() % 60;
      for (size_t i = 0; i < count; ++i) names.push_back(RandomWord(random, alphabet, 9));
      NameIndex index(names);
      for (int query = 0; query < 30; ++query) {
        std::string word = query % 2 == 0 && names[query % names.size()].size() > 1
                               ? Slip(names[query % names.size()], random)
                               : RandomWord(random, alphabet, 12);
        const char refused = alphabet[query % alphabet.size()];
        auto accept = [refused](std::string_view name) {
          return name.find(refused) == std::string_view::npos;
        };
        std::vector<std::string> taken;
        for (const std::string& name : names) {
          if (OfTheForm(word, name) && accept(name)) taken.push_back(name);
        }
        for (size_t most : {size_t{1}, size_t{2}, SIZE_MAX}) {
          ASSERT_EQ(index.Closest(word, accept, most, Among::kSameForm),
                    ClosestWithin(word, taken, most))
              << "word '" << word << "' within " << most << " among the names of its "
              << "form without '" << refused << "'";
        }
      }
    }
  }
}

TEST(NameIndexTest, AgreesWithClosestOnPlantNames) {
  std::mt19937 random(7);
  std::vector<std::string> names = PlantNames(2000);
  NameIndex index(names);
  for (int query = 0; query < 60; ++query) {
    std::string word = Slip(names[random() % names.size()], random);
    if (query % 3 == 0) word = word.substr(word.find('.') + 1);  // a shorter form
    if (query % 5 == 0) word = "Hall9.Crane" + std::to_string(query) + ".Noise";
    ASSERT_EQ(index.Closest(word), fyl_tool::Closest(word, names)) << word;
  }
}

// The rows of the edit-distance table one suggestion costs, for each slip of
// the same names, among `count` names.
std::vector<size_t> RowsPerSuggestion(size_t count) {
  std::vector<std::string> names = PlantNames(count);
  NameIndex index(names);
  std::mt19937 random(11);
  std::vector<size_t> rows;
  for (size_t i = 0; i < 200; ++i) {
    std::string slipped = Slip(names[(i * 37) % 1000], random);
    size_t before = index.rows();
    std::string answer = index.Closest(slipped);
    EXPECT_FALSE(answer.empty()) << slipped;
    rows.push_back(index.rows() - before);
  }
  return rows;
}

// The rows one search costs among `count` plant names, for words whose
// near names all have other numbers (a name with its first number changed:
// no name has the word's digits), among the names of the word's form; and
// whether each answer is Closest's among those.
std::vector<size_t> RowsAmongOtherNumbers(size_t count, bool* agrees) {
  std::vector<std::string> names = PlantNames(count);
  NameIndex index(names);
  std::vector<size_t> rows;
  *agrees = true;
  for (size_t i = 0; i < 40; ++i) {
    std::string word = names[(i * 37) % 1000];
    if (i % 4 == 0) word = word.substr(word.find('.') + 1);  // a shorter form
    char& digit = word[word.find_first_of("0123456789")];
    digit = digit == '9' ? '0' : static_cast<char>(digit + 1);
    std::vector<std::string> taken;
    for (const std::string& name : names) {
      if (OfTheForm(word, name)) taken.push_back(name);
    }
    size_t before = index.rows();
    std::string answer = index.Closest(
        word, [&](std::string_view name) { return OfTheForm(word, name); }, SIZE_MAX,
        NameIndex::Among::kSameForm);
    rows.push_back(index.rows() - before);
    *agrees = *agrees && answer == fyl_tool::Closest(word, taken);
  }
  return rows;
}

TEST(NameIndexTest, ASearchAmongTheWordsFormPassesOverOtherNumbers) {
  bool agrees = false;
  std::vector<size_t> few = RowsAmongOtherNumbers(1000, &agrees);
  EXPECT_TRUE(agrees);
  std::vector<size_t> many = RowsAmongOtherNumbers(100000, &agrees);
  EXPECT_TRUE(agrees);
  size_t mostFew = *std::max_element(few.begin(), few.end());
  size_t mostMany = *std::max_element(many.begin(), many.end());
  // A search that looked at every name it refuses would walk all of them
  // within the slip limit, more the more there are: some 600 000 rows among
  // 100 000 names. Those of the word's digits are a few dozen rows away.
  EXPECT_LE(mostMany, 2 * mostFew);
  EXPECT_LE(mostMany, 500u);
}

TEST(NameIndexTest, ASuggestionsWorkDoesNotGrowWithTheNames) {
  std::vector<size_t> few = RowsPerSuggestion(1000);
  std::vector<size_t> many = RowsPerSuggestion(100000);
  size_t mostFew = *std::max_element(few.begin(), few.end());
  size_t mostMany = *std::max_element(many.begin(), many.end());
  size_t totalFew = 0, totalMany = 0;
  for (size_t i = 0; i < few.size(); ++i) {
    totalFew += few[i];
    totalMany += many[i];
  }
  // A comparison with every one of 100 000 names of some 25 bytes costs
  // 2 500 000 rows; a slip is found with a few hundred, as among 1 000.
  EXPECT_LE(mostMany, 4000u);
  EXPECT_LE(totalMany, 2 * totalFew);
  EXPECT_LE(mostMany, 2 * mostFew);
}

}  // namespace
