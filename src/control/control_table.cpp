/*
 * Reads the control data sets from tables of rows, gives their parameters defaults, and words the
 * refusals that end the run. ReadRowValues carries the main path: it scans the values in order,
 * checks their ranges, then the count, then the rules between them, and calls the after-hook last,
 * so a hook sees only accepted values. A failed check ends in a function that logs the message,
 * adds a line telling what was read and what is allowed, and ends the process. RecordCheck gives
 * readers of their own the same wording. Targets are shared parameters, so ApplyControlDefaults
 * belongs before a reading: a value that does not convert keeps what its target held.
 */
#include "control/control_table.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <mutex>
#include <utility>

#include "model/log.h"
#include "model/scan.h"
#include "model/process.h"

int CurrentDataSetNumber = 0;
int W1ReadFlag = 0;

// The list is built once, on the first call, and holds the addresses of rows inside the range
// vectors. Those vectors must therefore not grow or be replaced afterwards. The order is that of
// the ranges, and defaults and reset hooks run in it.
const std::vector<const DataSetRow*>& ControlRows() {
  static const std::vector<const DataSetRow*> rows = [] {
    std::vector<const DataSetRow*> all;
    for (const auto* range : {&RowsF001_299(), &RowsF300_534(), &RowsGKPW()})
      for (const DataSetRow& row : *range) all.push_back(&row);
    return all;
  }();
  return rows;
}

const DataSetRow* FindDataSetRow(char key, int number) {
  static const std::map<std::pair<char, int>, const DataSetRow*> index = [] {
    std::map<std::pair<char, int>, const DataSetRow*> m;
    // emplace leaves an existing entry alone, so of two rows with the same letter and number the
    // earlier one in the table is found.
    for (const DataSetRow* row : ControlRows()) m.emplace(std::make_pair(row->key, row->number), row);
    return m;
  }();
  // The match is exact: a row numbered kWholeLetter or kOtherNumber is found only when the caller
  // passes that constant, not by the number read from the file.
  auto it = index.find({key, number});
  return it == index.end() ? nullptr : it->second;
}

std::vector<DataSetRow> WithNotes(std::vector<DataSetRow> rows, std::initializer_list<RowNote> notes) {
  for (const RowNote& n : notes) {
    bool found = false;
    for (DataSetRow& row : rows)
      if (row.key == n.key && row.number == n.number) {
        row.note = n.note;
        found = true;
      }
    // A note that matches no row is a mistake in the table itself, so it stops the program instead
    // of being dropped silently.
    if (!found) std::abort();
  }
  return rows;
}

void ControlError(const char* message, int code) {
  Log("%s", message);
  EndProcess(code);
}

// The value's own message comes first, then the row's, then a generated one. The pointer stays
// valid after the lock is released, because map entries do not move and none is erased.
const char* RowMessage(const DataSetRow& row, const ControlValue* v) {
  if (v && v->message) return v->message;
  if (row.message) return row.message;
  // Generated once per row and kept for the rest of the run.
  static std::mutex m;
  static std::map<const DataSetRow*, std::string> generated;
  std::lock_guard<std::mutex> lock(m);
  auto it = generated.find(&row);
  if (it == generated.end()) {
    char buf[64];
    if (row.key == 'F')
      std::snprintf(buf, sizeof buf, "Error for F %d in control", row.number);
    else
      std::snprintf(buf, sizeof buf, "Error for %c %d in control", row.key, row.number);
    it = generated.emplace(&row, buf).first;
  }
  return it->second.c_str();
}

double ValueOf(const ControlValue& v) {
  switch (v.type) {
    case ValueType::Int: return *static_cast<int*>(v.target);
    case ValueType::Real: return *static_cast<double*>(v.target);
    // Going through unsigned char keeps codes above 127 positive where char is signed.
    case ValueType::Char: return static_cast<unsigned char>(*static_cast<char*>(v.target));
  }
  return 0.0;
}

bool InRange(const ValueRange& r, double x) {
  // The sign is dropped before either bound is tested: with MagnitudeAtMost(5), -5 passes and -7
  // is tested as 7 and fails.
  if (r.check & kCheckMagnitude) x = x < 0 ? -x : x;
  if (r.check & kCheckLo) {
    if (r.check & kCheckLoOpen) {
      // The comparisons are written negated so that a NaN, for which every comparison is false,
      // fails any bound that is set.
      if (!(x > r.lo)) return false;
    } else if (!(x >= r.lo)) {
      return false;
    }
  }
  if (r.check & kCheckHi) {
    if (r.check & kCheckHiOpen) {
      if (!(x < r.hi)) return false;
    } else if (!(x <= r.hi)) {
      return false;
    }
  }
  return true;
}

