#include "diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "diagnostic_text.h"
#include "reader/binding_line.h"
#include "reader/definition_file_reader.h"
#include "reader/line_reader.h"
#include "text_escape.h"

namespace fyl_tool {

void DiagnosticsObserver::Add(const Place& place, Severity severity, const char* kind,
                              const std::string& message) {
  for (const Diagnostic& seen : diagnostics_) {
    // A file included twice is read twice: tell each of its lines once.
    if (SamePlace(seen.place, place) && seen.kind == kind && seen.message == message)
      return;
  }
  diagnostics_.push_back(Diagnostic{place, severity, kind, message});
}

std::vector<Diagnostic> DiagnosticsObserver::Diagnostics() const {
  std::vector<Diagnostic> sorted = diagnostics_;
  auto fileIndex = [this](const std::string& file) {
    return std::find(fileOrder_.begin(), fileOrder_.end(), file) - fileOrder_.begin();
  };
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const Diagnostic& a, const Diagnostic& b) {
                     auto fa = fileIndex(a.place.file), fb = fileIndex(b.place.file);
                     if (fa != fb) return fa < fb;
                     return a.place.line < b.place.line;
                   });
  return sorted;
}

void DiagnosticsObserver::FileOpened(const char* path, int nested) {
  ReadRecorder::FileOpened(path, nested);
  if (std::find(fileOrder_.begin(), fileOrder_.end(), path) == fileOrder_.end()) {
    fileOrder_.push_back(path);
  }
}

void DiagnosticsObserver::FileFailed(const char* path, int nested) {
  if (nested) {
    Add(include_, Severity::kError, "include-unreadable",
        "included file " + Quote(path) +
            " is found but cannot be read to its end (a read error, too little "
            "memory, or more than 4 GiB), so the load fails there");
    failed_ = true;
    return;
  }
  fileOrder_.push_back(path);
  Add(Place{path, 0}, Severity::kError, "unreadable",
      "the file cannot be read, so the load fails");
  failed_ = true;
}

void DiagnosticsObserver::FileClosed(const char* path, int nested, int result) {
  EndBindingLine();
  if (!nested && result != 1 && !failed_) {
    Add(Place{path, 0}, Severity::kError, "store-failed",
        "the table store failed, so the load fails");
  }
  ReadRecorder::FileClosed(path, nested, result);
}

void DiagnosticsObserver::ByteOrderMarkFound(fyl::ByteOrderMark mark) {
  Place first{CurrentFile(), 1};
  if (mark == fyl::kUtf8Mark) {
    Warn(first, "byte-order-mark",
         "the file starts with a UTF-8 byte-order mark, which the format does not "
         "recognise: its three bytes are read as the start of line 1");
  } else {
    Warn(first, "byte-order-mark",
         "the file starts with a UTF-16 byte-order mark: the format reads bytes, not "
         "UTF-16, so no line of it reads as written");
  }
}

void DiagnosticsObserver::LineRead(fyl::ReadPass pass, const fyl::Line& line,
                                   fyl::LineKind kind) {
  if (pass == fyl::kBindingsPass) EndBindingLine();
  if (pass != fyl::kHeaderPass || kind != fyl::kDefinitionLine) return;
  std::string text = TrimRight(LineText(line));
  std::string marker = text.substr(LeadingSpace(text));
  const char* message = nullptr;
  if (StartsWithNoCase(marker, "[bindings]")) {
    message =
        " is not the bindings header, which is '[BINDINGS]' in capitals at the start "
        "of the line; it is read as a definition line";
  } else if (StartsWithNoCase(marker, "[include")) {
    message =
        " is not an include line, which starts with '[INCLUDE ' in capitals at the "
        "start of the line; it is read as a definition line and includes nothing";
  }
  if (message == nullptr) return;
  markerLines_.insert({CurrentFile(), line.number});
  Warn(At(line), "marker", Quote(text) + message);
}

