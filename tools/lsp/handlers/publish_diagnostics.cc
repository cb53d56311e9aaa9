/*
 * Turns the findings of a document's analysis into protocol diagnostics and sends them to the
 * client as one notification. A Publication is made for a session and document; it places each
 * finding on a line of the document, and adds its notes and include chain as related information.
 * File URIs are cached in it, so findings published together share them, while a single diagnostic
 * asked for alone gets a Publication of its own.
 */
#include <map>

#include "lsp/diagnostics_adapter.h"
#include "lsp/handlers/handlers.h"
#include "lsp/ranges.h"

namespace fyl_lsp {
namespace {

// The findings of one analysis as the protocol gives them: each place on
// its line's text (the document's own lines through its one index, an
// included file's as the load read them), each file's URI worked out once.
class Publication {
 public:
  Publication(const Session& session, const Document& document)
      : session_(session), document_(document), analysis_(document.analysis()) {}

  Json Diagnostic(const fyl_tool::Diagnostic& finding) {
    Json related = Json::array();
    Json range;
    std::string message = finding.message;
    // A finding without a file is treated as the document's own, so it gets no "in included file"
    // prefix.
    if (analysis_.IsDocument(finding.location.file) || finding.location.file.empty()) {
      range = RangeOf(finding.location);
    } else {
      // A finding in an included file stands at the include line that read
      // it, and points to its own place.
      const fyl_tool::Location* include = nullptr;
      // There is no break, so when several entries of the chain lie in the document the last one
      // gives the range.
      for (const fyl_tool::Location& from : finding.includedFrom) {
        if (analysis_.IsDocument(from.file)) include = &from;
      }
      range = include != nullptr ? RangeOf(*include) : FileStartRange();
      std::string where = finding.location.file;
      if (finding.location.line > 0) where += ":" + std::to_string(finding.location.line);
      message = "in included file " + where + ": " + message;
      related.push_back(Related(finding.location, finding.message));
    }
    for (const fyl_tool::Note& note : finding.notes) {
      // A note without a place of its own speaks of the finding's line.
      fyl_tool::Location place = note.location;
      if (place.file.empty()) {
        place = finding.location;
        // Cleared because the finding's columns mark the finding itself, not what the note is
        // about.
        place.column = place.endColumn = 0;
      }
      related.push_back(Related(place, note.message));
    }
    for (const fyl_tool::Location& include : finding.includedFrom) {
      related.push_back(Related(include, "included from here"));
    }
    Json diagnostic{{"range", std::move(range)},
                    {"severity", LspSeverity(finding.severity)},
                    {"code", finding.kind},
                    {"source", "fyl"},
                    {"message", std::move(message)}};
    // The member is left out, rather than sent empty, when there is nothing to relate.
    if (!related.empty()) diagnostic["relatedInformation"] = std::move(related);
    return diagnostic;
  }

 private:
  Json RangeOf(const fyl_tool::Location& location) {
    // Stays empty when the location has no line or its file is not known to the analysis; LspRange
    // then works from the location alone.
    std::string_view line;
    if (location.line > 0) {
      if (analysis_.IsDocument(location.file)) {
        line = document_.lines().Line(location.line - 1);
      } else if (const fyl_tool::SourceFile* file =
                     analysis_.IncludedFile(location.file)) {
        line = file->Line(location.line);
      }
    }
    return LspRange(location, line, session_.encoding);
  }

  Json Related(const fyl_tool::Location& location, const std::string& message) {
    // Keyed by the file name as the location spells it, so UriOf runs once for each spelling.
    auto uri = uris_.find(location.file);
    if (uri == uris_.end()) {
      uri = uris_
                .emplace(location.file, analysis_.IsDocument(location.file)
                                            ? document_.uri()
                                            : session_.UriOf(location.file))
                .first;
    }
    return Json{{"location", {{"uri", uri->second}, {"range", RangeOf(location)}}},
                {"message", message}};
  }

  // Held by reference: the session, the document and its analysis must outlive the Publication and
  // stay in place while it is used.
  const Session& session_;
  const Document& document_;
  const Analysis& analysis_;
  std::map<std::string, std::string> uris_;
};

}  // namespace

Json PublishedDiagnostic(const Session& session, const Document& document,
                         const fyl_tool::Diagnostic& finding) {
  return Publication(session, document).Diagnostic(finding);
}

void PublishDiagnostics(Session& session, const Document& document) {
  const Analysis& analysis = document.analysis();
  Publication publication(session, document);
  Json diagnostics = Json::array();
  for (const fyl_tool::Diagnostic& finding : analysis.findings()) {
    diagnostics.push_back(publication.Diagnostic(finding));
  }
  Json params{{"uri", document.uri()}, {"diagnostics", std::move(diagnostics)}};
  // The version is kept as the JSON the client sent; one that is not an integer, such as null, is
  // left out of the notification.
  if (document.version().is_number_integer()) params["version"] = document.version();
  ++session.counters.publications;
  session.Notify("textDocument/publishDiagnostics", params);
}

}  // namespace fyl_lsp