namespace {

// A value without a target has nothing to test and passes. Characters are tested against their
// allowed list and not against the range; a zero character is refused when there is a list, since
// the loop ends at the terminator.
bool ValueAccepted(const ControlValue& v) {
  if (!v.target) return true;
  if (v.type != ValueType::Char) return InRange(v.range, ValueOf(v));
  if (!v.allowed) return true;
  const char c = *static_cast<char*>(v.target);
  for (const char* p = v.allowed; *p; ++p)
    if (*p == c) return true;
  return false;
}

std::string Number(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", x);
  return text;
}

std::string ValueText(const ControlValue& v) {
  if (!v.target) return "-";
  switch (v.type) {
    case ValueType::Int: return std::to_string(*static_cast<int*>(v.target));
    case ValueType::Real: return Number(*static_cast<double*>(v.target));
    case ValueType::Char: {
      const unsigned char c = static_cast<unsigned char>(*static_cast<char*>(v.target));
      // Only visible characters are quoted; a blank (code 32) is given as "character code 32", so
      // that it can be seen in the log.
      if (c >= 33 && c <= 126) return std::string("'") + static_cast<char>(c) + "'";
      return "character code " + std::to_string(c);
    }
  }
  return "-";
}

std::string Ordinal(size_t n) {
  static const char* const kSmall[] = {"", "1st", "2nd", "3rd"};
  return n <= 3 ? kSmall[n] : std::to_string(n) + "th";
}

// A kOtherNumber row stands for many numbers, so its name takes the one in CurrentDataSetNumber,
// which has to be set before such a row is refused.
std::string RowName(const DataSetRow& row) {
  std::string name(1, row.key);
  if (row.number != kWholeLetter && row.number != kOtherNumber) name += " " + std::to_string(row.number);
  if (row.number == kOtherNumber) name += " " + std::to_string(CurrentDataSetNumber);
  return name;
}

}  // namespace

// Range(1, 10) gives "1 <= value <= 10", Above(0) gives "value > 0" and MagnitudeAtMost(5) gives
// "|value| <= 5".
std::string RangeText(const ValueRange& r) {
  if (r.check == kCheckNone) return "any";
  const std::string v = (r.check & kCheckMagnitude) ? "|value|" : "value";
  const bool lo = r.check & kCheckLo, hi = r.check & kCheckHi;
  const char* lo_op = (r.check & kCheckLoOpen) ? "<" : "<=";
  const char* hi_op = (r.check & kCheckHiOpen) ? "<" : "<=";
  if (lo && hi) return Number(r.lo) + " " + lo_op + " " + v + " " + hi_op + " " + Number(r.hi);
  if (lo) return v + ((r.check & kCheckLoOpen) ? " > " : " >= ") + Number(r.lo);
  return v + " " + hi_op + " " + Number(r.hi);
}

std::string RefusalDetail(const DataSetRow& row, const ControlValue* v) {
  // A value that passes its own test is not the cause of the refusal, so the row is searched for
  // the first value that fails. Only when none does are the rules tried.
  if (!v || ValueAccepted(*v)) {
    v = nullptr;
    for (const ControlValue& w : row.values)
      if (!ValueAccepted(w)) {
        v = &w;
        break;
      }
  }
  const std::string name = RowName(row);
  if (v) {
    const size_t position = static_cast<size_t>(v - row.values.data()) + 1;
    std::string allowed;
    if (v->type == ValueType::Char) {
      allowed = "one of";
      for (const char* p = v->allowed; p && *p; ++p) allowed += std::string(" ") + *p;
    } else {
      allowed = RangeText(v->range);
    }
    std::string line = name;
    if (position >= 1 && position <= row.values.size()) line += ", " + Ordinal(position) + " value";
    return line + ": read " + ValueText(*v) + ", allowed " + allowed;
  }
  for (const RowRule& rule : row.rules) {
    // A rule without a test is text only and can never be the one broken.
    if (!rule.holds || rule.holds()) continue;
    std::string read;
    for (const ControlValue& w : row.values) {
      if (!w.target) continue;
      read += (read.empty() ? "" : " ") + ValueText(w);
    }
    return name + ": read " + read + ", rule broken: " + rule.text;
  }
  return "";
}