void DiagnosticsObserver::LineCut(const fyl::Line& line, size_t writtenLength) {
  if (writtenLength > fyl::kMaxLineLength) {
    std::string rest(line.text + fyl::kMaxLineLength,
                     writtenLength - fyl::kMaxLineLength);
    Warn(At(line), "long-line",
         "line is " + std::to_string(writtenLength) +
             " characters long; a line holds at most 2047 with its newline, so only "
             "its first 2047 are read and the rest " +
             Quote(rest) + " is dropped");
  } else {
    Warn(At(line), "long-line",
         "line is 2047 characters long, and with its newline one more than a line "
         "holds; its newline is dropped");
  }
}

void DiagnosticsObserver::NoBindingsHeader(int lineCount) {
  if (InIncludedFile()) {
    Warn(include_, "include-no-header",
         "included file " + Quote(CurrentFile()) +
             " has no '[BINDINGS]' line, so nothing of it is applied");
    return;
  }
  Add(Place{CurrentFile(), std::max(lineCount, 1)}, Severity::kError,
      "no-bindings-header",
      "the file has no '[BINDINGS]' line, so the load fails; its includes were read, "
      "but none of its own definitions are applied");
  failed_ = true;
}

void DiagnosticsObserver::IncludeLine(const fyl::Line& line, fyl::IncludeOutcome outcome,
                                      const char* writtenPath, const char* triedPath,
                                      const char* foundPath) {
  std::string written = writtenPath != nullptr ? writtenPath : "";
  size_t deviceLength = 0;
  const char* device = writtenPath == nullptr
                           ? nullptr
                           : fyl::FindWindowsDeviceName(writtenPath, &deviceLength);
  if (device != nullptr) {
    // Told on every platform: the file may load here and never on Windows.
    std::string name(device, deviceLength);
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    Warn(At(line), "include-device-name",
         "included file " + Quote(written) + " is named like the Windows device " +
             Quote(name) +
             " (whatever its extension and letter case), so on Windows it is never "
             "opened and nothing is included");
  }
  switch (outcome) {
    case fyl::kIncludeFoundAsWritten:
    case fyl::kIncludeFoundBeside: {
      include_ = At(line);
      std::error_code error;
      bool self = std::filesystem::equivalent(foundPath, CurrentFile(), error);
      const Place* first = nullptr;
      for (const auto& [path, place] : included_) {
        if (std::filesystem::equivalent(foundPath, path, error)) {
          first = &place;
          break;
        }
      }
      if (first != nullptr) {
        Warn(include_, "include-repeated",
             "included file " + Quote(written) + " is included already at " +
                 ToString(*first) +
                 "; each include line reads it completely, so its definitions are "
                 "applied once more and its passing bindings counted once more");
      } else if (self) {
        Warn(include_, "include-self",
             "the file includes itself, so its definitions and bindings are read twice");
      }
      included_.emplace_back(foundPath, include_);
      return;
    }
    case fyl::kIncludeDeviceName:
      return;  // told above
    case fyl::kIncludeNoPath:
      Warn(At(line), "include-no-path", "the include line names no file; it is ignored");
      return;
    case fyl::kIncludeInIncludedFile: {
      // In a file that includes itself, these are the host's own include
      // lines, told where the host's read acts on them.
      std::error_code error;
      if (std::filesystem::equivalent(CurrentFile(), fileOrder_.front(), error)) return;
      Warn(At(line), "include-nested",
           "include line in an included file is ignored: inclusion is one level deep");
      return;
    }
    case fyl::kIncludeNotFound: {
      // A device name is not found on Windows; told as that, alike everywhere.
      if (device != nullptr) return;
      std::string message = "included file " + Quote(written);
      if (triedPath != nullptr) {
        message += " is found neither as written nor as " + Quote(triedPath);
      } else {
        message +=
            " is not found as written, and the including file's path names no "
            "directory to look in";
      }
      message += ", so nothing is included";
      if (!written.empty() && written.back() == '\n') {
        message +=
            " (the line has no closing ']', so the path runs to the end of the line "
            "and holds its newline)";
      }
      Warn(At(line), "include-not-found", message);
      return;
    }
  }
}

void DiagnosticsObserver::EndBindingLine() {
  if (bindingLine_.known() && bindingItems_ == 0) {
    Warn(bindingLine_, "binding-empty",
         "binding " + Quote(bindingName_) + " lists no items, so it binds nothing");
  }
  bindingLine_ = Place();
}

