// Rows of the data sets G, K, P, W, Q, H, I, L, M, N, S and T.
//
// Single values are read by the generic row reader; the list data sets have readers of
// their own. Every list refuses a record beyond its table before anything is stored, and
// the records that carry grid indexes keep their checks in one function each, so the
// same check runs again against the final G 1 once the whole file is read.
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "control/control_table.h"
#include "control/kread.h"
#include "control/params.h"
#include "model/log.h"
#include "model/runstate.h"
#include "model/scan.h"

namespace {

// ---------------------------------------------------------------- reading helpers

bool ReadInt(FILE* f, int* v) { return ScanChecked(f, {kControlFile, 1}, "%d", v) == 1; }
bool ReadReal(FILE* f, double* v) { return ScanChecked(f, {kControlFile, 1}, "%lf", v) == 1; }

// Writes a formatted message and ends the process with the code.
[[noreturn]] __attribute__((format(printf, 2, 3))) void Refuse(int code, const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  ControlError(buf, code);
}

// Two message lines, then the end of the process.
[[noreturn]] void Refuse2(const char* first, const char* second, int code) {
  Log("%s", first);
  ControlError(second, code);
}

// Reads the row's values one directive at a time without checking them; returns the
// number of values converted (the reading stops at the first value that does not convert).
int ReadValuesUnchecked(FILE* f, const DataSetRow& row) {
  int converted = 0;
  for (const ControlValue& v : row.values) {
    if (!v.target || ScanRowValue(f, row, v) != 1) break;
    ++converted;
  }
  return converted;
}

void CheckAllValues(const DataSetRow& row) {
  for (const ControlValue& v : row.values) CheckRowValue(row, v);
}

// Reads n reals one at a time into table[first .. first + n - 1]; stops at the first value
// that does not convert (the rest keep what they held).
void ReadReals(FILE* f, double* table, int first, int n) {
  for (int k = first; k < first + n; ++k)
    if (!ReadReal(f, &table[k])) break;
}

// The first number of the letters that read their own numbers (H, I, L, M, N, Q, S). When
// it does not convert, the letter starts no data set and the loop goes on.
bool ReadLeadingInt(FILE* f, int* v) { return ReadInt(f, v); }

// Given flags of single data sets whose grid indexes are checked again after reading.
int G29Given = 0;
int P3Given = 0;
int P16Given = 0;
// Which data set made each record of the shared G 10 / G 11 list.
int IndexBoxSource[kIndexBoxCapacity + 1];

// ---------------------------------------------------------------- G data sets

// G 1 .. G 6, G 9

// Grid lines of G 1 at most: the readers and the checks add the margin and ghost lines
// (inumber + 3, znumber + 2) in int, which must not wrap. Far beyond any grid the arrays could
// hold; a larger count is refused as a G 1 input error.
constexpr int kMostGridLines = INT_MAX / 4;


// G 3 and G 30: znumber levels, each at least the one below. G 3 also sets element 0 to
// its first value and marks the distribution as given. The table holds levels 1 to
// kZdistribSize - 1; a level beyond it is refused before anything is stored.
void ReadLevels(FILE* f, bool g3) {
  for (int k = 1; k <= znumber; ++k) {
    if (k >= kZdistribSize) {
      if (g3) Refuse(1, "Input error for G 3 in control, j= %d\n", k);
      ControlError("Input error for G 30 in control", 1);
    }
    bool ok = ReadReal(f, &zdistrib[k]);
    if (g3 && ok && k == 1) zdistrib[0] = zdistrib[1];
    if (!ok || zdistrib[k] < zdistrib[k - 1]) {
      char message[64];
      if (g3)
        std::snprintf(message, sizeof message, "Input error for G 3 in control, j= %d\n", k);
      else
        std::snprintf(message, sizeof message, "Input error for G 30 in control");
      if (!ok) ControlError(message, 1);
      RefuseRead(1, message, "G %d, level %d: read %g, allowed level >= %g (the level below it)", g3 ? 3 : 30, k,
                 zdistrib[k], zdistrib[k - 1]);
    }
  }
  if (g3) G3Given = 1;
}
void ReadG3(FILE* f, const DataSetRow&) { ReadLevels(f, true); }
void ReadG30(FILE* f, const DataSetRow&) { ReadLevels(f, false); }

void ResetLevels() {
  for (double& z : zdistrib) z = 0.0;
  for (int k = 1; k <= 11; ++k) zdistrib[k] = 0.1 * (k - 1);
  G3Given = 0;
}

// The per-size reals of G 4 and G 5 (sizes 1 .. NoSizes); more sizes than the table holds
// are refused with the data set's message.
void ReadSizeValues(FILE* f, const char* message) {
  if (NoSizes > kG4TableSize - 1) ControlError(message, 1);
  ReadReals(f, G4Table, 1, NoSizes);
}

void ReadG4(FILE* f, const DataSetRow& row) {
  ReadValuesUnchecked(f, row);
  bool ok = 0 <= G4_1 && G4_1 <= inumber + 4 && 0 <= G4_2 && G4_2 <= jnumber + 4 && 0 <= G4_3 &&
            G4_3 <= znumber + 4;
  if (!ok)
    RefuseRead(1, "Input error for G 4 in control", "G 4: read %d %d %d, allowed 0 <= 1st <= %d, 0 <= 2nd <= %d, 0 <= 3rd <= %d",
               G4_1, G4_2, G4_3, inumber + 4, jnumber + 4, znumber + 4);
  ReadSizeValues(f, "Input error for G 4 in control");
}

void ReadG5(FILE* f, const DataSetRow& row) {
  static const char* const kFirst = "Input error for G 5 in control\n";
  ReadValuesUnchecked(f, row);
  auto in = [](int v, int n) { return 0 <= v && v <= n + 4; };
  if (!in(G4_1, inumber) || !in(G4_2, jnumber) || !in(G4_3, znumber)) Refuse2(kFirst, "Wrong first indexes", 1);
  if (!in(G5_2, inumber) || !in(G5_4, jnumber) || !in(G5_6, znumber)) Refuse2(kFirst, "Wrong second indexes", 1);
  if (G4_1 > G5_2 || G4_2 > G5_4 || G4_3 > G5_6) Refuse2(kFirst, "Wrong match beween indexes", 1);
  ReadSizeValues(f, kFirst);
}

// G 6 and G 62: the reference cell against the cell capacity of F 65 as read so far; the
// discharge groups are 1 to 9, so a larger group is refused as well.
bool ReferenceOk() { return RefCellNo >= 0 && RefCellNo <= MaxCeller && RefGroup <= 9; }


void ReadG62(FILE* f, const DataSetRow& row) {
  if (ReadValuesUnchecked(f, row) < 6)
    ControlError("Input error for G 62 in control. Have you provided 6 parameters?\n", 1);
  CheckAllValues(row);
  if (!ReferenceOk()) RefuseRow(row);
}


// G 7 and the other appending lists: the count after this data set must fit the list.
void CheckRoom(int count, int capacity, const char* first, const char* second, int code = 1) {
  if (count + 1 > capacity) Refuse2(first, second, code);
}

void ReadG7(FILE* f, const DataSetRow&) {
  CheckRoom(G7Count, kG7Capacity, "Input error for G 7 in control\n", "Data sets must not exceed 19\n");
  G7Record& r = G7Records[++G7Count];
  for (int& v : r.ivalue)
    if (!ReadInt(f, &v)) return;
  ReadReals(f, r.rvalue, 0, 4);
}

// G 10 and G 11: one list of index boxes.
bool IndexBoxOk(const IndexBoxRecord& r) {
  return r.i2 <= inumber + 1 && r.j2 <= jnumber + 1 && r.k2 <= znumber + 1 && r.i1 > 1 && r.j1 > 1 && r.k1 > 1;
}

void ReadIndexBox(FILE* f, int number) {
  char first[48];
  std::snprintf(first, sizeof first, "Input error for G %d in control\n", number);
  CheckRoom(IndexBoxCount, kIndexBoxCapacity, first, "Data sets must not exceed 19\n");
  IndexBoxRecord& r = IndexBoxRecords[++IndexBoxCount];
  IndexBoxSource[IndexBoxCount] = number;
  int* ints[] = {&r.i1, &r.i2, &r.j1, &r.j2, &r.k1, &r.k2};
  bool ok = true;
  for (int* v : ints)
    if (ok) ok = ReadInt(f, v);
  if (ok) ok = ReadReal(f, &r.value1);
  if (number == 10)
    r.value2 = 2.0;
  else if (ok)
    ReadReal(f, &r.value2);
  if (!IndexBoxOk(r)) Refuse(1, "Input error for G %d in control", number);
}
void ReadG10(FILE* f, const DataSetRow&) { ReadIndexBox(f, 10); }
void ReadG11(FILE* f, const DataSetRow&) { ReadIndexBox(f, 11); }

void ReadG12(FILE* f, const DataSetRow&) {
  CheckRoom(G12Count, kG12Capacity, "Input error for G 12 in control\n", "Data sets must not exceed 19\n");
  G12Record& r = G12Records[++G12Count];
  ReadInt(f, &r.first);
  if (r.first < 1 || r.first > 9)
    RefuseRead(1, "Input error for G 12, first parameter, in control", "G 12: read %d, allowed 1 <= value <= 9",
               r.first);
  int sizes = NoSizes < 50 ? NoSizes : 50;
  for (int s = 1; s <= sizes; ++s) {
    ReadReal(f, &r.value[s]);
    if (r.value[s] < 0.0 || r.value[s] > 1.0)
      RefuseRead(1, "Input error for G 12, concentration, in control",
                 "G 12, size %d: read %g, allowed 0 <= value <= 1", s, r.value[s]);
  }
  if (NoSizes > 50) {
    Log("Warning, only the first 50 sediment sizes\n");
    Log("are read on G 12 data sets\n");
    Log("To avvoid this, recompiliation is necessary\n\n");
  }
}

// G 13: regions of the structured grid.
bool OutblockOk(const OutblockRecord& r) {
  return r.kind >= 0 && r.kind <= 4 && r.i2 <= inumber + 1 && r.j2 <= jnumber + 1 && r.k2 <= znumber + 1 &&
         r.i1 > 1 && r.j1 > 1 && r.k1 > 1;
}

void ReadG13(FILE* f, const DataSetRow&) {
  CheckRoom(NoOutblocks, kOutblockCapacity, "Input error for G 13 in control\n", "Data sets must not exceed 499\n");
  OutblockRecord& r = G13Records[++NoOutblocks];
  int* ints[] = {&r.kind, &r.i1, &r.i2, &r.j1, &r.j2, &r.k1, &r.k2};
  for (int* v : ints)
    if (!ReadInt(f, v)) break;
  if (!OutblockOk(r)) ControlError("Input error for G 13 in control", 1);
}

bool G14Ok(const G14Record& r) {
  return r.a >= 1 && r.a <= 6 && r.b > 1 && r.b <= inumber + 1 && r.c > 1 && r.c <= jnumber + 1 && r.d > 1 &&
         r.d <= znumber + 1;
}

void ReadG14(FILE* f, const DataSetRow&) {
  CheckRoom(G14Count, kG14Capacity, "Input error for G 14 in control\n", "Data sets must not exceed 29\n");
  G14Record& r = G14Records[++G14Count];
  int* ints[] = {&r.a, &r.b, &r.c, &r.d};
  for (int* v : ints)
    if (!ReadInt(f, v)) break;
  if (!G14Ok(r)) ControlError("Input error for G 14 in control", 1);
}

void ReadG18(FILE* f, const DataSetRow&) {
  if (G18Count + 1 > kG18Capacity) ControlError("Increase array for G 18 and recompile\n", -2);
  G18Record& r = G18Records[++G18Count];
  double* reals[] = {&r.u, &r.v, &r.w, &r.pressure, &r.k, &r.epsilon};
  for (double* v : reals)
    if (!ReadReal(f, v)) break;
}

bool G22Ok(const G22Record& r) {
  return r.i2 <= inumber && r.j2 <= jnumber && r.i1 > 1 && r.j1 > 1 && r.i1 <= r.i2 && r.j1 <= r.j2 &&
         r.value1 <= r.value2 && r.value3 >= 1e-5;
}

void ReadG22(FILE* f, const DataSetRow&) {
  CheckRoom(G22Count, kG22Capacity, "Input error for G 22 in control\n", "Number of data sets must not exceed 19\n");
  G22Record& r = G22Records[++G22Count];
  int* ints[] = {&r.i1, &r.i2, &r.j1, &r.j2};
  bool ok = true;
  for (int* v : ints)
    if (ok) ok = ReadInt(f, v);
  double* reals[] = {&r.value1, &r.value2, &r.value3};
  for (double* v : reals)
    if (ok) ok = ReadReal(f, v);
  if (!G22Ok(r)) ControlError("Input error for G 22 in control\n", 1);
}

// G 24: the result variables, each a letter (the first character that is not a blank
// among the next ten; a line end counts as a letter), for Z a code, then level and size.
void ReadG24(FILE* f, const DataSetRow&) {
  int n = 0;
  if (!ReadInt(f, &n) || n < 0) ControlError("The G 24 data set has to include a positive integer first\n", 1);
  if (n > kG24Capacity - 1) ControlError("Too many points in G 24 data set\n", 1);
  G24Count = n;
  bool slides = SlideOption != 0 || F404Option != 0;
  for (int i = 1; i <= n; ++i) {
    G24Item& item = G24Items[i - 1];
    char letter = ' ';
    for (int t = 0; t < 10; ++t) {
      int c = std::fgetc(f);
      if (c == EOF) break;
      if (c != ' ') {
        letter = static_cast<char>(c);
        break;
      }
    }
    item.letter = letter;
    if (letter == 'Z') {
      if (!ReadInt(f, &item.zcode) || item.zcode < 100 || item.zcode > 1000)
        ControlError("Error for G 24 data set. The Z variable needs an extra integer\n\n", 1);
      if ((item.zcode == 100 || item.zcode == 101) && !slides)
        ControlError("Error for G 24 data set. The Z variable is only used with slides\n\n", 1);
    }
    if (letter == 'M' && !slides) ControlError("Error for G 24 data set. The M variable is only used with slides\n\n", 1);
    int top = znumber > NoLayers ? znumber : NoLayers;
    bool ok = ReadInt(f, &item.level) && ReadInt(f, &item.size);
    if (!ok || item.level < 0 || item.level > top || item.size < 0 || item.size > NoSizes)
      Refuse(1, "Error in G 24 data set, variable no. %d\n", i);
    if (letter == 'N' && FlagTSC != 3)
      ControlError("Error in G 24 data set. The N variable can not be used when the F 37 data set is not 3\n", 1);
    if (letter == 'j' && CohesionOption == 0)
      ControlError(
          "Error in G 24 data set. The j variable can only be used when the F 385 data set is above zero\n", 1);
  }
}

void ReadG25(FILE* f, const DataSetRow&) {
  ReadInt(f, &G25Count);
  if (G25Count < 1 || G25Count > 99) ControlError("Error first integer on G 25 data set\n", 1);
  for (int k = 1; k <= G25Count; ++k) {
    ReadInt(f, &G25Flags[k]);
    if (G25Flags[k] < 0 || G25Flags[k] > 20) Refuse(1, "Error for integer no. %d on G 25 data set\n", k + 1);
  }
}

void ReadG26(FILE* f, const DataSetRow&) {
  if (!ReadInt(f, &G26Count) || G26Count < 1 || G26Count > 90)
    ControlError("Error first integer on G 26 data set\n", 1);
  for (int k = 1; k <= G26Count; ++k) {
    if (!ReadInt(f, &G26Flags[k]) || G26Flags[k] < 0 || G26Flags[k] > 10)
      Refuse(1, "Error after reading %d integer in the G 26 data set\n", k + 1);
  }
}

void ReadG27(FILE* f, const DataSetRow&) {
  if (MPIBlocks <= 1)
    Refuse2("Error for G 27 data set in control file. The F 308 data set\n",
            "must be present in the control file and have an integer above 1\n\n", -1);
  if (MPIBlocks > kDivisionMPISize - 1)
    ControlError("Error for MPI parameters: recompile with increased divisionMPI array\n\n", -1);
  for (int k = 1; k <= MPIBlocks; ++k) {
    if (!ReadInt(f, &divisionMPI[k])) {
      Log("Error for G 27 data set: only %d integers are present.", k);
      Refuse(-1, "Required number of integers are %d\n\n", MPIBlocks);
    }
    if (k >= 2 && divisionMPI[k] < divisionMPI[k - 1])
      ControlError("Error in G 27 data set: integers have to be givein in rising order\n\n", -1);
  }
}

// G 28: rating sections; the list holds 20 records.
bool G28Ok(const G28Record& r) {
  return r.i1 <= r.i2 && r.i2 <= inumber - 2 && r.j1 <= r.j2 && r.j2 <= jnumber - 2 && r.r2 >= 1 && r.r2 <= 3 &&
         r.r3 >= 1 && r.r3 <= 3;
}

void ReadG28(FILE* f, const DataSetRow&) {
  const char* const kMsg = "Error for G 28 in the control file, %d occurrence\n";
  if (G28Count >= kG28Capacity) Refuse(-1, kMsg, G28Count + 1);
  G28Record& r = G28Records[G28Count];
  int* ints[] = {&r.i1, &r.i2, &r.j1, &r.j2};
  double* reals[] = {&r.r1, &r.r2, &r.r3};
  int got = 0;
  bool ok = true;
  for (int* v : ints)
    if (ok && (ok = ReadInt(f, v))) ++got;
  for (double* v : reals)
    if (ok && (ok = ReadReal(f, v))) ++got;
  if (got < 7 || !G28Ok(r)) Refuse(-1, kMsg, G28Count + 1);
  ++G28Count;
}

bool G29Ok() { return 2 <= G29_1 && G29_1 <= G29_2 && G29_2 <= inumber && 2 <= G29_3 && G29_3 <= G29_4 && G29_4 <= jnumber; }

void AfterG29(const DataSetRow&, int) { G29Given = 1; }

void ReadG31(FILE* f, const DataSetRow&) {
  int n = 0;
  if (!ReadInt(f, &n) || n < 1 || n > 20) ControlError("Input error for G 31 in control - first parameter", 1);
  if (!ReadReal(f, &G31Table[n]) || G31Table[n] < 0.0)
    ControlError("Input error for G 31 in control - second parameter", 1);
}

void ReadG40(FILE* f, const DataSetRow&) {
  ReadInt(f, &G40Count);
  if (G40Count < 1 || G40Count > kG40Capacity) ControlError("Input error for G 40 in control", 1);
  for (int k = 0; k < G40Count; ++k)
    if (!ReadReal(f, &G40Records[k].level) || !ReadReal(f, &G40Records[k].value)) break;
}

void ReadG41(FILE* f, const DataSetRow&) {
  if (G41Count >= kG41Capacity) ControlError("Input error for G 41 in control - too many data sets", 1);
  G41Record& r = G41Records[G41Count];
  if (ReadInt(f, &r.constituent)) ReadInt(f, &r.count);
  if (r.constituent < 0 || r.count < 1 || r.count > 49) ControlError("Input error for G 41 in control", 1);
  for (int k = 0; k < r.count; ++k)
    if (!ReadReal(f, &r.level[k]) || !ReadReal(f, &r.value[k])) break;
  ++G41Count;
}

void ReadG42(FILE* f, const DataSetRow&) {
  if (G42Count >= kG42Capacity) ControlError("Too many G 42 data sets\n", 1);
  G42Record& r = G42Records[G42Count];
  if (ReadInt(f, &r.first)) ReadInt(f, &r.second);
  ++G42Count;
}

// G 50: ten switches 0 to 2; a faulty one only warns.
void ReadG50(FILE* f, const DataSetRow&) {
  for (int k = 0; k < 10; ++k) {
    bool ok = ReadInt(f, &OpenMPOptions[k]);
    if (!ok || OpenMPOptions[k] < 0 || OpenMPOptions[k] > 2) {
      Log("Error for G 50 data set in control file\n");
      Log("Integer no. %d = %d\n", k, OpenMPOptions[k]);
    }
  }
}

void ResetGLists() {
  G7Count = 0;
  IndexBoxCount = 0;
  G12Count = 0;
  NoOutblocks = 0;
  G14Count = 0;
  G18Count = 0;
  G22Count = 0;
  G28Count = 0;
  G40Count = 0;
  G41Count = 0;
  G42Count = 0;
  G24Count = 0;
  G25Count = 0;
  G26Count = 0;
  for (int& v : G25Flags) v = 0;
  // Without G 26 every block takes part in the water-level algorithms.
  for (int& v : G26Flags) v = 0;
  for (int b = 1; b <= 98; ++b) G26Flags[b] = 1;
  for (int& v : divisionMPI) v = 0;
  for (int& v : OpenMPOptions) v = 0;
  for (int& v : IndexBoxSource) v = 0;
  for (double& v : G4Table) v = 0.0;
  for (double& v : G31Table) v = 1.0;
  G29Given = 0;
}

// ---------------------------------------------------------------- K data sets

// The K 4 sweeps of the equations that K 4 does not name (its six values are defaults of
// the row, assigned before this runs).
void ResetKTables() {
  K4[0] = 1;
  for (int e = 7; e <= kMaxEquationNo; ++e) K4[e] = 1;
}

// ---------------------------------------------------------------- P data sets

// P numbers without a row: 1 and above 18 are skipped, 0 and below do not exist.
void ReadOtherP(FILE*, const DataSetRow&) {
  if (CurrentDataSetNumber <= 0) Refuse(-1, "Error in boogie file: data set P %d does not exist\n\n", CurrentDataSetNumber);
}

bool P3Ok() { return P3_1 > 0 && P3Option2 >= 0 && P3Option2 <= jnumber + 1 && P3Option3 >= 1 && P3Option3 <= znumber + 1 && P3_4 >= 0 && P3_4 <= NoSizes; }

void AfterP3(const DataSetRow&, int) { P3Given = 1; }

void AfterP6(const DataSetRow&, int) {
  P6Given = 1;
}

void ReadPList(FILE* f, int number, int* a, int* n, int* list) {
  char msg1[48], msg2[48];
  std::snprintf(msg1, sizeof msg1, "Error 1 reading P %d data set\n", number);
  std::snprintf(msg2, sizeof msg2, "Error 2 reading P %d data set\n", number);
  if (!ReadInt(f, a) || !ReadInt(f, n) || *a <= 0 || *n > 50) ControlError(msg1, 1);
  for (int k = 1; k <= *n; ++k)
    if (!ReadInt(f, &list[k]) || list[k] < 1 || list[k] > 10000) ControlError(msg2, 1);
}
void ReadP12(FILE* f, const DataSetRow&) { ReadPList(f, 12, &P12_1, &P12_2, P12List); }
void ReadP13(FILE* f, const DataSetRow&) { ReadPList(f, 13, &P13_1, &P13_2, P13List); }

bool P16Ok() { return P16_1 >= -1 && P16_2 <= inumber + 1 && P16_3 > 0 && P16_4 <= jnumber + 1; }

void AfterP16(const DataSetRow&, int) { P16Given = 1; }

// P 17: windows of the velocity filter; the filter steps through them, so steps below 1
// are refused as well.
void ReadP17(FILE* f, const DataSetRow&) {
  const char* const kMsg = "Error for reading P 17 data set no. %d\n\n";
  if (P17Count + 1 > kP17Capacity) Refuse(-99, kMsg, P17Count + 1);
  P17Record& r = P17Records[++P17Count];
  int* ints[] = {&r.i1, &r.i2, &r.istep, &r.j1, &r.j2, &r.jstep};
  bool ok = true;
  for (int* v : ints)
    if (ok) ok = ReadInt(f, v);
  if (!ok || r.i1 > r.i2 || r.j1 > r.j2 || r.istep < 1 || r.jstep < 1) Refuse(-99, kMsg, P17Count);
}

void ReadP18(FILE* f, const DataSetRow&) {
  if (!ReadInt(f, &P18Count) || P18Count <= 0 || P18Count > kP18Capacity)
    ControlError("Error for P 18 data set in control file\n\n", -99);
  for (int k = 1; k <= P18Count; ++k)
    if (!ReadInt(f, &P18List[k]) || P18List[k] <= 0 || P18List[k] >= inumber - 2)
      Refuse(-99, "Error for number %d on P 18 data set in control file\n\n", k);
}

void ResetPLists() {
  P17Count = 0;
  P18Count = 0;
  P12_2 = 0;
  P13_2 = 0;
  P6Given = 0;
  P3Given = 0;
  P16Given = 0;
}

// ---------------------------------------------------------------- W data sets

void AfterW1(const DataSetRow&, int) { W1ReadFlag = 1; }
void ResetW1() { W1ReadFlag = 0; }

void ReadW2(FILE* f, const DataSetRow&) {
  ReadInt(f, &W2Count);
  if (W2Count > kW2Capacity) ControlError("Input error for W 2 in control", 1);
  W2List[0] = 0;
  for (int k = 1; k <= W2Count; ++k) {
    ReadInt(f, &W2List[k]);
    if (W2List[k] <= 0 || W2List[k] > inumber || W2List[k] < W2List[k - 1])
      ControlError("Input error for W 2 in control", 1);
  }
}

// W 4: the checks of one wall record, in order; ends the process at the first that fails.
void CheckWall(int n) {
  static const char* const kFirst = "Input error for W 4 in control\n";
  const MWallRecord& r = MWall[n];
  char line[96];
  if (r.dir < 1 || r.dir > 3) {
    std::snprintf(line, sizeof line, "MWall(%d).dir = %d\n", n, r.dir);
    Refuse2(kFirst, line, 1);
  }
  if (r.posneg < -1 || r.posneg > 1) {
    std::snprintf(line, sizeof line, "MWall(%d).posneg = %d\n", n, r.posneg);
    Refuse2(kFirst, line, 1);
  }
  if (r.min1 <= 0 || r.min2 <= 0 || r.min1 > r.max1 || r.min2 > r.max2) {
    std::snprintf(line, sizeof line, "A-MWall(%d)\n", n);
    Refuse2(kFirst, line, 1);
  }
  const int lines[4] = {0, inumber, jnumber, znumber};
  if (r.node <= 0 || r.node > lines[r.dir]) {
    std::snprintf(line, sizeof line, "A-MWall(%d).node = %d\n", n, r.node);
    Refuse2(kFirst, line, 1);
  }
  int limit1 = r.dir == 1 ? jnumber : inumber;
  int limit2 = r.dir == 3 ? jnumber : znumber;
  if (r.max1 > limit1 || r.max2 > limit2) {
    std::snprintf(line, sizeof line, "B-MWall(%d)\n", n);
    Refuse2(kFirst, line, 1);
  }
}

void ReadW4(FILE* f, const DataSetRow&) {
  if (MWallNo + 1 > kMWallCapacity) {
    char line[64];
    std::snprintf(line, sizeof line, "MWallNo = %d, too large\n", MWallNo + 1);
    Refuse2("Input error for W 4 in control\n", line, 1);
  }
  MWallRecord& r = MWall[++MWallNo];
  int* ints[] = {&r.dir, &r.posneg, &r.node, &r.min1, &r.max1, &r.min2, &r.max2};
  for (int* v : ints)
    if (!ReadInt(f, v)) break;
  CheckWall(MWallNo);
}

bool MovePointOk(int k) {
  return NoMovePointsI[k] >= 0 && NoMovePointsI[k] <= inumber && NoMovePointsJ[k] >= 0 && NoMovePointsJ[k] <= jnumber;
}

void ReadW6(FILE* f, const DataSetRow& row) {
  if (NoMovePointCount + 1 > kNoMovePointCapacity) ControlError("Error, too many W 6 data sets\n", 1);
  ++NoMovePointCount;
  if (ReadInt(f, &NoMovePointsI[NoMovePointCount])) ReadInt(f, &NoMovePointsJ[NoMovePointCount]);
  if (!MovePointOk(NoMovePointCount)) ControlError(RowMessage(row), 1);
}

bool W7Ok(const W7Record& r) {
  return r.i >= 0 && r.i <= inumber && r.j >= 0 && r.j <= jnumber && r.type >= 0 && r.type <= 3;
}

void ReadW7(FILE* f, const DataSetRow&) {
  if (W7Count + 1 > kW7Capacity) ControlError("Error, too many W 7 data sets\n", 1);
  W7Record& r = W7Records[++W7Count];
  if (ReadInt(f, &r.type) && ReadInt(f, &r.i)) ReadInt(f, &r.j);
  if (!W7Ok(r)) Refuse(1, "Integer error, for data set W 7, %d\n", W7Count);
  if (ReadReal(f, &r.value1)) ReadReal(f, &r.value2);
}

void ResetWLists() {
  W2Count = 0;
  MWallNo = 0;
  NoMovePointCount = 0;
  W7Count = 0;
}

// ---------------------------------------------------------------- Q

// Layout of a Q code: integers, reals, and the range of the integers (constituent indexes
// 0 .. NoConstituents - 1, or 0 .. NoConstituents for the codes with `upto`).
struct QLayout {
  int code, ints, reals;
  bool upto;
};

const QLayout* FindQLayout(int code) {
  static const QLayout kLayouts[] = {
      {1, 0, 1, false},    {5, 0, 1, false},    {11, 0, 1, false},   {1001, 0, 1, false}, {2001, 0, 1, false},
      {1102, 0, 2, false}, {2030, 0, 3, false}, {42, 0, 4, false},   {51, 0, 5, false},   {1060, 0, 6, false},
      {81, 0, 8, false},   {2, 1, 1, true},     {113, 1, 1, true},   {1002, 1, 1, true},  {1012, 1, 1, true},
      {2002, 1, 1, true},  {120, 1, 2, false},  {121, 1, 2, false},  {122, 1, 2, false},  {123, 1, 2, false},
      {131, 1, 3, false},  {132, 1, 3, false},  {133, 1, 3, false},  {151, 1, 5, false},  {152, 1, 5, false},
      {161, 1, 6, false},  {162, 1, 6, false},  {17, 1, 7, false},   {3, 2, 1, false},    {1003, 2, 1, false},
      {2003, 2, 1, false}, {4, 2, 2, false},    {221, 2, 2, false},  {1004, 2, 2, false}, {2004, 2, 2, false},
      {230, 2, 3, false},  {251, 2, 5, false},  {252, 2, 5, false},  {261, 2, 6, false},  {272, 2, 7, false},
      {281, 2, 8, false},  {282, 2, 8, false},  {291, 2, 9, false},  {340, 3, 4, false},  {361, 3, 6, false},
      {371, 3, 7, false},  {2149, 4, 9, false}, {6100, 6, 10, false},
  };
  for (const QLayout& l : kLayouts)
    if (l.code == code) return &l;
  return nullptr;
}

// Code 0: one word (up to the next white space) names the constituent; a longer word than
// a name holds is cut.
bool ReadQName(FILE* f, char* name) {
  int c;
  do c = std::fgetc(f);
  while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f');
  if (c == EOF) return false;
  int len = 0;
  while (c != EOF && !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')) {
    if (len < kQNameLength) name[len++] = static_cast<char>(c);
    c = std::fgetc(f);
  }
  if (c != EOF) std::ungetc(c, f);
  name[len] = '\0';
  return true;
}

void ReadQ(FILE* f, const DataSetRow&) {
  int n = 0, s = -1;
  if (!ReadLeadingInt(f, &n)) return;
  ReadInt(f, &s);
  if (n < 0 || n > 10000 || s < 0 || s >= NoConstituents) Refuse(1, "Input error for Q %d in control\n", n);
  if (n == 0) {
    if (s >= kQNames || !ReadQName(f, QNames[s])) Refuse(1, "Input error for Q %d %d in control\n", n, s);
    return;
  }
  const QLayout* layout = FindQLayout(n);
  if (!layout) return;  // not a code: its values are skipped as text
  if (QCount >= kQCapacity) Refuse(1, "Input error for Q %d %d in control\n", n, s);
  QRecord& r = QList[QCount];
  int got = 0;
  bool ok = true;
  for (int k = 0; k < layout->ints; ++k)
    if (ok && (ok = ReadInt(f, &r.ivalue[k]))) ++got;
  for (int k = 0; k < layout->reals; ++k)
    if (ok && (ok = ReadReal(f, &r.rvalue[k]))) ++got;
  if (got < layout->ints + layout->reals) Refuse(1, "Input error for Q %d %d in control\n", n, s);
  int top = layout->upto ? NoConstituents : NoConstituents - 1;
  for (int k = 0; k < layout->ints; ++k)
    if (r.ivalue[k] < 0 || r.ivalue[k] > top) Refuse(1, "Input error for Q %d %d in control\n", n, s);
  r.s = s;
  r.n = n;
  ++QCount;
}

// ---------------------------------------------------------------- H, I, L, M, N, S

void ReadH(FILE* f, const DataSetRow&) {
  int n = 0;
  if (ScanChecked(f, {kControlFile, 1}, "%d ", &n) != 1) return;
  if (n < 0 || n >= kHGroups) return;  // not a group: skipped
  HGroupRecord& g = HGroup[n];
  ReadInt(f, &g.count);
  if (g.count > 20) {
    char line[48];
    std::snprintf(line, sizeof line, "Input error for H %d in control\n", n);
    Refuse2(line, "Data points must not exceed 20\n", 1);
  }
  for (int k = 1; k <= g.count; ++k) {
    if (ReadReal(f, &g.value[k]) && ReadInt(f, &g.first[k])) ReadInt(f, &g.second[k]);
    if (g.first[k] < 0 || g.first[k] > 16 || g.second[k] < 0 || g.second[k] > 16)
      Refuse(1, "Input error for H %d in control\n", n);
  }
}

void ReadI(FILE* f, const DataSetRow&) {
  int i = 0;
  if (!ReadLeadingInt(f, &i)) return;
  if (i < 0 || i > NoSizes || i > 50)
    RefuseRead(1, "Input error for I in control", "I: read %d, allowed 0 <= value <= %d (the sizes of G 1, at most 50)",
               i, NoSizes < 50 ? NoSizes : 50);
  Log("Warning, the values on the I data set in the control file are not used in KORVU 2\n");
  Log("Use the timei file or the M data set instead\n\n");
  ReadReal(f, &ITable[i]);
}

// L: contour levels; more than the seven levels of the plot windows are refused.
void ReadL(FILE* f, const DataSetRow&) {
  int n = 0;
  if (!ReadLeadingInt(f, &n)) return;
  if (n > kContourLevels)
    RefuseRead(1, "Input error for L in control\n", "L: read %d, allowed value <= %d", n, kContourLevels);
  ReadReals(f, ContourLevels, 0, n);
}

// M: inflow concentration of size or constituent s of discharge group n. A record holds
// the entries 0 to 19.
void ReadM(FILE* f, const DataSetRow&) {
  int n = 0, s = -1;
  if (!ReadLeadingInt(f, &n)) return;
  if (n < 1 || n > 9) {
    char line[48];
    std::snprintf(line, sizeof line, "Error for M %d data set\n", n);
    Refuse2(line, "First integer must be between 1 and 9\n", 1);
  }
  ReadInt(f, &s);
  char line[64];
  std::snprintf(line, sizeof line, "Error for M %d %d data set\n", n, s);
  if (s < 0 || !(s < NoConstituents || s <= NoSizes) || s > 19)
    Refuse2(line, "Second integer less than zero, or larger than what is given on F 50 data set\n", 1);
  if (!ReadReal(f, &MData[n].value[s])) ControlError(line, 1);
  MData[n].order[s] = MCount;
  ++MCount;
}

// N: a fraction of grain-size distribution n. Only distribution 0 is used; the table
// holds 20 distributions, so others are refused before anything is stored.
void ReadN(FILE* f, const DataSetRow&) {
  int n = 0, s = 0;
  double fraction = 0.0;
  if (!ReadLeadingInt(f, &n)) return;
  if (ReadInt(f, &s)) ReadReal(f, &fraction);
  if (n > 0) {
    Log("Input error for N data set in control file: in KORVU 2 there is only\n");
    Log("one grain size distribution for the N data sets, and it has number 0.\n");
    Log("If you want a spatially varying grain size distribution, use the fracres file\n\n");
  }
  if (s < 1 || s > 49 || fraction < 0.0 || fraction > 1.0 || n < 0 || n >= kNDistributions) {
    char message[96];
    std::snprintf(message, sizeof message, "Input error for N data set in control file, size %d, fraction %lf\n", s,
                  fraction);
    RefuseRead(1, message, "N: read distribution %d, size %d, fraction %g, allowed 0 <= distribution <= %d, "
               "1 <= size <= 49, 0 <= fraction <= 1", n, s, fraction, kNDistributions - 1);
  }
  NFractions[n][s] = fraction;
  ++NCount;
}

// S: diameter and fall velocity of size s, coarsest first unless F 260 is set.
void ReadS(FILE* f, const DataSetRow&) {
  int s = 0;
  if (!ReadLeadingInt(f, &s)) return;
  if (s < 1 || s > NoSizes + 1 || s > kSizeTable - 1)
    RefuseRead(1, "Input error for S in control: incorrect first integer\n",
               "S: read %d, allowed 1 <= value <= %d (the sizes of G 1 plus 1)", s,
               NoSizes + 1 < kSizeTable - 1 ? NoSizes + 1 : kSizeTable - 1);
  bool ok = ReadReal(f, &SedimentSize[s]) && ReadReal(f, &FallVelocity[s]);
  if (!ok || SedimentSize[s] < 0.0 || SedimentSize[s] > 1e6 || FallVelocity[s] < -1e6 || FallVelocity[s] > 1e6) {
    char message[80];
    std::snprintf(message, sizeof message, "Input error for S in control in second or third float for i=%d\n", s);
    if (!ok) ControlError(message, 1);
    RefuseRead(1, message, "S %d: read diameter %g, fall velocity %g, allowed 0 <= diameter <= 1e+06, "
               "-1e+06 <= fall velocity <= 1e+06", s, SedimentSize[s], FallVelocity[s]);
  }
  if (s > 1 && SedimentSize[s] > SedimentSize[s - 1] && F260_1 == 0) {
    char message[128];
    std::snprintf(message, sizeof message,
                  "Input error for S %d in control file: The coarsest sediment sizes have to be given first\n", s);
    RefuseRead(1, message, "S %d: read diameter %g after %g of size %d, rule broken: each size at most the one "
               "before it (coarsest first; F 260 lifts the rule)", s, SedimentSize[s], SedimentSize[s - 1], s - 1);
  }
}

void ResetLetterLists() {
  for (HGroupRecord& g : HGroup) g = HGroupRecord{};
  for (double& v : ITable) v = 0.0;
  for (double& v : ContourLevels) v = 0.0;
  for (MRecord& r : MData) {
    for (int& o : r.order) o = -1;
    for (double& v : r.value) v = 0.0;
  }
  MCount = 0;
  for (auto& d : NFractions)
    for (double& v : d) v = 0.0;
  NCount = 0;
  for (double& v : SedimentSize) v = 0.0;
  for (double& v : FallVelocity) v = 0.0;
}

// ---------------------------------------------------------------- T

// The data sets the main loop will start in the text t (the rest of a title's line): each key
// letter starts one, F, G, K, P and W only when their number converts with the letter's own
// directive; a T reads the rest of the line as a new title, so nothing after it counts. A B
// is read by the second pass over the file.
std::string DataSetsInText(const std::string& t) {
  std::string names;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    std::string name;
    if (std::strchr("FGKPW", c)) {
      int number = 0, used = 0;
      const char* fmt = DataSetNumberFormat(c);
      char directive[16];
      std::snprintf(directive, sizeof directive, "%s%%n", fmt);
      if (std::sscanf(t.c_str() + i + 1, directive, &number, &used) != 1) continue;
      name = std::string(1, c) + " " + std::to_string(number);
      i += used;
      // Text and letter values are not data sets: the task letters (up to 20 characters),
      // the option letters of F 7 (8) and a single letter value.
      if (c == 'F' && (number == 2 || number == 7)) {
        i += number == 2 ? 20 : 8;
      } else if (const DataSetRow* row = FindDataSetRow(c, number)) {
        for (const ControlValue& v : row->values) {
          if (v.type != ValueType::Char) continue;
          while (i + 1 < t.size() && t[i + 1] == ' ') ++i;
          ++i;
        }
      }
    } else if (c != 0 && std::strchr("HILMNQSTB", c)) {
      name = std::string(1, c);
    } else {
      continue;
    }
    names += (names.empty() ? "" : ", ") + name;
    if (c == 'T') break;
  }
  return names;
}

