// Rows of the data sets F 1 to F 299.
//
// Most data sets are read by the generic reader: the values in order, their defaults and
// ranges, and the data set's message. Hooks handle what the table cannot say: derived
// values, warnings, checks against data sets read earlier, and values whose presence or
// message depends on what was read before them.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>

#include "control/control_table.h"
#include "control/kread.h"
#include "control/params.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/scan.h"
#include "model/nested_options.h"
#include "model/correction_options.h"
#include "model/cell_shape_options.h"

namespace {

// ---------------------------------------------------------------- helpers of the table

// "Error for F n in control\n": the message with a line end (kept for the whole run).
const char* Nl(int n) {
  // The rows keep bare char pointers into these strings. A deque leaves its elements in place when
  // it grows at the end, so pointers handed out earlier stay valid; nothing may be erased from it.
  static std::deque<std::string> texts;
  texts.push_back("Error for F " + std::to_string(n) + " in control\n");
  return texts.back().c_str();
}

// A row with the generated message "Error for F n in control" (no line end).
DataSetRow Row(int n, std::vector<ControlValue> values, int mincount = 0) {
  // Fields not set here keep the defaults of DataSetRow; the table below fills in hooks, rules and
  // messages on the row after it has been added.
  DataSetRow r;
  r.number = n;
  r.values = std::move(values);
  r.mincount = mincount;
  return r;
}
// A row whose message ends with a line end.
DataSetRow RowNl(int n, std::vector<ControlValue> values, int mincount = 0) {
  DataSetRow r = Row(n, std::move(values), mincount);
  // This pointer is only the first choice: several rows, such as F 132 and F 159, overwrite it
  // with a text of their own.
  r.message = Nl(n);
  return r;
}

// lo <= value < hi.
ValueRange AtLeastBelow(double lo, double hi) { return {kCheckLo | kCheckHi | kCheckHiOpen, lo, hi}; }
// lo <= |value| <= hi.
ValueRange MagnitudeRange(double lo, double hi) { return {kCheckLo | kCheckHi | kCheckMagnitude, lo, hi}; }

// ---------------------------------------------------------------- helpers of the hooks

// The range test of one value, without ending the process.
bool ValueOk(const ControlValue& v) {
  // Char values and values without a target pass here unconditionally, so a letter set such as the
  // one of F 10 is not tested by this function.
  return !v.target || v.type == ValueType::Char || InRange(v.range, ValueOf(v));
}

// Tests the half-open span first..last-1 and stops at the first bad value; last may not exceed the
// number of values in the row. An empty span counts as good.
bool ValuesOk(const DataSetRow& row, size_t first, size_t last) {
  for (size_t k = first; k < last; ++k)
    if (!ValueOk(row.values[k])) return false;
  return true;
}

// Reads values first..last-1 of a row with their own directives, stopping at the first
// one that does not convert (it stays in the file). No checks. Returns the count read.
int ReadValues(FILE* f, const DataSetRow& row, size_t first, size_t last) {
  int n = 0;
  for (size_t k = first; k < last; ++k) {
    const ControlValue& v = row.values[k];
    // Stopping here rather than going on keeps the count equal to the number of leading values
    // that converted, so the caller knows which one is missing.
    if (ScanRowValue(f, row, v) != 1) break;
    ++n;
  }
  // The count starts at first, not at the start of the row. A caller that begins later adds its
  // own offset, as ReadF200 does with 3 + got.
  return n;
}

// Writes the row's message (or the value's), then the extra text, and ends the process.
// A value out of its range adds the line with the value read and the range.
[[noreturn]] void Fail(const DataSetRow& row, const ControlValue* v = nullptr, const char* extra = nullptr) {
  // The hooks rely on this call not returning: the code after it uses the values as if they had
  // passed.
  RefuseRow(row, v, extra);
}

// ---------------------------------------------------------------- F 1 to F 99

// F 2: the task letters, read raw up to and including the first character that is not
// printable (usually the line end), at most 20 characters.
void ReadTaskLetters(FILE* f, const DataSetRow&) {
  // Blanks first, so that a short line leaves blanks and no letters of an earlier reading behind
  // its last character.
  for (char& c : TaskLetters) c = ' ';
  for (int k = 0; k < 20; ++k) {
    int c = std::fgetc(f);
    if (c == EOF) break;
    // The character is stored before it is tested, so the line end itself lands in the array. "MS"
    // and a line end give M, S, the line end and 17 blanks. A line of 20 or more printable
    // characters fills the array without a terminator, so it must not be handled as a C string.
    TaskLetters[k] = static_cast<char>(c);
    if (!IsPrintableChar(c)) break;
  }
}

// F 5: an angle in degrees, kept as its sine.
void AfterF5(const DataSetRow&, int converted) {
  // Without a converted number F5_1 holds no angle read from the file: its default 1.0 is already
  // a sine, and taking it as degrees would turn it into about 0.017. With a number, 30 degrees
  // becomes 0.5.
  if (converted >= 1) F5_1 = std::sin(F5_1 * 3.1415926535897 / 180.0);
}

// F 7: option letters in positions 1..8, each acted on as it is stored.
void ReadF7Letters(FILE* f, const DataSetRow&) {
  // Position 0 is left alone, so positions here match the numbering of the data set. All eight
  // remaining elements get a blank, which leaves no terminator behind position 8.
  for (int k = 1; k <= 8; ++k) F7Text[k] = ' ';
  for (int k = 1; k <= 8; ++k) {
    int c = std::fgetc(f);
    if (c == EOF) break;
    F7Text[k] = static_cast<char>(c);
    // The letters act in the order they stand, and P and G write the same flag, so the last one
    // counts: "PG" gives 2 and "GP" gives 1.
    switch (c) {
      case 'B': F182Option = 1; break;
      case 'E': F7CorrectFlag = 1; break;
      case 'P': F7PFlag = 1; break;
      case 'G': F7PFlag = 2; break;
      case 'S':
      case 'F':
        // The rule is given as false because reaching this case is already the violation; the
        // check exists to report the position k and the letter found, and then to refuse the file.
        RecordCheck("F 7", {std::string(1, static_cast<char>(c))})
            .StartingAt(k)
            .Names({"letter " + std::to_string(k)})
            .Rule(false, "S and F are no option letters of F 7 (its letters are the ten characters after it)")
            .Refuse(-1, "Error for F 7 data set in control file\n", "Use 10 spaces after the letters on the F 7 data set\n");
      default: break;
    }
    // Comes after the switch, so the character that ends the line has been stored too, and the
    // characters of the next line are not taken as options.
    if (!IsPrintableChar(c)) break;
  }
}

// Before every reading: no letters and no switches, whatever an earlier reading gave (its
// letters were written again by "control.new" of a case without F 7).
void ResetF7Switches() {
  for (char& c : F7Text) c = 0;
  // F182Option is shared with the data set F 182, so this reset covers both ways of setting it.
  F182Option = 0;
  F7CorrectFlag = 0;
  F7PFlag = 0;
}

// F 16: the roughness is also the roughness of the logarithmic inflow profile.
void AfterF16(const DataSetRow&, int) { InflowRoughness = Roughness; }

void AfterF27(const DataSetRow&, int converted) {
  if (converted >= 1) Log("Using SOU scheme for sediment calculations\n");
}

void AfterF36(const DataSetRow&, int) {
  // Options 1 and 11 to 19 overwrite F181Option, while other options leave it as it was. F 181
  // writes the same variable, so of F 36 and F 181 the one read later decides.
  if (FreeSurfaceOption == 1 || (FreeSurfaceOption >= 11 && FreeSurfaceOption <= 19)) F181Option = 1;
  // Option 11 passes the test above as well, so it gets both effects.
  if (FreeSurfaceOption == 11) SetPressureCorrectionForm(kCorrectionTopCells);
}

// F 41 and F 42: the rule of the lower level plane used by the grid reader.
void AfterF41(const DataSetRow&, int) { LevelPlaneMode = 41; }
// F 41 and F 42 write one shared mode, so a second one replaces the choice of the first instead of
// adding to it.
void AfterF42(const DataSetRow&, int) { LevelPlaneMode = 42; }
// Hangs on the row of F 41 only, but clears the mode for F 42 as well; without it a case that
// gives neither would keep the mode of the case before.
void ResetLevelPlaneMode() { LevelPlaneMode = 0; }

// F 51 and F 80 switch the Coriolis terms on.
void AfterCoriolis(const DataSetRow&, int) { CoriolisOn = 1; }
// Attached to F 51 alone, which is enough because F 80 sets the same switch.
void ResetCoriolis() { CoriolisOn = 0; }



// F 63 1: second-order schemes for the equations 8 and 9, and for 7 when sediment is
// computed (F 37 as read so far).
void AfterF63(const DataSetRow&, int) {
  // F 63 accepts 0 to 100, but only exactly 1 touches the schemes. With other values, 0 included,
  // they stay as they are.
  if (F63_1 != 1) return;
  EquationScheme[8] = 1;
  EquationScheme[9] = 1;
  // FlagTSC is looked at once, at this moment. An F 37 that follows F 63 in the control file does
  // not bring equation 7 along, so the order of the two data sets matters.
  if (FlagTSC > 0) EquationScheme[7] = F63_1;
}

// F 64: the grid algorithms that keep the columns.
void AfterF64(const DataSetRow&, int) {
  // The single values and the two closed ranges form one list: 13 and 500 keep the columns, 14 and
  // 99 do not. A new grid algorithm has to be placed on one side here, since anything not listed
  // counts as changing them.
  int a = GridAlgorithm;
  bool keeps = a == 3 || a == 4 || a == 8 || (a >= 10 && a <= 13) || a == 33 || a == 38 ||
               (a >= 100 && a <= 500);
  F64Flag = keeps ? 0 : 1;
}
// Zero agrees with the default algorithm 11, which lies in the range 10 to 13, so a case without F
// 64 gets the same flag as one that gives 11.
void ResetF64Flag() { F64Flag = 0; }

// The row sets no minimum count, which lets a short data set arrive here with the number of values
// converted; the message can then name that number.
void AfterF65(const DataSetRow&, int converted) {
  if (converted < 5) {
    char msg[96];
    std::snprintf(msg, sizeof msg, "Error for F 65 in control: Have only read %d numbers.", converted);
    RefuseRead(1, msg, "F 65: read %d value%s, allowed 5 values", converted, converted == 1 ? "" : "s");
  }
  // The two list capacities carry no range in the table and are raised instead of refused: 0, 1 or
  // a negative number becomes 2, while 2 and above stay.
  if (F65Limit4 < 2) F65Limit4 = 2;
  if (F65Limit5 < 2) F65Limit5 = 2;
}

// F 67 1: the first constituent is the water temperature.
void AfterF67(const DataSetRow&, int) {
  if (F67Option != 1) return;
  static const char kName[] = "Temperature        ";
  // Clearing the whole entry first removes the tail of a longer earlier name. It also supplies the
  // terminator, because the copy below leaves out the one of kName.
  std::memset(QNames[0], 0, sizeof QNames[0]);
  std::memcpy(QNames[0], kName, sizeof kName - 1);
  // Only a count of 0 is raised; a larger number from an F 50 read before is kept. An F 50 read
  // afterwards writes NoConstituents again.
  if (NoConstituents == 0) NoConstituents = 1;
}

void AfterF75(const DataSetRow&, int) { BuoyancyOn = 1; }
// Gives each reading a start without buoyancy, so the switch does not carry over from a case that
// had F 75 to one that has not.
void ResetF75() { BuoyancyOn = 0; }

// F 82: five constants; the message gives the count read.
void ReadF82(FILE* f, const DataSetRow& row) {
  // The hook does its own counting, because the refusal text contains the number of values read
  // and so cannot be a fixed string in the row.
  int n = ReadValues(f, row, 0, row.values.size());
  // The count is tested first, so the ranges are looked at only when all five values came from the
  // file.
  if (n < 5 || !ValuesOk(row, 0, row.values.size())) {
    char msg[96];
    std::snprintf(msg, sizeof msg, "Error for F 82 in control, have read %d of 5 floating point numbers,", n);
    // Two causes share the message in msg: a short data set adds the count, and a full one adds
    // the detail of the value that is out of range.
    if (n < 5) RefuseRead(row.exitcode, msg, "F 82: read %d value%s, allowed 5 values", n, n == 1 ? "" : "s");
    RefuseRead(row.exitcode, msg, "%s", RefusalDetail(row).c_str());
  }
}

// F 86 and F 94 share the upper wet/dry depth threshold.
void AfterF86(const DataSetRow&, int) {
  F94Value2 = F86Value;
  // The lower threshold is always derived here: F 86 with 0.02 gives F 94 the pair 0.005 and 0.02.
  // An F 94 read after it replaces both numbers.
  F94Value1 = 0.25 * F86Value;
}
// The opposite direction of AfterF86: only the upper threshold is passed on, and the lower one
// stays as given on F 94. Whichever of the two data sets is read last therefore leaves F86Value
// and F94Value2 equal.
void AfterF94(const DataSetRow&, int) { F86Value = F94Value2; }

void AfterF93(const DataSetRow&, int) { F93Given = 1; }
// The value of F 93 has a usable default, so the number alone cannot tell whether the data set was
// there. This flag can, provided it is cleared before each reading.
void ResetF93() { F93Given = 0; }

void AfterF95(const DataSetRow&, int) {
  // Replaces only an option of 0; a nonzero F 92 read before is respected. An F 92 read after F 95
  // overwrites the 2 with its own value.
  if (F92Option == 0) F92Option = 2;
}

// ---------------------------------------------------------------- F 100 to F 199

// F 101: element 0 is the smallest positive interval, 1000000 when none is positive.
void AfterF101(const DataSetRow&, int) {
  // Starts at the upper limit and is lowered by the loop. Intervals of 0 or below are skipped: 0,
  // 20, 5 and -1 give 5, while four zeros leave 1000000.
  int smallest = 1000000;
  for (int k = 1; k <= 4; ++k)
    if (F101Options[k] > 0 && F101Options[k] < smallest) smallest = F101Options[k];
  F101Options[0] = smallest;
}
// Separates two cases: element 0 is 0 when F 101 is absent, and at least 1 once the data set has
// been read.
void ResetF101() { F101Options[0] = 0; }


void AfterF111(const DataSetRow&, int) { F111Option = 0; }

// The second variable keeps what the control file said, apart from the option itself; it is 0 when
// no F 113 was read, whatever value F113Option holds.
void AfterF113(const DataSetRow&, int) { F113OptionRead = F113Option; }
void ResetF113() { F113OptionRead = 0; }

// The warning depends on F 37 having been read already; with F 37 after F 114 FlagTSC is still 0
// here and nothing is written. The run goes on in either case.
void AfterF114(const DataSetRow&, int) {
  if (F114Option == 4 && FlagTSC > 0)
    Log("Warning: F 114 4 is based on a special algorithm for slides, and may give instabilities\n\n");
}

// Written straight to the variable, so the range 0 to 20 of the F 15 row does not apply to it. An
// F 15 that is read later puts its own value in place of the 1000.
void AfterF120(const DataSetRow&, int) { F15_1 = 1000; }

// F 130: the window must lie inside the grid of G 1 as read so far.
void AfterF130(const DataSetRow&, int) { CheckF130Window(); }

// F 131: cohesion of one sediment size.
void ReadF131(FILE* f, const DataSetRow&) {
  // Both numbers are local until they have passed, so a refused data set leaves the table
  // untouched. Each data set fills one entry, and further F 131 data sets with other indices add
  // to the table instead of replacing it.
  int index = 0;
  if (ScanChecked(f, {kControlFile, 1}, "%d", &index) != 1)
    RecordCheck("F 131", {index}, 0).Converted(1).Refuse(1, "Error for F 131 in control - index\n");
  // Must come before the store below, where the number is used as an array index. Sizes count from
  // 1, so 0 is refused as well.
  if (index < 1 || index > 20)
    RefuseRead(1, "Error for F 131 in control - index\n", "F 131, 1st value: read %d, allowed 1 <= value <= 20", index);
  double cohesion = 0.0;
  if (ScanChecked(f, {kControlFile, 1}, "%lf", &cohesion) != 1)
    RecordCheck("F 131", {cohesion}, 0).StartingAt(2).Converted(2).Refuse(1, "Error for F 131 in control - negative cohesion\n");
  // Written as a negated comparison so that a "nan" in the file is refused too; cohesion < 0.0
  // would let it through.
  if (!(cohesion >= 0.0))
    RefuseRead(1, "Error for F 131 in control - negative cohesion\n",
               "F 131, 2nd value: read %g, allowed value >= 0", cohesion);
  CohesiveShear[index] = cohesion;
}
void ResetF131() {
  // Clears the entries of every size, because the data sets of the new case may name fewer sizes
  // than those of the case before.
  for (double& c : CohesiveShear) c = 0.0;
}


// F 139: two factors, each with a message of its own.
void ReadF139(FILE* f, const DataSetRow& row) {
  for (size_t k = 0; k < 2; ++k) {
    // One value at a time, so that the first factor is read and range-checked before the second is
    // touched and the refusal carries the message of the factor concerned. Index k is also the
    // number of values read so far.
    if (ReadValues(f, row, k, k + 1) != 1) RefuseRowCount(row, static_cast<int>(k), 2, &row.values[k]);
    if (!ValueOk(row.values[k])) Fail(row, &row.values[k]);
  }
}

// F 156: the pause checkpoint the worker stops at before the run starts.
int F156Value = 0;
// The row reads into F156Value, so PauseFlag changes only when this hook runs, after the number
// has been accepted.
void AfterF156(const DataSetRow&, int) { PauseFlag = F156Value; }
void ResetF156() { PauseFlag = 0; }

// Copies the 2nd and the 5th value as read. The reset clears only the copies, so after a reading
// without F 159 they are 0 even if the options themselves hold something else.
void AfterF159(const DataSetRow&, int) {
  F159Option2Read = F159Option2;
  F159Option5Read = F159Option5;
}
void ResetF159() {
  F159Option2Read = 0;
  F159Option5Read = 0;
}

// The copy tells a MultigridOption that came from the control file from one set in another way; it
// is 0 without F 168.
void AfterF168(const DataSetRow&, int) { MultigridOptionRead = MultigridOption; }
void ResetF168() { MultigridOptionRead = 0; }

// F 174: the recirculation option, an optional variant and, for variant 5, its weight.
void ReadF174(FILE* f, const DataSetRow& row) {
  if (ReadValues(f, row, 0, 1) != 1) RefuseRowCount(row, 0, 1);
  // A missing variant is no error. The 0 has to be written here, because a 5 left from before
  // would make the next step ask for a weight that the data set does not contain.
  if (ReadValues(f, row, 1, 2) != 1) F174Option3 = 0;
  if (F174Option3 == 5) {
    // The weight is required only with variant 5. With other variants a third number would not be
    // read here, and F174_3 keeps the value it had.
    if (ReadValues(f, row, 2, 3) != 1) RefuseRowCount(row, 2, 3, &row.values[2]);
    if (!ValueOk(row.values[2])) Fail(row, &row.values[2]);
  }
}

// ---------------------------------------------------------------- F 200 to F 299

// F 200: initial k and epsilon; option 2 reads two more values.
void ReadF200(FILE* f, const DataSetRow& row) {
  // The first three values are always needed and are checked before the option is used, so the
  // branch below works on an accepted F200_1.
  if (const int got = ReadValues(f, row, 0, 3); got < 3) RefuseRowCount(row, got, 3);
  if (!ValuesOk(row, 0, 3)) Fail(row);
  if (F200_1 == 2) {
    // The count covers the whole data set: if the fourth value is there and the fifth is missing,
    // got is 1 and the refusal speaks of 4 values out of 5.
    if (const int got = ReadValues(f, row, 3, 5); got < 2) RefuseRowCount(row, 3 + got, 5);
    if (!ValuesOk(row, 3, 5)) Fail(row);
  }
}

// F 206: the thread count of the parallel loops, limited to what the machine offers.
void AfterF206(const DataSetRow&, int) {
  int offered = omp_get_num_procs();
  // Logged before the limit is applied, so the line shows the number asked for. With 16 on a
  // machine offering 8 it reads 16, and the run then uses 8.
  Log("Max. number of threads: %d, value F 206: %d\n", offered, NoThreads);
  // There is no lower limit here because the row refuses negative counts already; 0 is kept in
  // NoThreads, where other code can tell it from 1.
  if (NoThreads > offered) NoThreads = offered;
  // OpenMP needs a positive team size, so 0 is passed on as 1.
  omp_set_num_threads(NoThreads > 0 ? NoThreads : 1);
  // With dynamic adjustment on, the runtime may form smaller teams than the number just requested.
  omp_set_dynamic(0);
}

// F 218: the cell of the debug output is optional and 0 when it does not convert.
void ReadF218(FILE* f, const DataSetRow& row) {
  if (ReadValues(f, row, 0, 1) != 1) RefuseRowCount(row, 0, 1);
  // Setting 0 here drops a cell number left by an earlier reading. Only the first value of F 218
  // is compulsory.
  if (ReadValues(f, row, 1, 2) != 1) cellno = 0;
}

void AfterF235(const DataSetRow&, int) {
  // The test looks at the cell shape option alone and not at NoThreads, so the warning also
  // appears in a case that runs without F 206.
  if (CellShapeWorksWithThreads()) return;
  Log("Warning: The F 235 %d data set will only work when\n", F235Option);
  Log("not used in combination with the F 206 data set\n\n");
}

// F 237 and F 263: one value of a discharge group (1 to 9).
void ReadF237(FILE* f, const DataSetRow& row) {
  int group = 0;
  double discharge = 0.0;
  if (ScanChecked(f, {kControlFile, row.exitcode}, "%d", &group) != 1) RefuseRowCount(row, 0, 2);
  if (ScanChecked(f, {kControlFile, row.exitcode}, "%lf", &discharge) != 1) RefuseRowCount(row, 1, 2);
  // Tests both numbers before the group is used as an index. The negated comparison refuses a
  // discharge that is not a number as well as a negative one.
  if (group < 1 || group > 9 || !(discharge >= 0.0))
    RefuseRead(row.exitcode, RowMessage(row), "F 237: read group %d, discharge %g, allowed 1 <= group <= 9, "
               "discharge >= 0", group, discharge);
  // A discharge of 0 passes the test above and is caught here with a clearer message, so the
  // smallest value that can reach the table is 1e-20.
  if (discharge < 1e-20) {
    char msg[80];
    std::snprintf(msg, sizeof msg, "Error for F 237, group %d: discharge is too low\n", group);
    RefuseRead(row.exitcode, msg, "F 237, 2nd value: read %g, allowed value >= 1e-20", discharge);
  }
  // One data set sets one group. Repeating F 237 for another group adds to the table, and
  // repeating it for the same group replaces the value.
  F237Discharge[group] = discharge;
}
void ReadF263(FILE* f, const DataSetRow& row) {
  int group = 0, value = 0;
  if (ScanChecked(f, {kControlFile, row.exitcode}, "%d", &group) != 1) RefuseRowCount(row, 0, 2);
  if (ScanChecked(f, {kControlFile, row.exitcode}, "%d", &value) != 1) RefuseRowCount(row, 1, 2);
  // The flag may be 0, which is a value in its own right; an entry of -1 means that the group had
  // no F 263.
  if (group < 1 || group > 9 || value < 0)
    RefuseRead(row.exitcode, RowMessage(row), "F 263: read group %d, flag %d, allowed 1 <= group <= 9, flag >= 0",
               group, value);
  F263Value[group] = value;
}
void ResetGroupTables() {
  // Accepted discharges are positive, so -1 cannot be confused with one and marks a group that was
  // not given. The loops run over the whole arrays, including elements that no group from 1 to 9
  // uses.
  for (double& q : F237Discharge) q = -1.0;
  for (int& v : F263Value) v = -1;
}

// Both numbers must be present although the row lists a default for each. The hook does the count
// itself so that it can add the hint on what the two numbers are.
void ReadF238(FILE* f, const DataSetRow& row) {
  int n = ReadValues(f, row, 0, 2);
  if (n < 2) RefuseRowCount(row, n, 2, nullptr, "You have to give in two numbers: an integer and a float\n\n");
  if (!ValuesOk(row, 0, 2)) Fail(row);
}

void ReadF242(FILE* f, const DataSetRow& row) {
  if (ReadValues(f, row, 0, 1) != 1) RefuseRowCount(row, 0, 1, nullptr, "Have not read any integer\n");
  // The limit of the row is strict, so 0 is refused along with negative numbers, and the extra
  // line repeats the number that was found.
  if (!ValueOk(row.values[0])) {
    char extra[64];
    std::snprintf(extra, sizeof extra, "Invalid number on data set: %d\n", F242_1);
    Fail(row, nullptr, extra);
  }
}

// Only a third value of exactly 1 reaches F383_1; other values leave it alone, so they do not
// switch off what another data set has set.
void AfterF245(const DataSetRow&, int) {
  if (F245_3 == 1) F383_1 = 1;
}

// F 247: elastic constants of the soil. The ratio is below 0.5 (checked by the row), so
// the first Lame parameter has a nonzero divisor.
void AfterF247(const DataSetRow&, int) {
  // Worked with the defaults of the row, E = 6.5e7 and nu = 0.4: the shear modulus is 6.5e7 / 2.8,
  // about 2.32e7, and the first Lame parameter is 2.6e7 / (1.4 * 0.2), about 9.29e7. At nu = 0 the
  // second result is 0.
  double e = ElasticModulus, nu = PoissonRatio;
  ElasticModulus2 = e / (2.0 * (1.0 + nu));
  LameLambda = e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
}
void ResetF247() {
  ElasticModulus2 = 6.5e7;
  LameLambda = 0.0;
}

// Only writes to the log; F260_1 keeps its value. FlagTSC is the mode read so far, so F 37 has to
// stand before F 260 for the test to see it.
void AfterF260(const DataSetRow&, int) {
  if (F260_1 != 0 && FlagTSC < 2) {
    Log("Error in control file. The F 260 data set will only work\n");
    Log("when the F 37 data set is set to 2 or 3\n\n");
  }
}

// Sees only an F 206 that was read earlier; with the two data sets in the other order NoThreads is
// still 0 and no warning is given.
void AfterF261(const DataSetRow&, int) {
  if (NoThreads > 0 && NestedColumnSolverCoupling()) {
    Log("Warning: The combination of F 206 and F 261 data sets in the control file will\n");
    Log("give incorrect residuals\n");
  }
}

void ReadF269(FILE* f, const DataSetRow& row) {
  int n = ReadValues(f, row, 0, 2);
  // The hint about the two integers is added only when exactly one was found. With none the
  // refusal goes out without it.
  if (n < 2) RefuseRowCount(row, n, 2, nullptr, n == 1 ? "The data set needs two integers. Default F 269 1 1\n" : nullptr);
  if (!ValuesOk(row, 0, 2)) Fail(row);
}

// F 273: option 2 reads the value of the wall law.
void ReadF273(FILE* f, const DataSetRow& row) {
  // The option is read and accepted alone first, because it decides whether a second number
  // belongs to the data set at all.
  if (ReadValues(f, row, 0, 1) != 1) RefuseRowCount(row, 0, 1);
  if (!ValueOk(row.values[0])) Fail(row);
  if (F273_1 == 2) {
    // Reached with option 2 only; for other options the hook does not read a second number and
    // F273_2 stays unchanged.
    if (ReadValues(f, row, 1, 2) != 1) RefuseRowCount(row, 1, 2, &row.values[1]);
    if (!ValueOk(row.values[1])) Fail(row, &row.values[1]);
  }
}

// F 287: option 6 reads the two bounds of the controlled quantity, lower first.
void ReadF287(FILE* f, const DataSetRow& row) {
  if (ReadValues(f, row, 0, 1) != 1) RefuseRowCount(row, 0, 1);
  if (!ValueOk(row.values[0])) Fail(row);
  if (F287Option == 6) {
    // The count is not tested here but passed to the check below, which reports missing bounds, a
    // negative bound and a wrong order in one refusal. Values are numbered from 2 there because
    // the option is the first on the line. The bounds 0.5 and 2.0 pass, equal bounds pass too, and
    // 2.0 before 0.5 is refused. The third value needs no lower limit of its own, since it may not
    // lie below the second.
    const int converted = ReadValues(f, row, 1, 3);
    RecordCheck("F 287", {F287_2, F287_3}, converted)
        .StartingAt(2)
        .Converted(2)
        .Converted(3)
        .Value(2, AtLeast(0))
        .Rule(F287_2 <= F287_3, "2nd <= 3rd (the lower bound first)")
        .RefuseIfBroken(row.exitcode, "Error for F 287 6 in control\n");
  }
}

// Needs all four integers. The count comes before the ranges, so a short data set is reported as
// short and not as a value out of range.
void ReadF289(FILE* f, const DataSetRow& row) {
  int n = ReadValues(f, row, 0, 4);
  if (n < 4) {
    char extra[80];
    std::snprintf(extra, sizeof extra, "There should be four integers on the data set. Now there is %d\n", n);
    RefuseRowCount(row, n, 4, nullptr, extra);
  }
  if (!ValuesOk(row, 0, 4)) Fail(row);
}

// Written whenever F 291 is read, whatever its values and whatever F 206 says.
void AfterF291(const DataSetRow&, int) {
  Log("Warning: The F 291 data set parameters will mostly only work\n");
  Log("with F 206 0\n\n");
}

// F 292 1 with multigrid (F 168) and F 102 is refused.
void AfterF292(const DataSetRow&, int) {
  // Looks at F 168 and F 102 as read so far, so both must stand before F 292 to be noticed. Only
  // the value 1 is stopped; 5 skips this test.
  if (F292_1 == 1 && MultigridOption > 0 && F102_1 > 0) {
    Log("Warning for F 292 and F 168 and F 102 in control file\n");
    RecordCheck("F 292, F 168, F 102", {F292_1, MultigridOption, F102_1})
        .Rule(false, "F 292 1 not with both F 168 and F 102 above 0 (F 292 5 does the same without this check)")
        .Refuse(1, "Combining these three data sets can lead to instabilities\n",
                "If you still want to do this, use an integer 5 instead of 1 on the F 292 data set\n\n");
  }
}

// F 293: the residual file of the residual monitor, created with its header.
void AfterF293(const DataSetRow&, int) {
  // Opening with "w" empties a file left by an earlier run. The hook does not look at the value of
  // F 293, so 0 creates the file as well.
  FILE* out = std::fopen("vostel", "w");
  // Without this exit the header would be written through a null pointer.
  if (!out) ControlError("Error, cannot open file 'vostel'\n", -4);
  std::fputs("Iteration, Residuals: Ux, Uy, Uz, Continuity, k, epsilon\n", out);
  std::fclose(out);
}

}  // namespace

