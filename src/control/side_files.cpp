// The optional files "cyclic", "inflow" and "inspace", read after the control parameters
// and the structured arrays exist. Every index read from them is checked against its table
// before anything is stored.
#include "control/side_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "control/params.h"
#include "control/timei.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/scan.h"

// ReadCyclicFile stores level k at index k, starting at 1, so it never writes index 0.
double CyclicU[kCyclicLevels];
double CyclicK[kCyclicLevels];
double CyclicEps[kCyclicLevels];
// Becomes 1 only when the last level number scanned is above 1; a file holding just level 1 leaves
// it 0.
int CyclicFileRead = 0;
int CyclicCollected = 0;

// Indexed as [section][point], both counted from 0 and taken directly from the record.
double InflowU[kInflowSections][kInflowPoints];
double InflowV[kInflowSections][kInflowPoints];
double InflowW[kInflowSections][kInflowPoints];
double InflowK[kInflowSections][kInflowPoints];
double InflowEps[kInflowSections][kInflowPoints];
// These hold the highest indexes seen, not counts: records for sections 0 to 3 leave 3 here, so a
// loop over them has to include the end value.
int InflowSections = 0;
int InflowPoints = 0;

int InspaceOption = 0;
double InspaceConstant[kInspaceSizes][kInspaceSizes];
// Number of T records accepted so far; the latest one sits at InspaceCount - 1.
int InspaceCount = 0;

namespace {
// The two-dimensional tables are cleared row by row because their names decay to row pointers,
// which std::fill could not treat as a run of doubles.
const RunStartReset kFreshRun([] {
  for (double* a : {CyclicU, CyclicK, CyclicEps}) std::fill(a, a + kCyclicLevels, 0.0);
  CyclicFileRead = CyclicCollected = 0;
  for (auto* a : {InflowU, InflowV, InflowW, InflowK, InflowEps})
    for (int s = 0; s < kInflowSections; ++s) std::fill(a[s], a[s] + kInflowPoints, 0.0);
  InflowSections = InflowPoints = 0;
  InspaceOption = 0;
  for (auto& row : InspaceConstant) std::fill(row, row + kInspaceSizes, 0.0);
  InspaceCount = 0;
});
}  // namespace

namespace {

// Bounds the records read, not the distinct points: 500 sections by 50 points give only 25000
// index pairs, so repeats fit under it.
constexpr long kMaxInflowLines = 600000;
// Counts only characters fetched by the loop in ReadInspaceFile; the numbers consumed inside a B,
// T or C record do not use it up.
constexpr int kMaxInspaceChars = 60000;
// Both limits are inclusive: section 499 is accepted and 500 ends the run.
constexpr int kLastSection = 499;
constexpr int kLastPoint = 49;

// The texts are passed as arguments to "%s", so a percent sign in a message is not taken as a
// format. Callers need no return afterwards.
[[noreturn]] void Fail(int code, const char* first, const char* second = nullptr) {
  Log("%s", first);
  if (second) Log("%s", second);
  EndProcess(code);
}

void ResetSideFileState() {
  CyclicFileRead = 0;
  CyclicCollected = 0;
  std::memset(InflowU, 0, sizeof InflowU);
  std::memset(InflowV, 0, sizeof InflowV);
  std::memset(InflowW, 0, sizeof InflowW);
  std::memset(InflowK, 0, sizeof InflowK);
  std::memset(InflowEps, 0, sizeof InflowEps);
  InflowSections = 0;
  InflowPoints = 0;
  InspaceOption = 0;
  std::memset(InspaceConstant, 0, sizeof InspaceConstant);
  InspaceCount = 0;
}

// A size of a B or C record: one of the case's sizes that the tables hold.
bool InspaceSizeOk(int s) { return s >= 1 && s <= NoSizes && s < kInspaceSizes; }

}  // namespace

