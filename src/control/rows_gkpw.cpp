// Rows of the data sets G, K, P, W, Q, H, I, L, M, N, S and T.
//
// Single values are read by the generic row reader; the list data sets have readers of
// their own. Every list refuses a record beyond its table before anything is stored, and
// the records that carry grid indexes keep their checks in one function each, so the
// same check runs again against the final G 1 once the whole file is read.
#include <algorithm>
#include <cmath>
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

// Where the bounds of the index checks come from, for the refusal's detail line.
constexpr const char* kIPlus1 = "inumber + 1, G 1";
constexpr const char* kJPlus1 = "jnumber + 1, G 1";
constexpr const char* kZPlus1 = "znumber + 1, G 1";
constexpr const char* kIOfG1 = "inumber, G 1";
constexpr const char* kJOfG1 = "jnumber, G 1";


// G 3 and G 30: znumber levels, each at least the one below. G 3 also sets element 0 to
// its first value and marks the distribution as given. The table holds levels 1 to
// kZdistribSize - 1; a level beyond it is refused before anything is stored.
void ReadLevels(FILE* f, bool g3) {
  for (int k = 1; k <= znumber; ++k) {
    char message[64];
    if (g3)
      std::snprintf(message, sizeof message, "Input error for G 3 in control, j= %d\n", k);
    else
      std::snprintf(message, sizeof message, "Input error for G 30 in control");
    if (k >= kZdistribSize)
      RecordCheck(g3 ? "G 3" : "G 30", {}).Room(znumber, kZdistribSize - 1, "levels (znumber, G 1)").Refuse(1, message);
    bool ok = ReadReal(f, &zdistrib[k]);
    if (g3 && ok && k == 1) zdistrib[0] = zdistrib[1];
    if (!ok || zdistrib[k] < zdistrib[k - 1]) {
      if (!ok) RecordCheck(g3 ? "G 3" : "G 30", {zdistrib[k]}, 0).Names({"level " + std::to_string(k)}).Converted(1).Refuse(1, message);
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
void ReadSizeValues(FILE* f, const char* set, const char* message) {
  RecordCheck(set, {}).Room(NoSizes, kG4TableSize - 1, "sizes (G 1)").RefuseIfBroken(1, message);
  ReadReals(f, G4Table, 1, NoSizes);
}

void ReadG4(FILE* f, const DataSetRow& row) {
  ReadValuesUnchecked(f, row);
  bool ok = 0 <= G4_1 && G4_1 <= inumber + 4 && 0 <= G4_2 && G4_2 <= jnumber + 4 && 0 <= G4_3 &&
            G4_3 <= znumber + 4;
  if (!ok)
    RefuseRead(1, "Input error for G 4 in control", "G 4: read %d %d %d, allowed 0 <= 1st <= %d, 0 <= 2nd <= %d, 0 <= 3rd <= %d",
               G4_1, G4_2, G4_3, inumber + 4, jnumber + 4, znumber + 4);
  ReadSizeValues(f, "G 4", "Input error for G 4 in control");
}

void ReadG5(FILE* f, const DataSetRow& row) {
  static const char* const kFirst = "Input error for G 5 in control\n";
  const int converted = ReadValuesUnchecked(f, row);
  RecordCheck c("G 5", {G4_1, G5_2, G4_2, G5_4, G4_3, G5_6}, converted);
  c.Value(1, Range(0, inumber + 4), "inumber + 4, G 1")
      .Value(3, Range(0, jnumber + 4), "jnumber + 4, G 1")
      .Value(5, Range(0, znumber + 4), "znumber + 4, G 1")
      .RefuseIfBroken(1, kFirst, "Wrong first indexes");
  c.Value(2, Range(0, inumber + 4), "inumber + 4, G 1")
      .Value(4, Range(0, jnumber + 4), "jnumber + 4, G 1")
      .Value(6, Range(0, znumber + 4), "znumber + 4, G 1")
      .RefuseIfBroken(1, kFirst, "Wrong second indexes");
  c.Rule(G4_1 <= G5_2 && G4_2 <= G5_4 && G4_3 <= G5_6, "1st <= 2nd, 3rd <= 4th and 5th <= 6th")
      .RefuseIfBroken(1, kFirst, "Wrong match beween indexes");
  ReadSizeValues(f, "G 5", kFirst);
}

// G 6 and G 62: the reference cell against the cell capacity of F 65 as read so far; the
// discharge groups are 1 to 9, so a larger group is refused as well.
bool ReferenceOk() { return RefCellNo >= 0 && RefCellNo <= MaxCeller && RefGroup <= 9; }


void ReadG62(FILE* f, const DataSetRow& row) {
  const int converted = ReadValuesUnchecked(f, row);
  if (converted < 6)
    RefuseRead(1, "Input error for G 62 in control. Have you provided 6 parameters?\n",
               "G 62: read %d value%s, allowed 6 values", converted, converted == 1 ? "" : "s");
  CheckAllValues(row);
  if (!ReferenceOk()) RefuseRow(row);
}


// G 7 and the other appending lists: the count after this data set must fit the list.
void CheckRoom(const char* set, int count, int capacity, const char* first, const char* second, int code = 1) {
  RecordCheck(set, {}).Room(count + 1, capacity).RefuseIfBroken(code, first, second);
}

void ReadG7(FILE* f, const DataSetRow&) {
  CheckRoom("G 7", G7Count, kG7Capacity, "Input error for G 7 in control\n", "Data sets must not exceed 19\n");
  G7Record& r = G7Records[++G7Count];
  for (int& v : r.ivalue)
    if (!ReadInt(f, &v)) return;
  ReadReals(f, r.rvalue, 0, 4);
}

// G 10 and G 11: one list of index boxes.
RecordCheck IndexBoxCheck(const IndexBoxRecord& r, int number, int converted = 1 << 30) {
  RecordCheck c("G " + std::to_string(number), {r.i1, r.i2, r.j1, r.j2, r.k1, r.k2}, converted);
  c.Value(1, Above(1)).Value(2, AtMost(inumber + 1), kIPlus1).Value(3, Above(1)).Value(4, AtMost(jnumber + 1), kJPlus1)
      .Value(5, Above(1)).Value(6, AtMost(znumber + 1), kZPlus1);
  return c;
}

void ReadIndexBox(FILE* f, int number) {
  char first[48];
  std::snprintf(first, sizeof first, "Input error for G %d in control\n", number);
  CheckRoom("G 10, G 11", IndexBoxCount, kIndexBoxCapacity, first,
            "Data sets must not exceed 19\n");
  IndexBoxRecord& r = IndexBoxRecords[++IndexBoxCount];
  IndexBoxSource[IndexBoxCount] = number;
  int* ints[] = {&r.i1, &r.i2, &r.j1, &r.j2, &r.k1, &r.k2};
  bool ok = true;
  int converted = 0;
  for (int* v : ints)
    if (ok && (ok = ReadInt(f, v))) ++converted;
  if (ok) ok = ReadReal(f, &r.value1);
  if (number == 10)
    r.value2 = 2.0;
  else if (ok)
    ReadReal(f, &r.value2);
  char message[48];
  std::snprintf(message, sizeof message, "Input error for G %d in control", number);
  IndexBoxCheck(r, number, converted).RefuseIfBroken(1, message);
}
void ReadG10(FILE* f, const DataSetRow&) { ReadIndexBox(f, 10); }
void ReadG11(FILE* f, const DataSetRow&) { ReadIndexBox(f, 11); }

void ReadG12(FILE* f, const DataSetRow&) {
  CheckRoom("G 12", G12Count, kG12Capacity, "Input error for G 12 in control\n", "Data sets must not exceed 19\n");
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
RecordCheck OutblockCheck(const OutblockRecord& r, int converted = 1 << 30) {
  RecordCheck c("G 13", {r.kind, r.i1, r.i2, r.j1, r.j2, r.k1, r.k2}, converted);
  c.Value(1, Range(0, 4)).Value(2, Above(1)).Value(3, AtMost(inumber + 1), kIPlus1).Value(4, Above(1))
      .Value(5, AtMost(jnumber + 1), kJPlus1).Value(6, Above(1)).Value(7, AtMost(znumber + 1), kZPlus1);
  return c;
}

void ReadG13(FILE* f, const DataSetRow&) {
  CheckRoom("G 13", NoOutblocks, kOutblockCapacity, "Input error for G 13 in control\n", "Data sets must not exceed 499\n");
  OutblockRecord& r = G13Records[++NoOutblocks];
  int* ints[] = {&r.kind, &r.i1, &r.i2, &r.j1, &r.j2, &r.k1, &r.k2};
  int converted = 0;
  for (int* v : ints) {
    if (!ReadInt(f, v)) break;
    ++converted;
  }
  OutblockCheck(r, converted).RefuseIfBroken(1, "Input error for G 13 in control");
}

RecordCheck G14Check(const G14Record& r, int converted = 1 << 30) {
  RecordCheck c("G 14", {r.a, r.b, r.c, r.d}, converted);
  c.Value(1, Range(1, 6)).Value(2, AboveAtMost(1, inumber + 1), kIPlus1).Value(3, AboveAtMost(1, jnumber + 1), kJPlus1)
      .Value(4, AboveAtMost(1, znumber + 1), kZPlus1);
  return c;
}

void ReadG14(FILE* f, const DataSetRow&) {
  CheckRoom("G 14", G14Count, kG14Capacity, "Input error for G 14 in control\n", "Data sets must not exceed 29\n");
  G14Record& r = G14Records[++G14Count];
  int* ints[] = {&r.a, &r.b, &r.c, &r.d};
  int converted = 0;
  for (int* v : ints) {
    if (!ReadInt(f, v)) break;
    ++converted;
  }
  G14Check(r, converted).RefuseIfBroken(1, "Input error for G 14 in control");
}

void ReadG18(FILE* f, const DataSetRow&) {
  RecordCheck("G 18", {}).Room(G18Count + 1, kG18Capacity).RefuseIfBroken(-2, "Increase array for G 18 and recompile\n");
  G18Record& r = G18Records[++G18Count];
  double* reals[] = {&r.u, &r.v, &r.w, &r.pressure, &r.k, &r.epsilon};
  for (double* v : reals)
    if (!ReadReal(f, v)) break;
}

RecordCheck G22Check(const G22Record& r, int converted = 1 << 30) {
  RecordCheck c("G 22", {r.i1, r.i2, r.j1, r.j2, r.value1, r.value2, r.value3}, converted);
  c.Value(1, Above(1)).Value(2, AtMost(inumber), kIOfG1).Value(3, Above(1)).Value(4, AtMost(jnumber), kJOfG1)
      .Value(7, AtLeast(1e-5))
      .Rule(r.i1 <= r.i2, "1st <= 2nd")
      .Rule(r.j1 <= r.j2, "3rd <= 4th")
      .Rule(r.value1 <= r.value2, "5th <= 6th");
  return c;
}

void ReadG22(FILE* f, const DataSetRow&) {
  CheckRoom("G 22", G22Count, kG22Capacity, "Input error for G 22 in control\n", "Number of data sets must not exceed 19\n");
  G22Record& r = G22Records[++G22Count];
  int* ints[] = {&r.i1, &r.i2, &r.j1, &r.j2};
  bool ok = true;
  int converted = 0;
  for (int* v : ints)
    if (ok && (ok = ReadInt(f, v))) ++converted;
  double* reals[] = {&r.value1, &r.value2, &r.value3};
  for (double* v : reals)
    if (ok && (ok = ReadReal(f, v))) ++converted;
  G22Check(r, converted).RefuseIfBroken(1, "Input error for G 22 in control\n");
}

// G 24: the result variables, each a letter (the first character that is not a blank
// among the next ten; a line end counts as a letter), for Z a code, then level and size.
void ReadG24(FILE* f, const DataSetRow&) {
  int n = 0;
  const bool counted = ReadInt(f, &n);
  RecordCheck count("G 24", {n}, counted ? 1 : 0);
  count.Converted(1).Value(1, AtLeast(0)).RefuseIfBroken(1, "The G 24 data set has to include a positive integer first\n");
  count.Value(1, AtMost(kG24Capacity - 1)).RefuseIfBroken(1, "Too many points in G 24 data set\n");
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
    const std::string variable = "G 24, variable " + std::to_string(i);
    const std::string name(1, letter);
    // The letters the result writers know: any other would write an array named "Error".
    static const char kLetters[] = "ABCDEFGHIJKLMNOPRUVuWXZabcdefghijklmopqrstvwxyz";
    if (letter == '\0' || !std::strchr(kLetters, letter)) {
      char message[64];
      std::snprintf(message, sizeof message, "Error in G 24 data set, variable no. %d\n", i);
      const std::string shown = letter == '\n' ? "a line end" : letter == ' ' ? "a blank" : "'" + name + "'";
      RecordCheck(variable, {shown}).Rule(false, std::string("the letter is one of ") + kLetters).Refuse(1, message);
    }
    if (letter == 'Z') {
      const bool coded = ReadInt(f, &item.zcode);
      RecordCheck(variable, {item.zcode}, coded ? 1 : 0)
          .Names({"Z code"})
          .Converted(1)
          .Value(1, Range(100, 1000))
          .RefuseIfBroken(1, "Error for G 24 data set. The Z variable needs an extra integer\n\n");
      RecordCheck(variable, {"Z", item.zcode})
          .Rule(!((item.zcode == 100 || item.zcode == 101) && !slides),
                "Z 100 and Z 101 only with slides (F 236 or F 404 above 0)")
          .RefuseIfBroken(1, "Error for G 24 data set. The Z variable is only used with slides\n\n");
    }
    RecordCheck(variable, {name})
        .Rule(!(letter == 'M' && !slides), "M only with slides (F 236 or F 404 above 0)")
        .RefuseIfBroken(1, "Error for G 24 data set. The M variable is only used with slides\n\n");
    int top = znumber > NoLayers ? znumber : NoLayers;
    int converted = 0;
    if (ReadInt(f, &item.level) && ++converted && ReadInt(f, &item.size)) ++converted;
    char message[64];
    std::snprintf(message, sizeof message, "Error in G 24 data set, variable no. %d\n", i);
    RecordCheck(variable, {item.level, item.size}, converted)
        .Names({"level", "size"})
        .Converted(1)
        .Converted(2)
        .Value(1, Range(0, top), "the larger of znumber, G 1, and the bed layers, F 134")
        .Value(2, Range(0, NoSizes), "the sizes of G 1")
        .RefuseIfBroken(1, message);
    RecordCheck(variable, {name})
        .Rule(!(letter == 'N' && FlagTSC != 3), "N only with F 37 3 (F 37 read " + std::to_string(FlagTSC) + ")")
        .RefuseIfBroken(1, "Error in G 24 data set. The N variable can not be used when the F 37 data set is not 3\n");
    RecordCheck(variable, {name})
        .Rule(!(letter == 'j' && CohesionOption == 0), "j only with F 385 above 0 (F 385 read 0)")
        .RefuseIfBroken(1,
                        "Error in G 24 data set. The j variable can only be used when the F 385 data set is above "
                        "zero\n");
  }
}

void ReadG25(FILE* f, const DataSetRow&) {
  const bool counted = ReadInt(f, &G25Count);
  RecordCheck("G 25", {G25Count}, counted ? 1 : 0).Converted(1).Value(1, Range(1, 99)).RefuseIfBroken(1, "Error first integer on G 25 data set\n");
  for (int k = 1; k <= G25Count; ++k) {
    const bool read = ReadInt(f, &G25Flags[k]);
    char message[64];
    std::snprintf(message, sizeof message, "Error for integer no. %d on G 25 data set\n", k + 1);
    // A flag that does not convert would be read as 0 and take its block out of the flow.
    RecordCheck("G 25", {G25Flags[k]}, read ? 1 : 0)
        .StartingAt(k + 1)
        .Converted(k + 1)
        .Value(k + 1, Range(0, 20))
        .RefuseIfBroken(1, message);
  }
}

void ReadG26(FILE* f, const DataSetRow&) {
  const bool counted = ReadInt(f, &G26Count);
  RecordCheck("G 26", {G26Count}, counted ? 1 : 0)
      .Converted(1)
      .Value(1, Range(1, 90))
      .RefuseIfBroken(1, "Error first integer on G 26 data set\n");
  for (int k = 1; k <= G26Count; ++k) {
    const bool read = ReadInt(f, &G26Flags[k]);
    char message[64];
    std::snprintf(message, sizeof message, "Error after reading %d integer in the G 26 data set\n", k + 1);
    RecordCheck("G 26", {G26Flags[k]}, read ? 1 : 0).StartingAt(k + 1).Converted(k + 1).Value(k + 1, Range(0, 10)).RefuseIfBroken(1, message);
  }
}

void ReadG27(FILE* f, const DataSetRow&) {
  RecordCheck("G 27, F 308", {MPIBlocks})
      .Rule(MPIBlocks > 1, "G 27 only after F 308 above 1 (the blocks it divides)")
      .RefuseIfBroken(-1, "Error for G 27 data set in control file. The F 308 data set\n",
                      "must be present in the control file and have an integer above 1\n\n");
  RecordCheck("G 27", {})
      .Room(MPIBlocks, kDivisionMPISize - 1, "blocks (F 308)")
      .RefuseIfBroken(-1, "Error for MPI parameters: recompile with increased divisionMPI array\n\n");
  for (int k = 1; k <= MPIBlocks; ++k) {
    if (!ReadInt(f, &divisionMPI[k])) {
      Log("Error for G 27 data set: only %d integers are present.", k);
      char second[64];
      std::snprintf(second, sizeof second, "Required number of integers are %d\n\n", MPIBlocks);
      RecordCheck("G 27", {divisionMPI[k]}, 0).StartingAt(k).Converted(k).Refuse(-1, second);
    }
    if (k >= 2)
      RecordCheck("G 27", {divisionMPI[k - 1], divisionMPI[k]})
          .StartingAt(k - 1)
          .Rule(divisionMPI[k] >= divisionMPI[k - 1], "each integer at least the one before it")
          .RefuseIfBroken(-1, "Error in G 27 data set: integers have to be givein in rising order\n\n");
  }
}

// G 28: rating sections; the list holds 20 records.
RecordCheck G28Check(const G28Record& r, int converted = 1 << 30) {
  RecordCheck c("G 28", {r.i1, r.i2, r.j1, r.j2, r.r1, r.r2, r.r3}, converted);
  for (int p = 1; p <= 7; ++p) c.Converted(p);
  c.Value(2, AtMost(inumber - 2), "inumber - 2, G 1").Value(4, AtMost(jnumber - 2), "jnumber - 2, G 1")
      .Value(6, Range(1, 3)).Value(7, Range(1, 3))
      .Rule(r.i1 <= r.i2, "1st <= 2nd")
      .Rule(r.j1 <= r.j2, "3rd <= 4th");
  return c;
}

void ReadG28(FILE* f, const DataSetRow&) {
  const char* const kMsg = "Error for G 28 in the control file, %d occurrence\n";
  char message[64];
  std::snprintf(message, sizeof message, kMsg, G28Count + 1);
  RecordCheck("G 28", {}).Room(G28Count + 1, kG28Capacity).RefuseIfBroken(-1, message);
  G28Record& r = G28Records[G28Count];
  int* ints[] = {&r.i1, &r.i2, &r.j1, &r.j2};
  double* reals[] = {&r.r1, &r.r2, &r.r3};
  int got = 0;
  bool ok = true;
  for (int* v : ints)
    if (ok && (ok = ReadInt(f, v))) ++got;
  for (double* v : reals)
    if (ok && (ok = ReadReal(f, v))) ++got;
  G28Check(r, got).RefuseIfBroken(-1, message);
  ++G28Count;
}

bool G29Ok() { return 2 <= G29_1 && G29_1 <= G29_2 && G29_2 <= inumber && 2 <= G29_3 && G29_3 <= G29_4 && G29_4 <= jnumber; }

void AfterG29(const DataSetRow&, int) { G29Given = 1; }

void ReadG31(FILE* f, const DataSetRow&) {
  int n = 0;
  const bool indexed = ReadInt(f, &n);
  RecordCheck("G 31", {n}, indexed ? 1 : 0)
      .Converted(1)
      .Value(1, Range(1, 20))
      .RefuseIfBroken(1, "Input error for G 31 in control - first parameter");
  const bool read = ReadReal(f, &G31Table[n]);
  RecordCheck("G 31", {G31Table[n]}, read ? 1 : 0)
      .StartingAt(2)
      .Converted(2)
      .Value(2, AtLeast(0))
      .RefuseIfBroken(1, "Input error for G 31 in control - second parameter");
}

void ReadG40(FILE* f, const DataSetRow&) {
  const bool counted = ReadInt(f, &G40Count);
  RecordCheck("G 40", {G40Count}, counted ? 1 : 0).Value(1, Range(1, kG40Capacity)).RefuseIfBroken(1, "Input error for G 40 in control");
  for (int k = 0; k < G40Count; ++k)
    if (!ReadReal(f, &G40Records[k].level) || !ReadReal(f, &G40Records[k].value)) break;
}

void ReadG41(FILE* f, const DataSetRow&) {
  RecordCheck("G 41", {}).Room(G41Count + 1, kG41Capacity).RefuseIfBroken(1, "Input error for G 41 in control - too many data sets");
  G41Record& r = G41Records[G41Count];
  int converted = 0;
  if (ReadInt(f, &r.constituent) && ++converted && ReadInt(f, &r.count)) ++converted;
  RecordCheck("G 41", {r.constituent, r.count}, converted)
      .Value(1, AtLeast(0))
      .Value(2, Range(1, 49))
      .RefuseIfBroken(1, "Input error for G 41 in control");
  for (int k = 0; k < r.count; ++k)
    if (!ReadReal(f, &r.level[k]) || !ReadReal(f, &r.value[k])) break;
  ++G41Count;
}

void ReadG42(FILE* f, const DataSetRow&) {
  RecordCheck("G 42", {}).Room(G42Count + 1, kG42Capacity).RefuseIfBroken(1, "Too many G 42 data sets\n");
  G42Record& r = G42Records[G42Count];
  int converted = 0;
  if (ReadInt(f, &r.first) && ++converted && ReadInt(f, &r.second)) ++converted;
  RecordCheck("G 42", {r.first, r.second}, converted).Converted(1).Converted(2).RefuseIfBroken(1, "Input error for G 42 in control\n");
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
  if (CurrentDataSetNumber <= 0) {
    char message[64];
    std::snprintf(message, sizeof message, "Error in boogie file: data set P %d does not exist\n\n", CurrentDataSetNumber);
    RecordCheck("P", {CurrentDataSetNumber}).Names({"number"}).Value(1, AtLeast(1)).Refuse(-1, message);
  }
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
  const std::string set = "P " + std::to_string(number);
  int converted = 0;
  if (ReadInt(f, a) && ++converted && ReadInt(f, n)) ++converted;
  RecordCheck(set, {*a, *n}, converted).Converted(1).Converted(2).Value(1, Above(0)).Value(2, AtMost(50)).RefuseIfBroken(1, msg1);
  for (int k = 1; k <= *n; ++k) {
    const bool read = ReadInt(f, &list[k]);
    RecordCheck(set, {list[k]}, read ? 1 : 0).StartingAt(k + 2).Converted(k + 2).Value(k + 2, Range(1, 10000)).RefuseIfBroken(1, msg2);
  }
}
void ReadP12(FILE* f, const DataSetRow&) { ReadPList(f, 12, &P12_1, &P12_2, P12List); }
void ReadP13(FILE* f, const DataSetRow&) { ReadPList(f, 13, &P13_1, &P13_2, P13List); }

bool P16Ok() { return P16_1 >= -1 && P16_2 <= inumber + 1 && P16_3 > 0 && P16_4 <= jnumber + 1; }

void AfterP16(const DataSetRow&, int) { P16Given = 1; }

// P 17: windows of the velocity filter; the filter steps through them, so steps below 1
// are refused as well.
void ReadP17(FILE* f, const DataSetRow&) {
  const char* const kMsg = "Error for reading P 17 data set no. %d\n\n";
  char message[64];
  std::snprintf(message, sizeof message, kMsg, P17Count + 1);
  RecordCheck("P 17", {}).Room(P17Count + 1, kP17Capacity).RefuseIfBroken(-99, message);
  P17Record& r = P17Records[++P17Count];
  int* ints[] = {&r.i1, &r.i2, &r.istep, &r.j1, &r.j2, &r.jstep};
  bool ok = true;
  int converted = 0;
  for (int* v : ints)
    if (ok && (ok = ReadInt(f, v))) ++converted;
  RecordCheck c("P 17", {r.i1, r.i2, r.istep, r.j1, r.j2, r.jstep}, converted);
  for (int p = 1; p <= 6; ++p) c.Converted(p);
  c.Value(3, AtLeast(1)).Value(6, AtLeast(1)).Rule(r.i1 <= r.i2, "1st <= 2nd").Rule(r.j1 <= r.j2, "4th <= 5th");
  std::snprintf(message, sizeof message, kMsg, P17Count);
  c.RefuseIfBroken(-99, message);
}

void ReadP18(FILE* f, const DataSetRow&) {
  const bool counted = ReadInt(f, &P18Count);
  RecordCheck("P 18", {P18Count}, counted ? 1 : 0)
      .Converted(1)
      .Value(1, AboveAtMost(0, kP18Capacity))
      .RefuseIfBroken(-99, "Error for P 18 data set in control file\n\n");
  for (int k = 1; k <= P18Count; ++k) {
    const bool read = ReadInt(f, &P18List[k]);
    char message[80];
    std::snprintf(message, sizeof message, "Error for number %d on P 18 data set in control file\n\n", k);
    RecordCheck("P 18", {P18List[k]}, read ? 1 : 0)
        .StartingAt(k + 1)
        .Converted(k + 1)
        .Value(k + 1, {kCheckLo | kCheckLoOpen | kCheckHi | kCheckHiOpen, 0, static_cast<double>(inumber - 2)},
               "inumber - 2, G 1")
        .RefuseIfBroken(-99, message);
  }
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
  const bool counted = ReadInt(f, &W2Count);
  RecordCheck("W 2", {W2Count}, counted ? 1 : 0).Value(1, AtMost(kW2Capacity)).RefuseIfBroken(1, "Input error for W 2 in control");
  W2List[0] = 0;
  for (int k = 1; k <= W2Count; ++k) {
    const bool read = ReadInt(f, &W2List[k]);
    RecordCheck("W 2", {W2List[k]}, read ? 1 : 0)
        .StartingAt(k + 1)
        .Value(k + 1, AboveAtMost(0, inumber), kIOfG1)
        .Rule(W2List[k] >= W2List[k - 1], "each line at least the one before it (" + std::to_string(W2List[k - 1]) + ")")
        .RefuseIfBroken(1, "Input error for W 2 in control");
  }
}

// W 4: the checks of one wall record, in order; ends the process at the first that fails.
void CheckWall(int n, int converted = 1 << 30) {
  static const char* const kFirst = "Input error for W 4 in control\n";
  const MWallRecord& r = MWall[n];
  char line[96];
  RecordCheck c("W 4", {r.dir, r.posneg, r.node, r.min1, r.max1, r.min2, r.max2}, converted);
  std::snprintf(line, sizeof line, "MWall(%d).dir = %d\n", n, r.dir);
  c.Value(1, Range(1, 3)).RefuseIfBroken(1, kFirst, line);
  std::snprintf(line, sizeof line, "MWall(%d).posneg = %d\n", n, r.posneg);
  c.Value(2, Range(-1, 1)).RefuseIfBroken(1, kFirst, line);
  std::snprintf(line, sizeof line, "A-MWall(%d)\n", n);
  c.Value(4, Above(0)).Value(6, Above(0)).Rule(r.min1 <= r.max1, "4th <= 5th").Rule(r.min2 <= r.max2, "6th <= 7th")
      .RefuseIfBroken(1, kFirst, line);
  static const char* const kLineBasis[4] = {"", "inumber, G 1", "jnumber, G 1", "znumber, G 1"};
  const int lines[4] = {0, inumber, jnumber, znumber};
  std::snprintf(line, sizeof line, "A-MWall(%d).node = %d\n", n, r.node);
  c.Value(3, AboveAtMost(0, lines[r.dir]), kLineBasis[r.dir]).RefuseIfBroken(1, kFirst, line);
  int limit1 = r.dir == 1 ? jnumber : inumber;
  int limit2 = r.dir == 3 ? jnumber : znumber;
  std::snprintf(line, sizeof line, "B-MWall(%d)\n", n);
  c.Value(5, AtMost(limit1), r.dir == 1 ? kJOfG1 : kIOfG1)
      .Value(7, AtMost(limit2), r.dir == 3 ? kJOfG1 : "znumber, G 1")
      .RefuseIfBroken(1, kFirst, line);
}

void ReadW4(FILE* f, const DataSetRow&) {
  if (MWallNo + 1 > kMWallCapacity) {
    char line[64];
    std::snprintf(line, sizeof line, "MWallNo = %d, too large\n", MWallNo + 1);
    RecordCheck("W 4", {}).Room(MWallNo + 1, kMWallCapacity).Refuse(1, "Input error for W 4 in control\n", line);
  }
  MWallRecord& r = MWall[++MWallNo];
  int* ints[] = {&r.dir, &r.posneg, &r.node, &r.min1, &r.max1, &r.min2, &r.max2};
  int converted = 0;
  for (int* v : ints) {
    if (!ReadInt(f, v)) break;
    ++converted;
  }
  CheckWall(MWallNo, converted);
}

RecordCheck MovePointCheck(int k, int converted = 1 << 30) {
  RecordCheck c("W 6", {NoMovePointsI[k], NoMovePointsJ[k]}, converted);
  c.Value(1, Range(0, inumber), kIOfG1).Value(2, Range(0, jnumber), kJOfG1);
  return c;
}

void ReadW6(FILE* f, const DataSetRow& row) {
  RecordCheck("W 6", {}).Room(NoMovePointCount + 1, kNoMovePointCapacity).RefuseIfBroken(1, "Error, too many W 6 data sets\n");
  ++NoMovePointCount;
  int converted = 0;
  if (ReadInt(f, &NoMovePointsI[NoMovePointCount]) && ++converted && ReadInt(f, &NoMovePointsJ[NoMovePointCount]))
    ++converted;
  MovePointCheck(NoMovePointCount, converted).Converted(1).Converted(2).RefuseIfBroken(1, RowMessage(row));
}

RecordCheck W7Check(const W7Record& r, int converted = 1 << 30) {
  RecordCheck c("W 7", {r.type, r.i, r.j}, converted);
  c.Value(1, Range(0, 3)).Value(2, Range(0, inumber), kIOfG1).Value(3, Range(0, jnumber), kJOfG1);
  return c;
}

void ReadW7(FILE* f, const DataSetRow&) {
  RecordCheck("W 7", {}).Room(W7Count + 1, kW7Capacity).RefuseIfBroken(1, "Error, too many W 7 data sets\n");
  W7Record& r = W7Records[++W7Count];
  int converted = 0;
  if (ReadInt(f, &r.type) && ++converted && ReadInt(f, &r.i) && ++converted && ReadInt(f, &r.j)) ++converted;
  char message[64];
  std::snprintf(message, sizeof message, "Integer error, for data set W 7, %d\n", W7Count);
  W7Check(r, converted).RefuseIfBroken(1, message);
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

// Before every reading: no Q codes and no constituent names, whatever an earlier reading in the
// same process gave (its codes stayed in the list, and a case without Q decayed its tracer at
// the earlier case's rate).
void ResetQList() {
  for (int k = 0; k < QCount && k < kQCapacity; ++k) QList[k] = QRecord{};
  QCount = 0;
  for (auto& name : QNames) name[0] = '\0';
}

void ReadQ(FILE* f, const DataSetRow&) {
  int n = 0, s = -1;
  if (!ReadLeadingInt(f, &n)) return;
  const bool indexed = ReadInt(f, &s);
  char message[64];
  std::snprintf(message, sizeof message, "Input error for Q %d in control\n", n);
  RecordCheck("Q", {n, s}, indexed ? 2 : 1)
      .Names({"code", "constituent"})
      .Value(1, Range(0, 10000))
      .Value(2, Range(0, NoConstituents - 1), ("the constituents of F 50 less 1; F 50 read " + std::to_string(NoConstituents)).c_str())
      .RefuseIfBroken(1, message);
  std::snprintf(message, sizeof message, "Input error for Q %d %d in control\n", n, s);
  const std::string set = "Q " + std::to_string(n) + ", constituent " + std::to_string(s);
  if (n == 0) {
    RecordCheck(set, {s}).Names({"constituent"}).Value(1, Below(kQNames)).RefuseIfBroken(1, message);
    if (!ReadQName(f, QNames[s])) RecordCheck(set, {""}, 0).Names({"name"}).Converted(1).Refuse(1, message);
    return;
  }
  const QLayout* layout = FindQLayout(n);
  if (!layout) return;  // not a code: its values are skipped as text
  RecordCheck("Q", {}).Room(QCount + 1, kQCapacity, "codes").RefuseIfBroken(1, message);
  QRecord& r = QList[QCount];
  int got = 0;
  bool ok = true;
  for (int k = 0; k < layout->ints; ++k)
    if (ok && (ok = ReadInt(f, &r.ivalue[k]))) ++got;
  for (int k = 0; k < layout->reals; ++k)
    if (ok && (ok = ReadReal(f, &r.rvalue[k]))) ++got;
  // The values stand after the code and the constituent, from the 3rd on.
  std::vector<RecordCheck::Read> values;
  for (int k = 0; k < layout->ints; ++k) values.emplace_back(r.ivalue[k]);
  for (int k = 0; k < layout->reals; ++k) values.emplace_back(r.rvalue[k]);
  RecordCheck c(set, values, got);
  c.StartingAt(3);
  for (int k = 0; k < layout->ints + layout->reals; ++k) c.Converted(k + 3);
  for (int k = 0; k < layout->ints; ++k)
    c.Value(k + 3, Range(0, layout->upto ? NoConstituents : NoConstituents - 1),
            layout->upto ? "the constituents of F 50" : "the constituents of F 50 less 1");
  c.RefuseIfBroken(1, message);
  r.s = s;
  r.n = n;
  ++QCount;
}

// ---------------------------------------------------------------- H, I, L, M, N, S

void ReadH(FILE* f, const DataSetRow&) {
  int n = 0;
  if (ScanChecked(f, {kControlFile, 1}, "%d ", &n) != 1) return;
  // A group beyond the table was skipped without a word, and the points after it read as
  // data sets of their own: refused.
  if (n < 0 || n >= kHGroups) {
    char message[48];
    std::snprintf(message, sizeof message, "Input error for H %d in control\n", n);
    RecordCheck("H", {n}).Names({"group"}).Value(1, Range(0, kHGroups - 1)).Refuse(1, message);
  }
  HGroupRecord& g = HGroup[n];
  const bool counted = ReadInt(f, &g.count);
  char line[48];
  std::snprintf(line, sizeof line, "Input error for H %d in control\n", n);
  const std::string set = "H " + std::to_string(n);
  RecordCheck(set, {g.count}, counted ? 1 : 0).Names({"count"}).Converted(1).RefuseIfBroken(1, line);
  RecordCheck(set, {g.count})
      .Names({"count"})
      .Value(1, AtMost(20))
      .RefuseIfBroken(1, line, "Data points must not exceed 20\n");
  for (int k = 1; k <= g.count; ++k) {
    int converted = 0;
    if (ReadReal(f, &g.value[k]) && ++converted && ReadInt(f, &g.first[k]) && ++converted && ReadInt(f, &g.second[k]))
      ++converted;
    const std::string point = "point " + std::to_string(k);
    RecordCheck(set, {g.value[k], g.first[k], g.second[k]}, converted)
        .Names({point + " value", point + " 1st integer", point + " 2nd integer"})
        .Value(2, Range(0, 16))
        .Value(3, Range(0, 16))
        .RefuseIfBroken(1, line);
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
    RecordCheck("M", {n}).Names({"group"}).Value(1, Range(1, 9)).Refuse(1, line, "First integer must be between 1 and 9\n");
  }
  const bool indexed = ReadInt(f, &s);
  char line[64];
  std::snprintf(line, sizeof line, "Error for M %d %d data set\n", n, s);
  const int top = NoConstituents - 1 > NoSizes ? NoConstituents - 1 : NoSizes;
  RecordCheck("M " + std::to_string(n), {s}, indexed ? 1 : 0)
      .StartingAt(2)
      .Value(2, Range(0, top < 19 ? top : 19), "the larger of the sizes of G 1 and the constituents of F 50 less 1, "
             "at most 19")
      .RefuseIfBroken(1, line, "Second integer less than zero, or larger than what is given on F 50 data set\n");
  if (!ReadReal(f, &MData[n].value[s]))
    RecordCheck("M " + std::to_string(n) + ", entry " + std::to_string(s), {0.0}, 0).StartingAt(3).Converted(3).Refuse(1, line);
  // An inflow concentration is never negative. An entry that can only be a sediment size (no
  // constituent has its index) is a volume fraction: above 1 it is a damaged number, unless the
  // case's cap F 256 (as read so far) lets the sediment loop hold more, as the restart readers
  // take it. The sediment balance would otherwise end the run long after the data set was read.
  const double value = MData[n].value[s];
  const bool sizeOnly = s >= 1 && s <= NoSizes && s >= NoConstituents;
  const double high = sizeOnly ? std::max(1.0, 1.5 * F256Value) : HUGE_VAL;
  RecordCheck("M " + std::to_string(n) + " " + std::to_string(s), {value})
      .StartingAt(3)
      .Names({"concentration"})
      .Value(3, sizeOnly ? Range(0.0, high) : AtLeast(0.0),
             sizeOnly ? "a volume fraction of size s; the upper bound is the larger of 1 and 1.5 times F 256"
                      : "a concentration is not negative")
      .RefuseIfBroken(1, line);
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
    // The distribution is stored but no part of the run reads it: a warning, the run goes on.
    Log("Warning: N %d %d read and not used (only distribution 0 is used); the run goes on\n", n, s);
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
  int converted = 0;
  if (ReadReal(f, &SedimentSize[s]) && ++converted && ReadReal(f, &FallVelocity[s])) ++converted;
  const bool ok = converted == 2;
  // A size of the run with a diameter of 0 has no fall velocity nor critical shear stress of
  // its own: every formula of the size divides by its diameter.
  if (ok && s <= NoSizes && SedimentSize[s] == 0.0)
    RefuseRead(1, ("Input error for S in control in second or third float for i=" + std::to_string(s) + "\n").c_str(),
               "S %d: read diameter 0, allowed 0 < diameter <= 1e+06 (a size of G 1)", s);
  if (!ok || SedimentSize[s] < 0.0 || SedimentSize[s] > 1e6 || FallVelocity[s] < -1e6 || FallVelocity[s] > 1e6) {
    char message[80];
    std::snprintf(message, sizeof message, "Input error for S in control in second or third float for i=%d\n", s);
    if (!ok)
      RecordCheck("S " + std::to_string(s), {SedimentSize[s], FallVelocity[s]}, converted)
          .Names({"diameter", "fall velocity"})
          .Converted(1)
          .Converted(2)
          .Refuse(1, message);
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

// Before every reading: no title. A case read after another in the same process kept the tail
// of the earlier, longer title behind its own.
void ResetTitle() {
  const char none[80] = {};
  SetTitleChars(none);
}

}  // namespace

// The records with grid indexes, checked again against the final G 1 (a G 1 after them in
// the file would otherwise let them point outside the grid).
void RecheckGridRecords() {
  char message[64];
  for (int n = 1; n <= IndexBoxCount; ++n) {
    std::snprintf(message, sizeof message, "Input error for G %d in control", IndexBoxSource[n]);
    IndexBoxCheck(IndexBoxRecords[n], IndexBoxSource[n]).RefuseIfBroken(1, message);
  }
  for (int n = 1; n <= NoOutblocks; ++n) OutblockCheck(G13Records[n]).RefuseIfBroken(1, "Input error for G 13 in control");
  for (int n = 1; n <= G14Count; ++n) G14Check(G14Records[n]).RefuseIfBroken(1, "Input error for G 14 in control");
  for (int n = 1; n <= G22Count; ++n) G22Check(G22Records[n]).RefuseIfBroken(1, "Input error for G 22 in control\n");
  for (int n = 0; n < G28Count; ++n) {
    std::snprintf(message, sizeof message, "Error for G 28 in the control file, %d occurrence\n", n + 1);
    G28Check(G28Records[n]).RefuseIfBroken(-1, message);
  }
  // The single data sets' rules against the final G 1 give their rows' messages and lines.
  if (G29Given && !G29Ok()) RefuseRow(*FindDataSetRow('G', 29));
  CheckF130Window();
  for (int n = 1; n <= MWallNo; ++n) CheckWall(n);
  for (int n = 1; n <= NoMovePointCount; ++n) MovePointCheck(n).RefuseIfBroken(1, "Error for W 6 in control");
  // The reference point of the water level addresses the [i][j] tables.
  RecordCheck("F 91", {iPres, jPres})
      .Value(1, Range(0, inumber), kIOfG1)
      .Value(2, Range(0, jnumber), kJOfG1)
      .RefuseIfBroken(1, "Error for F 91 in control");
  for (int n = 1; n <= W7Count; ++n) {
    std::snprintf(message, sizeof message, "Integer error, for data set W 7, %d\n", n);
    W7Check(W7Records[n]).RefuseIfBroken(1, message);
  }
  if (P3Given && !P3Ok()) RefuseRow(*FindDataSetRow('P', 3));
  if (P16Given && !P16Ok()) RefuseRow(*FindDataSetRow('P', 16));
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
      {.key = 'Q', .number = kWholeLetter, .values = {}, .read = ReadQ, .reset = ResetQList},
      {.key = 'H', .number = kWholeLetter, .values = {}, .read = ReadH},
      {.key = 'I', .number = kWholeLetter, .values = {}, .read = ReadI},
      {.key = 'L', .number = kWholeLetter, .values = {}, .read = ReadL},
      {.key = 'M', .number = kWholeLetter, .values = {}, .read = ReadM, .reset = ResetLetterLists},
      {.key = 'N', .number = kWholeLetter, .values = {}, .read = ReadN},
      {.key = 'S', .number = kWholeLetter, .values = {}, .read = ReadS},
      {.key = 'T', .number = kWholeLetter, .values = {}, .read = ReadTitle, .reset = ResetTitle},
  }, {
      {'W', 1, "marks W 1 as given. Without W 1 a readable \"geodata\" sets the water level to 1 m above its "
               "highest point and the 11 levels of the vertical distribution evenly from its lowest to its highest "
               "point."},
  });
  return rows;
}
