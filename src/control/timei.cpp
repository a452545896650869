// The time-series file "timei".
//
// Each record starts with a capital letter and is read with formatted input, so blanks
// and line ends between its numbers are interchangeable. A faulty record sets its code
// and ends the reading; nothing after it is read. Step records (H, I, J, N) add a step to
// the tables; D, Q and C records fill the discharges and concentrations of steps counted
// by their own counters; M records carry the inflow concentrations of the M data sets.
#include "control/timei.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/scan.h"

TimeoRecord TimeoRecords[kTimeoCapacity];
int NoTimeoRecords = 0;
double TimeiOutputTimes[kTimeiOutputCapacity];
int TimeiOutputCount = 0;
int NoTimeiSteps = 0;
int TimeiStepFlag = 0;
int TimeiSedimentInflow = 0;
bool TimeiDischargeGiven[10] = {};

namespace {

constexpr double kTransientStep = 1e-8;   // a time step above this makes the run transient
constexpr double kTimeTolerance = 1e-4;   // times of D, Q and C records against the steps
constexpr int kLoopCharsPerStep = 3000;   // characters looked at per step of F 81
constexpr int kDischargeGroupsInSeries = 9;
constexpr int kMValues = 20;              // M values per record (entries 0 .. 19)

void GiveDischarges(int last) {
  for (int g = 1; g <= last; ++g) TimeiDischargeGiven[g] = true;
}

// Codes of the time-series reader.
enum : int {
  kO_Header = 1,
  kO_NegativeTime = 2,
  kO_TimeOrder = 3,
  kO_Item = 4,
  kO_Letter = 5,
  kO_SizeIndex = 6,
  kO_TooMany = 7,
  kStepHeader = 8,
  kTimeOrder = 9,
  kMissingValue = 10,
  kTooManySteps = 11,
  kWind = 12,
  kIrradiance = 13,
  kMissingLevelOr1060 = 14,
  kTimeMismatch = 15,
  kSteadyRun = 16,
  kO_Constituent = 17,
  kConcRowTooShort = 18,
  kStepsWithoutDischarge = 19,
  kC_Missing = 20,
  kQ_Missing = 30,
  kA_Output = 44,
  kQ_Time = 63,
  kC_Time = 64,
  kH_Values = 65,
  kI_Conc = 101,
  kD_Discharge = 102,
  kJ_Conc = 103,
};

// Numbers that are not finite or integers that do not fit end the run (exit 1).
const ScanSource kTimeiFile{"timei", 1};

bool TransientRun() { return TimeStep > kTransientStep; }

// The record letters that gave concentrations and discharges in a transient run.
std::string ConcentrationLetters, DischargeLetters;
// The M records of the last reading, each with its time and M values.
std::vector<TimeiMRecord> MRecordsRead;
const RunStartReset kFreshRun([] {
  std::fill(TimeoRecords, TimeoRecords + kTimeoCapacity, TimeoRecord());
  NoTimeoRecords = 0;
  std::fill(TimeiOutputTimes, TimeiOutputTimes + kTimeiOutputCapacity, 0.0);
  TimeiOutputCount = NoTimeiSteps = TimeiStepFlag = TimeiSedimentInflow = 0;
  std::fill(TimeiDischargeGiven, TimeiDischargeGiven + 10, false);
  ConcentrationLetters.clear();
  DischargeLetters.clear();
  MRecordsRead.clear();
});
void Note(std::string& letters, char c) {
  if (TransientRun() && letters.find(c) == std::string::npos) letters += c;
}

bool ReadReals(FILE* f, double* v, int n) {
  for (int k = 0; k < n; ++k)
    if (ScanChecked(f, kTimeiFile, " %lf", &v[k]) != 1) return false;
  return true;
}

// The state of one reading.
struct Reader {
  FILE* f = nullptr;
  int groups = 0;          // inflow groups with surfaces
  bool irradiance = false; // a Q code asks for an irradiance value per record
  bool q1060 = false;      // a Q code 1060 asks for its value per record
  int dCount = 0;          // D and Q records read (their step)
  int cCount = 0;          // C records read
  int mCount = 0;          // M records read
  bool dSeen = false;
  bool dDefinesTimes = false;  // D records came before any step record: they make the steps
  int code = 0;
  // Values of the current record.
  double conc[kTimeiConcWidth] = {};
  double wind[3] = {};
  double mvalues[kMValues] = {};
  double irr = 0.0, v1060 = 0.0;
  // The record being read, for the error report: its letter, the file position of the
  // letter and what was found wrong (the value read and the rule).
  char letter = 0;
  long start = -1;
  std::string why;
};

// The word at the file position, as a message shows it ("the end of the file" when none).
std::string NextWord(FILE* f) {
  int c;
  while ((c = std::fgetc(f)) != EOF && std::isspace(c)) {
  }
  std::string w;
  while (c != EOF && !std::isspace(c) && w.size() < 32) {
    w += static_cast<char>(c);
    c = std::fgetc(f);
  }
  return w.empty() ? "the end of the file" : "'" + w + "'";
}

// Sets what the report says of the record and returns its code.
int Fail(Reader& r, int code, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int Fail(Reader& r, int code, const char* fmt, ...) {
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  r.why = text;
  return code;
}

// An inflow concentration is a volume fraction: never negative, and above 1 a damaged number
// unless the case's cap F 256 lets the sediment loop hold more (the bound the restart readers
// take). Taken, it would end the run on the sediment balance long after the file was read.
// Checked in sediment runs (F 37), whose sizes the concentrations belong to.
double HighestConcentration() { return std::max(1.0, 1.5 * F256Value); }

// Room of the tables: a step n can be stored when the tables have its row.
bool RowExists(int n) { return n >= 0 && n < TimeiCapacity; }

// The concentrations of one step: size s of the g-th inflow group at element s + g NoSizes.
// All of them must fit in a row of the table.
int ConcentrationCount(const Reader& r) { return r.groups * NoSizes; }
bool ConcentrationsFit(const Reader& r) { return ConcentrationCount(r) <= kTimeiConcWidth - 1; }

bool ReadConcentrations(Reader& r) {
  for (double& c : r.conc) c = 0.0;
  const double high = HighestConcentration();
  for (int g = 0; g < r.groups; ++g)
    for (int s = 1; s <= NoSizes; ++s) {
      double& v = r.conc[s + g * NoSizes];
      if (ScanChecked(r.f, kTimeiFile, " %lf", &v) != 1) {
        Fail(r, 0, "%d of its %d concentrations read (%d sizes * %d inflow groups), then %s",
             s - 1 + g * NoSizes, NoSizes * r.groups, NoSizes, r.groups, NextWord(r.f).c_str());
        return false;
      }
      if (FlagTSC > 0 && !(v >= 0.0 && v <= high))
        RefuseRecord(kTimeiFile, LineOfPosition("timei", std::ftell(r.f)),
                     "the %c record's concentration of size %d, inflow group %d: read %g, allowed 0 <= value <= %g "
                     "(a volume fraction; the upper bound is the larger of 1 and 1.5 times F 256)",
                     r.letter, s, g + 1, v, high);
    }
  return true;
}

void StoreConcentrations(const Reader& r, int n) {
  for (int e = 1; e <= ConcentrationCount(r); ++e) TimeiConc[n][e] = r.conc[e];
}

bool WindInSeries() { return TransientRun() && Wind[0] > 1e-10; }

int MValueCount() { return MCount < kMValues ? MCount : kMValues; }

// A new step at NoTimeiSteps: its time must not lie before the previous step's.
bool TimeInOrder(double t) { return NoTimeiSteps == 0 || !(t < TimeiTime[NoTimeiSteps - 1]); }

int TimeOrderFail(Reader& r, double t) {
  return Fail(r, kTimeOrder, "time: read %g, allowed at least %g (the time of the step before)", t,
              TimeiTime[NoTimeiSteps - 1]);
}

// With a reference in G 6 (or G 62), a cell or a discharge group, the series holds the water
// level at the outlet: D and N records carry it after their nine discharges. A record without it
// ran into the next record's letter, and the report named only that letter.
bool SeriesHoldsLevel() { return RefCellNo > 0 || RefGroup > 0; }

// `at` is the file position before the level was looked for: a failed read may have taken a
// letter already (an 'N' reads as the start of "nan"), and the report shows the whole word.
int MissingLevel(Reader& r, long at, const char* before, int numbers) {
  char reference[48];
  if (RefCellNo > 0)
    std::snprintf(reference, sizeof reference, "cell %d", RefCellNo);
  else
    std::snprintf(reference, sizeof reference, "group %d", RefGroup);
  std::fseek(r.f, at, SEEK_SET);
  const std::string found = NextWord(r.f);
  return Fail(r, kMissingLevelOr1060,
              "%d numbers (%s), then %s where the water level at the outlet stands: G 6 names a reference (%s), so "
              "the series holds the outlet level and each %c record needs %d numbers, the last the level (m)%s. "
              "Give the level, or set G 6's 1st and 3rd values to 0 to take the level from elsewhere (the point of "
              "F 91)",
              numbers, before, found.c_str(), reference, r.letter, numbers + 1,
              r.letter == 'N' ? " before its M values" : "");
}

// Counts the step just stored; more steps than F 81 allows end the reading.
int CountStep() {
  ++NoTimeiSteps;
  return NoTimeiSteps > F81_1 ? kTooManySteps : 0;
}

// ---------------------------------------------------------------- records

int RecordA(Reader& r) {
  double t;
  if (ScanChecked(r.f, kTimeiFile, "%lf\n", &t) != 1 || TimeiOutputCount >= kTimeiOutputCapacity) return kA_Output;
  TimeiOutputTimes[TimeiOutputCount++] = t;
  return 0;
}

int RecordC(Reader& r) {
  double t;
  if (ScanChecked(r.f, kTimeiFile, "%lf ", &t) != 1 || t < 0.0) return kC_Time;
  int c = r.cCount;
  if (!RowExists(c)) return kTooManySteps;
  if (std::fabs(t - TimeiTime[c]) > kTimeTolerance) return kTimeMismatch;
  if (!ConcentrationsFit(r)) return kConcRowTooShort;
  if (!ReadConcentrations(r)) return kC_Missing;
  StoreConcentrations(r, c);
  if (FlagTSC > 0) Note(ConcentrationLetters, 'C');
  r.cCount = c + 1;
  return r.cCount > F81_1 ? kTooManySteps : 0;
}

int RecordD(Reader& r) {
  double t;
  if (ScanChecked(r.f, kTimeiFile, "%lf ", &t) != 1) return kStepHeader;
  int j = r.dCount;
  if (!RowExists(j)) return kTooManySteps;
  if (!r.dSeen) {
    r.dSeen = true;
    r.dDefinesTimes = NoTimeiSteps == 0;
  }
  if (!r.dDefinesTimes && std::fabs(t - TimeiTime[j]) > kTimeTolerance) return kTimeMismatch;
  // D records that make the steps follow the rule of the other step records: no negative
  // time, no time before the previous step's (the interpolation would run backwards).
  if (r.dDefinesTimes && t < 0.0) return kStepHeader;
  if (r.dDefinesTimes && !TimeInOrder(t)) return TimeOrderFail(r, t);
  double q[kDischargeGroupsInSeries];
  if (!ReadReals(r.f, q, kDischargeGroupsInSeries)) return kD_Discharge;
  double h2 = 0.0;
  bool withLevel = SeriesHoldsLevel();
  const long at = std::ftell(r.f);
  if (withLevel && ScanChecked(r.f, kTimeiFile, "%lf", &h2) != 1)
    return MissingLevel(r, at, "its time and 9 discharges", 1 + kDischargeGroupsInSeries);
  if (r.dDefinesTimes) {
    TimeiTime[j] = t;
    ++NoTimeiSteps;
  }
  for (int g = 1; g <= kDischargeGroupsInSeries; ++g) TimeiQ[j][g] = q[g - 1];
  if (withLevel) TimeiH2[j] = h2;
  GiveDischarges(kDischargeGroupsInSeries);
  if (TransientRun()) TimeiSedimentInflow = 1;
  Note(DischargeLetters, 'D');
  r.dCount = j + 1;
  return r.dCount > F81_1 || NoTimeiSteps > F81_1 ? kTooManySteps : 0;
}

int RecordH(Reader& r) {
  double v[3];
  if (ScanChecked(r.f, kTimeiFile, "%lf %lf %lf", &v[0], &v[1], &v[2]) != 3 || v[0] < 0.0) return kH_Values;
  if (!TimeInOrder(v[0])) return TimeOrderFail(r, v[0]);
  int n = NoTimeiSteps;
  if (!RowExists(n)) return kTooManySteps;
  TimeiTime[n] = v[0];
  TimeiH1[n] = v[1];
  TimeiH2[n] = v[2];
  TimeiStepFlag = 0;
  return CountStep();
}

// I and J: time, two discharges, two levels (J: and a time step), then the concentrations
// of a sediment run, the wind (I only) and the irradiance.
int RecordIJ(Reader& r, bool j) {
  double v[6] = {};
  int want = j ? 6 : 5;
  int got = j ? ScanChecked(r.f, kTimeiFile, "%lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5])
              : ScanChecked(r.f, kTimeiFile, "%lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4]);
  if (got == want && v[0] < 0.0) return Fail(r, kStepHeader, "time: read %g, allowed 0 <= time", v[0]);
  if (got != want) return kStepHeader;
  if (!TimeInOrder(v[0])) return TimeOrderFail(r, v[0]);
  bool conc = FlagTSC > 0;
  if (conc) {
    if (!ConcentrationsFit(r)) return kConcRowTooShort;
    if (!ReadConcentrations(r)) return j ? kJ_Conc : kI_Conc;
  }
  bool wind = !j && WindInSeries();
  if (wind && !ReadReals(r.f, r.wind, 3)) return kWind;
  if (j && v[5] < 0.0) return kWind;
  if (r.irradiance && ScanChecked(r.f, kTimeiFile, " %lf", &r.irr) != 1) return kIrradiance;
  int n = NoTimeiSteps;
  if (!RowExists(n)) return kTooManySteps;
  TimeiTime[n] = v[0];
  TimeiQ[n][0] = v[1];
  TimeiQ[n][1] = v[2];
  TimeiH1[n] = v[3];
  TimeiH2[n] = v[4];
  if (j) TimeiTimeStep[n] = v[5];
  if (conc) {
    StoreConcentrations(r, n);
    Note(ConcentrationLetters, j ? 'J' : 'I');
  }
  if (wind)
    for (int k = 0; k < 3; ++k) TimeiWind[n][k] = r.wind[k];
  if (r.irradiance) TimeiIrradiance[n] = r.irr;
  GiveDischarges(1);
  TimeiStepFlag = j ? 1 : 0;
  return CountStep();
}

// The tail shared by M and N records: wind, M values, irradiance and the 1060 value.
int ReadMTail(Reader& r, double dt, bool wind) {
  if (wind && !ReadReals(r.f, r.wind, 3)) return kWind;
  if (dt < 0.0) return kWind;
  if (!ReadReals(r.f, r.mvalues, MValueCount())) return kMissingValue;
  if (r.irradiance && ScanChecked(r.f, kTimeiFile, " %lf", &r.irr) != 1) return kIrradiance;
  if (r.q1060 && ScanChecked(r.f, kTimeiFile, " %lf", &r.v1060) != 1) return kMissingLevelOr1060;
  return 0;
}

// An M or N record reads one M value per M data set of the control file (at most 20). A number
// after them, before the next record letter, is a value the record does not read: a
// concentration with no M data set to take it (all of them when the control file has none) was
// skipped as text, and the run went on without it and without a word.
void RefuseUnreadMValue(Reader& r) {
  const long pos = std::ftell(r.f);
  int c;
  while ((c = std::fgetc(r.f)) != EOF && std::isspace(c)) {
  }
  const long at = std::ftell(r.f) - 1;
  if (c != EOF && (std::isdigit(c) || c == '-' || c == '+' || c == '.')) {
    std::fseek(r.f, at, SEEK_SET);
    const std::string word = NextWord(r.f);
    RefuseRecord(kTimeiFile, LineOfPosition("timei", at),
                 "the %c record holds more numbers than it reads: %s after its %d M value%s, one per M data set of "
                 "the control file (%d there); a concentration needs the M data set of its group and size",
                 r.letter, word.c_str(), MValueCount(), MValueCount() == 1 ? "" : "s", MCount);
  }
  std::fseek(r.f, pos, SEEK_SET);
}

void StoreMTail(const Reader& r, int n, bool wind) {
  if (wind)
    for (int k = 0; k < 3; ++k) TimeiWind[n][k] = r.wind[k];
  for (int k = 0; k < MValueCount(); ++k) TimeiConc[n][k] = r.mvalues[k];
  if (r.irradiance) TimeiIrradiance[n] = r.irr;
  if (r.q1060) TimeiQ1060[n] = r.v1060;
}

int RecordM(Reader& r) {
  double t, dt;
  if (ScanChecked(r.f, kTimeiFile, "%lf %lf", &t, &dt) != 2 || t < 0.0) return kStepHeader;
  bool wind = WindInSeries();
  if (int code = ReadMTail(r, dt, wind)) return code;
  RefuseUnreadMValue(r);
  int m = r.mCount;
  if (!RowExists(m)) return kTooManySteps;
  TimeiTime[m] = t;
  TimeiTimeStep[m] = dt;
  StoreMTail(r, m, wind);
  MRecordsRead.push_back({t, std::vector<double>(r.mvalues, r.mvalues + MValueCount())});
  r.mCount = m + 1;
  if (NoTimeiSteps == 0) NoTimeiSteps = r.mCount;
  TimeiStepFlag = 1;
  return r.mCount > F81_1 ? kTooManySteps : 0;
}

int RecordN(Reader& r) {
  double t, dt;
  if (ScanChecked(r.f, kTimeiFile, "%lf %lf", &t, &dt) != 2 || t < 0.0) return kStepHeader;
  if (!TimeInOrder(t)) return TimeOrderFail(r, t);
  double q[kDischargeGroupsInSeries];
  if (!ReadReals(r.f, q, kDischargeGroupsInSeries)) return kMissingValue;
  double h2 = 0.0;
  bool withLevel = SeriesHoldsLevel();
  const long at = std::ftell(r.f);
  if (withLevel && ScanChecked(r.f, kTimeiFile, "%lf", &h2) != 1)
    return MissingLevel(r, at, "its time, its time step and 9 discharges", 2 + kDischargeGroupsInSeries);
  bool wind = WindInSeries();
  if (int code = ReadMTail(r, dt, wind)) return code;
  RefuseUnreadMValue(r);
  int n = NoTimeiSteps;
  if (!RowExists(n)) return kTooManySteps;
  TimeiTime[n] = t;
  TimeiTimeStep[n] = dt;
  for (int g = 1; g <= kDischargeGroupsInSeries; ++g) TimeiQ[n][g] = q[g - 1];
  if (withLevel) TimeiH2[n] = h2;
  StoreMTail(r, n, wind);
  GiveDischarges(kDischargeGroupsInSeries);
  TimeiStepFlag = 1;
  if (TransientRun()) TimeiSedimentInflow = 1;
  Note(DischargeLetters, 'N');
  Note(ConcentrationLetters, 'N');
  return CountStep();
}

// Letters of the "timeo" items: a to i, k, m to z, and Q.
bool TimeoLetterOk(char c) { return (c >= 'a' && c <= 'i') || c == 'k' || (c >= 'm' && c <= 'z') || c == 'Q'; }

int RecordO(Reader& r) {
  if (NoTimeoRecords >= kTimeoCapacity) return kO_TooMany;
  TimeoRecord rec{};
  if (ScanChecked(r.f, kTimeiFile, "%lf %d\n", &rec.time, &rec.count) != 2 || rec.count > kTimeoItems || rec.count < 0)
    return kO_Header;
  if (rec.time < 0.0) return kO_NegativeTime;
  if (NoTimeoRecords > 0 && rec.time < TimeoRecords[NoTimeoRecords - 1].time) return kO_TimeOrder;
  for (int k = 0; k < rec.count; ++k) {
    char letter = ' ';
    int value = 0;
    if (ScanChecked(r.f, kTimeiFile, "%c %d", &letter, &value) != 2 || value < 0) return kO_Item;
    if (!TimeoLetterOk(letter)) return kO_Letter;
    rec.letter[k] = letter;
    rec.value[k] = value;
    if (letter == 'h' || letter == 'z') {
      int second = 0;
      if (ScanChecked(r.f, kTimeiFile, "%d", &second) != 1 || second < 0) return kO_Item;
      rec.hzValue[k] = value;
      rec.hzSecond[k] = second;
    } else if (letter == 'c') {
      int s = -1;
      if (ScanChecked(r.f, kTimeiFile, "%d", &s) != 1 || s < 0 || s > NoSizes) return kO_SizeIndex;
      rec.index[k] = s;
    } else if (letter == 'q') {
      int q = -1;
      if (ScanChecked(r.f, kTimeiFile, "%d", &q) != 1 || q < 0 || q >= NoConstituents) return kO_Constituent;
      rec.index[k] = q;
    }
    ScanChecked(r.f, kTimeiFile, " ");
  }
  TimeoRecords[NoTimeoRecords++] = rec;
  return 0;
}

int RecordQ(Reader& r) {
  double t;
  if (ScanChecked(r.f, kTimeiFile, "%lf ", &t) != 1) return kQ_Time;
  int j = r.dCount;
  if (!RowExists(j)) return kTooManySteps;
  if (std::fabs(t - TimeiTime[j]) > kTimeTolerance) return kTimeMismatch;
  double q[kDischargeGroupsInSeries];
  if (!ReadReals(r.f, q, kDischargeGroupsInSeries)) return kQ_Missing;
  for (int g = 1; g <= kDischargeGroupsInSeries; ++g) TimeiQ[j][g] = q[g - 1];
  GiveDischarges(kDischargeGroupsInSeries);
  if (TransientRun()) TimeiSedimentInflow = 1;
  Note(DischargeLetters, 'Q');
  r.dCount = j + 1;
  return r.dCount > F81_1 ? kTooManySteps : 0;
}

// A line that starts with a letter of its own followed by a number is a record whose letter
// is none of the reader's: skipped, its step would be lost without a word. Other text (a note
// in words) is skipped as before.
// True when only blanks stand between the file position and the line end before it (a record
// read with "\n" in its format ends at the start of the next line).
bool AfterLineEnd(FILE* f) {
  const long pos = std::ftell(f);
  bool at = pos <= 0;
  for (long p = pos - 1; p >= 0 && pos - p <= 256; --p) {
    std::fseek(f, p, SEEK_SET);
    const int c = std::fgetc(f);
    if (c == '\n') {
      at = true;
      break;
    }
    if (c != ' ' && c != '\t' && c != '\r') break;
  }
  std::fseek(f, pos, SEEK_SET);
  return at;
}

void RefuseUnknownLetter(Reader& r, int c) {
  const long pos = std::ftell(r.f);
  const int next = std::fgetc(r.f);
  bool record = false;
  if (next == ' ' || next == '\t') {
    std::string w = NextWord(r.f);
    if (w.size() > 2 && w.front() == '\'') {
      w = w.substr(1, w.size() - 2);
      char* end = nullptr;
      std::strtod(w.c_str(), &end);
      record = end && *end == '\0';
    }
  }
  if (record)
    RefuseRecord(kTimeiFile, LineOfPosition("timei", pos - 1),
                 "'%c' starts a record of numbers and is no record letter: allowed A C D H I J M N O Q", c);
  std::fseek(r.f, pos, SEEK_SET);
}

int ReadRecord(Reader& r, int letter) {
  switch (letter) {
    case 'A': return RecordA(r);
    case 'C': return RecordC(r);
    case 'D': return RecordD(r);
    case 'H': return RecordH(r);
    case 'I': return RecordIJ(r, false);
    case 'J': return RecordIJ(r, true);
    case 'M': return RecordM(r);
    case 'N': return RecordN(r);
    case 'O': return RecordO(r);
    case 'Q': return RecordQ(r);
    default: return 0;
  }
}

// ---------------------------------------------------------------- set-up and reports

int InflowGroupsWithSurfaces() {
  int n = 0;
  for (int g = 1; g <= 9; ++g)
    if (DischargeGroups[g].inflow == 1 && DischargeGroups[g].surfaces > 0) ++n;
  return n;
}

bool AnyQCode(const int* codes, int count) {
  for (int k = 0; k < QCount && k < kQCapacity; ++k)
    for (int c = 0; c < count; ++c)
      if (QList[k].n == codes[c]) return true;
  return false;
}

bool TablesExist() { return TimeiCapacity > 0 && TimeiTime && TimeiQ && TimeiConc && TimeiWind; }

const char* Explanation(int code) {
  switch (code) {
    case 8: return "Have not read five floats on the I data set, or the time is negative\n";
    case 9: return "The times on the data set are not in increasing order\n";
    case 10: return "Not read enough numbers on the data set\n";
    case 11:
      return "Too many time steps given in the timei file. Use F 81 in the control file or increase its existing value";
    case 12: return "Have not read three wind parameters on the I data set\n";
    case 13: return "Have not read irradiance parameter on the I data set\n";
    case 15: return "The times on the I/J and D data sets are not the same\n";
    case 16: return "The timei file can only be read in a transient computation: use F 17 or F 33 with a time step\n";
    case 20: return "Not read enough concentration numbers on the C data set\n";
    case 30: return "Not read enough discharge numbers on the Q data set\n";
    case 63: return "Have not read time step on the Q data set\n";
    case 64: return "Have not read time step on the C data set\n";
    case 65: return "Have not read three numbers on the H data set\n";
    case 101: return "Not read enough sediment concentrations on the I data set\n";
    case 102: return "Have not read 9 discharges on the D data set\n";
    case 103: return "Not read enough sediment concentrations on the J data set\n";
    default: return nullptr;
  }
}

void ReportError(int code, const Reader& r) {
  const int groups = r.groups;
  // Where and what: the record's line and the value read, before the code and its lines.
  if (r.letter != 0 && r.start >= 0)
    Log("Error in file timei, line %ld: the %c record: %s\n", LineOfPosition("timei", r.start), r.letter,
        r.why.empty() ? "refused" : r.why.c_str());
  Log("Error in timei file: code %d\n", code);
  if (const char* text = Explanation(code)) Log("%s", text);
  if (code == kStepsWithoutDischarge)
    Log("The D and Q data sets give the discharges of the first %d of the %d time steps: the step at %lf seconds "
        "has none. Give every time step its D data set\n",
        r.dCount, NoTimeiSteps, TimeiTime[r.dCount]);
  if (code == kI_Conc || code == kJ_Conc)
    Log("The number of floats should be %d * %d (sediment sizes * number of inflow groups)\n", NoSizes, groups);
  if (code == kConcRowTooShort)
    Log("The concentrations of a time step do not fit: %d * %d (sediment sizes * number of inflow groups) is above %d\n",
        NoSizes, groups, kTimeiConcWidth - 1);
  char status[96];
  if (code == kTooManySteps)
    std::snprintf(status, sizeof status, "Error in 'timei': use F 81 or increase its value");
  else
    std::snprintf(status, sizeof status, "Error in 'timei' file: code %d ", code);
  SetStatusText(status);
  Log("Have read %d data sets from timei file: \n", NoTimeiSteps);
  for (int n = 0; n < NoTimeiSteps && RowExists(n); ++n) {
    Log("%lf ", TimeiTime[n]);
    for (int g = 1; g <= kDischargeGroupsInSeries; ++g) Log(" %lf", TimeiQ[n][g]);
    Log("\n");
  }
}

void WriteEcho() {
  FILE* out = std::fopen("timei.out", "w");
  if (!out) {
    Log("Error opening timei.out file\n\n");
    return;
  }
  std::fputs("Time q1 q2 q3 h1 h2 c0\n", out);
  int d = P10Option > 0 ? P10Option : 1;
  int sizes = NoSizes < kTimeiConcWidth - 1 ? NoSizes : kTimeiConcWidth - 1;
  for (int n = 0; n < NoTimeiSteps && RowExists(n); n += d) {
    double c0 = 0.0;
    for (int s = 1; s <= sizes; ++s) c0 += TimeiConc[n][s];
    std::fprintf(out, "%lf %lf %lf %lf %lf %lf %lf\n", TimeiTime[n], TimeiQ[n][1], TimeiQ[n][2], TimeiQ[n][3],
                 TimeiH1[n], TimeiH2[n], c0);
  }
  std::fclose(out);
}

}  // namespace

TimeiPoint TimeiPosition(double t) {
  const int n = NoTimeiSteps;
  if (!TimeiTime || n < 1) return {-1, -1, 0.0};
  if (n == 1) return {0, 0, 0.0};
  int i = n - 1;
  for (int k = 1; k <= n - 1; ++k)
    if (TimeiTime[k] > t) {
      i = k;
      break;
    }
  double w = (TimeiTime[i] - t) / (TimeiTime[i] - TimeiTime[i - 1] + 1e-20);
  // Before the first step time (and on the span of two steps of one time) the weight would
  // reach past the first step: it holds there.
  if (!(w > 0.0)) w = 0.0;
  if (w > 1.0) w = 1.0;
  return {i - 1, i, w};
}

bool TimeiGivesDischarge(int g) { return g >= 1 && g <= kDischargeGroupsInSeries && TimeiDischargeGiven[g]; }

double TimeiGroupDischarge(const TimeiPoint& p, int g) {
  if (p.i0 < 0 || !TimeiQ || !TimeiGivesDischarge(g)) return DischargeGroups[g].discharge;
  return 1000.0 * (p.w * TimeiQ[p.i0][g] + (1.0 - p.w) * TimeiQ[p.i1][g]);
}

void ResetTimeiState() {
  for (bool& given : TimeiDischargeGiven) given = false;
  NoTimeiSteps = 0;
  TimeiOutputCount = 0;
  TimeiStepFlag = 0;
  TimeiSedimentInflow = 0;
  ConcentrationLetters.clear();
  DischargeLetters.clear();
  MRecordsRead.clear();
  for (TimeoRecord& r : TimeoRecords) {
    r = TimeoRecord{};
    std::memset(r.letter, ' ', sizeof r.letter);
  }
  NoTimeoRecords = 0;
}

int ReadTimei() {
  static const int kIrradianceCodes[] = {42, 51, 132, 151, 152, 161, 162, 272, 281, 282, 6100};
  static const int k1060Codes[] = {1060};
  NoTimeiSteps = 0;
  NoTimeoRecords = 0;
  for (bool& given : TimeiDischargeGiven) given = false;
  MRecordsRead.clear();
  Reader r;
  r.groups = InflowGroupsWithSurfaces();
  r.irradiance = AnyQCode(kIrradianceCodes, sizeof kIrradianceCodes / sizeof kIrradianceCodes[0]);
  r.q1060 = AnyQCode(k1060Codes, 1);

  r.f = OpenOptional("timei", "r", 1);
  if (!r.f) {
    SetStatusText("have not used 'timei' file ");
  } else if (!TablesExist()) {
    // The tables are made only for transient runs; a steady run has nowhere to put a series.
    std::fclose(r.f);
    r.code = kSteadyRun;
  } else {
    int clear = NoSizes < kTimeiConcWidth - 1 ? NoSizes : kTimeiConcWidth - 1;
    for (int e = 0; e <= clear; ++e) TimeiConc[0][e] = 0.0;
    long budget = static_cast<long>(F81_1) * kLoopCharsPerStep;
    bool lineStart = true;
    for (long looked = 0; r.code == 0 && looked < budget; ++looked) {
      int c = std::fgetc(r.f);
      if (c == EOF || c == 255) break;
      if (c != 0 && std::strchr("ACDHIJMNOQ", c)) {
        r.letter = static_cast<char>(c);
        r.start = std::ftell(r.f) - 1;
        r.why.clear();
        r.code = ReadRecord(r, c);
        if (r.code != 0 && r.why.empty()) r.why = "stops at " + NextWord(r.f);
        lineStart = AfterLineEnd(r.f);
        continue;
      }
      if (c == '\n') lineStart = true;
      if (std::isspace(c)) continue;
      if (lineStart && std::isalpha(c)) RefuseUnknownLetter(r, c);
      lineStart = false;
    }
    std::fclose(r.f);
    if (r.code == 0 && NoTimeiSteps == 0 && NoTimeoRecords == 0)
      Log("Warning: the timei file holds no record: the run has no time series\n");
    // D and Q records give every group its discharge at their steps: a step after the last of
    // them would run its groups at whatever the table holds there.
    if (r.code == 0 && r.dCount > 0 && r.dCount < NoTimeiSteps) r.code = kStepsWithoutDischarge;
  }
  if (r.code > 0) ReportError(r.code, r);
  if (DebugLetter == 'D') WriteEcho();
  return r.code;
}

TimeiRecordKinds LookAtTimeiRecords() {
  TimeiRecordKinds kinds;
  FILE* f = std::fopen("timei", "r");
  if (!f) return kinds;
  auto note = [](std::string& letters, char c) {
    if (letters.find(c) == std::string::npos) letters += c;
  };
  // Words as the reader's formatted input sees them: a record letter stands alone and a number
  // follows it.
  std::string word, before;
  auto take = [&](const std::string& w) {
    if (before.size() == 1 && std::strchr("CDIJNQ", before[0])) {
      char* end = nullptr;
      std::strtod(w.c_str(), &end);
      if (end && end != w.c_str() && *end == '\0') {
        const char c = before[0];
        if (c == 'D' || c == 'Q' || c == 'N') note(kinds.discharges, c);
        if (c == 'N' || (FlagTSC > 0 && (c == 'I' || c == 'J' || c == 'C'))) note(kinds.concentrations, c);
      }
    }
    before = w;
  };
  for (int c; (c = std::fgetc(f)) != EOF;) {
    if (std::isspace(c)) {
      if (!word.empty()) take(word);
      word.clear();
    } else if (word.size() < 64) {
      word += static_cast<char>(c);
    }
  }
  if (!word.empty()) take(word);
  std::fclose(f);
  return kinds;
}

const char* TimeiConcentrationRecords() { return ConcentrationLetters.c_str(); }
const char* TimeiDischargeRecords() { return DischargeLetters.c_str(); }
const std::vector<TimeiMRecord>& TimeiMRecords() { return MRecordsRead; }
