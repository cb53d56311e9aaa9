// Writes a table as a definition file that loads to the same table.

#ifndef FYL_TOOLS_LOOKUP_DEFINITION_WRITER_H_
#define FYL_TOOLS_LOOKUP_DEFINITION_WRITER_H_

#include <string>
#include <vector>

#include "table/definition_row.h"

namespace fyl_tool {

// A definition file whose load with the filter list "[ALL]" (the load
// without --filter) makes exactly `rows`, in their order, every column
// equal. False, with `problem` set, for a row that no definition file can
// make in its place. The caller reads the file back to prove it.
bool WriteDefinitionFile(const std::vector<fyl::DefinitionRow>& rows, std::string* out,
                         std::string* problem);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_LOOKUP_DEFINITION_WRITER_H_
