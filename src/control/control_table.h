// The control data sets as one declarative table.
//
// Every data set of "control" is a row: its key letter and number, the values it reads in
// order (formatted-input directive, type, target parameter, default, accepted range), the
// message and exit code of a faulty value, and hooks for the few data sets that need more
// than the generic reading (lists, text, side effects, cross-checks).
#pragma once
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

enum class ValueType { Int, Real, Char };

// Range checks of a value; all bounds inclusive unless the Open flag is set.
enum : unsigned {
  kCheckNone = 0,
  kCheckLo = 1,       // value >= lo
  kCheckHi = 2,       // value <= hi
  kCheckLoOpen = 4,   // with kCheckLo: value > lo
  kCheckHiOpen = 8,   // with kCheckHi: value < hi
  kCheckMagnitude = 16,  // the bounds apply to |value|
};

struct ValueRange {
  unsigned check = kCheckNone;
  double lo = 0.0, hi = 0.0;
};
inline ValueRange Any() { return {}; }
inline ValueRange Range(double lo, double hi) { return {kCheckLo | kCheckHi, lo, hi}; }
inline ValueRange AtLeast(double lo) { return {kCheckLo, lo, 0.0}; }
inline ValueRange Above(double lo) { return {kCheckLo | kCheckLoOpen, lo, 0.0}; }
inline ValueRange AtMost(double hi) { return {kCheckHi, 0.0, hi}; }
inline ValueRange Below(double hi) { return {kCheckHi | kCheckHiOpen, 0.0, hi}; }
inline ValueRange AboveAtMost(double lo, double hi) { return {kCheckLo | kCheckLoOpen | kCheckHi, lo, hi}; }
inline ValueRange MagnitudeAtMost(double hi) { return {kCheckHi | kCheckMagnitude, 0.0, hi}; }

constexpr double kNoDefault = NAN;  // the parameter is not reset before reading

struct ControlValue {
  const char* format = "%d";  // C formatted-input directive for this one value
  ValueType type = ValueType::Int;
  void* target = nullptr;     // int*, double* or char*
  double def = kNoDefault;    // default assigned before every reading of "control"
  ValueRange range{};
  const char* allowed = nullptr;  // Char values: the accepted characters (nullptr: any)
  const char* message = nullptr;  // message of this value when it differs from the row's
};

inline ControlValue Int(const char* fmt, int* target, double def, ValueRange range = Any()) {
  return {fmt, ValueType::Int, target, def, range, nullptr, nullptr};
}
inline ControlValue Real(const char* fmt, double* target, double def, ValueRange range = Any()) {
  return {fmt, ValueType::Real, target, def, range, nullptr, nullptr};
}
inline ControlValue Char(const char* fmt, char* target, double def, const char* allowed = nullptr) {
  return {fmt, ValueType::Char, target, def, Any(), allowed, nullptr};
}
// The same value with a message of its own.
inline ControlValue WithMessage(ControlValue v, const char* message) {
  v.message = message;
  return v;
}

// The number held by v (a character by its code).
double ValueOf(const ControlValue& v);
// Whether x passes the range test r.
bool InRange(const ValueRange& r, double x);

// A rule that ties a row's values to each other or to data sets read before it: its text (for
// the data-sets page and the refusal message) and its test, made once the values are read and
// within their ranges. A rule broken refuses the data set with the row's message.
struct RowRule {
  const char* text = "";
  bool (*holds)() = nullptr;
  const char* message = nullptr;  // the rule's own message (nullptr: the row's)
};

struct DataSetRow;
using RowReader = void (*)(FILE* f, const DataSetRow& row);
using RowHook = void (*)(const DataSetRow& row, int converted);
using ResetHook = void (*)();

// Data-set numbers of rows that stand for more than one number.
constexpr int kWholeLetter = -1000;  // the letter reads its own number (H, I, L, M, N, Q, S, T)
constexpr int kOtherNumber = -1001;  // numbers of the letter that no row names

struct DataSetRow {
  char key = 'F';
  int number = 0;
  std::vector<ControlValue> values;
  // Message of a faulty value (exact bytes); nullptr: "Error for F %d in control" for F rows,
  // "Error for %c %d in control" otherwise, without a line end.
  const char* message = nullptr;
  int exitcode = 1;
  // With mincount > 0 the data set is also faulty when fewer values converted.
  int mincount = 0;
  const char* countMessage = nullptr;  // message of the count check (nullptr: the row's)
  bool checkEach = false;  // check each value right after it is read (else after all are read)
  RowReader read = nullptr;  // replaces the generic reading of the values
  RowHook after = nullptr;   // further effects once the values are read and accepted
  ResetHook reset = nullptr; // defaults beyond the values (list counts, derived switches)
  std::vector<RowRule> rules;  // rules between values, checked before the after-hook
  const char* note = nullptr;  // what the reading does beyond storing the values (for the page)
};

// The note of one row, kept beside the table so the row lists stay compact.
struct RowNote {
  char key;
  int number;
  const char* note;
};
// The rows with their notes set (a note for a row that is not there is a fault of the table).
std::vector<DataSetRow> WithNotes(std::vector<DataSetRow> rows, std::initializer_list<RowNote> notes);

// The rows, by range of data sets; each file owns one range.
const std::vector<DataSetRow>& RowsF001_299();
const std::vector<DataSetRow>& RowsF300_534();
const std::vector<DataSetRow>& RowsGKPW();  // G, K, P, W, Q, H, I, L, M, N, S and T

// Every row of every range, and the row of a data set (nullptr when not handled).
const std::vector<const DataSetRow*>& ControlRows();
const DataSetRow* FindDataSetRow(char key, int number);

