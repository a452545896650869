// Rows of the data sets F 300 to F 534.
//
// Unless a row says otherwise a data set must convert all its values (count check), its
// values are checked against their ranges in the order they stand, and a fault writes the
// data set's message and ends the process with exit code 1. F 300, F 302, F 307 and F 321
// are not data sets: their numbers are skipped like any unhandled number.
#include <algorithm>
#include <cstdio>

#include "control/control_table.h"
#include "control/params.h"
#include "model/log.h"
#include "model/scan.h"

// The data set's standard message, with and without the line end.
#define MSG(n) "Error for F " #n " in control\n"
// The # operator turns the argument into text while compiling, so MSG0(375) becomes "Error for F
// 375 in control". Pass the number itself: the name of a variable would be printed as its name,
// not as its value.
#define MSG0(n) "Error for F " #n " in control"

namespace {

// Scratch values of the table data sets: an index and a value read before they are stored.
int TableIndex = 0;
// Shared by F 317 and F 318, which also share TableIndex. The next row of either data set
// overwrites both, so the after hook has to store the pair before another row is read.
int TableInt = 0;
// Subscript of F337Table within a row, 1 to 9 once checked. Like TableIndex it is read first and
// used as a subscript only after its range check.
int TableColumn = 0;
// Holds the discharge of F 337 until the indexes and the sign have been checked; F337Table is
// written after that.
double TableReal = 0.0;

// Largest table indexes.
constexpr int kF317Last = 98;      // F 317, F 318: elements 1 to 98 settable
// Limits how many values one row can store, and so the highest element of OutputFlags that is
// written, which is 19.
constexpr int kF329Values = 20;    // F 329: at most 20 output switches
// Bounds the values themselves, not the index into OutputFlags, which kF329Values limits.
constexpr int kF329Max = 199;      // F 329: switch numbers 0 to 199
// Serves as the upper range of the count read into F330Count. With 99 pairs the loop ends at index
// 98, so F330Depth and F330Cohesion need at least 99 elements.
constexpr int kF330Pairs = 99;     // F 330: pairs 0 to 98
// A number of rows, unlike kF317Last and kF507Last, which are the last valid index. The range of F
// 337 therefore uses kF337Rows - 1.
constexpr int kF337Rows = 100;     // F 337: rows 0 to 99
// The loop of F 507 includes this index, so F507Table needs at least 11 elements: element 0, which
// the row does not read, and 1 to 10.
constexpr int kF507Last = 10;      // F 507: elements 1 to 10
constexpr int kMPIBlocksMax = 999; // F 308: the MPI division table of G 27 holds 999 blocks

// Ties the %d directive to an int variable. The typed pointer makes the compiler reject the
// address of a double here, where a scan would otherwise write the wrong type into it. Leaving out
// the range leaves the value unrestricted.
ControlValue I(int* target, double def, ValueRange range = Any()) { return Int("%d", target, def, range); }
// The counterpart for doubles: scanning needs %lf for a double, as %f would write a float into it.
ControlValue R(double* target, double def, ValueRange range = Any()) { return Real("%lf", target, def, range); }
ValueRange NonNeg() { return AtLeast(0); }
ValueRange Positive() { return Above(0); }
// Below hi, open at hi (F 410: 1 - 2 nu must not vanish).
ValueRange RangeBelow(double lo, double hi) { return {kCheckLo | kCheckHi | kCheckHiOpen, lo, hi}; }

// A data set whose values must all be read; message for a fault of any value or the count.
DataSetRow Row(int number, const char* message, std::vector<ControlValue> values, RowHook after = nullptr,
               ResetHook reset = nullptr) {
  // Fills in what every F row has in common; the wrappers below change single parts of the result.
  // The order of the values is the order in which they are read and checked, so it has to match
  // the control file.
  DataSetRow row;
  row.key = 'F';
  row.number = number;
  // The required count comes from the list itself: F 314 lists two values and gets mincount 2. It
  // has to be taken before the move on the next line, since a moved-from vector can no longer be
  // relied on to have its size.
  row.mincount = static_cast<int>(values.size());
  row.values = std::move(values);
  row.message = message;
  row.after = after;
  row.reset = reset;
  return row;
}

// The same row without the count check: a value that does not convert keeps its previous
// contents, which are then range-checked.
DataSetRow Uncounted(DataSetRow row) {
  // The values stay in the row, so their ranges still apply. A default given to such a row should
  // lie inside its range, because an unreadable value leaves that default in place to be checked:
  // F 418 has 0.2 within 0 to 10.
  row.mincount = 0;
  return row;
}

// Gives a row its own reading function, for data sets where a value decides what follows (F 330, F
// 371, F 416) or where faults need special handling (F 329, F 337, F 507). The values listed in
// the row still matter: readers take directives, targets, ranges and messages from them. The row
// is passed by value and returned, so the wrappers can be nested.
DataSetRow WithReader(DataSetRow row, RowReader read) {
  row.read = read;
  return row;
}

// Separates the message for too few values from the one for other faults. F 370 uses it: a short
// row is told that 5 integers were not read, while the row keeps its standard message as well.
DataSetRow WithCountMessage(DataSetRow row, const char* message) {
  row.countMessage = message;
  return row;
}

// Reads values first .. first + n - 1 of a row with their own directives, stopping at the
// first that does not convert. Returns the number converted; no check is made.
int ReadSomeValues(FILE* f, const DataSetRow& row, size_t first, size_t n) {
  // Counts the unbroken run of conversions from the first value asked for, so a result of 2 out of
  // 3 means that the third one failed.
  int converted = 0;
  // The second condition keeps k inside the row even when a caller asks for more values than it
  // lists; the result is then simply smaller than n.
  for (size_t k = first; k < first + n && k < row.values.size(); ++k) {
    const ControlValue& v = row.values[k];
    // Going on after a failed conversion would put later text into the wrong variables, so the
    // remaining values are left untouched.
    if (ScanRowValue(f, row, v) != 1) break;
    ++converted;
  }
  return converted;
}

// Fewer values than the data set needs: its message, then the count read and needed.
[[noreturn]] void RefuseCount(const DataSetRow& row, int got, int needed) {
  // With two readable numbers F 337 reports "F 337: read 2 values, allowed 3 values"; the
  // conditionals drop the plural s when a count is 1. The function is declared noreturn, so
  // callers can use the values after it without another test.
  RefuseRead(row.exitcode, RowMessage(row), "F %d: read %d value%s, allowed %d value%s", row.number, got,
             got == 1 ? "" : "s", needed, needed == 1 ? "" : "s");
}

// F 317, F 318: element a of the table := b.
void AfterF317(const DataSetRow&, int) { F317Table[TableIndex] = TableInt; }
// Same step as for F 317 but into the other table. The subscript relies on the row's range check
// of 1 to 98 having been made before this hook runs.
void AfterF318(const DataSetRow&, int) { F318Table[TableIndex] = TableInt; }
// Clears the whole table, including element 0, which a row cannot address. A row has to give at
// least 1, so a 0 found later cannot have come from F 317.
void ResetF317() { std::fill(std::begin(F317Table), std::end(F317Table), 0); }
// Works as for F 317: 0 lies below the smallest value a row may store.
void ResetF318() { std::fill(std::begin(F318Table), std::end(F318Table), 0); }

// F 329: up to 20 output switches; a value that does not convert or lies outside 0 to 199
// ends the list (an out-of-range value is consumed). Never refused.
void ReadF329(FILE* f, const DataSetRow&) {
  // Used for the log line alone; the number of switches is not kept for later code.
  int stored = 0;
  for (int i = 0; i < kF329Values; ++i) {
    // A local variable takes the value first, so one that is out of range never reaches
    // OutputFlags.
    int value = 0;
    if (ScanChecked(f, {kControlFile, 1}, "%d", &value) != 1) break;
    // The row "5 12 250 7" stores 5 and 12 in elements 0 and 1, consumes 250 and stops there: 7
    // stays unread and the log reports 2 integers.
    if (value < 0 || value > kF329Max) break;
    // Elements beyond the end of the list keep what they held. Straight after a reset, a list with
    // the single value 5 leaves 5, 1, 0, 0 and so on, because element 1 keeps its starting value.
    OutputFlags[i] = value;
    ++stored;
  }
  // An empty list is accepted too and logs 0 integers.
  Log("Have read %d integers from the F 329 data set\n", stored);
}

void ResetF329() {
  std::fill(std::begin(OutputFlags), std::end(OutputFlags), 0);
  // These two assignments have to follow the fill, which would set them back to 0.
  OutputFlags[0] = 1;
  OutputFlags[1] = 1;
}

// F 330: a count n (1 to 99), then n pairs (depth >= 0, cohesion 0 to 1e8) from element 0.
void ReadF330(FILE* f, const DataSetRow& row) {
  // Reads the count into F330Count, the one value the row lists. The pairs are not in the row, as
  // their number is known only now.
  if (const int got = ReadSomeValues(f, row, 0, 1); got < 1) RefuseCount(row, got, 1);
  // The check has to come before the loop, because F330Count sets how far the loop writes into the
  // two arrays.
  CheckRowValue(row, row.values[0]);
  for (int i = 0; i < F330Count; ++i) {
    // The && stops at a depth that does not convert, so the cohesion of that pair is then not
    // read. Both values go directly into the arrays and are checked afterwards.
    bool ok = ScanChecked(f, {kControlFile, 1}, "%lf", &F330Depth[i]) == 1 &&
              ScanChecked(f, {kControlFile, 1}, "%lf", &F330Cohesion[i]) == 1;
    // Remembers whether both numbers converted before ok also takes in the ranges, so that an
    // unreadable pair and one out of range can be reported differently.
    const bool read = ok;
    // The tests are written as what is allowed, so a value read as NaN fails them as well. A depth
    // of 2.5 with a cohesion of 2e8 converts, but is refused here because of the upper limit.
    ok = ok && F330Depth[i] >= 0.0 && F330Cohesion[i] >= 0.0 && F330Cohesion[i] <= 1e8;
    if (!ok) {
      char msg[80];
      // The pair is numbered from 0, as in the arrays: a fault in the first pair is reported as "0
      // parameter".
      std::snprintf(msg, sizeof msg, "Error for F 330 in control, %d parameter\n", i);
      // An unreadable pair is recorded as a conversion fault, since a range text would judge a
      // number that was not in the file.
      if (!read) RecordCheck("F 330, pair " + std::to_string(i), {F330Depth[i], F330Cohesion[i]}, 0).Names({"depth", "cohesion"}).Converted(1).Refuse(1, msg);
      RefuseRead(1, msg, "F 330, pair %d: read depth %g, cohesion %g, allowed depth >= 0, 0 <= cohesion <= 1e+08", i,
                 F330Depth[i], F330Cohesion[i]);
    }
  }
}

void ResetF330() {
  // A row has to give a count of at least 1, so 0 shows that no F 330 list is in force.
  F330Count = 0;
  std::fill(std::begin(F330Depth), std::end(F330Depth), 0.0);
  std::fill(std::begin(F330Cohesion), std::end(F330Cohesion), 0.0);
}

// F 337: discharge q of row a, column b; only in an MPI run (F 308 above 0).
void ReadF337(FILE* f, const DataSetRow& row) {
  // Tested before anything is read, so a misplaced F 337 is refused whatever its values are. What
  // counts is MPIBlocks at this moment: F 308 has to stand earlier in the control file, and F 308
  // 0 does not help, although that row itself is accepted. The exit code here is -1, not the usual
  // 1.
  if (MPIBlocks == 0) {
    RecordCheck("F 337, F 308", {MPIBlocks})
        .Rule(false, "F 337 only after F 308 above 0")
        .Refuse(-1,
                "Error in control file. The F 337 data set can only be used\n"
                "when preceded by an F 308 (MPI) data set\n\n");
  }
  // The count comes before the ranges: a row "200 1" with no third number is refused for reading 2
  // of 3 values, not for its index of 200.
  if (const int got = ReadSomeValues(f, row, 0, 3); got < 3) RefuseCount(row, got, 3);
  // This check and the next bound the two subscripts used in the store at the end, 0 to 99 and 1
  // to 9, so they cannot be moved below it.
  CheckRowValue(row, row.values[0]);
  CheckRowValue(row, row.values[1]);
  // The third value has no range in the row. It is tested here so that the message can name the
  // place: "3 2 -0.5" gives "group 3, block 2: discharge is too low". A discharge of 0 is
  // accepted.
  if (TableReal < 0.0) {
    char msg[96];
    std::snprintf(msg, sizeof msg, "Error for F 337, group %d, block %d: discharge is too low\n", TableIndex,
                  TableColumn);
    RefuseRead(1, msg, "F 337, 3rd value: read %g, allowed value >= 0", TableReal);
  }
  // Each row sets one element, so a table is built from many F 337 rows, and a repeated pair of
  // indexes replaces the earlier discharge.
  F337Table[TableIndex][TableColumn] = TableReal;
}

void ResetF337() {
  // The table has two dimensions, so it is cleared one row at a time; line has to be a reference
  // for the fill to reach the table itself. Column 0 is cleared too, though a row cannot set it.
  for (auto& line : F337Table) std::fill(std::begin(line), std::end(line), 0.0);
}


// The four values of F 350 have no default, so this flag is what tells whether they have been
// read. The row's reset hook sets it back to 0.
void AfterF350(const DataSetRow&, int) { F350Flag = 1; }

// Needed because the values alone do not tell: a row "1.0 1.0" gives the same numbers as the
// defaults.
void AfterF363(const DataSetRow&, int) { F363Given = 1; }
// As with F 363, a row may repeat the defaults, here 0.0 and 0.0, and still count as given.
void AfterF364(const DataSetRow&, int) { F364Given = 1; }
// Set once all six numbers have been read; the row's reset hook clears it.
void AfterF368(const DataSetRow&, int) { F368Given = 1; }

// Adds conditions that a range cannot express, such as one value against another or against
// another data set. Each test takes no arguments and returns true when the row is acceptable. It
// reads the global variables, so the row's values have to be stored before the rules are tested.
DataSetRow WithRules(DataSetRow row, std::vector<RowRule> rules) {
  // Two worked cases: F 449 with "5 3" fails because 3 is below 5, while "-10 3" passes through
  // the other branch, where only the first value counts. With a jnumber of 12, F 370 allows a 4th
  // value from 2 to 10.
  row.rules = std::move(rules);
  return row;
}

// F 371: three integers; the options 8 to 11 read the Froude number of the split as well.
void ReadF371(FILE* f, const DataSetRow& row) {
  // The row lists four values, but the fourth belongs to some options only, so the reader asks for
  // three itself.
  if (const int got = ReadSomeValues(f, row, 0, 3); got < 3) RefuseCount(row, got, 3);
  // For other options a fourth number is not read, and FroudeSplit keeps its value, 1.0 by
  // default.
  if (F371Option < 8 || F371Option > 11) return;
  // The limits are taken from the row, so the test and the reported range stay the same when the
  // row is changed.
  const ControlValue& froude = row.values[3];
  int got = ReadSomeValues(f, row, 3, 1);
  // A missing number and one out of range share one message. With option 9 a value of 0.005 is
  // refused, while the limits 0.01 and 10 themselves pass.
  if (got < 1 || FroudeSplit < froude.range.lo || FroudeSplit > froude.range.hi) {
    char msg[128];
    std::snprintf(msg, sizeof msg,
                  "Error for F 371 in control: Error for fourth parameter: FroudeSplit = %lf\n\n", FroudeSplit);
    // Positions in the report count from 1, so index 3 of the row is value 4 there.
    RecordCheck("F 371", {FroudeSplit}, got).StartingAt(4).Converted(4).Value(4, Range(froude.range.lo, froude.range.hi)).Refuse(1, msg);
  }
}

// F 375 stores its number in F41_1, the variable of F 41, so the mode is needed to tell which data
// set the number belongs to.
void AfterF375(const DataSetRow&, int) { LevelPlaneMode = 375; }
void AfterF376(const DataSetRow&, int) { F285Option = 3; }

// F 381 has no defaults, so without this flag its two values could not be told from ones never
// read.
void AfterF381(const DataSetRow&, int) { F381Given = 1; }

// F 410: the shear modulus and the first Lame parameter of the soil (their defaults are set
// with F 247, which shares the two values). The ratio is below 0.5 (checked with the row),
// so 1 - 2 nu does not vanish.
void AfterF410(const DataSetRow&, int) {
  // With the defaults 6.5e7 and 0.4 this gives 6.5e7 / 2.8, about 2.32e7.
  ElasticModulus2 = ElasticModulus / (2.0 * (1.0 + PoissonRatio));
  // The same defaults give 2.6e7 / (1.4 * 0.2), about 9.29e7. The result grows quickly as the
  // ratio nears 0.5: at 0.49 the last factor is down to 0.02.
  LameLambda = ElasticModulus * PoissonRatio / ((1.0 + PoissonRatio) * (1.0 - 2.0 * PoissonRatio));
}


// F 416: an option; option 3 reads a value as well.
void ReadF416(FILE* f, const DataSetRow& row) {
  // The result is ignored on purpose: the row is uncounted, so an unreadable option leaves F416_1
  // as it was, and the next line checks that value.
  ReadSomeValues(f, row, 0, 1);
  CheckRowValue(row, row.values[0]);
  // Any other option leaves F416_2 unread, at its default of 100.0 unless an earlier row changed
  // it.
  if (F416_1 != 3) return;
  // Unlike the option, this value has to be there once option 3 is chosen. The refusal uses the
  // value's own message, not the one of the row.
  if (ReadSomeValues(f, row, 1, 1) < 1)
    RecordCheck("F 416", {ValueOf(row.values[1])}, 0).StartingAt(2).Converted(2).Refuse(row.exitcode, row.values[1].message);
  CheckRowValue(row, row.values[1]);
}


// Raises but never lowers: 1 becomes 5, while 7 stays 7. The floor acts on what F353_1 holds at
// this moment, so the order of F 353 and F 452 in the control file counts.
void AfterF452(const DataSetRow&, int) { F353_1 = std::max(F353_1, 5); }


// F 476: 2 and 3 choose the coefficient of the reference-concentration formula.
void AfterF476(const DataSetRow&, int) {
  // Options other than 2 and 3 leave the coefficient alone: after F 476 2, a later F 476 1 still
  // has 0.085.
  if (F476_1 == 2) F476Coef = 0.085;
  if (F476_1 == 3) F476Coef = 0.47;
}

// The coefficient is not among the values of the row, so its default has to be set by a hook of
// its own.
void ResetF476() { F476Coef = 0.47; }

void AfterF495(const DataSetRow&, int) {
  // The rule is the constant false, so reaching this hook is itself the fault. A row with an
  // unreadable or negative first value is refused before that, with the standard message.
  RecordCheck("F 495", {}).Rule(false, "no longer read (it broke the ponds algorithm)").Refuse(1, "F 495 data set is discontinued from 14. nov. 2023 as it will break the ponds algorithm\n\n");
}

// F 507: ten factors into elements 1 to 10, each of which must be read.
void ReadF507(FILE* f, const DataSetRow&) {
  // Starts at 1 to match the numbering of the table; element 0 keeps the 1.0 set by the reset.
  for (int j = 1; j <= kF507Last; ++j) {
    // Stored directly and without a range, so zero and negative factors are accepted. Unlike F
    // 329, a short list is a fault and not the end of the list.
    if (ScanChecked(f, {kControlFile, 1}, "%lf", &F507Table[j]) != 1) {
      char msg[64];
      // With only three readable numbers in the row the message ends in j=4, the first factor that
      // is missing.
      std::snprintf(msg, sizeof msg, "Error for F 507 in control, j=%d\n", j);
      RecordCheck("F 507", {F507Table[j]}, 0).StartingAt(j).Converted(j).Refuse(1, msg);
    }
  }
}

// As a factor 1.0 changes nothing, so a run without F 507 is left unscaled.
void ResetF507() { std::fill(std::begin(F507Table), std::end(F507Table), 1.0); }


}  // namespace

