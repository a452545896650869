// Writers of control files and the grid-change reader.
//
// A written control file reads back into the values it was written from: the text data
// sets (title, task letters, option letters) are written as the reader stores them, up to
// the character that ended their reading, and followed by a line end, so a second write of
// the read-back values gives the same file.
#include "control/control_writers.h"
#include "control/control_table.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "control/kread.h"
#include "control/params.h"
#include "model/arrays.h"
#include "model/file_write.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"

namespace {

bool Outside(double v, double lo, double hi) { return v < lo || v > hi; }

// Text of a real that reads back to the same double: the six-decimal form the control file
// has always used where that is exact, otherwise the shortest %g form that is (a time step
// of 1e-7 or a residual of 1e-8 would otherwise be written as 0.000000).
std::string RealText(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lf", x);
  if (std::strtod(buf, nullptr) == x) return buf;
  for (int digits = 7; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, x);
    if (std::strtod(buf, nullptr) == x) break;
  }
  return buf;
}

// fprintf for the control writers: every %lf is written by RealText; every other directive
// is handed to fprintf as it stands.
void ControlPrintf(FILE* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  for (const char* p = format; *p;) {
    if (*p != '%') {
      std::fputc(*p++, out);
      continue;
    }
    if (p[1] == '%') {
      std::fputc('%', out);
      p += 2;
      continue;
    }
    // One directive: flags, width, precision, length, conversion.
    std::string spec = "%";
    ++p;
    while (*p && std::strchr("-+ #0123456789.", *p)) spec += *p++;
    bool is_long = false;
    while (*p == 'l' || *p == 'h') {
      is_long = is_long || *p == 'l';
      spec += *p++;
    }
    const char c = *p ? *p++ : 0;
    spec += c;
    switch (c) {
      case 'f':
      case 'e':
      case 'g':
        if (spec == "%lf")
          std::fputs(RealText(va_arg(args, double)).c_str(), out);
        else
          std::fprintf(out, spec.c_str(), va_arg(args, double));
        break;
      case 'd':
      case 'i':
      case 'u':
      case 'x':
        if (is_long)
          std::fprintf(out, spec.c_str(), va_arg(args, long));
        else
          std::fprintf(out, spec.c_str(), va_arg(args, int));
        break;
      case 'c':
        std::fprintf(out, spec.c_str(), va_arg(args, int));
        break;
      case 's':
        std::fprintf(out, spec.c_str(), va_arg(args, const char*));
        break;
      default:
        break;
    }
  }
  va_end(args);
}

// Default inner iterations of the suspended-sediment solvers (F 4): no line for it.
constexpr int kF4Iterations = 50;

// A text data set that was never read keeps the zero bytes of the program start; it gets
// no line, so reading the file back keeps them too.
bool TextRead(const char* text) { return text[0] != '\0'; }

// Characters of a text data set as the reader stored them, up to the first one that is
// not printable (the one that ended the reading: it is written as the line end).
std::string StoredText(const char* text, int n) {
  std::string s;
  for (int k = 0; k < n && IsPrintableChar(static_cast<unsigned char>(text[k])); ++k) s += text[k];
  return s;
}

// The title as the reader stored it, without the blank that took the place of the
// character ending its reading; the line end written after it ends the next reading.
void WriteTitleLine(FILE* out) {
  if (Title[1] == '\0') return;  // no title was read: the reader's zeros stay
  std::string title = GetTitle();
  if (!title.empty() && title.back() == ' ') title.pop_back();
  ControlPrintf(out, "T%s\n", title.c_str());
}

// The level distribution as the reader sets it without G 3 (levels 1 to 11 from 0 to 1).
bool LevelsAreDefault() {
  for (int k = 0; k <= znumber && k < kZdistribSize; ++k)
    if (zdistrib[k] != (k >= 1 && k <= 11 ? 0.1 * (k - 1) : 0.0)) return false;
  return true;
}

// G 3 reads back only levels that do not fall.
bool LevelsReadable() {
  for (int k = 2; k <= znumber && k < kZdistribSize; ++k)
    if (zdistrib[k] < zdistrib[k - 1]) return false;
  return true;
}

