// The body of a client's message parsed as JSON, as nlohmann's parser reads
// it, but with the long strings (a document's text in didOpen, didChange and
// didSave) read apart: nlohmann's lexer takes a character at a time and
// costs more than the analysis of the text it carries.
//
// A string of at least kLongString bytes between its quotes, which is a
// value (not a member's name) and holds nothing but UTF-8 and the short
// escapes (\" \\ \/ \b \f \n \r \t), is decoded here and stands in the
// body as a placeholder while nlohmann parses the rest; any other string
// (one with a \u escape, or one the parser would refuse) is left to the
// parser, which then reads the body as it always would.

#ifndef FYL_TOOLS_LSP_MESSAGE_PARSE_H_
#define FYL_TOOLS_LSP_MESSAGE_PARSE_H_

#include <string>

#include "lsp/json_rpc.h"

namespace fyl_lsp {

constexpr size_t kLongString = 4096;

// The value of `body`; a discarded value when it is not JSON.
Json ParseMessage(const std::string& body);

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_MESSAGE_PARSE_H_