// A title longer than the 68 characters kept: its 69th character is dropped and the rest of
// the line goes back to the main loop, whose key letters start data sets. Nothing in the file
// marks that, so the log names what was kept and what the rest of the line will set.
void WarnTitleTail(FILE* f, const char* title, char dropped) {
  const long start = std::ftell(f);
  std::string rest;
  for (int c = std::fgetc(f); c != EOF && c != '\n' && c != '\r' && rest.size() < 4096; c = std::fgetc(f))
    rest += static_cast<char>(c);
  if (start >= 0) std::fseek(f, start, SEEK_SET);
  const std::string names = DataSetsInText(rest);
  const std::string kept(title + 1, 68);
  if (names.empty())
    Log("Warning for T in control: the title is longer than 68 characters; kept \"%s\", "
        "dropped \"%c\"; the rest of its line (\"%s\") holds no data set\n",
        kept.c_str(), dropped, rest.c_str());
  else
    Log("Warning for T in control: the title is longer than 68 characters; kept \"%s\", "
        "dropped \"%c\"; the rest of its line (\"%s\") is read as data sets: %s\n",
        kept.c_str(), dropped, rest.c_str(), names.c_str());
}

// T: the title, read raw from position 1. Reading stops at the first character that is
// not printable or at the 69th character; that last character becomes a blank, so at most
// 68 characters are kept and the title always ends at a zero.
void ReadTitle(FILE* f, const DataSetRow&) {
  char buf[80];
  std::memcpy(buf, Title, sizeof buf);
  bool cut = false;
  char dropped = ' ';
  for (int k = 1; k <= 69; ++k) {
    int c = std::fgetc(f);
    if (c == EOF) break;
    buf[k] = static_cast<char>(c);
    if (!IsPrintableChar(c) || k == 69) {
      cut = IsPrintableChar(c);
      dropped = static_cast<char>(c);
      buf[k] = ' ';
      break;
    }
  }
  SetTitleChars(buf);
  if (cut) WarnTitleTail(f, buf, dropped);
}

}  // namespace