// P 3 reads back only values inside the grid and the sizes.
bool P3Readable() {
  return P3_1 > 0 && P3Option2 >= 0 && P3Option2 <= jnumber + 1 && P3Option3 >= 1 && P3Option3 <= znumber + 1 &&
         P3_4 >= 0 && P3_4 <= NoSizes;
}

void WriteLevels(FILE* out, const char* tail) {
  std::fputs("G 3", out);
  for (int k = 1; k <= znumber && k < kZdistribSize; ++k) ControlPrintf(out, " %lf", zdistrib[k]);
  std::fputs(tail, out);
}

void WriteW2(FILE* out) {
  int n = W2Count < kW2Capacity ? W2Count : kW2Capacity;
  ControlPrintf(out, "W 2 %d", n);
  for (int k = 1; k <= n; ++k) ControlPrintf(out, " %d", W2List[k]);
  std::fputs("\n", out);
}

void WriteFDataSets(FILE* out) {
  if (DebugLetter == 'C' || DebugLetter == 'D') ControlPrintf(out, "F 1 %c\n", DebugLetter);
  if (TextRead(TaskLetters)) ControlPrintf(out, "F 2%s\n", StoredText(TaskLetters, 20).c_str());
  if (Outside(F4_1, 0.499, 0.501) || F4_2 != kF4Iterations || Outside(F4_3, 0.0099, 0.0101))
    ControlPrintf(out, "F 4 %lf %d %lf    morphology data\n", F4_1, F4_2, F4_3);
  if (Outside(F6_1, 0.0149, 0.0151) || Outside(F6_2, 1.49, 1.51) || Outside(F6_3, 0.29, 0.31))
    ControlPrintf(out, "F 6 %lf %lf %lf\n", F6_1, F6_2, F6_3);
  if (TextRead(F7Text + 1)) ControlPrintf(out, "F 7%s\n", StoredText(F7Text + 1, 8).c_str());
  if (Outside(F8_1, 0.09, 0.11)) ControlPrintf(out, "F 8 %lf\n", F8_1);
  if (Outside(F9_1, 0.99, 1.01)) ControlPrintf(out, "F 9 %lf\n", F9_1);
  if (SedimentFormula != 'R') ControlPrintf(out, "F 10 %c   sediment formula\n", SedimentFormula);
  // The critical Shields parameter is used as its absolute value (default -0.047).
  if (Outside(SedimentDensity, 2.64, 2.66) || Outside(std::fabs(CriticalShields), 0.046, 0.048))
    ControlPrintf(out, "F 11 %lf %lf\n", SedimentDensity, CriticalShields);
  if (Outside(F12_1, 0.99, 1.01)) ControlPrintf(out, "F 12 %lf\n", F12_1);
  ControlPrintf(out, "F 16 %lf   roughness in meters\n", Roughness);
  if (TimeStep > 1e-10) ControlPrintf(out, "F 17 %lf time step in seconds\n", TimeStep);
  if (Outside(RhieChowRelax, 0.99, 1.01)) ControlPrintf(out, "F 21 %lf rhiechow relaxation\n", RhieChowRelax);
  if (F23_1 > 0.0) ControlPrintf(out, "F 23 %lf %lf accellerated deposition\n", F23_1, F23_2);
  if (F7PFlag == 1) ControlPrintf(out, "F 25 %lf %lf %lf %lf %d\n", F22_1, F22_2, F25_3, F25_4, F25_5);
  if (Outside(SolidFraction, 0.499, 0.501)) ControlPrintf(out, "F 26 %lf\n", SolidFraction);
  if (F27_1 == 1) std::fputs("F 27 1\n", out);
  if (F30_1 != 0 || F30_2 != 0 || F30_3 != 0 || F30_4 != 0 || F30_5 != 0 || F30_6 != 0)
    ControlPrintf(out, "F 30 %d %d %d %d %d %d\n", F30_1, F30_2, F30_3, F30_4, F30_5, F30_6);
  if (TimeStep > 1e-20) ControlPrintf(out, "F 33 %lf %d\n", TimeStep, NoInnerIter);
  if (FreeSurfaceOption != 0) ControlPrintf(out, "F 36 %d free surface option\n", FreeSurfaceOption);
  if (FlagTSC != 0) ControlPrintf(out, "F 37 %d transient sediment computation\n", FlagTSC);
  // Values without which the lines below would not read back: sizes given finest first
  // (F 260) and a reference cell beyond the default capacities (F 65).
  if (F260_1 != 0) ControlPrintf(out, "F 260 %d\n", F260_1);
  if (MaxCeller != 50000 || MaxFlater != 80000 || MaxPoints != 50000 || F65Limit4 != 10000 || F65Limit5 != 1000)
    ControlPrintf(out, "F 65 %d %d %d %d %d\n", MaxCeller, MaxFlater, MaxPoints, F65Limit4, F65Limit5);
}

