#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "control/params.h"
#include "model/log.h"
#include "model/run_start.h"
#include "model/scan.h"
#include "output/interpol.h"

int NoInterpolPoints = -1;
double InterpolX[kMaxInterpolPoints];
double InterpolY[kMaxInterpolPoints];
double InterpolValue[kMaxInterpolPoints];
double InterpolTime[kMaxInterpolPoints];
int InterpolBreak[kMaxInterpolPoints];
int InterpolPending[kMaxInterpolPoints];
int InterpolCell[kMaxInterpolPoints];
int NoMeasuredPoints = 0;
double MeasuredSum = 0.0;
double BedChangeDeviationSum = 0.0;
int BedChangeComparisons = 0;

namespace {
const RunStartReset kFreshRun([] {
  NoInterpolPoints = -1;
  for (double* a : {InterpolX, InterpolY, InterpolValue, InterpolTime}) std::fill(a, a + kMaxInterpolPoints, 0.0);
  for (int* a : {InterpolBreak, InterpolPending, InterpolCell}) std::fill(a, a + kMaxInterpolPoints, 0);
  NoMeasuredPoints = 0;
  MeasuredSum = BedChangeDeviationSum = 0.0;
  BedChangeComparisons = 0;
});
}  // namespace

namespace {
constexpr long kMaxCharacters = 300000;
constexpr double kNoValue = 1e20;

bool IsRecordLetter(int ch) { return ch == 'M' || ch == 'N' || ch == 'T' || ch == 'C'; }

// The word that starts at the next character that is not white space (at most 40 characters,
// shown printable), and the position where it starts; an empty word at the end of the file.
std::string NextWord(FILE* f, long* at) {
  int ch;
  while ((ch = std::fgetc(f)) != EOF && std::isspace(ch)) {
  }
  *at = ch == EOF ? std::ftell(f) : std::ftell(f) - 1;
  std::string word;
  for (; ch != EOF && !std::isspace(ch) && word.size() < 40; ch = std::fgetc(f))
    word += static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126 ? '?' : static_cast<char>(ch);
  return word;
}

// A record of `want` values after its letter (at `start`) that converted `got`: cut short (the
// next record's letter, a line end or the end of the file follows) or holding a word that is
// no number. Names the record's line, or the line of the word.
[[noreturn]] void RefuseCutRecord(FILE* f, const ScanSource& src, char letter, long start, int got, int want) {
  const int values = got < 0 ? 0 : got;
  // The word where the conversion stopped: on the record's own line it is a word that is no
  // number; on a later line (or none) the record was cut short. The formatted read may have
  // taken the first letter of a word it hoped was "nan" or "inf", so lines are compared, not
  // letters.
  long at = 0;
  const std::string word = NextWord(f, &at);
  const long line = LineOfPosition(src.file, start);
  if (word.empty() || LineOfPosition(src.file, at) > line)
    RefuseRecord(src, line, "the %c record ends after %d of its %d values", letter, values, want);
  RefuseRecord(src, line, "%s is not a number (value %d of the %c record)", word.c_str(), values + 1, letter);
}

// After the last value of a record its line ends, or the next record's letter follows: a
// value more ("M 10 2 7", an N record whose letter turned M) is no text between records.
void RequireRecordEnd(FILE* f, const ScanSource& src, char letter, int want) {
  int ch;
  while ((ch = std::fgetc(f)) == ' ' || ch == '\t' || ch == '\r') {
  }
  if (ch == EOF || ch == '\n' || IsRecordLetter(ch)) {
    if (ch != EOF) std::ungetc(ch, f);
    return;
  }
  std::ungetc(ch, f);
  long at = 0;
  const std::string word = NextWord(f, &at);
  RefuseRecord(src, LineOfPosition(src.file, at), "the %c record runs on into '%s' after its %d values", letter,
               word.c_str(), want);
}
}  // namespace

