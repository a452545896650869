#include "run/runstart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "control/params.h"
#include "control/timei.h"
#include "flow/flow_thread.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "run/initial.h"
#include "run/tasks.h"
#include "run/threads.h"

std::atomic<int> InitialFinished{0};
std::atomic<int> InitialResult{0};

void InitialThread(void*) {
  int result = initial();
  InitialResult.store(result);
  InitialFinished.store(1);
}

int InitialThreadReturn() { return initial(); }

int StartRunThread() {
  // A case without "control" gets one with no data sets. Only a name that does not exist is
  // created, and never through a link: a link whose target is gone, or a "control" that
  // cannot be read, is left for the control reader to refuse by name.
  struct stat st;
  if (lstat("control", &st) != 0 && errno == ENOENT) {
    const int fd = open("control", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      static const char kText[] = "no values given\n";
      const ssize_t written = write(fd, kText, sizeof kText - 1);
      (void)written;  // the control reader finds a cut file as it finds any other
      close(fd);
    }
  }
  InitialFinished = 0;
  if (!BeginThread(InitialThread, 0, nullptr)) {
    InitialResult = -1;
    InitialFinished = 1;
  }
  return 1;
}

namespace {
void FlowThreadEntry(void*) { ComputeWaterFlowThread(); }
}  // namespace

void StartFlowThread() {
  // Take the computing flag before the worker starts, so a second command cannot slip in
  // while the first worker is still reading its time series.
  int expected = 0;
  if (!ComputingFlag.compare_exchange_strong(expected, 1)) return;
  if (!BeginThread(FlowThreadEntry, 0, nullptr)) ComputingFlag = 0;
}

namespace {
void SedimentThreadEntry(void*) { RunSedimentComputation(); }
}  // namespace

bool StartSedimentThread() {
  int expected = 0;
  if (!ComputingFlag.compare_exchange_strong(expected, 2)) return false;
  if (BeginThread(SedimentThreadEntry, 0, nullptr)) return true;
  ComputingFlag = 0;
  return false;
}

void RunSedimentComputation() {
  if (TimeStep > 1e-8 && ReadTimei() > 0) {
    ComputingFlag = 0;
    return;
  }
  RefuseSedimentInflowTwice();
  SedimentRunning = 1;
  RunMorphology();
  SedimentRunning = 0;
  ComputingFlag = 0;
}

void NoOp() {}
