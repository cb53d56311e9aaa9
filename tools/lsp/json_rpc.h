// JSON-RPC messages as the Language Server Protocol frames them on a byte
// stream: header lines "Name: value" ended by CR LF, an empty line, and then
// a body of exactly Content-Length bytes of JSON.

#ifndef FYL_TOOLS_LSP_JSON_RPC_H_
#define FYL_TOOLS_LSP_JSON_RPC_H_

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace fyl_lsp {

using Json = nlohmann::json;

// The error codes the server answers with.
enum ErrorCode {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
  kServerNotInitialized = -32002,
};

enum class ReadStatus {
  kMessage,    // a body was read
  kMalformed,  // the header was wrong; the problem says how, and the reader
               // has moved past it, to the next header
  kEnd,        // the input ended (a message cut short by the end counts here)
  kTooLarge,   // a header gave a length over kMaxBodySize; the problem says so.
               // Nothing after it can be read: where the next message starts
               // is known only by reading past that many bytes, which may be
               // more than the client ever sends (a length of 10^18, or one
               // that lies), and would swallow what it sends next.
};

// Reads framed messages one after the other. A client that sends a wrong
// header gets told and the stream goes on, so that one bad message does not
// end the session; only the end of the input does.
class MessageReader {
 public:
  explicit MessageReader(std::FILE* in) : in_(in) {}

  ReadStatus Next(std::string* body, std::string* problem);

 private:
  // One header line without its line end; false at the end of the input.
  bool ReadHeaderLine(std::string* line, bool* tooLong);

  std::FILE* in_;
};

// The most a body may hold; a header that gives more is refused, and its
// body is not read (kTooLarge). A body is read as it comes, so a length
// that the input does not hold costs no more memory than what came.
constexpr size_t kMaxBodySize = 64u << 20;

// The deepest a body's arrays and objects may nest. Copying and comparing a
// JSON value recurses once a level, so a body nested deeper is refused
// before it is parsed; the protocol's messages need a handful of levels.
constexpr size_t kMaxNesting = 256;

// How deep the arrays and objects of a JSON text nest, counted outside its
// strings; stops counting past `limit`.
size_t NestingDepth(const std::string& text, size_t limit);

// Writes `message` with its header, and flushes. Bytes that are not UTF-8
// (from a file in another encoding) are replaced, so that the body is always
// valid JSON.
void WriteMessage(std::FILE* out, const Json& message);

// The same for a body that is JSON text already, in pieces written one
// after the other.
void WriteBody(std::FILE* out, const std::vector<std::string_view>& body);

Json ErrorResponse(const Json& id, int code, const std::string& message);

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_JSON_RPC_H_
