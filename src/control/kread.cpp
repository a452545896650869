#include "control/kread.h"

#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "control/control_table.h"
#include "control/params.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/scan.h"

namespace {

constexpr int kLoopBudget = 30000;     // characters the main loop looks at
constexpr const char* kKeyLetters = "FGHIKLMNPQSTW";

// Reads the data-set number after a key letter with the letter's own directive.
// Returns false when the number does not convert: the letter then starts nothing.
bool ReadDataSetNumber(FILE* f, char key, int* number) {
  const char* fmt = DataSetNumberFormat(key);
  return fmt && ScanChecked(f, {kControlFile, 1}, fmt, number) == 1;
}

void ReadDataSet(FILE* f, char key) {
  const DataSetRow* row = nullptr;
  int number = kWholeLetter;
  if (std::strchr("FGKWP", key)) {
    if (!ReadDataSetNumber(f, key, &number)) return;
    row = FindDataSetRow(key, number);
    if (!row) row = FindDataSetRow(key, kOtherNumber);
  } else {
    row = FindDataSetRow(key, kWholeLetter);
  }
  if (!row) return;  // not handled: its values are skipped by the loop
  CurrentDataSetNumber = number;
  if (row->read)
    row->read(f, *row);
  else
    ReadRowValues(f, *row);
}

}  // namespace

const char* DataSetNumberFormat(char key) {
  switch (key) {
    case 'F': return " %d";
    case 'G': return "%d";
    case 'K': case 'W': case 'P': return " %d ";
    default: return nullptr;
  }
}

void kread() {
  // Numbers in "control" and every other case file are read in the "C" locale.
  std::setlocale(LC_NUMERIC, "C");
  if (!LogTruncate()) {
    // A case directory that cannot be written: standard error is the one place left.
    SetStatusText("cannot open file 'boogie' ");
    std::fprintf(stderr, "cannot open file 'boogie' in the case directory\n");
    EndProcess(-3);
  }
  FILE* f = std::fopen("control", "r");
  // A directory named "control" opens but holds no data sets: it is no control file.
  struct stat st;
  if (f && (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))) {
    std::fclose(f);
    f = nullptr;
  }
  if (!f) {
    SetStatusText("cannot open file 'control' ");
    Log("Error, cannot open file 'control'\n");
    Log("%s\n", UnreadableReason("control").c_str());
    EndProcess(-4);
  }
  SetStatusText(" Reading data file    ");
  SetRoutineText(" In kread         ");
  Log("KORVU 2.550 output file. 11. December 2023.\n");
  Log("In kread \n\n");

  ApplyControlDefaults();
  ResetCaseState();

  int budget = kLoopBudget;
  for (;;) {
    int c = std::fgetc(f);
    if (c == EOF || c == 255) break;
    if (c != 0 && std::strchr(kKeyLetters, c)) ReadDataSet(f, static_cast<char>(c));
    if (--budget <= 0) break;
  }
  std::fclose(f);

  FinishControlReading();
  SetStatusText(" Have read data file    ");
}
