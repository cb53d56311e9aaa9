/*
 * Repairs text to valid UTF-8 before it becomes JSON, since nlohmann-json's dump() throws by
 * default on a string that is not.
 */
#include "analysis/json_text.h"

#include "analysis/text_escape.h"

namespace fyl_tool {

Json JsonText(const std::string& bytes) {
  std::string utf8;
  utf8.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t n = Utf8Length(bytes, i);
    if (n > 0) {
      utf8.append(bytes, i, n);
      i += n;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(bytes[i++]);
    // A stray byte becomes two: 0xE9 gives 0xC3 (0xC0 | 3), then 0xA9 (0x80 | 0x29), which is
    // U+00E9.
    utf8 += static_cast<char>(0xC0 | (c >> 6));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  }
  return Json(utf8);
}

std::string JsonLines(const Json& array) {
  if (array.empty()) return "[]\n";
  std::string out = "[\n";
  for (size_t i = 0; i < array.size(); ++i) {
    out += "  " + array[i].dump() + (i + 1 < array.size() ? ",\n" : "\n");
  }
  return out + "]\n";
}

}  // namespace fyl_tool
