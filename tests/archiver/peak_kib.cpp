// peak_kib PROGRAM ARG...: runs PROGRAM (its output dropped) and prints its peak resident size
// in KiB, or -1 when it did not exit with 0. A child's peak counts what it held before its exec,
// a copy of its parent: so the archiver's tests measure lzhtool from this small process, not
// from their own, which holds tens of MiB of test data.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0) _exit(126);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  const bool ok = pid > 0 && wait4(pid, &status, 0, &ru) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::printf("%ld\n", ok ? long(ru.ru_maxrss) : -1L);
  return 0;
}