// The table is built on the first call, and later calls return the same object, which lives until
// the program ends. Callers may therefore keep the reference.
const std::vector<DataSetRow>& RowsF300_534() {
  // Rows hold the addresses of the parameters, not their values, and the rule lambdas look at the
  // variables when they are run. Rules that involve other data sets, such as F 343 with F 168 or F
  // 451 with F 37, thus depend on what has been read so far. A default need not lie in the range
  // of its row: F 387 starts at -1.0 but accepts only 0 and above, so a negative value there shows
  // that the data set was not given. The notes after the rows are matched by key and number.
  static const std::vector<DataSetRow> rows = WithNotes({
      Row(301, MSG(301), {R(&F301_1, 1e10, NonNeg())}),
      Row(303, MSG(303), {I(&F303_1, 0, NonNeg())}),
      Row(304, MSG(304), {I(&F304_1, 0, NonNeg())}),
      Row(305, MSG(305), {I(&F305_1, 0, NonNeg())}),
      Row(306, MSG(306), {I(&F306Option, 0, NonNeg())}),
      // The MPI division of G 27 has room for 999 blocks.
      Row(308, MSG(308), {I(&MPIBlocks, 0, Range(0, kMPIBlocksMax))}),
      Row(309, MSG(309), {I(&F309_1, 0, NonNeg())}),
      Row(310, MSG(310), {I(&F310_1, 0, NonNeg())}),
      Row(311, MSG(311), {I(&F311Option, 0, NonNeg())}),
      Row(312, MSG(312), {I(&F312_1, 0, NonNeg())}),
      Row(313, MSG(313), {I(&F313_1, 0, NonNeg())}),
      Row(314, MSG(314), {I(&DischargeGroupOption, 0, Range(0, 1000)), I(&F314Option2, 0, Range(0, 10))}),
      Row(315, MSG(315), {I(&F315_1, 0, NonNeg())}),
      Row(316, MSG(316), {I(&F316Option, 0, NonNeg())}),
      Row(317, MSG(317), {I(&TableIndex, kNoDefault, Range(1, kF317Last)), I(&TableInt, kNoDefault, AtLeast(1))},
          AfterF317, ResetF317),
      Row(318, MSG(318), {I(&TableIndex, kNoDefault, Range(1, kF317Last)), I(&TableInt, kNoDefault, AtLeast(1))},
          AfterF318, ResetF318),
      Row(319, MSG(319), {I(&F319_1, 0, NonNeg())}),
      Row(320, MSG(320), {I(&F320_1, 0, NonNeg())}),
      Row(322, MSG(322), {I(&F322_1, 0, NonNeg()), I(&F322_2, 0, NonNeg())}),
      Row(323, MSG(323), {I(&F323_1, 0, NonNeg())}),
      Row(324, MSG(324), {I(&F324_1, 0, NonNeg())}),
      Row(325, MSG(325), {I(&F325Option, 0, NonNeg())}),
      Row(326, MSG(326), {R(&F326_1, 1.0, NonNeg()), I(&F326_2, 0, NonNeg())}),
      Row(327, MSG(327), {I(&F327_1, 0, NonNeg())}),
      Row(328, MSG(328), {I(&F328Option, 0, NonNeg())}),
      WithReader(Row(329, MSG(329), {}, nullptr, ResetF329), ReadF329),
      WithReader(Row(330, "Error for F 330 in control - first integer\n", {I(&F330Count, 0, Range(1, kF330Pairs))},
                     nullptr, ResetF330),
                 ReadF330),
      Row(331, MSG(331), {I(&F331_1, 2, AtLeast(2))}),
      Row(332, MSG(332), {R(&F332_1, 1.0, AtLeast(-0.001))}),
      Row(333, MSG(333), {I(&F333_1, 0, NonNeg())}),
      Row(334, MSG(334), {R(&F334Value1, 1.0, AtLeast(-0.001)), R(&F334_2, 0.2, NonNeg())}),
      Row(335, MSG(335), {R(&MaxTime, 1e50, AtLeast(-0.001))}),
      Row(336, MSG(336), {I(&F336_1, 0, NonNeg())}),
      // A row outside the table is refused like the other faults of the data set.
      WithReader(Row(337, "Error for F 337 in control: have not read three numbers\n",
                     {WithMessage(I(&TableIndex, kNoDefault, Range(0, kF337Rows - 1)),
                                  "Error for F 337 in control: 1st integer not between 0 and 99\n"),
                      WithMessage(I(&TableColumn, kNoDefault, Range(1, 9)),
                                  "Error for F 337 in control: 2nd integer not between 1 and 9\n"),
                      R(&TableReal, kNoDefault)},
                     nullptr, ResetF337),
                 ReadF337),
      Row(338, MSG(338), {R(&F338_1, 1000.0, NonNeg())}),
      Row(339, MSG(339), {I(&F339Option, 0, NonNeg())}),
      Row(340, MSG(340), {I(&F340_1, 0, Range(1, 9))}),
      Row(341, MSG(341), {I(&F341_1, kNoDefault, Range(0, 9))}),
      Row(342, MSG(342), {I(&F342_1, 1, NonNeg())}),
      WithRules(Row(343, MSG(343), {I(&F343Option, 0, NonNeg())}),
                {{"a value above 2 only after F 168 (the multigrid levels)",
                  [] { return !(F343Option > 2 && MultigridOption == 0); },
                  "Error for F 343 in control\nThis data set must only be used with the F 168 data set\n\n"}}),
      Row(344, MSG(344), {I(&F344_1, 0, NonNeg())}),
      Row(345, MSG(345), {R(&F345_1, 1e-5, NonNeg())}),
      Row(346, MSG(346), {I(&F346_1, 0, NonNeg())}),
      Row(347, MSG(347), {I(&F347_1, 0, NonNeg())}),
      Row(348, MSG(348), {I(&F348Option, 0, NonNeg())}),
      Row(349, MSG(349), {I(&F349_1, 0, NonNeg())}),
      WithRules(Row(350, MSG(350),
                    {R(&F350_1, kNoDefault, NonNeg()), R(&F350_2, kNoDefault, NonNeg()),
                     R(&F350_3, kNoDefault, NonNeg()), R(&F350_4, kNoDefault, NonNeg())},
                    AfterF350, [] { F350Flag = 0; }),
                {{"2nd <= 1st", [] { return !(F350_2 > F350_1); }}}),
      Row(351, MSG(351), {I(&F351Option, 0, NonNeg()), R(&F351Value, 1.0, AtLeast(0.0001))}),
      Row(352, MSG(352), {I(&F352_1, 0), I(&F352_2, 0)}),
      Row(353, MSG(353), {I(&F353_1, 1)}),
      Row(354, MSG(354), {I(&F354_1, 0), I(&F354_2, 0)}),
      Row(355, MSG(355), {I(&F355Option, 0, NonNeg()), R(&F355Value, 0.5)}),
      Row(356, MSG(356), {I(&F356_1, 0, NonNeg())}),
      Row(357, MSG(357), {I(&F357_1, 0, AtLeast(-10)), R(&F357_2, 1e30, NonNeg())}),
      WithRules(Row(358, MSG(358),
                    {I(&F358Option1, 0, Positive()), I(&F358Option2, 0), I(&F358Option3, 0), I(&F358Option4, 0),
                     R(&F358_5, 0.0), R(&F358_6, 0.0)}),
                {{"2nd >= 1st", [] { return !(F358Option2 < F358Option1); }},
                 // The window sizes its tables; one beyond the grid asked for tables of any size
                 // and ended the run as a failed allocation.
                 {"2nd <= inumber and 4th <= jnumber (G 1 as read so far)",
                  [] { return F358Option2 <= inumber && F358Option4 <= jnumber; }}}),
      Row(359, MSG(359), {R(&F359_1, 0.0, AtLeast(-10)), R(&F359_2, 0.001, NonNeg())}),
      Row(360, MSG(360), {I(&F360Option, 0, NonNeg()), R(&F360_2, 1.1, AtLeast(1e-5))}),
      Row(361, MSG(361), {I(&F361_1, 0, NonNeg()), R(&F361_2, 0.0, MagnitudeAtMost(2))}),
      Row(362, MSG(362), {I(&F362Option, 0, Range(0, 3))}),
      Row(363, MSG(363), {R(&F363_1, 1.0), R(&F363_2, 1.0)}, AfterF363, [] { F363Given = 0; }),
      Row(364, MSG(364), {R(&F364_1, 0.0), R(&F364_2, 0.0)}, AfterF364, [] { F364Given = 0; }),
      Row(365, MSG(365), {I(&F365_1, 0)}),
      Row(366, MSG(366), {I(&F366_1, 0)}),
      Row(367, MSG(367), {R(&F367_1, -1.0)}),
      Row(368, "Error for F 368 in control: have not read 6 numbers\n",
          {I(&F368_1, 2), R(&F368_2, 0.001), R(&F368_3, 0.1), R(&F368_4, 0.2), R(&F368_5, 0.3), I(&F368_6, 4)},
          AfterF368, [] { F368Given = 0; }),
      Row(369, "Error for F 369 in control: have not read 1 number\n", {I(&F369Option, 0)}),
      // The profile indexes lie inside the grid of G 1 as read so far.
      WithRules(WithCountMessage(Row(370, MSG(370), {I(&F370_1, 0), I(&F370_2, 0), I(&F370_3, 0), I(&F370_4, 0),
                                                     I(&F370_5, 0)}),
                                 "Error for F 370 in control: have not read 5 integers\n"),
                {{"3rd >= 2nd", [] { return !(F370_3 < F370_2); }},
                 {"4th <= jnumber - 2 (G 1 as read so far)", [] { return !(F370_4 > jnumber - 2); }},
                 {"5th > 0", [] { return !(F370_5 <= 0); }},
                 {"4th >= 2", [] { return !(F370_4 < 2); }, "Error for F370, 4th parameter must be larger than 1\n"}}),
      WithReader(Row(371, "Error for F 371 in control: have not read 3 integers\n",
                     {I(&F371Option, 0), I(&F371_2, 0), I(&F371_3, 0), R(&FroudeSplit, 1.0, Range(0.01, 10))}),
                 ReadF371),
      Row(372, "Error for F 372 in control: have not read 1 number\n", {I(&F372Option, 0)}),
      Row(373, "Error for F 373 in control: have not read 1 number\n", {I(&F373Option, 0)}),
      Row(374, "Error for F 374 in control: have not read 1 number\n", {I(&F374_1, 1)}),
      Row(375, MSG0(375), {R(&F41_1, kNoDefault, Range(0, 10000))}, AfterF375),
      Row(376, "Error for F 376 in control: Have not read two numbers", {R(&F376_1, 0.0), R(&F376_2, 0.0)},
          AfterF376),
      Row(377, "Error for F 377 in control: Have not read one number", {I(&F377Option, 0)}),
      Row(378, "Error for F 378 in control: Have not read one number", {I(&F378_1, 0)}),
      Row(379, "Error for F 379 in control: Have not read three numbers",
          {I(&F379_1, 0), R(&F379_2, 5.0), R(&F379_3, 0.001)}),
      Row(380, "Error for F 380 in control: Have not read one number", {I(&F380_1, 0)}),
      WithRules(Row(381, MSG(381), {R(&F381_1, kNoDefault), R(&F381_2, kNoDefault)}, AfterF381,
                    [] { F381Given = 0; }),
                {{"1st <= 2nd", [] { return !(F381_1 > F381_2); }}}),
      Row(382, "Error for F 382 in control: Have not read one number", {I(&F382Option, 0)}),
      Row(383, "Error for F 383 in control: Have not read one number", {I(&F383_1, 0)}),
      Row(384, "Error for F 384 in control: Have not read two numbers", {R(&F384_1, -1e20), R(&F384_2, -1e20)}),
      Row(385, "Error for F 385 in control: Have not read two numbers", {I(&CohesionOption, 0), R(&F385_2, 0.0)}),
      Row(386, "Error for F 386 in control: Have not read two integers: Flag + MaxNo", {I(&Flag, 0), I(&MaxNo, 0)}),
      Row(387, MSG0(387), {R(&F387_1, -1.0, NonNeg())}),
      Row(388, MSG0(388), {R(&F388Value, 1.0, NonNeg())}),
      WithRules(Row(389, MSG0(389), {I(&AlldataInterval, 1000000)}),
                {{"value other than 0", [] { return AlldataInterval != 0; }}}),
      Row(390, MSG0(390), {I(&F390_1, 0, NonNeg())}),
      Row(391, MSG0(391), {I(&F391_1, 0, NonNeg())}),
      Row(392, MSG0(392), {I(&F392_1, 0, NonNeg())}),
      Row(393, MSG0(393), {I(&F393_1, 0, NonNeg())}),
      Row(394, MSG0(394), {I(&F394Option, 0, NonNeg())}),
      Row(395, MSG0(395),
          {I(&F395Option, 0, NonNeg()), R(&F395_2, kNoDefault, NonNeg()), R(&F395_3, kNoDefault, NonNeg())}),
      Row(396, MSG0(396), {I(&F396_1, 0, NonNeg())}),
      Row(397, MSG0(397),
          {I(&F397_1, 0, NonNeg()), I(&F397_2, 0, NonNeg()), R(&F397_3, 0.1, Range(1e-6, 1000)),
           R(&F397_4, 0.1, Range(1e-6, 1000))}),
      Row(398, MSG0(398), {R(&F398_1, 3.0, NonNeg())}),
      Row(399, MSG0(399), {I(&F399_1, 0, NonNeg())}),
      Row(400, MSG0(400), {I(&F400_1, 0, NonNeg())}),
      Row(401, MSG0(401), {I(&F401_1, 0, NonNeg())}),
      Row(402, MSG0(402), {R(&F402_1, 0.0, NonNeg())}),
      Row(403, MSG0(403), {I(&F403_1, 1), R(&F403Value, 0.02, NonNeg())}),
      Row(404, MSG0(404), {I(&F404Option, 0), R(&F404_2, 0.1, NonNeg())}),
      Row(405, MSG0(405), {I(&F405_1, 0, NonNeg())}),
      Row(406, MSG0(406), {R(&F406_1, 0.0, NonNeg())}),
      Row(407, MSG0(407), {I(&F407_1, 0, NonNeg())}),
      Row(408, MSG0(408), {I(&F408_1, 0, NonNeg())}),
      Row(409, MSG0(409), {I(&F409_1, 0, NonNeg()), R(&F409_2, 0.0, AtLeast(1e-20))}),
      // A ratio of 0.5 makes the soil incompressible and the Lame parameter infinite.
      Row(410, MSG(410),
          {R(&ElasticModulus, 6.5e7, Range(1e5, 5e10)), R(&PoissonRatio, 0.4, RangeBelow(0, 0.5)),
           I(&F410_3, 0, NonNeg())},
          AfterF410),
      Uncounted(Row(411, MSG(411), {R(&F411_1, 0.0, NonNeg())})),
      WithRules(Uncounted(Row(412, MSG(412), {I(&F412_1, 1, NonNeg())})),
                {{"0 not with F 56 204 read before it", [] { return !(F412_1 == 0 && F56_1 == 204); },
                  "The slide will affect more than one layer.\n"}}),
      Uncounted(Row(413, MSG(413), {I(&F413Option, 0, NonNeg())})),
      Uncounted(Row(414, MSG(414), {I(&F414Option, 0, NonNeg())})),
      Uncounted(Row(415, MSG(415), {I(&F415_1, 0, NonNeg())})),
      WithReader(Uncounted(Row(416, MSG(416),
                               {I(&F416_1, 0, NonNeg()),
                                WithMessage(R(&F416_2, 100.0, NonNeg()), "Error for F 416 3 in control\n")})),
                 ReadF416),
      Uncounted(Row(417, MSG(417), {I(&F417Option, 0, NonNeg())})),
      Uncounted(Row(418, MSG(418), {R(&F418_1, 0.2, Range(0, 10))})),
      Row(419, MSG(419), {I(&F419_1, 0, NonNeg())}),
      Row(420, MSG(420), {R(&F420_1, -1.0, NonNeg())}),
      Row(421, MSG(421), {R(&F421_1, -100.0, NonNeg())}),
      Row(422, MSG(422), {I(&F422_1, 0, NonNeg())}),
      Row(423, MSG(423), {I(&F423_1, 0, NonNeg())}),
      Row(424, MSG(424), {I(&F424_1, 0, NonNeg())}),
      Row(425, MSG(425), {I(&F425Option, 0, NonNeg())}),
      Row(426, MSG(426), {I(&F426_1, 0, NonNeg())}),
      Row(427, MSG(427), {I(&F427_1, 0, NonNeg())}),
      WithRules(Row(428, MSG(428), {R(&F428_1, -1.0, Range(0, 1))}),
                {{"only after F 36 7", [] { return FreeSurfaceOption == 7; }}}),
      Row(429, MSG(429), {I(&F429_1, 0, NonNeg())}),
      Row(430, MSG(430), {I(&F430_1, 0, NonNeg())}),
      Row(431, MSG(431), {I(&F431_1, 0, NonNeg()), R(&F431_2, 0.0)}),
      Row(432, MSG(432), {I(&F432Option, 0, NonNeg())}),
      Row(433, "Error for F 433 in control. Are two numbers given?\n",
          {I(&F433Option, 0, NonNeg()), R(&F433_2, 0.3, Range(0, 1000))}),
      Row(434, MSG(434), {I(&F434_1, 0, NonNeg())}),
      Row(435, MSG(435), {I(&F435_1, 0, NonNeg())}),
      Row(436, MSG(436), {I(&F436_1, 0, NonNeg())}),
      Row(437, MSG(437), {I(&F437Option, 0, NonNeg())}),
      Row(438, MSG(438), {I(&F438_1, 0, NonNeg())}),
      Row(439, MSG(439), {I(&F439Option, 0, NonNeg())}),
      Row(440, MSG(440), {R(&F440_1, 0.0, NonNeg())}),
      Row(441, MSG(441), {I(&F441_1, 1, NonNeg())}),
      Row(442, MSG(442), {R(&F442_1, 0.25, NonNeg())}),
      Row(443, MSG(443), {I(&F443Option, 0, NonNeg())}),
      Row(444, MSG(444), {I(&F444_1, 0, Range(0, 2))}),
      Row(445, MSG(445), {R(&F445_1, 1.0, Range(0, 1))}),
      Row(446, MSG(446), {I(&F446_1, 1, NonNeg())}),
      Row(447, MSG(447), {I(&F447_1, 0, NonNeg())}),
      Row(448, MSG(448), {I(&F448Option, 0, NonNeg())}),
      WithRules(Row(449, MSG(449), {I(&F449_1, 0), I(&F449_2, 0)}),
                {{"2nd >= 1st when 1st > 0, else 1st >= -10",
                  [] { return !(F449_1 > 0 ? F449_2 < F449_1 : F449_1 < -10); }}}),
      Row(450, MSG(450), {I(&F450_1, 0, NonNeg()), R(&F450_2, 0.0, NonNeg())}),
      WithRules(Row(451, MSG(451), {I(&F451_1, 0, NonNeg()), R(&F451_2, 0.0, NonNeg())}),
                {{"not after F 412 0", [] { return F412_1 != 0; },
                  "Error for combination of F 451 and F 412 in control file.\n"
                  "The smoothing will affect more than one layer.\n"},
                 {"only after F 37 3", [] { return FlagTSC == 3; },
                  "The F 451 data set is only used in combination with the F 37 3 data set\n"
                  "An alternative is the F 144 data set\n\n"}}),
      Row(452, MSG(452), {R(&F452_1, 0.5, NonNeg()), R(&F452_2, 0.5, NonNeg()), I(&F452Option3, 9, Positive())},
          AfterF452),
      WithRules(Row(453, MSG(453), {I(&F453_1, 0, NonNeg())}),
                {{"a value other than 0 only after F 37 3", [] { return !(F453_1 != 0 && FlagTSC != 3); },
                  "Error for F 453 in control: The option can only be used with F 37 3\n"}}),
      Row(454, MSG(454), {I(&F454_1, 1, Positive())}),
      Row(455, MSG(455), {I(&F455_1, 0, NonNeg())}),
      Row(456, MSG(456), {I(&F456_1, 0, NonNeg())}),
      Row(457, MSG(457), {R(&F457_1, 1.0, AtLeast(0.01))}),
      Row(458, MSG(458), {I(&F458_1, 0, NonNeg())}),
      Row(459, MSG(459), {I(&F459_1, 0, NonNeg())}),
      Row(460, MSG(460), {I(&F460_1, 0, NonNeg())}),
      Row(461, MSG(461), {R(&F461_1, 0.0, NonNeg())}),
      Row(462, MSG(462), {I(&F462_1, 0, NonNeg())}),
      Row(463, MSG(463), {I(&F463_1, 0, NonNeg())}),
      Row(464, MSG(464), {I(&F464Option, 0, NonNeg())}),
      Row(465, MSG(465), {I(&F465_1, 200, Positive()), I(&F465_2, 200, Positive())}),
      Row(466, MSG(466), {R(&F466_1, 0.0, Range(0, 1))}),
      Row(467, MSG(467), {I(&F467_1, 1, NonNeg())}),
      Row(468, MSG(468), {I(&F468_1, 100, NonNeg())}),
      Row(469, MSG(469), {R(&F58_6, 2.0, Range(0.9, 2.1))}),
      Row(470, MSG(470), {I(&F470_1, 0, Range(0, 10))}),
      Row(471, MSG(471), {I(&F471_1, 0, NonNeg())}),
      Row(472, MSG(472), {I(&F472_1, 0, NonNeg())}),
      Row(473, MSG(473), {I(&F473_1, 0, NonNeg())}),
      Row(474, MSG(474), {I(&F474_1, 0, NonNeg())}),
      Row(475, MSG(475), {I(&F475_1, 0, Range(0, 2))}),
      Row(476, MSG(476), {I(&F476_1, 0, NonNeg())}, AfterF476, ResetF476),
      Row(477, MSG(477), {I(&F477_1, 0, NonNeg())}),
      Row(478, MSG(478), {I(&F478_1, 0, NonNeg())}),
      Row(479, MSG(479), {R(&F479_1, 0.05, NonNeg())}),
      Row(480, MSG(480), {I(&F480_1, 0, NonNeg())}),
      Row(481, MSG(481), {I(&F481_1, 0, NonNeg())}),
      Row(482, MSG(482), {I(&F482_1, 0, NonNeg())}),
      Row(483, MSG(483), {I(&F483_1, 0, NonNeg())}),
      Row(484, MSG(484), {I(&F484_1, 0, NonNeg())}),
      Row(485, MSG(485), {I(&F485_1, 0, NonNeg())}),
      Row(486, MSG(486), {I(&F486_1, 0, NonNeg())}),
      Row(487, MSG(487), {I(&F487_1, 1, NonNeg())}),
      Row(488, MSG(488), {I(&F488Option, 0, Range(0, 2))}),  // the second generator has two layouts
      Row(489, MSG(489), {I(&F489_1, 0, NonNeg())}),
      Row(490, MSG(490), {I(&F490_1, 1, NonNeg()), R(&F490_2, 0.2, NonNeg())}),
      Row(491, MSG(491), {R(&F491_1, 0.01, Range(0, 1))}),
      Row(492, MSG(492), {I(&F492_1, 0, NonNeg())}),
      Row(493, MSG(493), {I(&F493_1, 0, NonNeg())}),
      Row(494, MSG(494), {I(&F494_1, 0, NonNeg())}),
      // Discontinued: a readable F 495 is refused as well.
      Row(495, MSG(495), {I(&F495_1, 0, NonNeg()), R(&F495_2, 0.0)}, AfterF495),
      Row(496, MSG(496), {I(&F496_1, 0, NonNeg())}),
      Row(497, MSG(497), {I(&F497_1, 0, NonNeg())}),
      Row(498, MSG(498), {I(&F498_1, 0, NonNeg())}),
      Row(499, MSG(499), {I(&F499Option, 0, NonNeg())}),
      Row(500, MSG(500), {R(&F500_1, 0.05, NonNeg())}),
      Row(501, MSG(501), {R(&F501Value, 10.0, NonNeg())}),
      Row(502, MSG(502), {I(&F502_1, 0, NonNeg())}),
      Row(503, MSG(503), {I(&F503_1, 0, NonNeg())}),
      Row(504, MSG(504), {R(&F504_1, 0.6, NonNeg())}),
      Row(505, MSG(505), {R(&F505_1, 0.015)}),
      Row(506, MSG(506), {I(&F506_1, 1)}),
      WithReader(Row(507, MSG(507), {}, nullptr, ResetF507), ReadF507),
      Row(508, MSG(508), {I(&F508_1, 0)}),
      Row(509, MSG(509), {R(&F509_1, 1.0)}),
      Row(510, MSG(510), {R(&F510_1, 1.0, NonNeg())}),
      Row(511, MSG(511), {R(&F511_1, 1.0, NonNeg())}),
      Row(512, MSG(512), {R(&F512_1, 0.0, NonNeg()), R(&F512_2, 0.0, NonNeg())}),
      Row(513, MSG(513), {R(&F513_1, 0.0)}),
      Row(514, "Error for F 514 in control: Default: F 514 0 0.0 1.0\n",
          {I(&F514_1, 0), R(&F514_2, 0.0), R(&F514_3, 1.0)}),
      Row(515, MSG(515), {R(&F515_1, 0.0)}),
      Row(516, MSG(516), {I(&F516_1, 1, Positive()), I(&F516_2, 1, Positive()), I(&F516_3, 1, Positive())}),
      Row(517, MSG(517), {I(&F517_1, 0)}),
      Row(518, MSG(518), {I(&F518_1, 0)}),
      Row(519, MSG(519), {I(&F519_1, 0)}),
      Row(520, MSG(520), {I(&F520_1, 3)}),
      Row(521, MSG(521), {I(&DebugTrace, 0)}),
      Row(522, MSG(522), {I(&F522Option1, 0), I(&F522Option2, kNoDefault)}),
      Row(523, MSG(523), {I(&F523_1, 0)}),
      Row(524, MSG(524), {I(&F524Option, 0)}),
      Row(525, MSG(525), {R(&F525_1, 1.0)}),
      Row(526, MSG(526), {I(&F526Option, 0)}),
      Row(527, MSG(527), {R(&F527_1, 1.0)}),
      Row(528, MSG(528), {I(&F528_1, 0)}),
      Row(529, MSG(529), {I(&F529_1, 0)}),
      Row(530, MSG(530), {I(&F530_1, 0)}),
      Row(531, MSG(531), {R(&F531_1, 0.0, NonNeg())}),
      WithRules(Row(532, MSG(532), {I(&F532_1, 0), R(&F532_2, 0.0), R(&F532_3, 0.0)}),
                {{"1st other than 1, 3rd >= 2nd and 3rd >= 0",
                  [] { return !(F532_1 == 1 || F532_3 < F532_2 || F532_3 < 0.0); }}}),
      Row(533, MSG(533), {I(&F533_1, 1)}),
      Row(534, MSG(534), {R(&F534_1, -0.33)}),
  }, {
      {'F', 317, "element a (the 1st value) of the table takes the 2nd value."},
      {'F', 318, "element a (the 1st value) of the table takes the 2nd value."},
      {'F', 375, "the grid reader takes the lower level plane by F 375 (the later of F 41, F 42 and F 375 "
                 "counts); the value is F 41's."},
      {'F', 376, "sets F 285 3."},
      {'F', 410, "the shear modulus E / (2 (1 + nu)) and the first Lame parameter are derived from the two values "
                 "(shared with F 247)."},
      {'F', 452, "F 353 becomes at least 5."},
      {'F', 476, "2 sets the coefficient of the reference-concentration formula to 0.085, 3 to 0.47 (the default)."},
      {'F', 495, "always refused: the data set is discontinued (\"F 495 data set is discontinued from 14. nov. 2023 "
                 "as it will break the ponds algorithm\")."},
  });
  return rows;
}
