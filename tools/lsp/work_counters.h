// What the server has done, counted, for tests that hold its work to a
// bound (one line index per document version, one load per analysis, few
// analyses for a burst of edits) without timing it. Written by the server's
// thread, read by any.

#ifndef FYL_TOOLS_LSP_WORK_COUNTERS_H_
#define FYL_TOOLS_LSP_WORK_COUNTERS_H_

#include <atomic>

namespace fyl_lsp {

struct WorkCounters {
  std::atomic<long> lineIndexBuilds{0};  // passes over a document's whole text
  std::atomic<long> analyses{0};         // of a document's text
  std::atomic<long> loads{0};            // loads the analyses ran
  std::atomic<long> publications{0};     // publishDiagnostics of an analysis
};

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_WORK_COUNTERS_H_