// Reader state for row readers and hooks.
extern int CurrentDataSetNumber;  // number of the data set being read
extern int W1ReadFlag;            // a W 1 data set was read successfully

// Reads one value of a row with its directive into its target (fscanf's result). A real
// that is not finite or an integer that does not fit is refused with the file, the line and
// the value, and the run ends with the row's exit code.
int ScanRowValue(FILE* f, const DataSetRow& row, const ControlValue& v);
// Name of the case file, for the messages of refused values.
inline constexpr const char* kControlFile = "control";

// The generic reading of a row's values (also used by custom readers). Returns the number
// of values converted; ends the process on a faulty value.
int ReadRowValues(FILE* f, const DataSetRow& row);
// Checks one value of a row against its range; ends the process when it is out.
void CheckRowValue(const DataSetRow& row, const ControlValue& v);
// The row's message, or the generated "Error for F %d in control".
const char* RowMessage(const DataSetRow& row, const ControlValue* v = nullptr);
// Writes the message to the log and ends the process with the code.
[[noreturn]] void ControlError(const char* message, int code);
// The range of a value as the page and the messages give it ("1 <= value <= 10", "any").
std::string RangeText(const ValueRange& r);
// The line a refusal adds after the row's own message: the value read and its range, or the
// values read and the rule they break ("F 20, 1st value: read 0, allowed 1 <= value <= 99").
// Empty when every value is in range and every rule holds.
std::string RefusalDetail(const DataSetRow& row, const ControlValue* v = nullptr);
// Refuses a row: its message (the value's own when v has one), then extra when given, then
// the detail line, and ends the process with the row's exit code.
[[noreturn]] void RefuseRow(const DataSetRow& row, const ControlValue* v = nullptr, const char* extra = nullptr);
// Refuses a row that converted fewer values than it needs: its message (the value's own when v
// has one), extra when given, then the count read and needed ("F 238: read 1 value, allowed 2
// values").
[[noreturn]] void RefuseRowCount(const DataSetRow& row, int got, int needed, const ControlValue* v = nullptr,
                                 const char* extra = nullptr);
// Checks the row's rules; refuses the row at the first rule broken.
void CheckRowRules(const DataSetRow& row);
// A value refused by a reader of its own: the message exactly as it stands, then one line with
// what was read and what is allowed or which rule it breaks (printf-style, "<set>: read ...,
// allowed ..." or "<set>: read ..., rule broken: ..."), and the end of the process.
[[noreturn]] __attribute__((format(printf, 3, 4))) void RefuseRead(int code, const char* message, const char* detail,
                                                                    ...);
// The checks of one record that a reader of its own reads (an entry of a list, the values of a
// letter) or of data sets read together (a refused combination), made in the reader's order.
// The first check that fails gives the line added after the reader's own message, in the words
// of the table's rows: "G 13, 3rd value: read 12, allowed value <= 11 (inumber + 1, G 1)",
// "G 22: read 2 3 2 3 1 0.5 1, rule broken: 5th <= 6th" or "G 7: read data set 20, allowed at
// most 19 data sets". The checks give the same verdict as the reader's own tests; the record
// only adds the words.
class RecordCheck {
 public:
  // One value read: a number, or a text (a letter of G 24) that only rules look at.
  struct Read {
    Read(double x) : number(x), text() {}
    Read(int x) : number(x), text() {}
    Read(const char* t) : number(0.0), text(t) {}
    Read(std::string t) : number(0.0), text(std::move(t)) {}
    double number;
    std::string text;
  };
  // set: the data set as written ("G 13", "F 296, F 206"); values: what was read, in order;
  // converted: how many of them converted (the others kept what they held).
  RecordCheck(std::string set, std::vector<Read> values, int converted = 1 << 30);
  // The values stand at positions from `first` on in their data set (a list read one value
  // at a time); positions below are given to Value and Converted as in the data set.
  RecordCheck& StartingAt(int first);
  // Names of the values in place of "1st value", "2nd value", ... ("level", "size").
  RecordCheck& Names(std::vector<std::string> names);
  // The value at position (from 1) lies in range; basis says where a bound comes from.
  RecordCheck& Value(int position, const ValueRange& range, const char* basis = nullptr);
  // The value at position converted from the file.
  RecordCheck& Converted(int position);
  // A rule between the values; its line gives every value read.
  RecordCheck& Rule(bool holds, const std::string& rule);
  // A list holds at most `most` records: the record `number` must fit.
  RecordCheck& Room(int number, int most, const char* what = "data sets");
  bool Ok() const { return detail_.empty(); }
  const std::string& Detail() const { return detail_; }
  // Ends the process with the message lines (first, then second when given) and the detail
  // line when a check failed.
  void RefuseIfBroken(int code, const char* first, const char* second = nullptr) const;
  [[noreturn]] void Refuse(int code, const char* first, const char* second = nullptr) const;
  // The same when the message is already in the log (a message of several lines or with
  // values of its own, ended by a line end): the detail line, then the end of the process.
  [[noreturn]] void Refuse(int code) const;

 private:
  bool Broken() const { return !detail_.empty(); }
  std::string Label(int position) const;
  std::string Text(size_t k) const;
  std::string set_;
  std::vector<Read> values_;
  std::vector<std::string> names_;
  int converted_;
  int first_ = 1;
  std::string detail_;
};

// F 130: its window of grid lines, and the lines the refined block takes around it, lie within
// the grid of G 1 as read so far; else "Error for F 130 in control" (with the lines needed
// when the window fits but its margin does not) and exit 1.
void CheckF130Window();
// Assigns every row's defaults and runs every reset hook.
void ApplyControlDefaults();