void WriteGDataSets(FILE* out) {
  ControlPrintf(out, "G 1 %d %d %d %d    grid and array sizes\n", inumber, jnumber, znumber, NoSizes);
  // Levels the reader would set by itself need no line; levels that fall cannot be read.
  if ((G3Given || !LevelsAreDefault()) && LevelsReadable()) WriteLevels(out, "  vertical grid distribution\n");
  if (RefCellNo > 0 || RefGroup > 0)
    ControlPrintf(out, "G 6 %d %d %d %lf %lf free surface parameters\n", RefCellNo, RefCellNo2, RefGroup, RefRelax,
                 RefResidual);
  for (int n = 1; n <= G7Count && n <= kG7Capacity; ++n) {
    const G7Record& r = G7Records[n];
    ControlPrintf(out, "G 7 %d %d %d %d %d %d %d %d %lf %lf %lf %lf\n", r.ivalue[0], r.ivalue[1], r.ivalue[2],
                 r.ivalue[3], r.ivalue[4], r.ivalue[5], r.ivalue[6], r.ivalue[7], r.rvalue[0], r.rvalue[1],
                 r.rvalue[2], r.rvalue[3]);
  }
  for (int n = 1; n <= G18Count && n <= kG18Capacity; ++n) {
    const G18Record& r = G18Records[n];
    ControlPrintf(out, "G 18 %lf %lf %lf %lf %lf %lf\n", r.u, r.v, r.w, r.pressure, r.k, r.epsilon);
  }
  int sizes = NoSizes < 50 ? NoSizes : 50;
  for (int n = 1; n <= G12Count && n <= kG12Capacity; ++n) {
    const G12Record& r = G12Records[n];
    ControlPrintf(out, "G 12 %d", r.first);
    for (int s = 1; s <= sizes; ++s) ControlPrintf(out, " %lf", r.value[s]);
    std::fputs("\n", out);
  }
  for (int n = 1; n <= NoOutblocks && n <= kOutblockCapacity; ++n) {
    const OutblockRecord& r = G13Records[n];
    ControlPrintf(out, "G 13 %d %d %d %d %d %d %d\n", r.kind, r.i1, r.i2, r.j1, r.j2, r.k1, r.k2);
  }
}

