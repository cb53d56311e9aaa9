/*
 * Puts severities and places into the words that reports show.
 */
#include "analysis/location.h"

namespace fyl_tool {

const char* SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kNote:
      return "note";
    case Severity::kWarning:
      return "warning";
    case Severity::kError:
      return "error";
  }
  // Reached only by a value outside the three enumerators.
  return "warning";
}

std::string ToString(const Location& place) {
  return place.file + ":" + std::to_string(place.line);
}

}  // namespace fyl_tool