void ReadCyclicFile() {
  FILE* f = OpenOptional("cyclic", "r", 1);
  if (!f) {
    Log("Have not used cyclic file\n");
    return;
  }
  int last = 0;
  for (int k = 1; k <= znumber && k < kCyclicLevels - 1; ++k) {
    int level = 0;
    double u, kin, eps;
    int got = ScanChecked(f, ScanSource{"cyclic", 1}, "%d %lf %lf %lf\n", &level, &u, &kin, &eps);
    if (got >= 1) last = level;
    // Levels must run 1, 2, 3 without gaps. With records 1, 2, 4 the first two are stored and the
    // third ends the loop, as does a short record or the end of the file.
    if (got != 4 || level != k) break;
    CyclicU[k] = u;
    CyclicK[k] = kin;
    CyclicEps[k] = eps;
  }
  Log("Have read %d points from cyclic file\n", last);
  if (last > 1) CyclicFileRead = 1;
  std::fclose(f);
}

void ReadInflowFile() {
  FILE* f = OpenOptional("inflow", "r", 1);
  if (!f) {
    Log("Have not used inflow file\n");
    return;
  }
  long lines = 0;
  for (long n = 0; n < kMaxInflowLines; ++n) {
    char letter = 0;
    int s = 0, p = 0;
    const ScanSource src{"inflow", 1};
    // %c does not skip white space, so the D must be the very next character. The newline closing
    // the format for the five values below consumes the line end that would otherwise be read as
    // the letter.
    const int got = ScanChecked(f, src, "%c %d %d", &letter, &s, &p);
    // Only the end of the file ends the records: a record cut short or a word in mid-file
    // would leave every later point at the start values.
    if (got < 3) {
      if (got >= 1 && letter != 'D') Fail(-8, "Error in reading inflow file, the D data set has to be used\n");
      if (AtEndOfRecords(f, src, got, 3)) break;
    }
    if (letter != 'D') Fail(-8, "Error in reading inflow file, the D data set has to be used\n");
    if (s < 0 || s > kLastSection || p < 0 || p > kLastPoint) {
      Log("Error in reading inflow file, too large indexes in inflow file: %d %d\n", s, p);
      EndProcess(-2);
    }
    double v[5];
    if (ScanChecked(f, ScanSource{"inflow", 1}, "%lf %lf %lf %lf %lf\n", &v[0], &v[1], &v[2], &v[3], &v[4]) < 5) {
      Log("Error in reading inflow file for line: %d %d\n", s, p);
      Fail(-3, "Note that five floating point numbers must be given\n");
    }
    InflowU[s][p] = v[0];
    InflowV[s][p] = v[1];
    InflowW[s][p] = v[2];
    InflowK[s][p] = v[3];
    InflowEps[s][p] = v[4];
    // Repeated index pairs overwrite the earlier values and leave these maxima alone, while the
    // line count still grows.
    if (InflowSections < s) InflowSections = s;
    if (InflowPoints < p) InflowPoints = p;
    ++lines;
  }
  Log("Have read %ld points in a %d x %d array from inflow file\n", lines, InflowSections, InflowPoints);
  std::fclose(f);
}

