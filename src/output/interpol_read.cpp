#include <cmath>
#include <cstdio>

#include "model/log.h"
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
  FILE* f = std::fopen("interpol", "r");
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
    const int got = want == 2 ? std::fscanf(f, "%lf %lf", &a, &b) : std::fscanf(f, "%lf %lf %lf", &a, &b, &c);
    if (got != want) break;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) {
      Log("interpol: the record of point %d holds a value that is not a finite number; reading ends there\n", n + 1);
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
  Log("Have read %d M/N data sets from the interpol file\n", n);
}
