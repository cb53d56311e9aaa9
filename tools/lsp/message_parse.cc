#include "lsp/message_parse.h"

#include <cstring>
#include <vector>

#include "lsp/json_writer.h"

namespace fyl_lsp {
namespace {

bool IsJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The string whose contents start at `body[start]`: where its closing quote
// stands, and, when it is one this decodes, its value. False at a body that
// ends inside it.
bool ReadString(const std::string& body, size_t start, size_t* close, std::string* value,
                bool* decoded) {
  *decoded = true;
  size_t at = start;
  // The bytes that need a second look: the quote, escapes, control bytes
  // and those past ASCII.
  static const struct Plain {
    bool byte[256];
    Plain() : byte() {
      for (int c = 0x20; c < 0x80; ++c) byte[c] = c != '"' && c != '\\';
    }
  } kPlain;
  for (;;) {
    while (at < body.size() && kPlain.byte[static_cast<unsigned char>(body[at])]) ++at;
    if (at >= body.size()) return false;
    const unsigned char c = static_cast<unsigned char>(body[at]);
    if (c == '"') break;
    if (c == '\\') {
      if (at + 1 >= body.size()) return false;
      if (std::strchr("\"\\/bfnrt", body[at + 1]) == nullptr || body[at + 1] == '\0') {
        *decoded = false;
      }
      at += 2;
      continue;
    }
    if (c < 0x20) *decoded = false;
    if (c >= 0x80) {
      const size_t length = Utf8SequenceLength(body, at);
      if (length == 0) {
        *decoded = false;
        ++at;
      } else {
        at += length;
      }
      continue;
    }
    ++at;
  }
  *close = at;
  if (!*decoded || at - start < kLongString) {
    *decoded = false;
    return true;
  }
  value->clear();
  value->reserve(at - start);
  for (size_t i = start; i < at;) {
    const void* found = std::memchr(body.data() + i, '\\', at - i);
    const size_t next =
        found != nullptr
            ? static_cast<size_t>(static_cast<const char*>(found) - body.data())
            : at;
    value->append(body, i, next - i);
    if (next == at) break;
    static const char kFrom[] = "\"\\/bfnrt", kTo[] = "\"\\/\b\f\n\r\t";
    *value += kTo[std::strchr(kFrom, body[next + 1]) - kFrom];
    i = next + 2;
  }
  return true;
}

// Puts the long strings back for their placeholders ("\0" and their number).
void PutBack(Json* value, std::vector<std::string>* strings) {
  if (value->is_string()) {
    std::string& text = value->get_ref<std::string&>();
    if (text.empty() || text[0] != '\0') return;
    size_t n = std::stoul(text.substr(1));
    if (n < strings->size()) text = std::move((*strings)[n]);
    return;
  }
  if (value->is_object() || value->is_array()) {
    for (Json& element : *value) PutBack(&element, strings);
  }
}

}  // namespace

Json ParseMessage(const std::string& body) {
  // A placeholder must not be mistaken for the client's own string.
  if (body.size() < kLongString || body.find("\\u0000") != std::string::npos) {
    return Json::parse(body, nullptr, false);
  }
  std::vector<std::string> strings;
  std::string rest;
  size_t copied = 0;
  for (size_t at = 0; at < body.size(); ++at) {
    if (body[at] != '"') continue;
    size_t close;
    std::string value;
    bool decoded;
    if (!ReadString(body, at + 1, &close, &value, &decoded)) break;
    size_t after = close + 1;
    while (after < body.size() && IsJsonSpace(body[after])) ++after;
    if (decoded && (after >= body.size() || body[after] != ':')) {
      rest.append(body, copied, at - copied);
      rest += "\"\\u0000" + std::to_string(strings.size()) + "\"";
      strings.push_back(std::move(value));
      copied = close + 1;
    }
    at = close;
  }
  if (strings.empty()) return Json::parse(body, nullptr, false);
  rest.append(body, copied, std::string::npos);
  Json message = Json::parse(rest, nullptr, false);
  if (!message.is_discarded()) PutBack(&message, &strings);
  return message;
}

}  // namespace fyl_lsp
