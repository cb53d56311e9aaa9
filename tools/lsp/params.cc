/*
 * Takes typed values out of a message's JSON, each helper building on Member, so that a missing or
 * mistyped member ends in a thrown BadParams naming it.
 */
#include "lsp/params.h"

namespace fyl_lsp {

// The reference points into `object`, which must outlive it.
const Json& Member(const Json& object, const char* name) {
  if (!object.is_object() || !object.contains(name)) {
    throw BadParams{std::string("'") + name + "' is missing"};
  }
  return object.at(name);
}

std::string StringMember(const Json& object, const char* name) {
  const Json& value = Member(object, name);
  if (!value.is_string()) throw BadParams{std::string("'") + name + "' is not a string"};
  return value.get<std::string>();
}

int64_t NumberMember(const Json& object, const char* name) {
  const Json& value = Member(object, name);
  // An unsigned value past the int64_t range turns negative in the conversion, so the same test
  // refuses it.
  if (!value.is_number_integer() || value.get<int64_t>() < 0) {
    throw BadParams{std::string("'") + name + "' is not a position"};
  }
  return value.get<int64_t>();
}

std::pair<int, size_t> PositionIn(const Json& position) {
  int64_t line = NumberMember(position, "line");
  int64_t character = NumberMember(position, "character");
  // The line is narrowed to int below; 2147483648 would not fit.
  if (line > INT32_MAX) throw BadParams{"'line' is not a position"};
  return {static_cast<int>(line), static_cast<size_t>(character)};
}

std::pair<int, size_t> PositionOf(const Json& params) {
  return PositionIn(Member(params, "position"));
}

std::string DocumentUri(const Json& params) {
  return StringMember(Member(params, "textDocument"), "uri");
}

}  // namespace fyl_lsp