void RefuseRow(const DataSetRow& row, const ControlValue* v, const char* extra) {
  const char* message = RowMessage(row, v);
  const std::string detail = RefusalDetail(row, v);
  Log("%s", message);
  if (extra) Log("%s", extra);
  if (!detail.empty()) {
    // The message stays as it is; the detail is a line of its own after it.
    const char* last = extra ? extra : message;
    const size_t n = std::strlen(last);
    if (n == 0 || last[n - 1] != '\n') Log("\n");
    Log("%s\n", detail.c_str());
  }
  EndProcess(row.exitcode);
}

void RefuseRowCount(const DataSetRow& row, int got, int needed, const ControlValue* v, const char* extra) {
  const char* message = RowMessage(row, v);
  Log("%s", message);
  if (extra) Log("%s", extra);
  const char* last = extra ? extra : message;
  const size_t n = std::strlen(last);
  if (n == 0 || last[n - 1] != '\n') Log("\n");
  Log("%s: read %d value%s, allowed %d value%s\n", RowName(row).c_str(), got, got == 1 ? "" : "s", needed,
      needed == 1 ? "" : "s");
  EndProcess(row.exitcode);
}

// The detail line is cut at 511 characters; the message is logged in full.
void RefuseRead(int code, const char* message, const char* detail, ...) {
  char line[512];
  va_list ap;
  va_start(ap, detail);
  std::vsnprintf(line, sizeof line, detail, ap);
  va_end(ap);
  Log("%s", message);
  const size_t n = std::strlen(message);
  if (n == 0 || message[n - 1] != '\n') Log("\n");
  Log("%s\n", line);
  EndProcess(code);
}

RecordCheck::RecordCheck(std::string set, std::vector<Read> values, int converted)
    : set_(std::move(set)), values_(std::move(values)), converted_(converted) {}

RecordCheck& RecordCheck::StartingAt(int first) {
  first_ = first;
  return *this;
}

RecordCheck& RecordCheck::Names(std::vector<std::string> names) {
  names_ = std::move(names);
  return *this;
}

std::string RecordCheck::Label(int position) const {
  // A position below first_ wraps to a very large index and so falls through to the ordinal. With
  // first_ 3, position 4 takes the second name.
  const size_t k = static_cast<size_t>(position - first_);
  if (k < names_.size()) return names_[k];
  return Ordinal(static_cast<size_t>(position)) + " value";
}

std::string RecordCheck::Text(size_t k) const {
  // Values beyond the converted count are shown as "-", because what they hold did not come from
  // the file.
  if (static_cast<int>(k) >= converted_) return "-";
  return values_[k].text.empty() ? Number(values_[k].number) : values_[k].text;
}

RecordCheck& RecordCheck::Value(int position, const ValueRange& range, const char* basis) {
  const int k = position - first_;
  // The first failure is kept and later checks do nothing, so the order of the calls decides what
  // is reported. A position outside the values given is skipped: after StartingAt(3), position 4
  // is the second value and position 2 gives index -1.
  if (Broken() || k < 0 || k >= static_cast<int>(values_.size())) return *this;
  const double x = values_[k].number;
  if (InRange(range, x)) return *this;
  // A value that did not convert kept what it held, and that is what the test saw.
  const std::string read = k >= converted_ ? "no number (kept " + Number(x) + ")" : Number(x);
  detail_ = set_ + ", " + Label(position) + ": read " + read + ", allowed " + RangeText(range);
  if (basis) detail_ += std::string(" (") + basis + ")";
  return *this;
}

RecordCheck& RecordCheck::Converted(int position) {
  // converted_ counts from first_, not from position 1: starting at 3 with one value converted,
  // position 3 passes and position 4 fails.
  if (Broken() || position - first_ < converted_) return *this;
  detail_ = set_ + ", " + Label(position) + ": read no number, allowed a number";
  return *this;
}

RecordCheck& RecordCheck::Rule(bool holds, const std::string& rule) {
  if (Broken() || holds) return *this;
  std::string read;
  for (size_t k = 0; k < values_.size(); ++k) read += (read.empty() ? "" : " ") + Text(k);
  if (read.empty()) read = "the data set";
  detail_ = set_ + ": read " + read + ", rule broken: " + rule;
  return *this;
}

RecordCheck& RecordCheck::Room(int number, int most, const char* what) {
  if (Broken() || number <= most) return *this;
  detail_ = set_ + ": read " + std::to_string(number) + " " + what + ", allowed at most " + std::to_string(most);
  return *this;
}

