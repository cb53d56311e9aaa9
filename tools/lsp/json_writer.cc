/*
 * Builds JSON text directly in a string, with one flag deciding where commas go. Each value or key
 * first calls Separate(), which writes the comma if one is due; Open() and Key() then clear the
 * flag so that what follows gets none. Nothing checks the nesting, so callers must pair their
 * Begin and End calls and follow each Key() with a value.
 */
#include "lsp/json_writer.h"

#include <charconv>
#include <cstdio>

namespace fyl_lsp {

// `i` must be inside `s`. A sequence cut off by the end of the text gives 0, as the range check
// fails past the end.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  auto in = [&](size_t at, unsigned char low, unsigned char high) {
    if (at >= s.size()) return false;
    const unsigned char b = static_cast<unsigned char>(s[at]);
    return b >= low && b <= high;
  };
  if (c < 0x80) return 1;
  // C0 and C1 could only start overlong forms, and 80 to BF are continuation bytes, so they all
  // fall through to 0.
  if (c >= 0xC2 && c <= 0xDF) return in(i + 1, 0x80, 0xBF) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    // After E0 a second byte below A0 would be overlong; after ED one above 9F would be a
    // surrogate, from U+D800 on.
    const unsigned char low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
    return in(i + 1, low, high) && in(i + 2, 0x80, 0xBF) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
    // U+10FFFF.
    const unsigned char low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
    return in(i + 1, low, high) && in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

void AppendJsonString(std::string_view text, std::string* out) {
  // Where this string starts, so that a bad byte found late can undo what was written and have the
  // whole text dumped again.
  const size_t mark = out->size();
  *out += '"';
  size_t plain = 0;  // the start of the bytes not yet copied
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const size_t length = Utf8SequenceLength(text, i);
      if (length == 0) {
        // Not UTF-8: nlohmann replaces it, its way.
        out->resize(mark);
        *out +=
            Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
      }
      i += length;
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    // Unescaped runs are copied in one go: for ab"c this appends ab, the escape follows, `plain`
    // moves to the c, and the last append brings it.
    out->append(text.data() + plain, i - plain);
    switch (c) {
      case '"':
        *out += "\\\"";
        break;
      case '\\':
        *out += "\\\\";
        break;
      case '\b':
        *out += "\\b";
        break;
      case '\t':
        *out += "\\t";
        break;
      case '\n':
        *out += "\\n";
        break;
      case '\f':
        *out += "\\f";
        break;
      case '\r':
        *out += "\\r";
        break;
      default: {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
        *out += escaped;
      }
    }
    plain = ++i;
  }
  out->append(text.data() + plain, text.size() - plain);
  *out += '"';
}

JsonWriter& JsonWriter::Open(char bracket) {
  Separate();
  text_ += bracket;
  comma_ = false;
  return *this;
}

// The closed object or array is itself an element of the one around it, so a comma is due next.
// This is why one flag serves without a stack.
JsonWriter& JsonWriter::Close(char bracket) {
  text_ += bracket;
  comma_ = true;
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  Separate();
  AppendJsonString(name, &text_);
  text_ += ':';
  comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
  Separate();
  AppendJsonString(text, &text_);
  return *this;
}

void AppendInt(long long number, std::string* out) {
  // The longest long long takes 20 characters with its sign, so to_chars cannot run out of room.
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  out->append(digits, end.ptr);
}

JsonWriter& JsonWriter::Int(long long number) {
  Separate();
  AppendInt(number, &text_);
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  Separate();
  text_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Value(const Json& value) {
  Separate();
  text_ += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return *this;
}

JsonWriter& JsonWriter::Position(int line, size_t character) {
  // As ranges.h's Position: a negative line stands at 0.
  BeginObject().Key("character").Int(static_cast<long long>(character));
  return Key("line").Int(line < 0 ? 0 : line).EndObject();
}

// Members go in name order, "end" before "start" and "character" before "line", to match
// nlohmann's sorted dump: Range(1, 2, 1, 5) gives
// {"end":{"character":5,"line":1},"start":{"character":2,"line":1}}.
JsonWriter& JsonWriter::Range(int startLine, size_t startCharacter, int endLine,
                              size_t endCharacter) {
  BeginObject().Key("end");
  Position(endLine, endCharacter);
  Key("start");
  Position(startLine, startCharacter);
  return EndObject();
}

}  // namespace fyl_lsp