void ReadInterpolPoints() {
  FILE* f = OpenOptional("interpol", "r", 1);
  if (!f) {
    Log("Warning: Have not been able to open interpol file\n\n");
    NoInterpolPoints = -2;
    return;
  }
  int n = 0;
  NoMeasuredPoints = 0;
  MeasuredSum = 0.0;
  bool full = false;
  for (long chars = 0; chars < kMaxCharacters; ++chars) {
    const int ch = std::fgetc(f);
    if (ch == EOF) break;
    if (ch != 'M' && ch != 'N' && ch != 'T' && ch != 'C') continue;
    if (ch == 'C') {
      if (n > 0) InterpolBreak[n - 1] = 1;
      continue;
    }
    if (n >= kMaxInterpolPoints) {
      full = true;
      break;
    }
    double a = 0.0, b = 0.0, c = 0.0;
    const int want = ch == 'M' ? 2 : 3;
    // A record cut short, not converting or not finite is refused with its line.
    const ScanSource src{"interpol", 1};
    const long start = std::ftell(f) - 1;
    const int got = want == 2 ? ScanChecked(f, src, "%lf %lf", &a, &b) : ScanChecked(f, src, "%lf %lf %lf", &a, &b, &c);
    if (got != want) RefuseCutRecord(f, src, static_cast<char>(ch), start, got, want);
    RequireRecordEnd(f, src, static_cast<char>(ch), want);
    // An output point beyond a million kilometres, a measured value or a time beyond 1e12, is a
    // damaged number (1e308): a point no grid reaches, a time no run reaches.
    {
      const double x = ch == 'T' ? b : a, y = ch == 'T' ? c : b;
      const char* bad = !(std::fabs(x) <= 1e9) ? "x" : !(std::fabs(y) <= 1e9) ? "y" : nullptr;
      double value = !(std::fabs(x) <= 1e9) ? x : y;
      if (!bad && ch == 'N' && !(std::fabs(c) <= 1e9)) {
        bad = "measured value";
        value = c;
      }
      if (!bad && ch == 'T' && !(std::fabs(a) <= 1e12)) {
        bad = "time";
        value = a;
      }
      if (bad)
        RefuseRecord(src, LineOfPosition(src.file, start), "the %s %g of the %c record lies beyond %g", bad, value,
                     static_cast<char>(ch), std::strcmp(bad, "time") == 0 ? 1e12 : 1e9);
    }
    InterpolValue[n] = kNoValue;
    InterpolTime[n] = 0.0;
    InterpolBreak[n] = 0;
    InterpolPending[n] = 0;
    InterpolCell[n] = 0;
    if (ch == 'T') {
      InterpolTime[n] = a;
      InterpolX[n] = b;
      InterpolY[n] = c;
      InterpolPending[n] = 1;
    } else {
      InterpolX[n] = a;
      InterpolY[n] = b;
      if (ch == 'N') {
        InterpolValue[n] = c;
        ++NoMeasuredPoints;
        MeasuredSum += c < 0 ? -c : c;
      }
    }
    ++n;
  }
  std::fclose(f);
  if (full) Log("interpol: only the first %d points are read\n", kMaxInterpolPoints);
  NoInterpolPoints = n;
  // F 309 asked for the points: a file without one is said, not passed over.
  if (n == 0) Log("Warning: the interpol file holds no M, N or T record: no point is interpolated\n");
  Log("Have read %d M/N data sets from the interpol file\n", n);
}

void ReadInterpolPointsIfAsked() {
  if (NoInterpolPoints != -1) return;
  const int m = OutputFlags[10];
  const int rf = ResultFormat;
  // The conditions of the results writer for "interres" and its variants, and of the sediment
  // loop for the bed-layer profiles.
  const bool series = (m >= 1 && m <= 99) || F309_1 > 0 || (rf >= 1 && rf <= 6);
  const bool profiles = rf == 30 || m == 130;
  if (series || profiles) ReadInterpolPoints();
}