// Supplies the table that the control reader works through for these data sets. A row ties a
// number to its targets, formats, defaults and ranges, and the hooks above hang on it as read
// (replaces the generic reading), after (works on the stored values) or reset (clears derived
// state before a reading). Several rows share a target or a hook, and many hooks look at variables
// that earlier data sets filled, so the order in the control file affects the result.
const std::vector<DataSetRow>& RowsF001_299() {
  // Static storage lets the lambda below use the pointer without capturing it.
  static const char* const kF65Low = "Error for F 65 in control: too low numbers";
  // The lambda runs once, at the first call, and later calls return the same table. Its rows hold
  // the addresses of the global parameters, not their values, so one table serves repeated
  // readings.
  static const std::vector<DataSetRow> rows = [] {
    const ValueRange kNonNeg = AtLeast(0);
    std::vector<DataSetRow> r;
    // The reference returned points into the vector and is good only until the next add, which may
    // move the rows. That is why it is used up in the same statement or inside a small block of
    // its own.
    auto add = [&r](DataSetRow row) -> DataSetRow& {
      r.push_back(std::move(row));
      return r.back();
    };

    // F 1 to F 99: messages without a line end.
    add(Row(1, {Char(" %c", &DebugLetter, 'N')}));
    {
      // The value list is empty because the read hook takes the characters itself; there is
      // nothing for the generic reader to convert.
      DataSetRow& f2 = add(Row(2, {}));
      f2.read = ReadTaskLetters;
      // A control without F 2 names no task, whatever a case read before it in the process named.
      f2.reset = [] { std::fill(std::begin(TaskLetters), std::end(TaskLetters), '\0'); };
    }
    add(Row(3, {Real("%lf", &F3_1, 1e-6)}));
    add(Row(4, {Real("%lf", &F4_1, 0.5), Int("%d", &F4_2, 50), Real("%lf", &F4_3, 0.01)}));
    add(Row(5, {Real("%lf", &F5_1, 1.0)})).after = AfterF5;
    add(Row(6, {Real("%lf", &F6_1, 0.015), Real("%lf", &F6_2, 1.5), Real("%lf", &F6_3, 0.3)}));
    {
      // The reset matters more than usual here: the letters can only switch options on, so without
      // it a switch could not go back to off in a later case.
      DataSetRow& f7 = add(Row(7, {}));
      f7.read = ReadF7Letters;
      f7.reset = ResetF7Switches;
    }
    add(Row(8, {Real("%lf", &F8_1, 0.1, Range(0, 1))}));
    add(Row(9, {Real("%lf", &F9_1, 1.0, Range(0.1, 10))}));
    // The blank before %c skips white space; without it the character read would be the space that
    // follows the data set number.
    add(Row(10, {Char(" %c", &SedimentFormula, 'R', "RSYAEIM")}));
    add(Row(11, {Real("%lf", &SedimentDensity, 2.65, Range(1, 10)),
                 Real("%lf", &CriticalShields, -0.047, AtMost(1))}));
    add(Row(12, {Real("%lf", &F12_1, 1.0, AboveAtMost(0, 5))}));
    add(Row(13, {Real("%lf", &F13_1, 0.0, Range(0, 5))}));
    add(Row(14, {Real("%lf", &F14_1, 0.0, Range(0, 5e10))}));
    add(Row(15, {Int("%d", &F15_1, 0, Range(0, 20))}));
    // Negative values are accepted down to -3. The hook passes the number on as it is, and an F
    // 202 read later replaces the inflow roughness again.
    add(Row(16, {Real("%lf", &Roughness, -2.0, Range(-3, 10))})).after = AfterF16;
    // F 17 and F 33 fill the same TimeStep, and the later one stands. F 17 accepts nothing below
    // 1e-10, so its default 1e-20 cannot be entered here, whereas F 33 does accept it.
    add(Row(17, {Real("%lf", &TimeStep, 1e-20, AtLeast(1e-10))}));
    add(Row(18, {Real("%lf", &F18_1, 0.0, Range(1e-4, 100))}));
    add(Row(19, {Real("%lf", &F19_1, 0.0, Range(0, 10))}));
    add(Row(20, {Int("%d", &F20_1, 1, Above(0))}));
    add(Row(21, {Real("%lf", &RhieChowRelax, 1.0, Range(-1, 20))}));
    add(Row(22, {Real("%lf", &F22_1, 0.35, Range(0.001, 1)), Real("%lf", &F22_2, 2.0, Range(-1, 10))}));
    add(Row(23, {Real("%lf", &F23_1, 0.0, Range(0, 1)), Real("%lf", &F23_2, 0.0, kNonNeg)}));
    add(Row(24, {Int("%d", &TurbulenceModel, 0, Range(0, 20))}));
    // The first two targets are those of F 22. F 25 therefore replaces an earlier F 22, and an F
    // 22 after it changes these two and leaves the other three.
    add(Row(25, {Real("%lf", &F22_1, 0.35, Range(0.001, 1)), Real("%lf", &F22_2, 2.0, Range(-1, 10)),
                 Real("%lf", &F25_3, 0.5, Range(0.001, 1)), Real("%lf", &F25_4, 0.8, Range(0.001, 1)),
                 Int("%d", &F25_5, 5, Range(0, 7))}));
    add(Row(26, {Real("%lf", &SolidFraction, 0.5, Range(0, 15))}));
    add(Row(27, {Int("%d", &F27_1, 0, Range(0, 10))})).after = AfterF27;
    add(Row(28, {Int("%d", &F28_1, 1, Range(0, 1)), Int("%d", &F28_2, 2, kNonNeg), Int("%d", &F28_3, 0, kNonNeg),
                 Real("%lf", &F28_4, 1.0, Range(0, 100))}));
    // A blank after %d makes the scan go on over white space, line ends included, up to the next
    // visible character.
    add(Row(30, {Int("%d ", &F30_1, 0, Range(0, 6)), Int("%d ", &F30_2, 0, Range(0, 6)),
                 Int("%d ", &F30_3, 0, Range(0, 6)), Int("%d ", &F30_4, 0, Range(0, 6)),
                 Int("%d ", &F30_5, 0, Range(0, 6)), Int("%d ", &F30_6, 0, Range(0, 6))}))
        .checkEach = true;
    add(Row(31, {Real("%lf", &F31_1, 0.8, Range(0, 10)), Real("%lf ", &F31_2, 0.8, Range(0, 10))}));
    add(Row(32, {Real("%lf ", &F32_1, 0.0, Range(0, 1000))}));
    // The 2 is the minimum count: a time step without the number of inner iterations is refused
    // with the text below instead of running with the default of 1.
    add(Row(33, {Real("%lf", &TimeStep, 1e-20, AtLeast(1e-20)), Int("%d", &NoInnerIter, 1, kNonNeg)}, 2))
        .countMessage = "Two numbers are required on F 33 data set\n";
    add(Row(34, {Real("%lf", &ArtEddyVisc, 0.0, kNonNeg)}));
    add(Row(35, {Real("%lf", &F35_1, 0.5, Range(0, 1))}));
    add(Row(36, {Int("%d", &FreeSurfaceOption, 0, Range(0, 200))})).after = AfterF36;
    add(Row(37, {Int("%d", &FlagTSC, 0, Range(0, 3))}));
    add(Row(38, {Real("%lf", &F38_1, 1e12, kNonNeg)}));
    add(Row(39, {Real("%lf", &F39_1, 1.0, kNonNeg)}));
    add(Row(40, {Real("%lf", &F40_1, 0.0, Range(0, 10))}));
    {
      // This row also carries the reset for F 42, so removing or moving F 41 would leave the
      // shared mode uncleared.
      DataSetRow& f41 = add(Row(41, {Real("%lf", &F41_1, kNoDefault, Range(0, 10000))}));
      f41.after = AfterF41;
      f41.reset = ResetLevelPlaneMode;
    }
    add(Row(42, {Real("%lf", &F42_1, kNoDefault, Range(-10000, 10000))})).after = AfterF42;
    add(Row(47, {Real("%lf", &F47_1, 0.05, kNonNeg), Real("%lf", &F47_2, 1e10)})).checkEach = true;
    add(Row(48, {Int("%d", &ResultFormat, 0, Range(0, 100))}));
    add(Row(50, {Int("%d", &NoConstituents, 0, Range(0, 10))}));
    {
      // The limit applies to the magnitude, so values from -2 to 2 are accepted.
      DataSetRow& f51 = add(Row(51, {Real("%lf", &Coriolis, 0.0, MagnitudeAtMost(2))}));
      f51.after = AfterCoriolis;
      f51.reset = ResetCoriolis;
    }
    // The single ranges cannot express a condition on two values, hence the rule. Components of
    // 1.5 and -0.5 add up to 2.0 in magnitude and pass; 1.5 and -1.0 give 2.5 and are refused.
    add(Row(52, {Real("%lf", &Wind[0], 0.0, Range(1e-7, 1000)), Real("%lf", &Wind[1], 0.0),
                 Real("%lf", &Wind[2], 0.0)},
            3))
        .rules = {{"|2nd| + |3rd| <= 2 (the two horizontal wind components together)",
                   [] { return !(std::fabs(Wind[1]) + std::fabs(Wind[2]) > 2.0); }}};
    add(Row(53, {Int("%d", &PrintInterval, 100, Above(0)), Int("%d", &F53_2, 100), Int("%d", &F53_3, 1, Above(0)),
                 Int("%d", &TimeoInterval, 1, Above(0))},
            4));
    add(Row(54, {Real("%lf", &F54_1, 0.002, kNonNeg)}));
    // The rule compares with F 37 as read so far: 203 is refused while FlagTSC is 2 or still 0,
    // and 201 or 206 pass in any mode.
    add(Row(56, {Int("%d", &F56_1, 0, kNonNeg), Real("%lf", &F56_2, 1.0, Range(0.01, 50))}, 2)).rules = {
        {"1st from 202 to 205 only after F 37 3", [] { return !(F56_1 >= 202 && F56_1 <= 205 && FlagTSC != 3); },
         "Error for F 56/F 37 data sets: F 56 204/205 should only be used with F 37 3\n\n"}};
    add(Row(58, {Int("%d", &F58_1, 1, Range(0, 1)), Int("%d", &F58_2, 0, Range(0, 1)),
                 Int("%d", &F58_3, 0, Range(0, 1)), Int("%d", &F58_4, 1, Range(0, 1)),
                 Real("%lf", &F58_5, 0.02, kNonNeg), Real("%lf", &F58_6, 2.0, Range(0, 5)),
                 Real("%lf", &F58_7, 2.0, Range(0, 5)), Real("%lf", &F58_8, 0.0, Range(-1e-4, 5)),
                 Real("%lf", &F58_9, 1.0, Range(-1e-4, 5)), Real("%lf", &F58_10, 0.0, kNonNeg)}));
    add(Row(60, {Int("%d", &F60_1, 0, Range(0, 10)), Int("%d", &F60_2, 0, Range(0, 10))}, 2));
    add(Row(61, {Real("%lf", &NeighbourWeight, 0.0, Range(0, 1))}, 1));
    add(Row(62, {Int("%d", &F62_1, 0, Range(0, 1))}));
    add(Row(63, {Int("%d", &F63_1, 0, Range(0, 100))})).after = AfterF63;
    {
      DataSetRow& f64 = add(Row(64, {Int("%d", &GridAlgorithm, 11, Range(0, 500))}, 1));
      f64.after = AfterF64;
      f64.reset = ResetF64Flag;
    }
    // The first three limits are strict, so the smallest capacities accepted are 1 cell, 6
    // surfaces and 6 points. The last two have no range because AfterF65 raises them where needed.
    add(Row(65, {WithMessage(Int("%d", &MaxCeller, 50000, Above(0)), kF65Low),
                 WithMessage(Int("%d", &MaxFlater, 80000, Above(5)), kF65Low),
                 WithMessage(Int("%d", &MaxPoints, 50000, Above(5)), kF65Low), Int("%d", &F65Limit4, 10000),
                 Int("%d", &F65Limit5, 1000)}))
        .after = AfterF65;
    add(Row(66, {Real("%lf", &F66Value, 0.0, Range(0, 1))}));
    add(Row(67, {Int("%d", &F67Option, 0, Range(0, 1))})).after = AfterF67;
    add(Row(68, {Int("%d", &Hydrostatic, 0, Range(0, 10))}, 1));
    add(Row(69, {Int("%d", &F69_1, 0), Int("%d", &F69Option2, 0), Int("%d", &F69_3, 0), Int("%d", &F69Option4, 0),
                 Int("%d", &F69_5, 0), Int("%d", &F69_6, 0), Int("%d", &F69_7, 0)},
            7));
    add(Row(70, {Int("%d", &F70Option, 0, Range(0, 100))}, 1));
    add(Row(71, {Int("%d", &TurbDensFlag, 0, Range(0, 100))}, 1));
    add(Row(72, {Real("%lf", &MinGamma, 0.001, Range(0, 100))}, 1));
    add(Row(73, {Int("%d", &F73Option, 0, Range(0, 100))}, 1));
    add(Row(74, {Int("%d", &F74_1, 0, Range(0, 2))}, 1));
    {
      DataSetRow& f75 = add(Row(75, {Real("%lf", &F75_1, kNoDefault, Range(-0.5, 40))}, 1));
      f75.after = AfterF75;
      f75.reset = ResetF75;
    }
    add(Row(76, {Real("%lf", &F76Value1, 1.0, Range(0, 1000)), Real("%lf", &F76Value2, 1.0, Range(0, 1000)),
                 Real("%lf", &F76_3, 0.0, Range(0, 1))},
            3));
    add(Row(77, {Real("%lf", &F77Value1, 1.0, kNonNeg), Real("%lf", &F77Value2, 1.0, kNonNeg)}, 2));
    add(Row(78, {Int("%d", &F78Option, 0, kNonNeg), Real("%lf", &F78Value, 0.6)}, 2));
    // The second value goes to NoSizes, which G 1 fills too, so the data set read last sets the
    // number of sediment sizes.
    add(Row(79, {Int("%d", &F79_1, 0, Range(0, 10)), Int("%d", &NoSizes, 1, Range(0, 50))}, 2));
    // Shares the Coriolis variable and its switch with F 51. It has no reset of its own, since the
    // one on F 51 covers it.
    add(Row(80, {Real("%lf", &Coriolis, 0.0, MagnitudeAtMost(2)), Real("%lf", &F80_2, 0.0, kNonNeg)}, 2)).after =
        AfterCoriolis;
    add(Row(81, {Int("%d", &F81_1, 200, Above(0))}, 1));
    // The signs are part of the ranges: the 1st and 3rd constants may not be above 0, and the
    // other three may not be below it.
    add(Row(82, {Real("%lf", &F82_1, -0.5, AtMost(0)), Real("%lf", &F82_2, 10.0, kNonNeg),
                 Real("%lf", &F82_3, -1.5, AtMost(0)), Real("%lf", &F82_4, 3.33, kNonNeg),
                 Real("%lf", &F82Value5, 1e-6, kNonNeg)}))
        .read = ReadF82;
    add(Row(83, {Real("%lf", &F83_1, 0.053), Real("%lf", &F83_2, 2.1), Real("%lf", &F83_3, 0.3),
                 Real("%lf", &F83_4, 1.5)},
            4));
    add(Row(84, {Int("%d", &F84Option, 0, kNonNeg)}, 1));
    add(Row(85, {Int("%d", &F85_1, 0, kNonNeg)}, 1));
    // A value here changes three variables: F86Value itself and, through the hook, both thresholds
    // of F 94.
    add(Row(86, {Real("%lf", &F86Value, 0.001, Range(0, 10))}, 1)).after = AfterF86;
    add(Row(87, {Real("%lf", &F87Value, 0.6, Range(0, 10))}, 1));
    add(Row(88, {Real("%lf", &MaxGamma, 1000.0, kNonNeg)}, 1));
    add(Row(89, {Real("%lf", &F89_1, 0.5, Range(0.001, 1))}, 1));
    add(Row(90, {Int("%d", &BedroughFlag, 0, Range(0, 10))}, 1));
    add(Row(91, {Int("%d", &iPres, 0, kNonNeg), Int("%d", &jPres, 0, kNonNeg)}, 2));
    add(Row(92, {Int("%d", &F92Option, 0, kNonNeg)}, 1));
    {
      DataSetRow& f93 = add(Row(93, {Real("%lf", &F93_1, 1.0, Range(0, 1000))}, 1));
      f93.after = AfterF93;
      f93.reset = ResetF93;
    }
    add(Row(94, {Real("%lf", &F94Value1, -0.001), Real("%lf", &F94Value2, 0.01, kNonNeg)}, 2)).after = AfterF94;
    add(Row(95, {Real("%lf", &F95_1, 0.5, kNonNeg), Real("%lf", &F95_2, 0.2, kNonNeg)}, 2)).after = AfterF95;
    add(Row(96, {Int("%d", &F96_1, 0, kNonNeg)}, 1));
    add(Row(98, {Int("%d", &F98_1, 0, kNonNeg)}, 1));
    add(Row(99, {Int("%d", &F99_1, 1, Above(0))}, 1));

    // F 101 to F 130: messages without a line end.
    {
      // Only elements 1 to 4 are read from the file; element 0 belongs to AfterF101 and must not
      // be listed as a target.
      DataSetRow& f101 = add(Row(101, {Int("%d", &F101Options[1], 0), Int("%d", &F101Options[2], 0),
                                       Int("%d", &F101Options[3], 0), Int("%d", &F101Options[4], 0)},
                                 4));
      f101.after = AfterF101;
      f101.reset = ResetF101;
    }
    add(Row(102, {Int("%d", &F102_1, 0, kNonNeg)}, 1));
    add(Row(103, {Int("%d", &F103_1, 0, kNonNeg)}, 1));
    add(Row(104, {Int("%d", &F104_1, 0, kNonNeg)}, 1));
    add(Row(105, {Int("%d", &SurfaceInterval, 10, Above(0))}, 1));
    // Both signs are allowed, as the default -1.0 shows, but the magnitude must be at least 1e-10,
    // which rules out 0.
    add(Row(106, {Real("%lf", &LayerThickness, -1.0, MagnitudeRange(1e-10, 100000))}, 1));
    add(Row(109, {Real("%lf", &F109Value1, 1.23, kNonNeg), Real("%lf", &F109Value2, 0.78, kNonNeg),
                  Real("%lf", &F109Value3, 0.2, Range(0, 1))},
            3));
    // The rule tests an option of another data set, so F 60 has to come first; an F 110 before it
    // is refused even if F 60 1 follows.
    add(Row(110, {Real("%lf", &F110_1, 2.0, kNonNeg), Real("%lf", &F110_2, 0.01, Range(0, 1))}, 2)).rules = {
        {"only after F 60 1 (the reference-concentration option read before it)", [] { return F60_1 == 1; }}};
    add(Row(111, {Int("%d", &F111Option, 0, Range(0, 1))}, 1)).after = AfterF111;
    add(Row(112, {Int("%d", &F112_1, 0, Range(0, 100))}, 1));
    {
      DataSetRow& f113 = add(Row(113, {Int("%d", &F113Option, 0, Range(0, 100))}, 1));
      f113.after = AfterF113;
      f113.reset = ResetF113;
    }
    add(Row(114, {Int("%d", &F114Option, 0, Range(0, 100))}, 1)).after = AfterF114;
    add(Row(115, {Int("%d", &F115Option, 0, Range(0, 500))}, 1));
    add(Row(116, {Int("%d", &F116_1, 0, kNonNeg)}, 1));
    add(Row(120, {Int("%d", &F120_1, 0, kNonNeg)}, 1)).after = AfterF120;
    add(Row(121, {Int("%d", &F121_1, 0, kNonNeg)}, 1));
    add(Row(125, {Int("%d", &F125_1, kNoDefault, kNonNeg)}, 1));
    add(Row(126, {Int("%d", &F126Option, 0, kNonNeg)}, 1));
    add(Row(128, {Int("%d", &F128Option, 0)}, 1));
    add(Row(129, {Int("%d", &F129_1, 0, kNonNeg)}, 1));
    // Only the fixed lower limits of the first value in each pair can stand in the table. The
    // upper limits depend on G 1 and are checked by the hook when the data set is read.
    add(Row(130, {Int("%d", &F130_1, 0, AtLeast(2)), Int("%d", &F130_2, 0), Int("%d", &F130_3, 0, AtLeast(2)),
                  Int("%d", &F130_4, 0)},
            4))
        .after = AfterF130;

    // F 131 to F 198: messages with a line end.
    {
      DataSetRow& f131 = add(RowNl(131, {}));
      f131.read = ReadF131;
      f131.reset = ResetF131;
    }
    add(RowNl(132, {Real("%lf", &F132Value, 0.0, kNonNeg)}, 1)).message =
        "Error for F 132 in control - negative value\n";
    // Two layers are accepted in any sediment mode. With 5 layers FlagTSC must already be 3, so F
    // 37 has to be read before this data set.
    add(RowNl(134, {Int("%d", &NoLayers, 2, Range(2, 5000))}, 1)).rules = {
        {"a value other than 2 only after F 37 3 (more than two bed layers need that sediment mode)",
         [] { return NoLayers == 2 || FlagTSC == 3; }}};
    add(RowNl(135, {Int("%d", &F135Option, 0, kNonNeg)}, 1));
    add(RowNl(136, {Real("%lf", &F136_1, 0.0, kNonNeg)}, 1));
    add(RowNl(137, {Int("%d", &F137Option, 0, kNonNeg)}, 1));
    add(RowNl(138, {Real("%lf", &F138_1, 1e-20, kNonNeg)}, 1));
    // Each value carries its own text, which ReadF139 passes on by giving the value along with the
    // row when it refuses.
    add(RowNl(139, {WithMessage(Real("%lf", &F139_1, 1.0, kNonNeg), "Error for F 139 in control, 1st. parameter\n"),
                    WithMessage(Real("%lf", &F139_2, 1.0, kNonNeg), "Error for F 139 in control, 2nd. parameter\n")}))
        .read = ReadF139;
    add(RowNl(140, {Int("%d", &F140_1, 0, kNonNeg)}, 1));
    add(RowNl(141, {Real("%lf", &F141_1, 100.0, kNonNeg)}, 1));
    add(RowNl(143, {Int("%d", &F143Option, 0, kNonNeg)}, 1));
    // A count below 2 gets this longer text, which says what the two numbers are; a value out of
    // range still gets the message of the row.
    add(RowNl(144, {Int("%d", &F144Option, 0, kNonNeg), Real("%lf", &F144Value, 0.0)}, 2)).countMessage =
        "Error for F 144 in control\nTwo numbers are required: the bed-smoothing option and its coefficient\n";
    add(RowNl(147, {Int("%d", &F147_1, 20, kNonNeg), Int("%d", &F147Option2, 2), Int("%d", &F147_3, 2),
                    Real("%lf", &F147_4, 0.2, kNonNeg), Real("%lf", &F147_5, 1.0, kNonNeg),
                    Real("%lf", &F147_6, 1.0, kNonNeg)},
              6));
    add(RowNl(148, {Real("%lf", &F148_1, -0.1, kNonNeg)}, 1));
    add(RowNl(149, {Real("%lf", &F149_1, 1.0, kNonNeg), Real("%lf", &F149_2, 1.0, kNonNeg)}, 2));
    add(RowNl(152, {Int("%d", &NoGridLevels, 0, Range(0, 10))}, 1));
    add(RowNl(153, {Int("%d", &F153Option, 1, Range(0, 10))}, 1));
    add(RowNl(154, {Int("%d", &F154_1, 0, Above(0)), Real("%lf", &F154_2, 0.0)}, 2));
    {
      // The value goes to the shared pause flag once accepted.
      DataSetRow& f156 = add(RowNl(156, {Int("%d", &F156Value, kNoDefault, kNonNeg)}, 1));
      // Hook and reset both write PauseFlag, which is not the target of this row, so a case
      // without F 156 starts with no pause left over.
      f156.after = AfterF156;
      f156.reset = ResetF156;
    }
    add(RowNl(157, {Int("%d", &F157_1, 0, kNonNeg)}, 1));
    {
      DataSetRow& f159 = add(RowNl(159, {Int("%d", &F159Option1, 1, kNonNeg), Int("%d", &F159Option2, 0, kNonNeg),
                                         Int("%d", &F159_3, 0, kNonNeg), Int("%d", &F159_4, 1, kNonNeg),
                                         Int("%d", &F159Option5, 0, kNonNeg)},
                                   5));
      // Replaces the generated text so that the user sees the complete default line next to the
      // error.
      f159.message = "Error for F 159 in control\nDefault F 159: 1 0 0 1 0\n";
      f159.after = AfterF159;
      f159.reset = ResetF159;
    }
    add(RowNl(160, {Int("%d", &F160_1, 0, kNonNeg)}, 1));
    add(RowNl(162, {Real("%lf", &F162_1, 0.0)}, 1));
    add(RowNl(163, {Int("%d", &F163_1, 0)}, 1));
    add(RowNl(164, {Int("%d", &F164_1, 0)}, 1));
    add(RowNl(165, {Int("%d", &F165_1, 0)}, 1));
    add(RowNl(166, {Int("%d", &F166_1, 0)}, 1));
    {
      DataSetRow& f168 = add(RowNl(168, {Int("%d", &MultigridOption, 0)}, 1));
      f168.after = AfterF168;
      f168.reset = ResetF168;
    }
    add(RowNl(169, {Int("%d", &F169_1, 0), Real("%lf", &F169_2, 0.0)}, 2));
    add(RowNl(170, {Int("%d", &F170Option, 0)}, 1));
    add(RowNl(171, {Int("%d", &F171Option, 0)}, 1));
    add(RowNl(172, {Int("%d", &F172_1, 0, kNonNeg), Real("%lf", &F172_2, 2.0),
                    Real("%lf", &F172_3, 2.3333333333333335)},
              3));
    // No minimum count is given, because the number of values depends on the variant: one, two or
    // three can be right, and ReadF174 decides.
    add(RowNl(174, {Int("%d", &F174Option1, 0), Int("%d", &F174Option3, 0),
                    WithMessage(Real("%lf", &F174_3, 0.1, Range(0, 1)), "Error for F 174 x 5 in control\n")}))
        .read = ReadF174;
    add(RowNl(175, {Real("%lf", &F175_1, 0.1)}, 1));
    add(RowNl(176, {Int("%d", &F176_1, 0), Real("%lf", &F176_2, 0.0)}, 2));
    add(RowNl(177, {Int("%d", &F177_1, 0)}, 1));
    add(RowNl(178, {Int("%d", &F178_1, 0)}, 1));
    add(RowNl(179, {Int("%d", &F179_1, 1), Int("%d", &F179_2, 0)}, 2));
    add(RowNl(180, {Int("%d", &F180_1, 0)}, 1));
    // The same variable is set to 1 by some options of F 36, so an F 181 read after F 36 can take
    // that choice back.
    add(RowNl(181, {Int("%d", &F181Option, 0)}, 1));
    // The second way to set F182Option besides letter B of F 7. An F 182 read after F 7 overrides
    // the letter, also with 0.
    add(RowNl(182, {Int("%d", &F182Option, 0)}, 1));
    add(RowNl(183, {Int("%d", &F183Option, 0)}, 1));
    add(RowNl(184, {Int("%d", &F184Option, 0)}, 1));
    add(RowNl(185, {Int("%d", &F185_1, 0), Real("%lf", &F185_2, 0.43)}, 2));
    add(RowNl(186, {Int("%d", &F186Option, 0)}, 1));
    add(RowNl(187, {Int("%d", &F187_1, 0)}, 1));
    add(RowNl(188, {Int("%d", &F188_1, 0)}, 1));
    add(RowNl(189, {Int("%d", &F189Option, 0), Real("%lf", &F189_2, kNoDefault)}, 2));
    add(RowNl(191, {Real("%lf", &F191_1, 1e-5)}, 1));
    add(RowNl(192, {Real("%lf", &F192Value, 1.0)}, 1));
    add(RowNl(193, {Real("%lf", &F193_1, 1e-8)}, 1));
    add(RowNl(198, {Int("%d", &F198_1, 0)}, 1));

    // F 200 to F 299: with a line end except for F 200 to F 204, F 206, F 209, F 210,
    // F 218, F 219, F 221 to F 227, F 229 to F 233 and F 270.
    add(Row(200, {Int(" %d", &F200_1, 0, Above(0)), Real("%lf", &F200_2, 0.0001, kNonNeg),
                  Real("%lf", &F200_3, 0.0001, kNonNeg), Real(" %lf", &F200_4, 0.001, kNonNeg),
                  Real(" %lf", &F200_5, 0.001, kNonNeg)}))
        .read = ReadF200;
    add(Row(201, {Int(" %d", &F201Option1, 1, Range(1, 5)), Int("%d", &F201Option2, 4, Above(0)),
                  Int("%d", &F201Option3, 1, Above(0))},
            3));
    // A logarithmic inflow profile weighs cells by ln(30 d / roughness): its roughness must be
    // above 0, or the weights are the logarithm of 0 or of a negative number.
    add(Row(202, {Int("%d", &F202Option, 0, kNonNeg), Real("%lf", &InflowRoughness, kNoDefault, kNonNeg)}, 2))
        .rules = {{"2nd > 0 when 1st > 0", [] { return !(F202Option > 0 && !(InflowRoughness > 0.0)); }}};
    add(Row(203, {Int("%d", &F203_1, 0)}, 1));
    add(Row(204, {Real("%lf", &F204_1, 0.0)}, 1));
    // The standard message is replaced because users tend to need the types of both numbers; it is
    // one text for a short data set and for a bad value.
    add(RowNl(205, {Int("%d", &F205_1, 0), Real("%lf", &F205_2, 2.0, kNonNeg)}, 2)).message =
        "Error for F 205 in control\nTwo parameters are needed, one integer and one float\n"
        "The float should be larger than 0.0\n";
    // A negative thread count is refused; it must never reach the parallel runtime.
    add(Row(206, {Int("%d", &NoThreads, 0, AtLeast(0))}, 1)).after = AfterF206;
    add(RowNl(208, {Int("%d", &F208Option, 0)}, 1));
    add(Row(209, {Real("%lf", &F209_1, -1.0)}, 1));
    add(Row(210, {Int("%d", &F210_1, 0)}, 1));
    add(RowNl(212, {Int("%d", &F212Option, 0, kNonNeg)}, 1));
    add(RowNl(213, {Int("%d", &F213_1, 0, kNonNeg), Real("%lf", &F213_2, kNoDefault)}, 2));
    add(RowNl(214, {Int("%d", &F214_1, 0, kNonNeg), Real("%lf", &F214_2, kNoDefault),
                    Real("%lf", &F214_3, kNoDefault), Real("%lf", &F214_4, kNoDefault),
                    Real("%lf", &F214_5, kNoDefault)},
              5));
    add(RowNl(215, {Int("%d", &F215_1, 0, kNonNeg), Real("%lf", &F215_2, kNoDefault)}, 2));
    add(RowNl(216, {Int("%d", &F216_1, 0, kNonNeg), Real("%lf", &F216_2, kNoDefault)}, 2));
    add(RowNl(217, {Int("%d", &F217_1, 0, kNonNeg), Real("%lf", &F217_2, kNoDefault),
                    Real("%lf", &F217_3, kNoDefault)},
              3));
    // The count is left to ReadF218, since a minimum of 2 here would refuse a data set that leaves
    // out the optional cell.
    add(Row(218, {Int("%d", &F218_1, -10), Int("%d", &cellno, 0)})).read = ReadF218;
    add(Row(219, {Int("%d", &F219_1, 0)}, 1));
    add(Row(221, {Int("%d", &F221_1, 0)}, 1));
    add(Row(222, {Int("%d", &F222_1, 1)}, 1));
    add(Row(223, {Int("%d", &F223Option, 0)}, 1));
    add(Row(224, {Real("%lf", &SurfaceUpdateResidual, 100.0)}, 1));
    add(Row(225, {Real("%lf", &F225_1, 1.0), Real("%lf", &F225_2, 0.0)}, 2));
    add(Row(226, {Int("%d", &F226_1, 0)}, 1));
    // Writes the 4th value of F 58, so either data set can set it and the later one counts.
    add(Row(227, {Int("%d", &F58_4, 1)}, 1));
    add(Row(229, {Int("%d", &F229_1, 0)}, 1));
    add(Row(230, {Int("%d", &F230_1, 0)}, 1));
    add(Row(231, {Int("%d", &F231_1, 0)}, 1));
    add(Row(232, {Int("%d", &F232_1, 1), Int("%d", &F232_2, 0), Real("%lf", &F232_3, 0.0)}, 3));
    add(Row(233, {Int("%d", &F233Option, 0)}, 1));
    add(RowNl(234, {Int("%d", &F234_1, 0)}, 1));
    add(RowNl(235, {Int("%d", &F235Option, 0)}, 1)).after = AfterF235;
    add(RowNl(236, {Int("%d", &SlideOption, 0), Real("%lf", &F236Value2, kNoDefault),
                    Real("%lf", &SlideCohesion, kNoDefault), Real("%lf", &SlideFriction, 0.8)},
              4));
    {
      // The only reset for the tables of F 237 and F 263. Moving it to a read hook would wipe the
      // groups set by earlier data sets of the same case.
      DataSetRow& f237 = add(RowNl(237, {}));
      f237.read = ReadF237;
      f237.reset = ResetGroupTables;  // F 237 and F 263
    }
    // The lower limit equals the default, so -20000 is the smallest number that can be entered.
    add(RowNl(238, {Int("%d", &F238Option, 0, kNonNeg), Real("%lf", &F238_2, -20000.0, AtLeast(-20000))})).read =
        ReadF238;
    add(RowNl(239, {Int("%d", &F239_1, 50, kNonNeg), Int("%d", &F239_2, 350, kNonNeg)}, 2));
    add(RowNl(241, {Int("%d", &F241Option, 0, kNonNeg)}, 1));
    add(RowNl(242, {Int("%d", &F242_1, 100, Above(0))})).read = ReadF242;
    add(RowNl(244, {Real("%lf", &F244_1, 0.5, Range(0, 1)), Real("%lf", &F244_2, 0.8, Range(0, 1))}, 2));
    // The first target is the variable of F 235, so the two data sets replace each other's cell
    // shape option, and the later one stands.
    add(RowNl(245, {Int("%d", &F235Option, 0), Int("%d", &F245_2, 0), Int("%d", &F245_3, 0)}, 3)).after = AfterF245;
    add(RowNl(246, {Int("%d", &F246_1, 0), Int("%d", &F246_2, 0), Int("%d", &F246_3, 0), Real("%lf", &F246_4, 100.0)},
              4))
        .countMessage = "Error for F 246 in control, not correct number of parameters\n";
    {
      // A ratio of 0.5 (incompressible soil) has no first Lame parameter: refused.
      DataSetRow& f247 = add(RowNl(247, {Real("%lf", &ElasticModulus, 6.5e7, Range(1e5, 5e10)),
                                         Real("%lf", &PoissonRatio, 0.4, AtLeastBelow(0, 0.5))},
                                   2));
      // The hook can divide by 1 - 2 nu because the half-open range of the row has already refused
      // 0.5; widening that range would break it.
      f247.after = AfterF247;
      f247.reset = ResetF247;
    }
    add(RowNl(248, {Int("%d", &F248_1, 0)}, 1));
    add(RowNl(249, {Int("%d", &F249_1, 0)}, 1));
    add(RowNl(250, {Int("%d", &F250_1, 0, kNonNeg)}, 1));
    add(RowNl(251, {Int("%d", &F251_1, 0, kNonNeg)}, 1));
    add(RowNl(252, {Real("%lf", &F252_1, 0.9, kNonNeg)}, 1));
    add(RowNl(253, {Int("%d", &F253_1, 0, kNonNeg)}, 1));
    add(RowNl(254, {Real("%lf", &F254_1, 0.5)}, 1));
    add(RowNl(255, {Int("%d", &BedChangeAlgorithm, 0, kNonNeg)}, 1));
    add(RowNl(256, {Real("%lf", &F256Value, 0.1, kNonNeg)}, 1)).countMessage =
        "Error for F 256 in control\nHave not read any floating point number\n";
    add(RowNl(257, {Int("%d", &F257Option, 0, kNonNeg)}, 1));
    add(RowNl(258, {Int("%d", &F258Option, 0, kNonNeg)}, 1));
    add(RowNl(259, {Int("%d", &F259Option, 9, kNonNeg)}, 1));
    add(RowNl(260, {Int("%d", &F260_1, 0, kNonNeg)}, 1)).after = AfterF260;
    add(RowNl(261, {Int("%d", &F261Option, 0, kNonNeg), Real("%lf", &F261_2, 0.5, kNonNeg)}, 2)).after = AfterF261;
    add(RowNl(262, {Int("%d", &GroundwaterOption, 0, kNonNeg), Real("%lf", &F262_2, 5.3e-6, kNonNeg)}, 2));
    // Has no reset here because ResetGroupTables, on the row of F 237, clears this table as well.
    add(RowNl(263, {})).read = ReadF263;
    add(RowNl(264, {Int("%d", &SolidFractionModel, 0)}, 1));
    // The limits keep the value away from both 0 and 1.
    add(RowNl(265, {Real("%lf", &F265_1, 0.5, Range(0.001, 0.999))}, 1));
    add(RowNl(266, {Int("%d", &F266_1, 0, kNonNeg), Real("%lf", &F266_2, 0.65, kNonNeg),
                    Real("%lf", &F266_3, 0.0, kNonNeg)},
              3))
        .countMessage =
        "Error for F 266 in control\nThree numbers are required: the bank-failure option, the friction coefficient and "
        "the cohesion\n";
    add(RowNl(267, {Int("%d", &F267_1, 0, kNonNeg)}, 1));
    add(RowNl(268, {Int("%d", &F268_1, 0, kNonNeg)}, 1));
    add(RowNl(269, {Int("%d", &F269_1, 1, kNonNeg), Int("%d", &F269_2, 1, kNonNeg)})).read = ReadF269;
    // Writes both targets of F 56 and adds one in between. Its upper limit is 70 where F 56 stops
    // at 50, and the later of the two data sets decides the shared values.
    add(Row(270, {Int("%d", &F56_1, 0, kNonNeg), Real("%lf", &F270_2, kNoDefault, Range(0.01, 70)),
                  Real("%lf", &F56_2, 1.0, Range(0.01, 70))},
            3));
    add(RowNl(271, {Int("%d", &F271Option, 0, kNonNeg)}, 1));
    add(RowNl(272, {Int("%d", &F272_1, 0, kNonNeg)}, 1));
    add(RowNl(273, {Int("%d", &F273_1, 0, kNonNeg),
                    WithMessage(Real("%lf", &F273_2, 1.0, kNonNeg),
                                "Error for 2nd parameter on F 273 data set in control file\n")}))
        .read = ReadF273;
    add(RowNl(274, {Int("%d", &F274Option, 0, kNonNeg)}, 1));
    add(RowNl(275, {Real("%lf", &F275_1, 1.44, kNonNeg), Real("%lf", &F275_2, 1.92, kNonNeg)}, 2));
    add(RowNl(276, {Int("%d", &F276_1, 1, kNonNeg)}, 1));
    add(RowNl(277, {Int("%d", &F277Option, 0, kNonNeg)}, 1));
    add(RowNl(278, {Int("%d", &F278_1, 0, kNonNeg)}, 1));
    add(RowNl(279, {Int("%d", &F279_1, 0, kNonNeg)}, 1));
    add(RowNl(280, {Int("%d", &F280Option, 0, kNonNeg)}, 1));
    add(RowNl(281, {Int("%d", &F281_1, 0, kNonNeg), Real("%lf", &F281_2, 1.0, kNonNeg)}, 2));
    add(RowNl(282, {Int("%d", &F282_1, 0, kNonNeg)}, 1));
    add(RowNl(283, {Int("%d", &F283_1, 0, kNonNeg)}, 1));
    add(RowNl(284, {Int("%d", &F284_1, 0, kNonNeg)}, 1));
    add(RowNl(285, {Int("%d", &F285Option, 0, kNonNeg), Int("%d", &F285_2, 0, kNonNeg)}, 2));
    // The two bounds have no ranges here; ReadF287 checks them, and only with option 6, since
    // other options do not read them.
    add(RowNl(287, {Int("%d", &F287Option, 0, kNonNeg), Real("%lf", &F287_2, 0.5), Real("%lf", &F287_3, 2.0)}))
        .read = ReadF287;
    add(RowNl(289, {Int("%d", &F289Option1, 0, kNonNeg), Int("%d", &F289Option2, 0, kNonNeg),
                    Int("%d", &F289_3, 0, kNonNeg), Int("%d", &F289Option4, 0, kNonNeg)}))
        .read = ReadF289;
    add(RowNl(290, {Real("%lf", &F290_1, 0.0, kNonNeg), Real("%lf", &F290_2, 0.0, kNonNeg)}, 2));
    add(RowNl(291, {Int("%d", &F291_1, 0, kNonNeg), Int("%d", &F291_2, 0, kNonNeg), Int("%d", &F291_3, 0, kNonNeg)},
              3))
        .after = AfterF291;
    // The second value must be at least 1e-20, so 0 is refused. The hook then judges the first
    // value together with F 168 and F 102.
    add(RowNl(292, {Int("%d", &F292_1, kNoDefault, kNonNeg), Real("%lf", &F292Value, kNoDefault, AtLeast(1e-20))},
              2))
        .after = AfterF292;
    add(RowNl(293, {Int("%d", &F293_1, 0, kNonNeg)}, 1)).after = AfterF293;
    add(RowNl(294, {Int("%d", &F294_1, 0, kNonNeg)}, 1));
    add(RowNl(295, {Real("%lf", &F295_1, 1.0, kNonNeg)}, 1));
    add(RowNl(296, {Int("%d", &F296_1, 0, kNonNeg)}, 1));
    add(RowNl(297, {Int("%d", &F297_1, 3, Range(2, 4))}, 1));
    // Only upper limits are set, so negative numbers pass for the 2nd and 3rd value; the defaults
    // of 1e20 lie within the limit.
    add(RowNl(298, {Int("%d", &F298_1, 0, kNonNeg), Real("%lf", &F298_2, 1e20, AtMost(2e20)),
                    Real("%lf", &F298_3, 1e20, AtMost(2e20))},
              3));
    add(RowNl(299, {Int("%d", &F299_1, 0, kNonNeg)}, 1));
    // These texts describe in words what the hooks do and are tied to the rows by letter and
    // number alone. A change to a hook needs a change here too, as nothing compares the two.
    return WithNotes(std::move(r), {
        {'F', 5, "the angle, read in degrees, is kept as its sine."},
        {'F', 16, "the roughness is also the roughness of the logarithmic inflow profile (F 202's 2nd value)."},
        {'F', 27, "\"boogie\" says \"Using SOU scheme for sediment calculations\"."},
        {'F', 36, "1 and 11 to 19 also set F 181 1; 11 also sets the 1st value of F 157 to 30."},
        {'F', 41, "the grid reader takes the lower level plane by F 41 (the later of F 41, F 42 and F 375 counts)."},
        {'F', 42, "the grid reader takes the lower level plane by F 42 (the later of F 41, F 42 and F 375 counts)."},
        {'F', 51, "switches the Coriolis terms on."},
        {'F', 63, "1 gives the equations 8 and 9 the second-order scheme, and 7 as well when F 37 above 0 was read "
                  "before it."},
        {'F', 64, "the algorithms 3, 4, 8, 10 to 13, 33, 38 and 100 to 500 keep the columns of the grid; the others "
                  "mark it as changing."},
        {'F', 65, "fewer than 5 values are refused with \"Have only read n numbers.\"; a 4th or 5th value below 2 "
                  "becomes 2."},
        {'F', 67, "1 names the first constituent \"Temperature\" and makes at least one constituent."},
        {'F', 75, "switches buoyancy on."},
        {'F', 80, "switches the Coriolis terms on."},
        {'F', 86, "also sets F 94: its upper wet/dry depth to this value and its lower one to a quarter of it."},
        {'F', 93, "marks F 93 as given (the pressure-correction drivers act on it only then)."},
        {'F', 94, "the 2nd value also becomes F 86's value."},
        {'F', 95, "F 92 0 becomes F 92 2."},
        {'F', 101, "element 0 becomes the smallest positive interval of the four (1000000 when none is positive)."},
        {'F', 111, "the option is set back to 0 whatever was read, so the data set has no effect."},
        {'F', 114, "4 after F 37 above 0 writes a warning on instabilities to \"boogie\"."},
        {'F', 120, "sets F 15 to 1000."},
        {'F', 130, "the window, and the grid lines the refined block takes around it (two before each range, one "
                   "after), must lie within G 1 as read so far; else \"Error for F 130 in control\"."},
        {'F', 156, "the worker pauses at that checkpoint before the run starts (in a window only)."},
        {'F', 206, "a count above the machine's processors is lowered to them; \"boogie\" says \"Max. number of "
                   "threads: n, value F 206: v\"."},
        {'F', 235, "values other than 1, 5, 10 and 21 write a warning that they will only work without F 206."},
        {'F', 245, "the 1st value is F 235's; a 3rd value of 1 sets F 383 1."},
        {'F', 247, "the shear modulus E / (2 (1 + nu)) and the first Lame parameter are derived from the two values."},
        {'F', 260, "a value other than 0 before F 37 2 or 3 writes an error line to \"boogie\"; the run goes on."},
        {'F', 261, "16 or 18 after F 206 above 0 writes a warning that the residuals will be incorrect."},
        {'F', 291, "writes a warning that the values mostly only work with F 206 0."},
        {'F', 292, "1 after both F 168 and F 102 above 0 is refused (\"Combining these three data sets can lead to "
                   "instabilities\"; 5 instead of 1 does the same without the refusal)."},
        {'F', 293, "creates the residual file \"vostel\" with its header line."},
    });
  }();
  // Returned by reference to the static table, so the rows and the pointers in them stay valid for
  // the callers.
  return rows;
}