// The records with grid indexes, checked again against the final G 1 (a G 1 after them in
// the file would otherwise let them point outside the grid).
void RecheckGridRecords() {
  for (int n = 1; n <= IndexBoxCount; ++n)
    if (!IndexBoxOk(IndexBoxRecords[n])) Refuse(1, "Input error for G %d in control", IndexBoxSource[n]);
  for (int n = 1; n <= NoOutblocks; ++n)
    if (!OutblockOk(G13Records[n])) ControlError("Input error for G 13 in control", 1);
  for (int n = 1; n <= G14Count; ++n)
    if (!G14Ok(G14Records[n])) ControlError("Input error for G 14 in control", 1);
  for (int n = 1; n <= G22Count; ++n)
    if (!G22Ok(G22Records[n])) ControlError("Input error for G 22 in control\n", 1);
  for (int n = 0; n < G28Count; ++n)
    if (!G28Ok(G28Records[n])) Refuse(-1, "Error for G 28 in the control file, %d occurrence\n", n + 1);
  if (G29Given && !G29Ok()) ControlError("Error for G 29 in control file\n\n", -1);
  CheckF130Window();
  for (int n = 1; n <= MWallNo; ++n) CheckWall(n);
  for (int n = 1; n <= NoMovePointCount; ++n)
    if (!MovePointOk(n)) ControlError("Error for W 6 in control", 1);
  // The reference point of the water level addresses the [i][j] tables.
  if (iPres < 0 || iPres > inumber || jPres < 0 || jPres > jnumber) ControlError("Error for F 91 in control", 1);
  for (int n = 1; n <= W7Count; ++n)
    if (!W7Ok(W7Records[n])) Refuse(1, "Integer error, for data set W 7, %d\n", n);
  if (P3Given && !P3Ok()) ControlError("Input error for P 3 in control", 1);
  if (P16Given && !P16Ok()) ControlError("Error reading P 16 data set\n", 1);
}

