#include "lsp/json_rpc.h"

#include <cctype>

namespace fyl_lsp {
namespace {

constexpr size_t kMaxHeaderLine = 8192;
constexpr size_t kReadPiece = 1u << 20;  // what a body grows by as it comes

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

}  // namespace

bool MessageReader::ReadHeaderLine(std::string* line, bool* tooLong) {
  line->clear();
  *tooLong = false;
  for (;;) {
    int c = std::getc(in_);
    if (c == EOF) return !line->empty();
    if (c == '\n') break;
    if (line->size() < kMaxHeaderLine) {
      line->push_back(static_cast<char>(c));
    } else {
      *tooLong = true;  // read on to its end, keeping nothing
    }
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

ReadStatus MessageReader::Next(std::string* body, std::string* problem) {
  std::string line;
  bool tooLong = false, sawHeader = false, haveLength = false;
  unsigned long long length = 0;
  problem->clear();
  for (;;) {
    if (!ReadHeaderLine(&line, &tooLong)) return ReadStatus::kEnd;
    if (line.empty() && !tooLong) {
      // Blank lines between messages are let pass.
      if (!sawHeader) continue;
      break;
    }
    sawHeader = true;
    size_t colon = line.find(':');
    if (tooLong || colon == std::string::npos) {
      if (problem->empty()) problem->assign("a header line is not 'Name: value'");
      continue;
    }
    if (Lower(Trim(line.substr(0, colon))) != "content-length") continue;
    std::string value = Trim(line.substr(colon + 1));
    bool digits = !value.empty() && value.size() <= 18;
    for (char c : value) digits = digits && c >= '0' && c <= '9';
    if (!digits) {
      if (problem->empty())
        problem->assign("Content-Length '" + value + "' is not a number");
      continue;
    }
    length = std::stoull(value);
    haveLength = true;
  }
  if (!haveLength) {
    if (problem->empty()) problem->assign("the header has no Content-Length");
    return ReadStatus::kMalformed;
  }
  if (length > kMaxBodySize) {
    problem->assign("a message of " + std::to_string(length) +
                    " bytes is more than the server takes (" +
                    std::to_string(kMaxBodySize >> 20) +
                    " MiB); the server stops, as it cannot find the next message "
                    "without reading this one");
    return ReadStatus::kTooLarge;
  }
  // A body that comes with a bad header is still read past, so that the
  // next message is found where its header starts.
  body->clear();
  while (body->size() < length) {
    size_t had = body->size();
    size_t want = static_cast<size_t>(length) - had;
    if (want > kReadPiece) want = kReadPiece;
    body->resize(had + want);
    size_t got = std::fread(&(*body)[had], 1, want, in_);
    body->resize(had + got);
    if (got == 0) return ReadStatus::kEnd;
  }
  return problem->empty() ? ReadStatus::kMessage : ReadStatus::kMalformed;
}

size_t NestingDepth(const std::string& text, size_t limit) {
  size_t depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size() && deepest <= limit; ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

void WriteMessage(std::FILE* out, const Json& message) {
  const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  WriteBody(out, {body});
}

void WriteBody(std::FILE* out, const std::vector<std::string_view>& body) {
  size_t size = 0;
  for (std::string_view piece : body) size += piece.size();
  std::string header = "Content-Length: " + std::to_string(size) + "\r\n\r\n";
  std::fwrite(header.data(), 1, header.size(), out);
  for (std::string_view piece : body) std::fwrite(piece.data(), 1, piece.size(), out);
  std::fflush(out);
}

Json ErrorResponse(const Json& id, int code, const std::string& message) {
  return Json{{"jsonrpc", "2.0"},
              {"id", id},
              {"error", Json{{"code", code}, {"message", message}}}};
}

}  // namespace fyl_lsp
