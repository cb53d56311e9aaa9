// The table of where each row was last defined, and whether its last
// definition gave it a value type: what the check of the bound names asks in
// place of the store, one name at a time or in batches.

#include "analysis/defined_places.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fyl_tool::DefinedPlaces;

TEST(DefinedPlacesTest, TellsTheLastDefinitionsValueTypeAlone) {
  DefinedPlaces places;
  EXPECT_FALSE(places.Typed("Pump.Flow"));  // nothing defined yet
  struct Step {
    const char* name;
    bool typed;
    int line;
    int before;  // the line it was defined at before, 0 for none
  };
  const Step steps[] = {
      {"Pump.Flow", true, 1, 0},   {"Pump.Flow#raw", false, 2, 0},
      {"Tank.Level", false, 3, 0}, {"Tank.Level", true, 4, 3},
      {"Pump.Flow", false, 5, 1},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(places.Define(step.name, {0, step.line}, step.typed).line, step.before)
        << step.name;
  }
  const struct {
    const char* name;
    bool typed;
  } expected[] = {{"Pump.Flow", false}, {"Pump.Flow#raw", false},
                  {"Tank.Level", true}, {"Tank.Level#raw", false},
                  {"Pump.Flo", false},  {"", false}};
  std::vector<std::string_view> names;
  for (const auto& e : expected) {
    EXPECT_EQ(places.Typed(e.name), e.typed) << e.name;
    names.push_back(e.name);
  }
  EXPECT_EQ(places.TypedNames(), std::vector<std::string_view>{"Tank.Level"});
  bool typed[6] = {};
  places.Typed(names.data(), names.size(), typed);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(typed[i], expected[i].typed) << i;
}

TEST(DefinedPlacesTest, ABatchAnswersAsSingleLookupsDo) {
  DefinedPlaces places;
  std::vector<std::string> defined, asked;
  for (int i = 0; i < 3000; ++i) {
    defined.push_back("Site" + std::to_string(i % 30) + ".Pump" + std::to_string(i));
    places.Define(defined.back(), {0, i + 1}, i % 4 != 0);
  }
  for (int i = 0; i < 1000; ++i) {
    asked.push_back(i % 2 == 0 ? defined[(i * 7) % defined.size()]
                               : "Site1.Valve" + std::to_string(i));
  }
  std::vector<std::string_view> views(asked.begin(), asked.end());
  // More names than one batch holds, and a count that is not a multiple.
  std::unique_ptr<bool[]> typed(new bool[views.size()]());
  places.Typed(views.data(), views.size(), typed.get());
  for (size_t i = 0; i < views.size(); ++i) {
    EXPECT_EQ(typed[i], places.Typed(views[i])) << views[i];
  }
  std::vector<std::string_view> listed = places.TypedNames();
  EXPECT_EQ(listed.size(), 2250u);
  EXPECT_EQ(listed.front(), defined[1]);  // in the order first defined
}

}  // namespace
