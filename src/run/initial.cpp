#include "run/initial.h"

#include "control/kread.h"
#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "output/interpol.h"
#include "run/run_reset.h"
#include "run/tasks.h"

namespace {
constexpr int kLettersPerPass = 10;  // only the first ten stored characters of F 2 count

bool IsTaskLetter(char c) { return c >= 'A' && c <= 'Z'; }
}  // namespace

int initial() {
  ResetRunState();
  kread();

  if (AllocateUnstructuredArrays() < -0.01) {
    Log("Error in allocation of arrays. The array size is probably\n");
    Log("larger than what is available of memory on your computer\n\n");
    SetStatusText(" Error in array allocation       ");
    return -3;
  }

  int split = 0, letters = 0;
  for (int k = 0; k < kLettersPerPass; ++k) {
    if (TaskLetters[k] == 'A') split = 1;
    if (IsTaskLetter(TaskLetters[k])) ++letters;
  }
  // A run that computes nothing says so: a tab before the letters or letters in lower case
  // leave F 2 without a task.
  if (letters == 0) {
    char shown[kLettersPerPass + 1];
    int n = 0;
    for (int k = 0; k < kLettersPerPass; ++k) {
      const unsigned char c = static_cast<unsigned char>(TaskLetters[k]);
      shown[n++] = c >= 32 && c < 127 ? static_cast<char>(c) : c == 0 ? ' ' : '?';
    }
    shown[n] = 0;
    Log("Warning: F 2 names no task letter (capitals A to Z in its first %d characters: '%s'): nothing is computed\n",
        kLettersPerPass, shown);
  }
  MPISplitTask = split;
  RefuseSedimentInflowTwiceBeforeTheLetters(TaskLetters, kLettersPerPass);
  ReadInterpolPointsIfAsked();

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