void DiagnosticsObserver::BindingLineRead(const fyl::Line& line,
                                          const fyl::BindingLine* binding,
                                          fyl::BindingLineProblem problem, bool passes) {
  ReadRecorder::BindingLineRead(line, binding, problem, passes);
  if (binding == nullptr) {
    const char* why = problem == fyl::kBindingLineNoEquals ? "it has no '='"
                      : problem == fyl::kBindingLineNothingBefore
                          ? "nothing stands before its '='"
                          : "nothing stands after its '='";
    Warn(At(line), "binding-no-scan",
         "binding line " + Quote(TrimRight(LineText(line))) + " does not scan: " + why +
             "; it is ignored");
    return;
  }
  bindingLine_ = At(line);
  bindingName_ = binding->name;
  bindingItems_ = 0;
  if (fyl::IsSpace(static_cast<unsigned char>(binding->name[0]))) {
    std::string name = binding->name;
    std::string bare = Quote(name.substr(LeadingSpace(name)));
    Warn(At(line), "binding-name-space",
         "binding name " + Quote(name) +
             " starts with whitespace, which belongs to the name: it is not " + bare +
             ", and passes no filter list that names " + bare);
  }
  if (binding->nameTooLong) {
    std::string text = LineText(line);
    Warn(At(line), "binding-name-long",
         "binding name " + Quote(TrimRight(text.substr(0, text.find('=')))) +
             " is longer than 63 characters, so the binding never passes the filter");
  }
}

void DiagnosticsObserver::BindingItem(const char* text, size_t length,
                                      fyl::BindingItemOutcome outcome,
                                      const fyl::DefinitionRow* row) {
  ReadRecorder::BindingItem(text, length, outcome, row);
  ++bindingItems_;
  std::string item = TrimRight(std::string(text, length));
  switch (outcome) {
    case fyl::kItemQuoted:
      Warn(bindingLine_, "item-quoted",
           "binding item " + Quote("\"" + item + "\"") +
               " is quoted, so it is passed over");
      return;
    case fyl::kItemTooLong:
      Warn(bindingLine_, "item-long",
           "binding item " + Quote(item) +
               " is longer than 63 characters, so it is passed over");
      return;
    case fyl::kItemOnlyVariant:
      Warn(bindingLine_, "item-variant",
           "binding item " + Quote(item) +
               " is only a variant suffix, so it is passed over");
      return;
    case fyl::kItemMadeRow:
    case fyl::kItemCounted:
    case fyl::kItemNotCounted:
      if (row != nullptr && row->name[0] == '\0') {
        Warn(bindingLine_, "item-empty",
             "binding item " + Quote(item) +
                 " leaves an empty name once its bracketed qualifiers are removed; it "
                 "binds "
                 "the empty name");
      }
      return;
    case fyl::kItemStoreFailed:
      return;
  }
}

void PrintDiagnostics(const std::vector<Diagnostic>& diagnostics, bool json) {
  if (json) {
    std::string out = "[";
    for (size_t i = 0; i < diagnostics.size(); ++i) {
      const Diagnostic& d = diagnostics[i];
      out += i == 0 ? "\n" : ",\n";
      out += "  {\"file\": " + JsonString(d.place.file) +
             ", \"line\": " + std::to_string(d.place.line) + ", \"severity\": " +
             (d.severity == Severity::kError ? "\"error\"" : "\"warning\"") +
             ", \"kind\": " + JsonString(d.kind) +
             ", \"message\": " + JsonString(d.message) + "}";
    }
    out += diagnostics.empty() ? "]\n" : "\n]\n";
    std::fputs(out.c_str(), stdout);
    return;
  }
  for (const Diagnostic& d : diagnostics) {
    std::string where = d.place.file;
    if (d.place.known()) where += ":" + std::to_string(d.place.line);
    std::printf("%s: %s: %s\n", where.c_str(),
                d.severity == Severity::kError ? "error" : "warning", d.message.c_str());
  }
}

}  // namespace fyl_tool