// Returns normally when no check has failed, so the reader can go on with the record.
void RecordCheck::RefuseIfBroken(int code, const char* first, const char* second) const {
  if (Broken()) Refuse(code, first, second);
}

void RecordCheck::Refuse(int code, const char* first, const char* second) const {
  Log("%s", first);
  const char* last = first;
  if (second) {
    Log("%s", second);
    last = second;
  }
  if (!detail_.empty()) {
    const size_t n = std::strlen(last);
    if (n == 0 || last[n - 1] != '\n') Log("\n");
    Log("%s\n", detail_.c_str());
  }
  EndProcess(code);
}

void RecordCheck::Refuse(int code) const {
  if (!detail_.empty()) Log("%s\n", detail_.c_str());
  EndProcess(code);
}

// When a rule is broken its test runs again while the detail line is made, so a test must have no
// side effects and give the same answer twice.
void CheckRowRules(const DataSetRow& row) {
  for (const RowRule& rule : row.rules) {
    if (!rule.holds || rule.holds()) continue;
    if (!rule.message) RefuseRow(row);
    // A rule with a message of its own: that message, then what was read and the rule.
    Log("%s", rule.message);
    const size_t n = std::strlen(rule.message);
    if (n == 0 || rule.message[n - 1] != '\n') Log("\n");
    Log("%s\n", RefusalDetail(row).c_str());
    EndProcess(row.exitcode);
  }
}

void CheckRowValue(const DataSetRow& row, const ControlValue& v) {
  if (!ValueAccepted(v)) RefuseRow(row, &v);
}

int ScanRowValue(FILE* f, const DataSetRow& row, const ControlValue& v) {
  const ScanSource src{kControlFile, row.exitcode};
  switch (v.type) {
    case ValueType::Int: return ScanChecked(f, src, v.format, static_cast<int*>(v.target));
    case ValueType::Real: return ScanChecked(f, src, v.format, static_cast<double*>(v.target));
    case ValueType::Char: return ScanChecked(f, src, v.format, static_cast<char*>(v.target));
  }
  return 0;
}

int ReadRowValues(FILE* f, const DataSetRow& row) {
  int converted = 0;
  for (const ControlValue& v : row.values) {
    // One directive per call: a value that does not convert is left in the file and the
    // values after it stay unread, as with one formatted read of the whole data set.
    int got = v.target ? ScanRowValue(f, row, v) : 0;
    // A value without a target stops the reading just as a failed conversion does, and the values
    // after it stay unread.
    if (got != 1) break;
    ++converted;
    if (row.checkEach) CheckRowValue(row, v);
  }
  if (row.checkEach) {
    // Values not reached keep their previous contents and are still checked.
    for (size_t k = converted; k < row.values.size(); ++k) CheckRowValue(row, row.values[k]);
  } else {
    // Here too the values that did not convert are checked, with the contents they kept. A faulty
    // old value is thus refused before a short count is.
    for (const ControlValue& v : row.values) CheckRowValue(row, v);
  }
  // With mincount 3 and two values converted, the line ends "read 2 values, allowed at least 3
  // values". With mincount 0 a short data set is accepted and the rest keep their contents.
  if (row.mincount > 0 && converted < row.mincount)
    RefuseRead(row.exitcode, row.countMessage ? row.countMessage : RowMessage(row),
               "%s: read %d value%s, allowed at least %d value%s", RowName(row).c_str(), converted,
               converted == 1 ? "" : "s", row.mincount, row.mincount == 1 ? "" : "s");
  CheckRowRules(row);
  // The hook gets the converted count, which lets it tell values read from the file from values
  // kept.
  if (row.after) row.after(row, converted);
  return converted;
}

void ApplyControlDefaults() {
  for (const DataSetRow* row : ControlRows()) {
    for (const ControlValue& v : row->values) {
      // kNoDefault is NaN, which equals nothing, itself included, hence isnan. Where two rows
      // share a target, the default of the later row stands.
      if (!v.target || std::isnan(v.def)) continue;
      switch (v.type) {
        case ValueType::Int: *static_cast<int*>(v.target) = static_cast<int>(v.def); break;
        case ValueType::Real: *static_cast<double*>(v.target) = v.def; break;
        case ValueType::Char: *static_cast<char*>(v.target) = static_cast<char>(v.def); break;
      }
    }
  }
  // The reset hooks run in a pass of their own, after every default is set, so a hook can use or
  // override the defaults of any row, wherever it stands in the table.
  for (const DataSetRow* row : ControlRows())
    if (row->reset) row->reset();
}
