#include "run/initial.h"

#include "control/kread.h"
#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "run/tasks.h"

namespace {
constexpr int kLettersPerPass = 10;  // only the first ten stored characters of F 2 count

bool IsTaskLetter(char c) { return c >= 'A' && c <= 'Z'; }
}  // namespace

int initial() {
  GridLoaded = 0;
  kread();

  if (AllocateUnstructuredArrays() < -0.01) {
    Log("Error in allocation of arrays. The array size is probably\n");
    Log("larger than what is available of memory on your computer\n\n");
    SetStatusText(" Error in array allocation       ");
    return -3;
  }

  int split = 0;
  for (int k = 0; k < kLettersPerPass; ++k)
    if (TaskLetters[k] == 'A') split = 1;
  MPISplitTask = split;

  // The number of passes is read again before every pass.
  for (int pass = 1; pass <= F20_1; ++pass) {
    for (int k = 0; k < kLettersPerPass; ++k) {
      char letter = TaskLetters[k];
      if (!IsTaskLetter(letter)) continue;
      int result = RunTaskLetter(letter, pass);
      if (result != 0) return result;
    }
  }

  SetStatusText(" Initial run finished       ");
  GridLoaded = 1;
  return FinishRunChecks();
}
