#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "model/log.h"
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
constexpr long kMaxCharacters = 300000;
constexpr double kNoValue = 1e20;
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
    const int got = want == 2 ? ScanChecked(f, src, "%lf %lf", &a, &b) : ScanChecked(f, src, "%lf %lf %lf", &a, &b, &c);
    if (got != want) {
      if (AtEndOfRecords(f, src, got, want)) RefuseRecord(src, LineOfPosition("interpol", std::ftell(f)),
                                                          "the file ends inside the record of point %d", n + 1);
      break;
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
