// file: URIs, as LSP clients name documents, and the paths the reader opens.

#ifndef FYL_TOOLS_LSP_URI_H_
#define FYL_TOOLS_LSP_URI_H_

#include <string>

namespace fyl_lsp {

// The local path of a "file:" URI: percent escapes decoded, and on Windows
// "/C:/x/y" read as "C:\x\y" and "file://host/share" as "\\host\share".
// False for another scheme, or a host other than "localhost" elsewhere.
bool FileUriToPath(const std::string& uri, std::string* path);

// The "file:" URI of an absolute path, escaping what a URI path may not hold.
std::string PathToFileUri(const std::string& absolutePath);

}  // namespace fyl_lsp

#endif  // FYL_TOOLS_LSP_URI_H_