const std::vector<DataSetRow>& RowsGKPW() {
  static const char* const kG1 = "Input error for G 1 in control";
  static const char* const kK3 = "Input error for K 3 in control";
  static const std::vector<DataSetRow> rows = WithNotes({
      // ---- G
      {.key = 'G',
       .number = 1,
       .values = {Int("%d", &inumber, 300, AboveAtMost(3, kMostGridLines)),
                  Int("%d", &jnumber, 300, AboveAtMost(3, kMostGridLines)),
                  Int("%d", &znumber, 11, AboveAtMost(1, kMostGridLines)), Int("%d", &NoSizes, 1, Range(0, 50))},
       .message = kG1},
      {.key = 'G',
       .number = 2,
       .values = {Int("%d", &G2_1, 0), Int("%d", &G2_2, 0), Int("%d", &G2_3, 0), Int("%d", &G2_4, 0)},
       .message = "Input error for G 2 in control",
       .rules = {{"2 <= 1st <= 2nd <= inumber and 2 <= 3rd <= 4th <= jnumber (G 1 as read so far)",
                  [] { return 2 <= G2_1 && G2_1 <= G2_2 && G2_2 <= inumber && 2 <= G2_3 && G2_3 <= G2_4 && G2_4 <= jnumber; }}}},
      {.key = 'G', .number = 3, .values = {}, .read = ReadG3, .reset = ResetLevels},
      {.key = 'G',
       .number = 4,
       .values = {Int("%d", &G4_1, 0), Int("%d", &G4_2, 0), Int("%d", &G4_3, 0)},
       .read = ReadG4},
      {.key = 'G',
       .number = 5,
       .values = {Int("%d", &G4_1, 0), Int("%d", &G5_2, 0), Int("%d", &G4_2, 0), Int("%d", &G5_4, 0),
                  Int("%d", &G4_3, 0), Int("%d", &G5_6, 0)},
       .read = ReadG5},
      {.key = 'G',
       .number = 6,
       .values = {Int("%d", &RefCellNo, 0), Int("%d", &RefCellNo2, 0, AtLeast(0)), Int("%d", &RefGroup, 0, AtLeast(0)),
                  Real("%lf", &RefRelax, 0.1, Range(1e-5, 10)), Real("%lf", &RefResidual, 0.01, Range(1e-10, 1e7))},
       .message = "Input error for G 6 in control\n",
       .rules = {{"0 <= 1st <= MaxCeller (F 65) and 3rd <= 9", ReferenceOk}}},
      {.key = 'G', .number = 7, .values = {}, .read = ReadG7, .reset = ResetGLists},
      {.key = 'G',
       .number = 9,
       .values = {Int("%d", &G9_1, 0)},
       .rules = {{"1 <= value <= inumber (G 1 as read so far)", [] { return !(G9_1 < 1 || G9_1 > inumber); }}}},
      {.key = 'G', .number = 10, .values = {}, .read = ReadG10},
      {.key = 'G', .number = 11, .values = {}, .read = ReadG11},
      {.key = 'G', .number = 12, .values = {}, .read = ReadG12},
      {.key = 'G', .number = 13, .values = {}, .read = ReadG13},
      {.key = 'G', .number = 14, .values = {}, .read = ReadG14},
      {.key = 'G', .number = 18, .values = {}, .read = ReadG18},
      {.key = 'G', .number = 22, .values = {}, .read = ReadG22},
      {.key = 'G', .number = 24, .values = {}, .read = ReadG24},
      {.key = 'G', .number = 25, .values = {}, .read = ReadG25},
      {.key = 'G', .number = 26, .values = {}, .read = ReadG26},
      {.key = 'G', .number = 27, .values = {}, .read = ReadG27},
      {.key = 'G', .number = 28, .values = {}, .read = ReadG28},
      {.key = 'G',
       .number = 29,
       .values = {Int("%d", &G29_1, 0), Int("%d", &G29_2, 0), Int("%d", &G29_3, 0), Int("%d", &G29_4, 0)},
       .message = "Error for G 29 in control file\n\n",
       .exitcode = -1,
       .mincount = 4,
       .after = AfterG29,
       .rules = {{"2 <= 1st <= 2nd <= inumber and 2 <= 3rd <= 4th <= jnumber (G 1 as read so far)", G29Ok}}},
      {.key = 'G', .number = 30, .values = {}, .read = ReadG30},
      {.key = 'G', .number = 31, .values = {}, .read = ReadG31},
      {.key = 'G', .number = 40, .values = {}, .read = ReadG40},
      {.key = 'G', .number = 41, .values = {}, .read = ReadG41},
      {.key = 'G', .number = 42, .values = {}, .read = ReadG42},
      {.key = 'G', .number = 50, .values = {}, .read = ReadG50},
      {.key = 'G',
       .number = 62,
       .values = {Int("%d", &RefCellNo, 0), Int("%d", &RefCellNo2, 0, AtLeast(0)), Int("%d", &RefGroup, 0, AtLeast(0)),
                  Int("%d", &F250_1, 0, AtLeast(0)), Real("%lf", &RefRelax, 0.1, Range(1e-5, 10)),
                  Real("%lf", &RefResidual, 0.01, Range(1e-10, 10))},
       .message = "Input error for one of the values on the G 62 data set in the in control file\n",
       .read = ReadG62},

      // ---- K
      {.key = 'K',
       .number = 1,
       .values = {Int("%d", &iterGlobalMax, 40000), Int("%d", &K1Option2, 50000)}},
      {.key = 'K',
       .number = 2,
       .values = {Int("%d", &K2_1, 0, Range(0, 1)), Int("%d", &K2Option2, 1, Range(0, 1))},
       .message = "Input error for K 2 in control"},
      {.key = 'K',
       .number = 3,
       .values = {Real("%lf", &Relaxation[1], 0.8, Range(0, 5)), Real("%lf", &Relaxation[2], 0.8, Range(0, 5)),
                  Real("%lf", &Relaxation[3], 0.8, Range(0, 5)), Real("%lf", &Relaxation[4], 0.2, Range(0, 5)),
                  Real("%lf", &Relaxation[5], 0.5, Range(0, 5)), Real("%lf", &Relaxation[6], 0.5, Range(0, 5))},
       .message = kK3,
       .mincount = 6,
       .checkEach = true},
      {.key = 'K',
       .number = 4,
       .values = {Int("%d", &K4[1], 1, Range(0, 200)), Int("%d", &K4[2], 1, Range(0, 200)),
                  Int("%d", &K4[3], 1, Range(0, 200)), Int("%d", &K4[4], 5, Range(0, 200)),
                  Int("%d", &K4[5], 1, Range(0, 200)), Int("%d", &K4[6], 1, Range(0, 200))},
       .message = "Input error for K 4 in control",
       .checkEach = true,
       .reset = ResetKTables},
      {.key = 'K',
       .number = 5,
       .values = {Int("%d", &K5[1], 0, Range(0, 20)), Int("%d", &K5[2], 0, Range(0, 20)),
                  Int("%d", &K5[3], 0, Range(0, 20)), Int("%d", &K5[4], 0, Range(0, 20)),
                  Int("%d", &K5[5], 0, Range(0, 20)), Int("%d", &K5[6], 0, Range(0, 20))},
       .message = "Input error for K 5 in control",
       .checkEach = true},
      {.key = 'K',
       .number = 6,
       .values = {Int("%d", &EquationScheme[1], 0, Range(0, 100)), Int("%d", &EquationScheme[2], 0, Range(0, 100)),
                  Int("%d", &EquationScheme[3], 0, Range(0, 100)), Int("%d", &EquationScheme[4], 0, Range(0, 100)),
                  Int("%d", &EquationScheme[5], 0, Range(0, 100)), Int("%d", &EquationScheme[6], 0, Range(0, 100))},
       .message = "Input error for K 6 in control",
       .checkEach = true},

      // ---- P
      {.key = 'P', .number = kOtherNumber, .values = {}, .read = ReadOtherP},
      {.key = 'P',
       .number = 2,
       .values = {Real("%lf", &P2_1, 1.0), Real("%lf", &P2_2, 1.0), Real("%lf", &P2_3, 1.0), Real("%lf", &P2_4, 0.0),
                  Real("%lf", &P2_5, 0.0)}},
      {.key = 'P',
       .number = 3,
       .values = {Int("%d", &P3_1, 2), Int("%d", &P3Option2, 2), Int("%d", &P3Option3, 2), Int("%d", &P3_4, 1)},
       .message = "Input error for P 3 in control",
       .after = AfterP3,
       .rules = {{"1st > 0, 0 <= 2nd <= jnumber + 1, 1 <= 3rd <= znumber + 1, 0 <= 4th <= the number of sizes "
                  "(G 1 as read so far)",
                  P3Ok}}},
      {.key = 'P', .number = 4, .values = {Char(" %c", &P4Letter, 'g')}},
      {.key = 'P', .number = 5, .values = {Int("%d", &P5_1, 0)}},
      {.key = 'P',
       .number = 6,
       .values = {Real("%lf", &P6_1, 0.0), Real("%lf", &P6_2, 0.0)},
       .message = "Input error for P 6 in control",
       .mincount = 2,
       .after = AfterP6,
       .rules = {{"1st <= 2nd", [] { return !(P6_1 > P6_2); }}}},
      {.key = 'P', .number = 7, .values = {Char(" %c", &P7_1, ' ')}},
      {.key = 'P', .number = 8, .values = {Int("%d", &P8_1, 0)}},
      {.key = 'P', .number = 9, .values = {Int("%d", &P9Option, 0)}},
      {.key = 'P', .number = 10, .values = {Int("%d", &P10Option, 0)}},
      {.key = 'P', .number = 11, .values = {Int("%d", &P11_1, 0)}},
      {.key = 'P', .number = 12, .values = {}, .read = ReadP12},
      {.key = 'P', .number = 13, .values = {}, .read = ReadP13},
      {.key = 'P',
       .number = 14,
       .values = {Real("%lf", &P14_1, 0.0, AtLeast(0))},
       .message = "Error reading P 14 data set\n",
       .mincount = 1},
      {.key = 'P',
       .number = 15,
       .values = {Int("%d", &P15Option, 0, AtLeast(0))},
       .message = "Error reading P 15 data set\n",
       .mincount = 1},
      {.key = 'P',
       .number = 16,
       .values = {Int("%d", &P16_1, 0, AtLeast(-1)), Int("%d", &P16_2, 0), Int("%d", &P16_3, 0, Above(0)),
                  Int("%d", &P16_4, 0)},
       .message = "Error reading P 16 data set\n",
       .mincount = 4,
       .after = AfterP16,
       .rules = {{"2nd <= inumber + 1 and 4th <= jnumber + 1 (G 1 as read so far)", P16Ok}}},
      {.key = 'P', .number = 17, .values = {}, .read = ReadP17, .reset = ResetPLists},
      {.key = 'P', .number = 18, .values = {}, .read = ReadP18},

      // ---- W
      {.key = 'W',
       .number = 1,
       .values = {Real("%lf", &Strickler, 50.0, Range(1, 1800)), Real("%lf", &W1_2, 1.0, Range(1e-10, 1e15)),
                  Real("%lf", &WaterLevel, 1.0, AtMost(10000))},
       .message = "Input error for W 1 in control",
       .after = AfterW1,
       .reset = ResetW1},
      {.key = 'W', .number = 2, .values = {}, .read = ReadW2, .reset = ResetWLists},
      {.key = 'W', .number = 4, .values = {}, .read = ReadW4},
      {.key = 'W', .number = 6, .values = {}, .read = ReadW6},
      {.key = 'W', .number = 7, .values = {}, .read = ReadW7},

      // ---- letters that read their own numbers
      {.key = 'Q', .number = kWholeLetter, .values = {}, .read = ReadQ},
      {.key = 'H', .number = kWholeLetter, .values = {}, .read = ReadH},
      {.key = 'I', .number = kWholeLetter, .values = {}, .read = ReadI},
      {.key = 'L', .number = kWholeLetter, .values = {}, .read = ReadL},
      {.key = 'M', .number = kWholeLetter, .values = {}, .read = ReadM, .reset = ResetLetterLists},
      {.key = 'N', .number = kWholeLetter, .values = {}, .read = ReadN},
      {.key = 'S', .number = kWholeLetter, .values = {}, .read = ReadS},
      {.key = 'T', .number = kWholeLetter, .values = {}, .read = ReadTitle},
  }, {
      {'W', 1, "marks W 1 as given. Without W 1 a readable \"geodata\" sets the water level to 1 m above its "
               "highest point and the 11 levels of the vertical distribution evenly from its lowest to its highest "
               "point."},
  });
  return rows;
}
