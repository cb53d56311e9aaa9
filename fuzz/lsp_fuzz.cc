// lsp_fuzz: the language server's message handling (fyl_lsp::Server), in
// process, on an arbitrary byte stream: framed messages or any other bytes,
// read as the server reads its standard input, its answers written to
// memory.
//
// The input is decoded first (run_length.h: ESC "{N}" B is the byte B N
// times, for documents with lines longer than a line or a read block; a
// Content-Length counts the decoded bytes), and is then the whole of the
// server's input. Besides the sanitizers' findings, the server must end
// with status 0 or 1, and all it writes must be messages as the protocol
// frames them, each a JSON-RPC 2.0 object. A broken promise aborts with the
// details printed.
//
// Every file the server reads stays in a fresh directory under
// $TMPDIR: the server works in an empty directory in it, a "file:" URI
// names the file of that name in it (Server::SetPathOfUri), and a.fyl there
// holds a few definitions for documents to include. An include line reaches
// other files only through a "/", so inputs whose document texts (the
// "text" members of their messages, as the server parses them) hold one
// are passed over. Give libFuzzer absolute paths (corpus, artifact prefix):
// the working directory changes at the first input.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "fuzz_scratch.h"
#include "lsp/json_rpc.h"
#include "lsp/server.h"
#include "lsp/uri.h"
#include "run_length.h"

namespace {

using fyl_lsp::Json;

const char kIncluded[] =
    "A.Temp  FLOAT  ANALOG  TRUE  8  1  degC  Temperature  TT-1\n"
    "A.Flow  INT    COUNTS  TRUE  4  0  m3/h  Flow         FT-2\n"
    "[BINDINGS]\n"
    "ALL = A.Temp\n";

fyl_fuzz::Scratch gScratch;
std::string gInput;  // the input being run, as given, for the report

void RemoveScratch() {
  fyl_fuzz::RemoveScratch(gScratch, {"a.fyl"});
}

[[noreturn]] void Fail(const std::string& what, const std::string& output) {
  fprintf(stderr, "\nlsp_fuzz: %s\n", what.c_str());
  fyl_fuzz::PrintBytes("input", gInput);
  fyl_fuzz::PrintBytes("output (its start)", output.substr(0, 4096));
  RemoveScratch();  // abort() skips the atexit handler
  abort();
}

// Whether a "text" member anywhere in `value` is a string with a "/".
bool HoldsSlashText(const Json& value) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (it.key() == "text" && it.value().is_string() &&
          it.value().get_ref<const std::string&>().find('/') != std::string::npos) {
        return true;
      }
      if (HoldsSlashText(it.value())) return true;
    }
  } else if (value.is_array()) {
    for (const Json& element : value) {
      if (HoldsSlashText(element)) return true;
    }
  }
  return false;
}

// Whether a document text of the input, read and parsed as the server reads
// and parses it, holds a "/".
bool DocumentsHoldSlash(std::string& input) {
  FILE* in = fmemopen(&input[0], input.size(), "rb");
  if (in == nullptr) return true;
  fyl_lsp::MessageReader reader(in);
  std::string body, problem;
  bool slash = false;
  for (;;) {
    fyl_lsp::ReadStatus status = reader.Next(&body, &problem);
    if (status == fyl_lsp::ReadStatus::kEnd || status == fyl_lsp::ReadStatus::kTooLarge)
      break;
    if (status != fyl_lsp::ReadStatus::kMessage) continue;
    if (fyl_lsp::NestingDepth(body, fyl_lsp::kMaxNesting) > fyl_lsp::kMaxNesting)
      continue;
    Json message = Json::parse(body, nullptr, false);
    if (!message.is_discarded() && HoldsSlashText(message)) {
      slash = true;
      break;
    }
  }
  fclose(in);
  return slash;
}

// A "file:" URI names the file of its last path component in the scratch
// directory (a component of other bytes names doc.fyl there).
bool PathInScratch(const std::string& uri, std::string* path) {
  std::string local;
  if (!fyl_lsp::FileUriToPath(uri, &local)) return false;
  std::string name = local.substr(local.find_last_of('/') + 1);
  bool plain = !name.empty() && name.size() <= 64 && name != "." && name != "..";
  for (char c : name) {
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-');
  }
  *path = gScratch.dir + "/" + (plain ? name : std::string("doc.fyl"));
  return true;
}

// What the server wrote: framed messages, each a JSON-RPC 2.0 object.
void CheckOutput(const std::string& output) {
  const std::string kHeader = "Content-Length: ";
  for (size_t at = 0; at < output.size();) {
    if (output.compare(at, kHeader.size(), kHeader) != 0) Fail("no header", output);
    size_t end = output.find("\r\n\r\n", at);
    if (end == std::string::npos) Fail("a header without its end", output);
    std::string digits = output.substr(at + kHeader.size(), end - at - kHeader.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
      Fail("a Content-Length '" + digits + "'", output);
    }
    size_t length = strtoull(digits.c_str(), nullptr, 10);
    size_t start = end + 4;
    if (length > output.size() - start) Fail("a body cut short", output);
    Json message = Json::parse(output.substr(start, length), nullptr, false);
    if (message.is_discarded() || !message.is_object() ||
        message.value("jsonrpc", Json()) != "2.0") {
      Fail("a body that is no JSON-RPC 2.0 object", output);
    }
    at = start + length;
  }
}

void MakeScratch() {
  gScratch = fyl_fuzz::MakeScratch("fyl-lsp-fuzz");
  atexit(RemoveScratch);
  FILE* file = fopen((gScratch.dir + "/a.fyl").c_str(), "wb");
  if (file == nullptr || fputs(kIncluded, file) < 0 || fclose(file) != 0) {
    perror("lsp_fuzz: cannot write a.fyl");
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (gScratch.dir.empty()) MakeScratch();
  gInput.assign(reinterpret_cast<const char*>(data), size);
  std::string input = fyl_fuzz::DecodeRuns(data, size);
  if (input.empty()) input = "\n";  // a stream of nothing but a blank line
  if (DocumentsHoldSlash(input)) return -1;

  FILE* in = fmemopen(&input[0], input.size(), "rb");
  char* written = nullptr;
  size_t writtenSize = 0;
  FILE* out = open_memstream(&written, &writtenSize);
  if (in == nullptr || out == nullptr) {
    perror("lsp_fuzz: cannot open the streams");
    abort();
  }
  int status;
  {
    fyl_lsp::Server server(in, out, "[ALL]");
    server.SetPathOfUri(PathInScratch);
    status = server.Run();
  }
  fclose(in);
  fclose(out);
  std::string output(written, writtenSize);
  free(written);
  if (status != 0 && status != 1)
    Fail("the server ended with " + std::to_string(status), output);
  CheckOutput(output);
  return 0;
}
