#include "fmt/temporary_file.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <string.h>

#include <initializer_list>
#include <random>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#endif

namespace fyl_fmt {
namespace fs = std::filesystem;
namespace {

// The longest file name the folder of `target` takes.
size_t LongestName(const fs::path& target) {
#if defined(_WIN32)
  (void)target;
  return 255;
#else
  const fs::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? (size_t)longest : NAME_MAX;
#endif
}

#if defined(_WIN32)

// `name` cut to at most `units`, not inside a surrogate pair.
std::wstring CutName(const std::wstring& name, size_t units) {
  if (name.size() <= units) return name;
  while (units > 0 && (name[units] & 0xFC00) == 0xDC00) --units;
  return name.substr(0, units);
}

// The file name of `target` as its folder holds it.
std::wstring NameOf(const fs::path& target) {
  return target.filename().wstring();
}

#else

// `name` cut to at most `bytes`, not inside a UTF-8 character.
std::string CutName(const std::string& name, size_t bytes) {
  if (name.size() <= bytes) return name;
  while (bytes > 0 && ((unsigned char)name[bytes] & 0xC0) == 0x80) --bytes;
  return name.substr(0, bytes);
}

std::string NameOf(const fs::path& target) {
  return target.filename().string();
}

#endif

}  // namespace

int CreateBeside(const fs::path& target, fs::path* name, std::string* problem,
                 RemovedOnSignal* removed) {
  static std::mt19937_64 random(std::random_device{}());
  // "." before the name and ".fmt-" and up to nine digits after it.
  const size_t kAdded = 1 + 5 + 9;
  const size_t longest = LongestName(target);
  const fs::path kept = CutName(NameOf(target), longest > kAdded ? longest - kAdded : 0);
#if !defined(_WIN32)
  sigset_t blocked, was;
  sigemptyset(&blocked);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) sigaddset(&blocked, signal);
  pthread_sigmask(SIG_BLOCK, &blocked, &was);
#endif
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    // The parts added are ASCII, which reads alike in every code page.
    *name = target;
    name->replace_filename(fs::path(".") += kept);
    *name += ".fmt-" + std::to_string(random() % 1000000000);
#if defined(_WIN32)
    fd = _wopen(name->c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                _S_IREAD | _S_IWRITE);
#else
    fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
#endif
    if (fd < 0 && errno != EEXIST) break;
  }
  const int error = errno;
  if (fd >= 0) removed->Arm(*name);
#if !defined(_WIN32)
  pthread_sigmask(SIG_SETMASK, &was, nullptr);
#endif
  errno = error;
  if (fd < 0)
    *problem = "cannot create a file beside it: " + std::string(strerror(errno));
  return fd;
}

#if defined(_WIN32)

RemovedOnSignal::RemovedOnSignal() {}
RemovedOnSignal::RemovedOnSignal(const fs::path&) {}
RemovedOnSignal::~RemovedOnSignal() {}
void RemovedOnSignal::Arm(const fs::path&) {}
void RemovedOnSignal::Disarm() {}
bool FlushFolderOf(const fs::path&) {
  return true;
}

#else

namespace {

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
const int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// What the handler reads: set before `armed` is, and left alone while it is.
char removedPath[PATH_MAX + 1];
volatile sig_atomic_t armed = 0;
struct sigaction before[kSignalCount];

void RemoveAndGoOn(int signal) {
  const int saved = errno;
  if (armed) {
    unlink(removedPath);
    armed = 0;
  }
  for (int i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] != signal) continue;
    sigaction(signal, &before[i], nullptr);
    if (before[i].sa_handler == SIG_DFL) {
      // Unblocked by the return from this handler, it ends the process.
      raise(signal);
    } else if ((before[i].sa_flags & SA_SIGINFO) == 0 &&
               before[i].sa_handler != SIG_IGN) {
      before[i].sa_handler(signal);
    }
  }
  errno = saved;
}

}  // namespace

RemovedOnSignal::RemovedOnSignal() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = RemoveAndGoOn;
  sigfillset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) {
    sigaction(kSignals[i], nullptr, &before[i]);
    if (before[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  }
}

RemovedOnSignal::RemovedOnSignal(const fs::path& path) : RemovedOnSignal() {
  Arm(path);
}

RemovedOnSignal::~RemovedOnSignal() {
  armed = 0;
  for (int i = 0; i < kSignalCount; ++i) {
    if (before[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &before[i], nullptr);
  }
}

void RemovedOnSignal::Arm(const fs::path& file) {
  armed = 0;
  const std::string& path = file.native();
  if (path.size() > PATH_MAX) return;  // no such file was made
  memcpy(removedPath, path.c_str(), path.size() + 1);
  armed = 1;
}

void RemovedOnSignal::Disarm() {
  armed = 0;
}

bool FlushFolderOf(const fs::path& path) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
  const int error = errno;
  close(fd);
  errno = error;
  return flushed;
}

#endif

}  // namespace fyl_fmt
