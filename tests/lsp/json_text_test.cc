// The JSON text the server writes for its large answers by itself, and the
// long strings of the messages it reads by itself: the same bytes as
// nlohmann's dump of the same value, and the same value as its parse of the
// same body (or the same refusal), since a client sees no difference.

#include <gtest/gtest.h>

#include <string>

#include "lsp/json_writer.h"
#include "lsp/message_parse.h"

namespace {

using fyl_lsp::Json;

std::string Dumped(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

TEST(LspJsonWriter, EscapesStringsAsTheDumpDoes) {
  const struct {
    const char* what;
    // A std::string keeps its length, so the case with a NUL byte can hold it; that byte is added
    // by count, as a conversion from a plain literal would stop at it.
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
  for (const auto& c : cases) {
    // Fresh for each case, since AppendJsonString adds to what the string already holds. The dump
    // of a string includes its quotes, so the empty text must give two quote characters.
    std::string written;
    fyl_lsp::AppendJsonString(c.text, &written);
    EXPECT_EQ(written, Dumped(Json(c.text))) << c.what;
  }
}

TEST(LspJsonWriter, WritesWhatTheDumpOfTheSameValueGives) {
  // Members in name order, as nlohmann's objects keep them.
  fyl_lsp::JsonWriter out;
  out.BeginArray();
  out.BeginObject().Key("kind").Int(14).Key("location").BeginObject().Key("range");
  // Range writes a whole object as the value of "range". To match the dump it must put "end"
  // before "start" and, in each, "character" before "line". The EndObject here closes "location"
  // only; the outer object stays open for "name".
  out.Range(3, 0, 3, 12).Key("uri").String("file:///a b.fyl").EndObject();
  out.Key("name").String("Boiler.Temp").EndObject();
  out.BeginObject().Key("children").BeginArray().EndArray().Key("detail").String("");
  out.Key("none").Value(nullptr).Key("passes").Bool(false).Key("x").Int(-7).EndObject();
  // Empty containers next to each other and before a closing bracket check where commas go, since
  // the caller writes none: the text must be [1,[],{}].
  out.BeginArray().Int(1).BeginArray().EndArray().BeginObject().EndObject().EndArray();
  // The line -1 is expected to come out as 0, while the character 5 is kept.
  out.Position(-1, 5);
  out.EndArray();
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

TEST(LspMessageParse, ReadsWhatNlohmannsParseReads) {
  const std::string text(fyl_lsp::kLongString, 'x');
  // Puts the literal into a didOpen message as it stands, without escaping it, so a case can pass
  // a broken escape or a raw control byte.
  auto open = [](const std::string& literal) {
    return "{\"jsonrpc\": \"2.0\", \"method\": \"textDocument/didOpen\", "
           "\"params\": {\"textDocument\": {\"uri\": \"file:///a.fyl\", "
           "\"version\": 1, \"text\": \"" +
           literal + "\"}}}";
  };
  // The first six bodies are valid JSON and the last five are not. Dropping one character from the
  // text gives a string one short of kLongString, to check both sides of that length.
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"a long text with the short escapes",
       open(text + "\\n\\t\\r\\b\\f\\/\\\\\\\"" + text)},
      {"a long text of UTF-8", open(text + "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80")},
      {"a long text with a \\u escape", open(text + "\\u00e9\\ud83d\\ude00")},
      {"a long text with \\u0000", open(text + "\\u0000")},
      {"just short of long", open(text.substr(1))},
      {"long strings in an array and as a name",
       "[\"" + text + "\", {\"" + text + "\" : \"" + text + "y\"}, \"\\n" + text + "\"]"},
      {"not UTF-8 in a long text", open(text + "\xff")},
      {"a raw line feed in a long text", open(text + "\n")},
      {"an unknown escape in a long text", open(text + "\\q")},
      {"a long text never closed", "{\"text\": \"" + text},
      {"a long text and then no JSON", open(text) + "}"},
  };
  for (const auto& c : cases) {
    // With exceptions off, a refused body gives a discarded value, so nlohmann's parser decides
    // for each case whether ParseMessage must accept it.
    const Json expected = Json::parse(c.body, nullptr, false);
    const Json parsed = fyl_lsp::ParseMessage(c.body);
    EXPECT_EQ(parsed.is_discarded(), expected.is_discarded()) << c.what;
    // A refused body leaves no value to compare; there the matching refusal is the whole check.
    if (!expected.is_discarded()) {
      EXPECT_EQ(parsed, expected) << c.what;
    }
  }
}

}  // namespace