// Works from the globals alone, so it can be called again outside the reading of F 130, for
// instance when the grid size has changed. It either returns with an acceptable window or ends the
// process.
void CheckF130Window() {
  // A window that was read starts at 2 or above, so 0 can only mean that none was given.
  if (F130_1 == 0) return;
  const int i1 = F130_1, i2 = F130_2, j1 = F130_3, j2 = F130_4;
  static const char* const kMessage = "Error for F 130 in control";
  // The checks are gathered and refused together. The grid size must be known by now: while
  // inumber is still 0, no second value can satisfy both its upper limit and the order of the
  // pair.
  RecordCheck("F 130", {F130_1, F130_2, F130_3, F130_4})
      .Value(1, AtLeast(2))
      .Value(2, AtMost(inumber), "inumber, G 1")
      .Value(3, AtLeast(2))
      .Value(4, AtMost(jnumber), "jnumber, G 1")
      .Rule(i1 <= i2, "1st <= 2nd")
      .Rule(j1 <= j2, "3rd <= 4th")
      .RefuseIfBroken(1, kMessage);
  // The refined block repeats the grid lines from two before the window to one after it; the
  // points it divides must be grid points.
  if (i1 - 2 < 1 || j1 - 2 < 1 || i2 + 1 > inumber || j2 + 1 > jnumber) {
    Log("%s", kMessage);
    // Prints the window and the widened ranges side by side, so the user can see which end leaves
    // the grid.
    Log(": the refined block of F 130 %d %d %d %d takes grid lines i %d to %d and j %d to %d (two lines before the "
        "first line of each range and one after the last), but G 1 holds lines 1 to %d in i and 1 to %d in j\n",
        i1, i2, j1, j2, i1 - 2, i2 + 1, j1 - 2, j2 + 1, inumber, jnumber);
    // Uses the same exit code as the refusal above, so both kinds of bad window look alike to
    // whoever started the process.
    EndProcess(1);
  }
}
