// Rows of the data sets F 1 to F 299.
#include <omp.h>

#include <cstdio>

#include "control/control_table.h"
#include "control/kread.h"
#include "control/params.h"
#include "model/log.h"

namespace {

// F 2: the task letters, read raw up to and including the first character that is not
// printable (usually the line end), at most 20 characters.
void ReadTaskLetters(FILE* f, const DataSetRow&) {
  for (char& c : TaskLetters) c = ' ';
  for (int k = 0; k < 20; ++k) {
    int c = std::fgetc(f);
    if (c == EOF) break;
    TaskLetters[k] = static_cast<char>(c);
    if (!IsPrintableChar(c)) break;
  }
}

// F 7: option letters in positions 1..8, each acted on as it is stored.
void ReadF7Letters(FILE* f, const DataSetRow&) {
  for (int k = 1; k <= 8; ++k) F7Text[k] = ' ';
  for (int k = 1; k <= 8; ++k) {
    int c = std::fgetc(f);
    if (c == EOF) break;
    F7Text[k] = static_cast<char>(c);
    switch (c) {
      case 'B': F182Option = 1; break;
      case 'E': F7CorrectFlag = 1; break;
      case 'P': F7PFlag = 1; break;
      case 'G': F7PFlag = 2; break;
      case 'S':
      case 'F':
        Log("Error for F 7 data set in control file\n");
        ControlError("Use 10 spaces after the letters on the F 7 data set\n", -1);
      default: break;
    }
    if (!IsPrintableChar(c)) break;
  }
}

void ResetF7Switches() {
  F182Option = 0;
  F7CorrectFlag = 0;
  F7PFlag = 0;
}

void AfterF65(const DataSetRow&, int converted) {
  if (converted < 5) {
    char msg[96];
    std::snprintf(msg, sizeof msg, "Error for F 65 in control: Have only read %d numbers.", converted);
    ControlError(msg, 1);
  }
  if (F65Limit4 < 2) F65Limit4 = 2;
  if (F65Limit5 < 2) F65Limit5 = 2;
}

// F 206: the thread count of the parallel loops, limited to what the machine offers.
void AfterF206(const DataSetRow&, int) {
  int offered = omp_get_num_procs();
  Log("Max. number of threads: %d, value F 206: %d\n", offered, NoThreads);
  if (NoThreads > offered) NoThreads = offered;
  omp_set_num_threads(NoThreads > 0 ? NoThreads : 1);
  omp_set_dynamic(0);
}

}  // namespace

const std::vector<DataSetRow>& RowsF001_299() {
  static const char* const kF65Low = "Error for F 65 in control: too low numbers";
  static const std::vector<DataSetRow> rows = {
      {.key = 'F', .number = 1, .values = {Char(" %c", &DebugLetter, 'N')}},
      {.key = 'F', .number = 2, .values = {}, .read = ReadTaskLetters},
      {.key = 'F', .number = 7, .values = {}, .read = ReadF7Letters, .reset = ResetF7Switches},
      {.key = 'F', .number = 20, .values = {Int("%d", &F20_1, 1, Above(0))}},
      {.key = 'F',
       .number = 65,
       .values = {WithMessage(Int("%d", &MaxCeller, 50000, Above(0)), kF65Low),
                  WithMessage(Int("%d", &MaxFlater, 80000, Above(5)), kF65Low),
                  WithMessage(Int("%d", &MaxPoints, 50000, Above(5)), kF65Low),
                  Int("%d", &F65Limit4, 10000), Int("%d", &F65Limit5, 1000)},
       .after = AfterF65},
      // A negative thread count is refused; it must never reach the parallel runtime.
      {.key = 'F', .number = 206, .values = {Int("%d", &NoThreads, 0, AtLeast(0))}, .mincount = 1,
       .after = AfterF206},
  };
  return rows;
}