namespace {

// Fills one size's row of the table that has no time index, which is why it is refused once F 294
// selects time-dependent data.
void InspaceB(FILE* f) {
  if (F294_1 != 0)
    Fail(-12, "Error in inspace file or F 294 data set: The B data set in the inspace\n",
         "file can not be used with the F 294 data set in the control file\n");
  int s = 0;
  if (ScanChecked(f, ScanSource{"inspace", 1}, "%d", &s) != 1 || !InspaceSizeOk(s))
    Fail(-8, "Error in reading the inspace file, not correct first integer on the B data set\n");
  for (int p = 1; p <= kInspacePoints; ++p)
    if (ScanChecked(f, ScanSource{"inspace", 1}, "%lf ", &InspaceConstant[s][p]) != 1)
      Fail(-8, "Error in reading the inspace file, not enough data on the B data set\n");
}

// Opens a new time step for the C records that follow. With F294_1 = 3, t may be 0 to 4, so a
// sixth T record ends the run.
void InspaceT(FILE* f) {
  if (F294_1 == 0)
    Fail(-9, "Error in reading inspace file, the T data set has to be used together with the F 294 data set\n");
  int t = InspaceCount;
  // The count is checked before the time is stored: the tables hold F 294 + 2 records.
  if (!InspaceTime || t >= InspaceCapacity || t >= F294_1 + 2)
    Fail(-10, "Error in reading inspace file, increase F 294 integer\n");
  ScanChecked(f, ScanSource{"inspace", 1}, "%lf", &InspaceTime[t]);
  // Only a falling time is rejected; a time equal to the previous one passes.
  if (t > 0 && InspaceTime[t - 1] > InspaceTime[t]) {
    Log("Error in reading inspace file, time steps has to increase for time step %d\n", t);
    EndProcess(-11);
  }
  // Raised last, so the step counts only after its time has passed the order check.
  InspaceCount = t + 1;
}

void InspaceC(FILE* f) {
  if (F294_1 == 0)
    Fail(-9, "Error in reading inspace file, the C data set has to be used together with the F 294 data set\n");
  // The values belong to the latest T record: without one they have no time step.
  if (InspaceCount == 0 || !InspaceTable)
    Fail(-8, "Error in reading the inspace file, a C data set has to follow a T data set\n");
  int t = InspaceCount - 1;
  int s = 0;
  if (ScanChecked(f, ScanSource{"inspace", 1}, "%d", &s) != 1 || !InspaceSizeOk(s)) {
    Log("Error in reading the inspace file, not correct first integer on the C data set\n");
    Log("for time step %lf\n\n", InspaceTime[t]);
    EndProcess(-8);
  }
  // Points count from 1. The trailing blank in the format skips white space after each value,
  // leaving the file at the next record letter.
  for (int p = 1; p <= kInspacePoints; ++p) {
    if (ScanChecked(f, ScanSource{"inspace", 1}, "%lf ", &InspaceTable[t][s][p]) != 1) {
      Log("Error in reading the inspace file, not enough data on the C data set\n");
      Log("for time step %lf, size no: %d, point no: %d\n\n", InspaceTime[t], s, p);
      EndProcess(-8);
    }
  }
}

}  // namespace

void ReadInspaceFile() {
  FILE* f = OpenOptional("inspace", "r", 1);
  if (!f) return;
  if (std::fgetc(f) == 'A') {
    if (ScanChecked(f, ScanSource{"inspace", 1}, "%d", &InspaceOption) != 1 || InspaceOption <= 0)
      Fail(-8, "Error in reading the inspace file, the A data set has to be used with an integer\n");
  }
  // Each record reader consumes its own numbers, so this loop sees the next letter afterwards.
  // Characters other than B, T and C, such as line ends, are passed over.
  for (int n = 0; n < kMaxInspaceChars; ++n) {
    int c = std::fgetc(f);
    // 255 is what EOF becomes when narrowed to an unsigned char, so that byte also ends the file.
    if (c == EOF || c == 255) break;
    if (c == 'B')
      InspaceB(f);
    else if (c == 'T')
      InspaceT(f);
    else if (c == 'C')
      InspaceC(f);
  }
  std::fclose(f);
  Log("Inspace file read: \n");
}

// The resets come first because a missing file makes its reader return without touching the
// tables. The control parameters must already be set: znumber limits the cyclic levels, NoSizes
// the inspace sizes, and F294_1 decides between B and T/C records.
void ReadSideFiles() {
  ResetSideFileState();
  ResetTimeiState();
  if (F174Option1 > 0) ReadCyclicFile();
  ReadInflowFile();
  ReadInspaceFile();
}
