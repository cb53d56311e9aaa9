// Reading a message's parameters: what a handler takes from them, and how
// it says they are wrong (BadParams, answered with kInvalidParams) or that
// it refuses the request (Refusal, answered with its code).

#ifndef FYL_TOOLS_LSP_PARAMS_H_
#define FYL_TOOLS_LSP_PARAMS_H_

#include <cstdint>
#include <string>
#include <utility>

#include "lsp/json_rpc.h"

namespace fyl_lsp {

struct BadParams {
  std::string what;
};

struct Refusal {
  int code;
  std::string message;
};

// The member `name` of `object`; throws BadParams when there is none.
const Json& Member(const Json& object, const char* name);
std::string StringMember(const Json& object, const char* name);
// A non-negative integer, as a position's line and character are.
int64_t NumberMember(const Json& object, const char* name);

// The 0-based line and character of a position object.
std::pair<int, size_t> PositionIn(const Json& position);
// Of params.position, checked before anything else is looked at.
std::pair<int, size_t> PositionOf(const Json& params);

// params.textDocument.uri.
std::string DocumentUri(const Json& params);

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_PARAMS_H_