void WriteOtherDataSets(FILE* out) {
  ControlPrintf(out, "P 2 %lf %lf %lf %lf %lf\n", P2_1, P2_2, P2_3, P2_4, P2_5);
  if (P3Readable()) ControlPrintf(out, "P 3 %d %d %d %d \n", P3_1, P3Option2, P3Option3, P3_4);
  int sizes = NoSizes < kSizeTable - 1 ? NoSizes : kSizeTable - 1;
  for (int s = 1; s <= sizes; ++s)
    if (SedimentSize[s] > 1e-9) ControlPrintf(out, "S %d %lf %lf\n", s, SedimentSize[s], FallVelocity[s]);
  for (int s = 1; s <= sizes; ++s)
    if (SedimentSize[s] > 1e-9) ControlPrintf(out, "I %d %lf\n", s, ITable[s]);
  // A sediment computation with several sizes needs its grain-size distribution.
  if (NCount > 0)
    for (int s = 1; s <= sizes && s < kNSizes - 1; ++s) ControlPrintf(out, "N 0 %d %lf\n", s, NFractions[0][s]);
  ControlPrintf(out, "W 1 %lf %lf %lf\n", Strickler, W1_2, WaterLevel);
  WriteW2(out);
  for (int n = 1; n <= MWallNo && n <= kMWallCapacity; ++n) {
    const MWallRecord& r = MWall[n];
    ControlPrintf(out, "W 4 %d %d %d %d %d %d %d\n", r.dir, r.posneg, r.node, r.min1, r.max1, r.min2, r.max2);
  }
  for (int n = 1; n <= NoMovePointCount && n <= kNoMovePointCapacity; ++n)
    ControlPrintf(out, "W 6 %d %d\n", NoMovePointsI[n], NoMovePointsJ[n]);
  for (int n = 1; n <= W7Count && n <= kW7Capacity; ++n) {
    const W7Record& r = W7Records[n];
    ControlPrintf(out, "W 7 %d %d %d %lf %lf\n", r.type, r.i, r.j, r.value1, r.value2);
  }
  ControlPrintf(out, "K 1 %d %d\n", iterGlobalMax, K1Option2);
  ControlPrintf(out, "K 2 %d %d\n", K2_1, K2Option2);
  std::fputs("K 3 ", out);
  for (int e = 1; e <= 6; ++e) ControlPrintf(out, "%lf ", Relaxation[e]);
  std::fputs("\n", out);
  const int* tables[] = {K4, K5, EquationScheme};
  for (int t = 0; t < 3; ++t) {
    ControlPrintf(out, "K %d ", 4 + t);
    for (int e = 1; e <= 6; ++e) ControlPrintf(out, "%d ", tables[t][e]);
    std::fputs("\n", out);
  }
}

}  // namespace

int WriteControlNew() {
  // A control file is read back: written whole, every write checked at the close.
  std::string temp;
  FILE* out = OpenWhole("control.new", &temp);
  if (!out) {
    SetStatusText("cannot open file 'control.new' ");
    EndProcess(-4);
  }
  WriteTitleLine(out);
  WriteFDataSets(out);
  WriteGDataSets(out);
  WriteOtherDataSets(out);
  CloseOrExit(out, "control.new", temp);
  return 0;
}

int WriteMinimalControl() {
  // A single level has no height to spread: it stays at the bed.
  for (int s = 1; s <= znumber && s < kZdistribSize; ++s)
    zdistrib[s] = znumber > 1 ? (s - 1) * 100.0 / (znumber - 1) : 0.0;
  W2Count = 3;
  W2List[1] = 1;
  W2List[2] = inumber / 2;
  W2List[3] = inumber;
  std::string temp;
  FILE* out = OpenWhole("control", &temp);
  if (!out) {
    SetStatusText("cannot open file 'control' ");
    EndProcess(-4);
  }
  WriteTitleLine(out);
  ControlPrintf(out, "G 1 %d %d %d %d     grid and array sizes\n", inumber, jnumber, znumber, NoSizes);
  WriteLevels(out, "      vertical grid distribution\n");
  ControlPrintf(out, "W 1 %lf %lf %lf\n", Strickler, W1_2, WaterLevel);
  WriteW2(out);
  ControlPrintf(out, "K 1 %d %d\n", 40000, 60000);
  std::fputs("K 2 0 1\n", out);
  CloseOrExit(out, "control", temp);
  return 0;
}

// ---------------------------------------------------------------- gridchange

