// A rewrite keeps what the file's access control list and extended
// attributes say: a named user keeps its entry, the group gains nothing,
// "user." attributes stay, and the new file takes no entry from its folder's
// default list that the old one did not have.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "fmt/rewrite_file.h"
#include "temp_dir.h"
#include "tool_runner.h"

#if defined(__linux__)
#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#endif

namespace {

#if defined(__linux__)

using fyl_test::ReadAll;
using fyl_test::TempDir;

const char kUnformatted[] = "A   FLOAT\n[BINDINGS]\n";
const char kFormatted[] = "A FLOAT\n[BINDINGS]\n";

// The list of `path` of `type` in its short text form, "" when it has none.
std::string ListOf(const std::string& path, acl_type_t type = ACL_TYPE_ACCESS) {
  acl_t list = acl_get_file(path.c_str(), type);
  if (list == nullptr) return "";
  char* text = acl_to_any_text(list, nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS);
  std::string shown = text != nullptr ? text : "";
  acl_free(text);
  acl_free(list);
  return shown;
}

// Sets the list; false when the file system takes none.
bool SetList(const std::string& path, const char* text,
             acl_type_t type = ACL_TYPE_ACCESS) {
  acl_t list = acl_from_text(text);
  EXPECT_NE(list, nullptr) << text;
  const bool set = acl_set_file(path.c_str(), type, list) == 0;
  const int error = errno;
  acl_free(list);
  EXPECT_TRUE(set || error == ENOTSUP) << strerror(error);
  return set;
}

std::string AttributeOf(const std::string& path, const char* name) {
  char value[256];
  const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "" : std::string(value, (size_t)size);
}

TEST(FmtRewrite, TheAccessListAndAttributesStay) {
  TempDir dir;
  const std::string path = dir.Write("shared.fyl", kUnformatted);
  const char kList[] = "u::rw-,u:65534:rw-,g::r--,m::rw-,o::r--";
  if (!SetList(path, kList)) GTEST_SKIP() << "the file system takes no access lists";
  const bool attributes = setxattr(path.c_str(), "user.fyl-note", "kept", 4, 0) == 0;
  const std::string listBefore = ListOf(path);
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  std::string problem;
  ASSERT_TRUE(fyl_fmt::RewriteFile(path, kUnformatted, kFormatted, &problem)) << problem;
  EXPECT_EQ(ReadAll(path), kFormatted);
  EXPECT_EQ(ListOf(path), listBefore);
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  if (attributes) {
    EXPECT_EQ(AttributeOf(path, "user.fyl-note"), "kept");
  }
}

TEST(FmtRewrite, NoEntryComesFromTheFoldersDefaultList) {
  TempDir dir;
  if (!SetList(dir.path(), "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x", ACL_TYPE_DEFAULT)) {
    GTEST_SKIP() << "the file system takes no access lists";
  }
  const std::string path = dir.Write("plain.fyl", kUnformatted);
  ASSERT_TRUE(SetList(path, "u::rw-,g::r--,o::r--"));
  ASSERT_EQ(acl_extended_file(path.c_str()), 0);

  std::string problem;
  ASSERT_TRUE(fyl_fmt::RewriteFile(path, kUnformatted, kFormatted, &problem)) << problem;
  EXPECT_EQ(ReadAll(path), kFormatted);
  EXPECT_EQ(acl_extended_file(path.c_str()), 0) << ListOf(path);
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 0777, 0644u);
}

#endif

}  // namespace
