#include "lsp/format_adapter.h"

namespace fyl_lsp {

// The formatter is not part of the tool yet: until it is, formatting offers
// no edits, which leaves every document as it is.
bool FormatText(const std::string& /*text*/, std::string* /*formatted*/) {
  return false;
}

}  // namespace fyl_lsp
