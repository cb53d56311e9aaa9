// The JSON text the server writes for its large answers by itself: the same
// bytes as nlohmann's dump of the same value, strings that are not UTF-8
// included, since a client sees no difference between the two ways.

#include "lsp/json_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fyl_lsp::Json;

// The expected text: compact, with UTF-8 left unescaped. The replace handler turns malformed bytes
// into U+FFFD, so the malformed cases yield text to compare instead of an exception.
std::string Dumped(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

TEST(LspJsonWriter, EscapesStringsAsTheDumpDoes) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"plain", "Area1.Unit2.Temp"},
      {"empty", ""},
      {"quotes and backslashes", "say \"hi\" \\ there\\"},
      {"short escapes", "\b\f\n\r\t"},
      {"other control bytes", std::string("\x01\x1f\x7f", 3) + std::string(1, '\0')},
      {"UTF-8 of two, three and four bytes", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"a lone continuation byte", "a\x80z"},
      {"an overlong form", "\xc0\x80"},
      {"a surrogate", "\xed\xa0\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80"},
      {"a sequence cut at the end", "deg\xe2\x82"},
      {"Latin-1 among UTF-8", "\xe9t\xc3\xa9"},
  };
  // Each text is written into an empty string and compared with its dump, surrounding quotes
  // included. A tab, for instance, must come out as the two characters \t between quotes.
  for (const auto& c : cases) {
    std::string written;
    fyl_lsp::AppendJsonString(c.text, &written);
    EXPECT_EQ(written, Dumped(Json(c.text))) << c.what;
  }
}

// Builds one array of four elements through the writer and the same value through nlohmann, then
// compares the texts. The writer's calls must name members in sorted order, because nlohmann sorts
// its own and the comparison is byte by byte.
TEST(LspJsonWriter, WritesWhatTheDumpOfTheSameValueGives) {
  // Members in name order, as nlohmann's objects keep them.
  fyl_lsp::JsonWriter out;
  out.BeginArray();
  out.BeginObject().Key("kind").Int(14).Key("location").BeginObject().Key("range");
  out.Range(3, 0, 3, 12).Key("uri").String("file:///a b.fyl").EndObject();
  out.Key("name").String("Boiler.Temp").EndObject();
  // An empty array followed by another key, and an empty string as a value: the comma before
  // "detail" must appear although the array held nothing.
  out.BeginObject().Key("children").BeginArray().EndArray().Key("detail").String("");
  out.Key("none").Value(nullptr).Key("passes").Bool(false).Key("x").Int(-7).EndObject();
  out.BeginArray().Int(1).BeginArray().EndArray().BeginObject().EndObject().EndArray();
  out.Position(-1, 5);
  out.EndArray();
  // Json::array is spelled out where an array is meant, since nlohmann reads a braced list of name
  // and value pairs as an object. The order of members in this literal does not matter.
  const Json same = Json::array({Json{{"kind", 14},
                                      {"location",
                                       {{"range",
                                         {{"start", {{"line", 3}, {"character", 0}}},
                                          {"end", {{"line", 3}, {"character", 12}}}}},
                                        {"uri", "file:///a b.fyl"}}},
                                      {"name", "Boiler.Temp"}},
                                 Json{{"children", Json::array()},
                                      {"detail", ""},
                                      {"none", nullptr},
                                      {"passes", false},
                                      {"x", -7}},
                                 Json::array({1, Json::array(), Json::object()}),
                                 Json{{"line", 0}, {"character", 5}}});
  EXPECT_EQ(out.text(), Dumped(same));
}

}  // namespace
