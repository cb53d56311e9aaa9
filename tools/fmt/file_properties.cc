#include "fmt/file_properties.h"

#include <errno.h>
#include <string.h>

#include <vector>

#if defined(__linux__)
#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#endif

namespace fyl_fmt {

#if !defined(__linux__)

Taken TakeProperties(const std::string&, int, std::string*) {
  return Taken::kAll;
}

#else

namespace {

bool Unsupported(int error) {
  return error == ENOTSUP || error == EOPNOTSUPP;
}

// Another attempt for a size that grew between the query and the read.
template <typename Read>
bool ReadGrowing(std::vector<char>* bytes, Read read) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) return false;
    bytes->resize((size_t)size);
    const ssize_t got = read(bytes->data(), bytes->size());
    if (got >= 0) {
      bytes->resize((size_t)got);
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

Taken TakeAccessList(const std::string& from, int to, std::string* problem) {
  const int extended = acl_extended_file(from.c_str());
  if (extended < 0) {
    if (Unsupported(errno)) return Taken::kAll;  // nothing to keep, then
    *problem = "cannot read its access control list: " + std::string(strerror(errno));
    return Taken::kFailed;
  }
  acl_t list = nullptr;
  if (extended == 1) {
    list = acl_get_file(from.c_str(), ACL_TYPE_ACCESS);
  } else {
    // The new file may have taken named entries from its folder's default
    // list, which the file it replaces has not.
    const int inherited = acl_extended_fd(to);
    if (inherited <= 0) return Taken::kAll;
    struct stat status;
    if (stat(from.c_str(), &status) == 0) list = acl_from_mode(status.st_mode);
  }
  if (list == nullptr) {
    *problem = "cannot read its access control list: " + std::string(strerror(errno));
    return Taken::kFailed;
  }
  const bool set = acl_set_fd(to, list) == 0;
  const int error = errno;
  acl_free(list);
  if (set) return Taken::kAll;
  if (Unsupported(error) || error == EPERM) return Taken::kRefused;
  *problem =
      "cannot give the new file its access control list: " + std::string(strerror(error));
  return Taken::kFailed;
}

Taken TakeAttributes(const std::string& from, int to, std::string* problem) {
  std::vector<char> names;
  if (!ReadGrowing(&names, [&](char* into, size_t size) {
        return listxattr(from.c_str(), into, size);
      })) {
    if (Unsupported(errno)) return Taken::kAll;
    *problem = "cannot list its extended attributes: " + std::string(strerror(errno));
    return Taken::kFailed;
  }
  std::vector<char> value;
  for (size_t at = 0; at < names.size(); at += strlen(names.data() + at) + 1) {
    const char* name = names.data() + at;
    if (strncmp(name, "system.", 7) == 0) continue;
    if (!ReadGrowing(&value, [&](char* into, size_t size) {
          return getxattr(from.c_str(), name, into, size);
        })) {
      if (errno == ENODATA) continue;  // removed meanwhile
      *problem =
          std::string("cannot read its attribute ") + name + ": " + strerror(errno);
      return Taken::kFailed;
    }
    if (fsetxattr(to, name, value.data(), value.size(), 0) != 0) {
      if (Unsupported(errno) || errno == EPERM || errno == EACCES) return Taken::kRefused;
      *problem = std::string("cannot give the new file its attribute ") + name + ": " +
                 strerror(errno);
      return Taken::kFailed;
    }
  }
  return Taken::kAll;
}

}  // namespace

Taken TakeProperties(const std::string& from, int to, std::string* problem) {
  const Taken list = TakeAccessList(from, to, problem);
  return list != Taken::kAll ? list : TakeAttributes(from, to, problem);
}

#endif

}  // namespace fyl_fmt