namespace {

constexpr int kGridchangeLevels = 28;  // levels a Z data set may give

[[noreturn]] void ZError(FILE* control, const RecordCheck& why) {
  std::fclose(control);
  why.Refuse(1, "Input error for Z in control");
}

// A Z data set: the levels of the water columns in the rectangle i1..i2, j1..j2 become
// bed + (surface - bed) x z / 100, with z in percent of the depth from the bed.
void ReadZ(FILE* control) {
  int i1 = 0, i2 = 0, j1 = 0, j2 = 0;
  int got = std::fscanf(control, "%d %d %d %d", &i1, &i2, &j1, &j2);
  RecordCheck window("Z", {i1, i2, j1, j2}, got < 0 ? 0 : got);
  for (int p = 1; p <= 4; ++p) window.Converted(p);
  window.Value(1, AtLeast(2))
      .Value(2, AtMost(inumber), "inumber, G 1")
      .Value(3, AtLeast(2))
      .Value(4, AtMost(jnumber), "jnumber, G 1")
      .Rule(i1 <= i2, "1st <= 2nd")
      .Rule(j1 <= j2, "3rd <= 4th");
  if (!window.Ok()) ZError(control, window);
  if (znumber > kGridchangeLevels) {
    std::fclose(control);
    RecordCheck("Z", {}).Room(znumber, kGridchangeLevels, "levels (znumber, G 1)").Refuse(2, "Increase array size in tefna2, line 388\n");
  }
  // The grid points and levels must exist in the structured tables.
  if (!zval || i2 >= StructRows || j2 >= StructCols || znumber >= StructLevels)
    ZError(control, RecordCheck("Z", {i1, i2, j1, j2}).Rule(false, "the grid of G 1 exists and holds the window"));
  double z[kGridchangeLevels + 1] = {0.0};
  for (int m = 1; m <= znumber; ++m) {
    const std::string level = "level " + std::to_string(m);
    if (std::fscanf(control, "%lf", &z[m]) != 1)
      ZError(control, RecordCheck("Z", {z[m]}, 0).Names({level}).Converted(1));
    RecordCheck c("Z", {z[m]});
    c.Names({level}).Value(1, Range(0, 100), "percent of the depth");
    if (z[m] < z[m - 1]) {
      char below[64];
      std::snprintf(below, sizeof below, "%s at least the level below it (%g)", level.c_str(), z[m - 1]);
      c.Rule(false, below);
    }
    if (!c.Ok()) ZError(control, c);
  }
  if (std::fabs(z[znumber] - 100.0) > 1e-5)
    ZError(control, RecordCheck("Z", {z[znumber]}).Names({"level " + std::to_string(znumber)})
                        .Value(1, Range(100 - 1e-5, 100 + 1e-5), "the top level is the surface"));
  for (int i = i1; i <= i2; ++i) {
    for (int j = j1; j <= j2; ++j) {
      double bed = zval[i][j][1];
      double surface = zval[i][j][znumber];
      for (int m = 1; m <= znumber; ++m) zval[i][j][m] = bed + (surface - bed) * z[m] * 0.01;
    }
  }
}

// P 3: the section, line, level and size shown by the views; indexes of the grid, checked
// as the control reader checks them.
void ReadP(FILE* control) {
  int number = 0;
  if (std::fscanf(control, " %d ", &number) != 1 || number != 3) return;
  int v[4] = {0, 0, 0, 0};
  int got = std::fscanf(control, "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]);
  RecordCheck c("P 3", {v[0], v[1], v[2], v[3]}, got < 0 ? 0 : got);
  for (int p = 1; p <= 4; ++p) c.Converted(p);
  c.Value(1, Above(0))
      .Value(2, Range(0, jnumber + 1), "jnumber + 1, G 1")
      .Value(3, Range(1, znumber + 1), "znumber + 1, G 1")
      .Value(4, Range(0, NoSizes), "the sizes of G 1");
  if (!c.Ok()) {
    std::fclose(control);
    c.Refuse(1, "Input error for P 3 in control");
  }
  P3_1 = v[0];
  P3Option2 = v[1];
  P3Option3 = v[2];
  P3_4 = v[3];
}

}  // namespace

void gridchange() {
  FILE* control = std::fopen("control", "r");
  if (!control) {
    SetStatusText(" cannot open file 'control'");
    EndProcess(-3);
  }
  SetRoutineText(" Gridchange  ");
  if (!LogTry(" In gridchange \n\n")) {
    std::fclose(control);
    SetStatusText("cannot open file 'boogie' ");
    EndProcess(-3);
  }
  for (;;) {
    int c = std::fgetc(control);
    if (c == EOF) break;
    if (c == 'Z')
      ReadZ(control);
    else if (c == 'P')
      ReadP(control);
  }
  std::fclose(control);
  Log(" End of gridchange \n\n");
  SetStatusText(" After gridchange  ");
}
