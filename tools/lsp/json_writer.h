// JSON text written as it goes, for the server's large answers (a document's
// symbols, its diagnostics, the edits of formatting it): building them as
// JSON values first costs a small allocation for every member and as much
// again to free them, more than the analysis they come from.
//
// The text is what WriteMessage would write for the same value (json_rpc.h)
// when the caller writes each object's members in name order, as nlohmann's
// objects (std::map) dump them: strings escaped as its dump escapes them,
// bytes that are not UTF-8 replaced by U+FFFD.

#ifndef FYL_TOOLS_LSP_JSON_WRITER_H_
#define FYL_TOOLS_LSP_JSON_WRITER_H_

#include <string>
#include <string_view>

#include "lsp/json_rpc.h"

namespace fyl_lsp {

class JsonWriter {
 public:
  // Commas go where they belong: before every member or element but the
  // first of its object or array.
  JsonWriter& BeginObject() { return Open('{'); }
  JsonWriter& EndObject() { return Close('}'); }
  JsonWriter& BeginArray() { return Open('['); }
  JsonWriter& EndArray() { return Close(']'); }
  // The name of the member whose value comes next.
  JsonWriter& Key(std::string_view name);

  JsonWriter& String(std::string_view text);
  JsonWriter& Int(long long number);
  JsonWriter& Bool(bool value);
  // A value written as JSON text already (AppendJsonString, AppendInt).
  JsonWriter& Raw(std::string_view json) {
    Separate();
    text_.append(json);
    return *this;
  }
  // Any value, as its dump gives it (for the small parts of a large answer).
  JsonWriter& Value(const Json& value);

  // {"line": line, "character": character}, and {"start": ..., "end": ...}
  // on one line or two.
  JsonWriter& Position(int line, size_t character);
  JsonWriter& Range(int startLine, size_t startCharacter, int endLine,
                    size_t endCharacter);

  const std::string& text() const { return text_; }
  std::string Take() { return std::move(text_); }
  void Reserve(size_t bytes) { text_.reserve(bytes); }

 private:
  JsonWriter& Open(char bracket);
  JsonWriter& Close(char bracket);
  void Separate() {
    if (comma_) text_ += ',';
    comma_ = true;
  }

  std::string text_;
  bool comma_ = false;  // a member or element came before in this one
};

// The length of the UTF-8 sequence at `text[at]` (1 to 4), 0 when the bytes
// there are not one: as strict as the decoder behind nlohmann's dump and
// parse, which refuse overlong forms, surrogates and code points past
// U+10FFFF.
size_t Utf8SequenceLength(std::string_view text, size_t at);

// Appends `text` as a JSON string, quotes and all.
void AppendJsonString(std::string_view text, std::string* out);
// Appends `number` as JSON.
void AppendInt(long long number, std::string* out);

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_JSON_WRITER_H_
