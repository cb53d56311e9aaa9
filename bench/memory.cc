#include "memory.h"

#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "run.h"
#include "subjects.h"

namespace fyl_bench {
namespace {

long ResidentBytes() {
  FILE* file = fopen("/proc/self/statm", "r");
  if (file == nullptr) return -1;
  long pages = 0, resident = 0;
  const int n = fscanf(file, "%ld %ld", &pages, &resident);
  fclose(file);
  return n == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

// The process's peak resident bytes so far (VmHWM).
long PeakBytes() {
  FILE* file = fopen("/proc/self/status", "r");
  if (file == nullptr) return -1;
  char line[256];
  long kib = -1;
  while (fgets(line, sizeof line, file) != nullptr) {
    if (sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  }
  fclose(file);
  return kib < 0 ? -1 : kib * 1024;
}

// Sets the peak back to the present resident size, so that the peak read
// after the load is the load's.
void ResetPeak() {
  FILE* file = fopen("/proc/self/clear_refs", "w");
  if (file == nullptr) return;
  fputs("5", file);
  fclose(file);
}

template <class S>
int Child(const char* path) {
  S subject;
  ResetPeak();
  const long before = ResidentBytes();
  if (subject.Load(kLoadFilter, path) != 1) return 1;
  const long after = ResidentBytes();
  const long peak = PeakBytes();
  if (before < 0 || after < 0 || peak < 0) return 1;
  printf("%ld %ld\n", after - before, peak - before);
  return 0;
}

std::string SelfPath() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  buffer[n] = '\0';
  return buffer;
}

}  // namespace

int MemoryChild(const char* store, const char* path) {
  if (strcmp(store, "ours") == 0) return Child<Ours>(path);
  if (strcmp(store, "map") == 0) return Child<MapDefinitions>(path);
  if (strcmp(store, "sqlite") == 0) return Child<SqliteDefinitions>(path);
  if (strcmp(store, "flat") == 0) return Child<FlatDefinitions>(path);
  return 2;
}

void MeasureMemory(const char* store, const std::string& path, double* retained,
                   double* peak) {
  // The child is started without a shell, so that no path needs quoting.
  const std::string self = SelfPath();
  const std::string storeFlag = std::string("--fyl_memory=") + store;
  const std::string fileFlag = "--fyl_file=" + path;
  const std::string command = self + " " + storeFlag + " " + fileFlag;
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(storeFlag.c_str()),
                  const_cast<char*>(fileFlag.c_str()), nullptr};
  int fds[2];
  if (pipe(fds) != 0) Fail("cannot start " + command);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  pid_t child;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    Fail("cannot start " + command);
  }
  FILE* out = fdopen(fds[0], "r");
  long left = -1, highest = -1;
  const int n = out != nullptr ? fscanf(out, "%ld %ld", &left, &highest) : 0;
  if (out != nullptr) fclose(out);
  int status = 0;
  const bool ended = waitpid(child, &status, 0) == child;
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || n != 2) {
    Fail("memory measurement failed: " + command);
  }
  *retained = static_cast<double>(left);
  *peak = static_cast<double>(highest);
}

}  // namespace fyl_bench
