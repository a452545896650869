// The steps of the control reader after its main loop: derived settings, thread set-up,
// refused combinations, the structured arrays, the title line, warnings, the size
// fractions, the second pass for the B data sets, the G 13 regions, the default box grid
// and the side files.
#include <omp.h>

#include <cmath>
#include <cstdio>

#include "control/control_table.h"
#include "control/kread.h"
#include "control/params.h"
#include "control/side_files.h"
#include "control/parallel_settings.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/scan.h"
#include "model/surface_options.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/slope_options.h"
#include "model/neighbour_options.h"

namespace {

// Refused combinations of data sets end the run as an error in the case's data.
constexpr int kRefusedCombination = 1;

// The data sets of a refused combination, what was read of each and the rule they break, for
// the line after the message ("F 296, F 206: read 1 4, rule broken: F 296 above 0 only with
// F 206 0").
RecordCheck Combination(std::string sets, std::vector<RecordCheck::Read> values, const std::string& rule) {
  RecordCheck c(std::move(sets), std::move(values));
  c.Rule(false, rule);
  return c;
}

[[noreturn]] void RefuseCombination(const RecordCheck& why, const char* first, const char* second = nullptr,
                                    const char* third = nullptr, int code = kRefusedCombination) {
  if (!third) why.Refuse(code, first, second);
  Log("%s", first);
  why.Refuse(code, second, third);
}

constexpr long kMaxGeodataRecords = 10000000;

// Without W 1 the water level and the vertical distribution come from the bed points of
// "geodata": the level 1 m above the highest point, ten equal steps from the lowest to the
// highest. A file without records changes nothing.
void LevelsFromGeodata() {
  FILE* f = OpenOptional("geodata", "r", -1);
  if (!f) return;
  double x, y, z;
  double zmin = 1e20, zmax = -1e20;
  long count = 0;
  const ScanSource src{"geodata", -1};
  while (count < kMaxGeodataRecords && ScanChecked(f, src, "E %lf %lf %lf\n", &x, &y, &z) == 3) {
    if (z < zmin) zmin = z;
    if (z > zmax) zmax = z;
    ++count;
  }
  std::fclose(f);
  if (count == 0) return;
  WaterLevel = zmax + 1.0;
  for (int k = 1; k <= 11; ++k) zdistrib[k] = (k - 1) * (zmax - zmin) / 10.0 + zmin;
}

// A "fracres" file stands in for the N data sets.
void FracresInPlaceOfN() {
  if (NCount != 0) return;
  char name[64];
  if (MPIBlocks != 0)
    std::snprintf(name, sizeof name, "fracres.mpi%d", MPIBlocks);
  else
    std::snprintf(name, sizeof name, "fracres");
  FILE* f = OpenOptional(name, "r", -1);
  if (!f) return;
  std::fclose(f);
  NCount = -1;
}

// Combinations of data sets that do not work together, found before the arrays exist.
void CheckCombinationsBeforeArrays() {
  // Without the second generator or the multi-neighbour one, F 64 alone chooses how the
  // columns are layered; a value that names no layering would build a grid without cells.
  const int a = GridAlgorithm;
  const bool layers = a <= 15 || (a >= 30 && a <= 33) || (a >= 35 && a <= 38) || a >= 100;
  if (!layers && F488Option <= 0 && !MultiNeighbourGrid()) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "Error in control file: F 64 %d selects no grid-generation algorithm (use 0 to 15, 30 to 33, "
                  "35 to 38 or 100 to 500)\n\n",
                  a);
    RefuseCombination(RecordCheck("F 64", {a}).Rule(false, "without F 488 and F 137 only 0 to 15, 30 to 33, 35 to 38 or "
                                                           "100 to 500"),
                      line);
  }
  // The refined block of F 130 is layered by the default column layers and by the level planes
  // (F 64 0, 1, 30, 31, which honour the columns it takes over); the other algorithms neither
  // give it its water level nor leave the coarse columns under it empty, so the grid would come
  // out coarse everywhere, as if F 130 were not given.
  const bool buildsRefinedBlock = a == 0 || a == 1 || a == 30 || a == 31 || a == 8 || a == 11 || a == 13 ||
                                  a == 38 || (a >= 100 && a <= 500);
  if (F130_1 > 0 && !buildsRefinedBlock && F488Option <= 0 && !MultiNeighbourGrid()) {
    char line[300];
    std::snprintf(line, sizeof line,
                  "Error in control file: F 64 %d does not build the refined block of F 130 (the columns under it "
                  "would stay coarse); use F 64 8, 11, 13, 38 or 100 to 500, or F 64 0 or 30 with the levels of G 3\n\n",
                  a);
    RefuseCombination(Combination("F 130, F 64", {F130_1, a},
                                  "F 130 only with F 64 0, 1, 8, 11, 13, 30, 31, 38 or 100 to 500"),
                      line);
  }
  // Neither the second generator nor the multi-neighbour columns build the refined block: the
  // second generator never adds it (the grid came out coarse everywhere with exit 0), and the
  // multi-neighbour columns give it no water level while the coarse columns under it lose
  // theirs (every column along its edge faced a wall).
  if (F130_1 > 0 && (F488Option > 0 || MultiNeighbourGrid())) {
    char line[300];
    std::snprintf(line, sizeof line,
                  "Error in control file: %s does not build the refined block of F 130; use F 64 8, 11, 13, 38 or "
                  "100 to 500, or F 64 0 or 30 with the levels of G 3, without %s\n\n",
                  F488Option > 0 ? "F 488 (the second grid generator)" : "F 137 (the multi-neighbour columns)",
                  F488Option > 0 ? "F 488" : "F 137");
    RefuseCombination(F488Option > 0 ? Combination("F 130, F 488", {F130_1, F488Option}, "F 130 only with F 488 0")
                                     : Combination("F 130, F 137", {F130_1, F137Option}, "F 130 only with F 137 0"),
                      line);
  }
  // The depth-averaged drivers iterate the column block, which covers the main block's columns
  // only: the refined block's cells never moved, and every section through it carried a small
  // part of the inflow (or face fluxes short of it) while the run reported convergence.
  if (F130_1 > 0 && (Hydrostatic == 1 || Hydrostatic == 3)) {
    char line[300];
    std::snprintf(line, sizeof line,
                  "Error in control file: F 68 %d computes the flow on the depth-averaged column block, which does "
                  "not cover the refined block of F 130; leave out F 130, or use the 3D driver (F 68 0) with it\n\n",
                  Hydrostatic);
    RefuseCombination(Combination("F 130, F 68", {F130_1, Hydrostatic}, "F 130 not with F 68 1 or 3"), line);
  }
  if (F493_1 == 5 && F488Option == 0)
    RefuseCombination(Combination("F 493, F 488", {F493_1, F488Option}, "F 493 5 only with F 488 above 0"),
                      "Error in control file: F 493 5 is only used with F 488 > 0\n\n");
  if (F493_1 == 0 && F488Option > 0) Log("Warning!! F 488 has only been tested with F 493 5.\n\n");
  if (NCount == 0 && FlagTSC > 0 && NoSizes > 1)
    RefuseCombination(Combination("F 37, G 1, N", {FlagTSC, NoSizes, 0},
                                  "F 37 above 0 with more than one size needs N data sets (read 0) or a fracres file"),
                      "For sediment computations (F 37) it is necessary to specify N data sets\n",
                      "in the control file, or use a 'fracres' file with an 'O' in the F 2 data set\n");
  if (F7CorrectFlag && NoThreads > 0)
    RefuseCombination(Combination("F 206, F 7", {NoThreads, "E"}, "F 7 E only with F 206 0"),
                      "The combination F 206 > 0 and F 7 E will give inconsistent results in the\n",
                      "pressure-correction function\n\n");
  if (FreeSurfaceOption == 9 && F323_1 != 1)
    Log("Using F 36 9 in the control file should only be done in combination with F 323 1\n\n");
  if (MultigridOption > 0 && FreeSurfaceOption >= 13 && FreeSurfaceOption <= 19 && F357_1 != -1)
    RefuseCombination(Combination("F 168, F 36, F 357", {MultigridOption, FreeSurfaceOption, F357_1},
                                  "F 168 above 0 with F 36 13 to 19 only with F 357 -1"),
                      "The combination of values on the F 168 and F 36 data sets in the control file \n",
                      "will not work. It is recommended to set the F 168 data set to zero when using \n",
                      "your choise of F 36 data set.\n\n");
  if (F296_1 > 0 && NoThreads != 0)
    RefuseCombination(Combination("F 296, F 206", {F296_1, NoThreads}, "F 296 above 0 only with F 206 0"),
                      "Error in control file: F 296 data set only works for F 206 0\n\n");
  if (F419_1 > 0 && (NoThreads > 0 || F328Option > 0))
    RefuseCombination(Combination("F 419, F 206, F 328", {F419_1, NoThreads, F328Option},
                                  "F 419 above 0 only with F 206 0 and F 328 0"),
                      "Error in control file: F 419 data set only works with F 206 = 0 and F 328 = 0\n\n");
  if (F104_1 > 0 && NoThreads > 0)
    RefuseCombination(Combination("F 104, F 206", {F104_1, NoThreads}, "F 104 above 0 only with F 206 0"),
                      "Error in control file: F 104 data set only works with F 206 = 0\n\n");
  if (F316Option > 0 && NoThreads > 0)
    RefuseCombination(Combination("F 316, F 206", {F316Option, NoThreads}, "F 316 above 0 only with F 206 0"),
                      "Error in control file: F 316 only works with F 206 = 0\n\n");
  if (F373Option > 0 && (NoThreads == 0 || F328Option > 0))
    RefuseCombination(Combination("F 373, F 206, F 328", {F373Option, NoThreads, F328Option},
                                  "F 373 above 0 only with F 206 above 0 and F 328 0"),
                      "Error in control file: F 373 data set will only work with F 206 > 0 and F 328 = 0\n\n");
  // The fast water solver fills only the arrays of the coupled five-variable sweeps: any
  // setting under which the dispatcher would pick a single-variable solver for its coupled
  // solve would solve arrays the driver never fills.
  if (F170Option > 1)
    RefuseCombination(RecordCheck("F 170", {F170Option}).Value(1, AtMost(1)),
                      "Error in control file: F 170 above 1 is not a water-flow driver; use F 170 1\n\n");
  if (F170Option == 1) {
    if (NoThreads > 0)
      RefuseCombination(Combination("F 170, F 206", {F170Option, NoThreads}, "F 170 1 only with F 206 0"),
                        "Error in control file: F 170 1 does not work with F 206 > 0\n\n");
    if (F164_1 > 20)
      RefuseCombination(Combination("F 170, F 164", {F170Option, F164_1}, "F 170 1 only with F 164 at most 20"),
                        "Error in control file: F 170 1 does not work with F 164 > 20\n\n");
    if (OpenMPOptions[8] == 1)
      RefuseCombination(Combination("F 170, G 50", {F170Option, OpenMPOptions[8]},
                                    "F 170 1 not with a ninth G 50 value of 1"),
                        "Error in control file: F 170 1 does not work with a ninth G 50 value of 1\n\n");
    if (SlideOption > 0)
      RefuseCombination(Combination("F 170, F 236", {F170Option, SlideOption}, "F 170 1 only with F 236 0"),
                        "Error in control file: F 170 1 does not work with F 236 > 0\n\n");
    // The fast driver moves the surface only by the level methods of the free-surface driver;
    // the surface cells and the column-change levels it never calls, so the levels stayed
    // where they started while the run ended as if it had a free surface.
    if (F328Option != 1 && (SurfaceCellMethod() || SurfaceMethodIs(kColumnChangeLevels))) {
      char line[300];
      std::snprintf(line, sizeof line,
                    "Error in control file: F 170 1 (the fast coupled driver) does not run the water-surface method "
                    "of F 36 %d, so the levels would stay where they start; use F 36 2 to 10, 21 or 30 with F 170 1, "
                    "or leave out F 170 for F 36 %d\n\n",
                    FreeSurfaceOption, FreeSurfaceOption);
      RefuseCombination(Combination("F 170, F 36, F 328", {F170Option, FreeSurfaceOption, F328Option},
                                    "F 170 1 only with F 36 2 to 10, 21 or 30, or with F 328 1"),
                        line);
    }
  }
  // The per-size solver of all six sides has no second-order form: it would leave the
  // concentrations unsolved.
  if (F63_1 == 1 && FlagTSC == 3 && SizeSlopeTerms())
    RefuseCombination(Combination("F 63, F 37, F 78", {F63_1, FlagTSC, F78Option},
                                  "F 63 1 not with F 37 3 and F 78 5 to 9 together"),
                      "Error in control file: F 63 1 (second-order sediment equations) does not work with F 37 3 and F 78 5 "
                      "to 9\n\n");
  // The second-order form is solved on the coefficients of one size (F 37 1 or 2 with one
  // size). With several sizes, or with the per-size equations of F 37 3, the solver reads
  // central coefficients and sources no one has set: two sizes in a reservoir lost all their
  // sediment, and one size under F 37 3 made 7.6 % of its feed in ten steps.
  if (EquationScheme[7] == 1 && FlagTSC > 0 && (NoSizes > 1 || FlagTSC == 3))
    RefuseCombination(Combination("F 63, F 37, G 1", {F63_1, FlagTSC, NoSizes},
                                  "F 63 1 with F 37 above 0 only with one size (G 1) and F 37 1 or 2"),
                      "Error in control file: F 63 1 (second-order sediment equations) works with one sediment size and "
                      "F 37 1 or 2 only\n\n");
  if (F202Option > 0 && F174Option1 != 0)
    RefuseCombination(Combination("F 202, F 174", {F202Option, F174Option1}, "F 202 above 0 only with F 174 0"),
                      "Error in control file: F 202 and (F 174 1st integer != 0) must not be used together\n\n");
}

// Checks and reports once the arrays exist and the title is written.
void CheckCombinationsAfterArrays() {
  if (FlagTSC > 0 && GridAlgorithm == 0) {
    RefuseCombination(Combination("F 37, F 64", {FlagTSC, GridAlgorithm}, "F 37 above 0 only with F 64 above 0"),
                      "Error in control file: When the F 37 data set is used, the F 64 data set must also be given\n",
                      "Often F 64 11 is used in combination with F 37\n", nullptr, -1);
  }
  if (BedChangeAlgorithm > 0 && (F205_1 > 0 || F266_1 > 0 || F144Option > 0))
    Log("Warning: possible problem in control file: combination of the F 255 data with one of the F 144, F 205 or "
        "F 266 data sets\n");
  // Options the chosen bed-level update never applies, each named on a line of its own.
  if (F266_1 == 1 && BedChangeAlgorithm >= 1 && BedChangeAlgorithm <= 5)
    Log("Warning: F 266 (bank failure) has no effect with F 255 %d\n", BedChangeAlgorithm);
  if (F144Option > 0 && (BedChangeAlgorithm == 4 || BedChangeAlgorithm == 5))
    Log("Warning: F 144 (slope smoothing) has no effect with F 255 %d: the next step takes the bed from the layer "
        "stacks again\n",
        BedChangeAlgorithm);
  if (BedChangeAlgorithm == 0 && FlagTSC == 3)
    RefuseCombination(Combination("F 255, F 37", {BedChangeAlgorithm, FlagTSC}, "F 37 3 only with F 255 above 0"),
                      "Error: Use F 255 5 data set with F 37 3\n", nullptr, nullptr, -1);
  // The multi-neighbour columns take each column's bed change from the mass balance of its bottom
  // cell, which only the coupling of F 37 1 solves: under F 37 2 and 3 that balance holds other
  // coefficients, and the bed changed by what the suspension never gave (a straight banked
  // channel, 30 steps: one size under F 37 2 deposited 11.5 kg of the 9.5 kg fed, three sizes
  // without feed 0.45 kg of size 3 where the suspension gave 0.003 kg; F 37 3 0.22 kg).
  if (MultiNeighbourGrid() && (FlagTSC == 2 || FlagTSC == 3))
    RefuseCombination(Combination("F 137, F 37", {F137Option, FlagTSC}, "F 137 above 0 only with F 37 0 or 1"),
                      "Error in control file: F 137 (the multi-neighbour columns) takes each column's bed change from "
                      "the mass balance of its bottom cell, which only F 37 1 solves\n",
                      "Use F 37 1 with F 137, or leave out F 137\n", nullptr, -1);
  if (F202Option > 0 && F524Option > 0)
    RefuseCombination(Combination("F 202, F 524", {F202Option, F524Option}, "F 202 and F 524 not both above 0"),
                      "Error: Both F 524 and F 202 are used in the control file. Only one can be used\n\n", nullptr,
                      nullptr, -1);
  if (std::fabs(F14_1) > 1e-20) Log("Warning: using artificial viscosity of %e\n", F14_1);
  if (F23_1 > 1e-10) Log("Using accellertated deposition routine\n");
  // The tracer stones get their arrays, but no task of a run moves them: say so, once.
  if (F424_1 > 0)
    Log("F 424 allocates the tracer stones, but no task of this program moves them: \"tracer\" is not read and "
        "\"traceres\" is not written\n");
}

// The fractions of grain-size distribution 0 must add up to 1 when N data sets were given.
void CheckSizeFractions() {
  if (NCount <= 0) return;
  double sum = 0.0;
  for (int s = 1; s <= NoSizes && s < kNSizes; ++s) sum += NFractions[0][s];
  if (std::fabs(sum - 1.0) > 1e-4) {
    Log("Error, N - data sets : Sum of fractions = %e\n", sum);
    char second[64];
    std::snprintf(second, sizeof second, "Number of N data sets read: %d\n\n", NCount);
    RecordCheck("N", {sum})
        .Names({"sum of the fractions of sizes 1 to " + std::to_string(NoSizes)})
        .Value(1, Range(1.0 - 1e-4, 1.0 + 1e-4))
        .Refuse(-4, second);
  }
}

constexpr int kSecondPassBudget = 10000;

// Passes over up to n characters of the letters of F 2, F 7 or the title, but not beyond
// their line: the first pass read them up to the line end, and the data set on the next
// line (a G 24 with its letters) must be seen for what it is.
void SkipChars(FILE* f, int n) {
  for (int k = 0; k < n; ++k) {
    const int c = std::fgetc(f);
    if (c == EOF || c == '\n') return;
  }
}

// One B data set: an index window of the final grid, kind 0 the whole grid.
void ReadBDataSet(FILE* f) {
  BRecord r{};
  // A B that is not followed by a number starts no data set (a word in a comment).
  if (std::fscanf(f, " %d", &r.kind) != 1) return;
  if (std::fscanf(f, " %d", &r.i1) == 1 && std::fscanf(f, " %d", &r.i2) == 1 && std::fscanf(f, " %d", &r.j1) == 1)
    std::fscanf(f, " %d", &r.j2);
  if (r.kind == 0) {
    r.i1 = 2;
    r.i2 = inumber;
    r.j1 = 2;
    r.j2 = jnumber;
  }
  bool ok = r.kind >= 0 && r.kind <= 19 && r.i1 <= inumber && r.i2 >= 2 && r.j1 <= jnumber && r.j2 >= 2 &&
            r.j1 <= r.j2 && r.i1 <= r.i2;
  // The list holds kBCapacity records; one more is refused like a faulty one.
  if (!ok || BRecordIndex + 1 >= kBCapacity) {
    RecordCheck c("B", {r.kind, r.i1, r.i2, r.j1, r.j2});
    c.Value(1, Range(0, 19))
        .Value(2, AtMost(inumber), "inumber, G 1")
        .Value(3, AtLeast(2))
        .Value(4, AtMost(jnumber), "jnumber, G 1")
        .Value(5, AtLeast(2))
        .Rule(r.i1 <= r.i2, "2nd <= 3rd")
        .Rule(r.j1 <= r.j2, "4th <= 5th")
        .Room(BRecordIndex + 2, kBCapacity - 1);
    c.Refuse(1, "Input error for B in control");
  }
  BRecords[++BRecordIndex] = r;
}

// G 24 entries as the first pass reads them: the count, then per variable its letter (the
// first character that is not a blank among the next ten), a code after Z, level and size.
void SkipG24Entries(FILE* f) {
  int n = 0;
  if (std::fscanf(f, "%d", &n) != 1) return;
  for (int k = 1; k <= n && k < kG24Capacity; ++k) {
    int letter = ' ';
    for (int t = 0; t < 10; ++t) {
      const int c = std::fgetc(f);
      if (c == EOF) return;
      if (c != ' ') {
        letter = c;
        break;
      }
    }
    int v;
    if (letter == 'Z' && std::fscanf(f, "%d", &v) != 1) return;
    if (std::fscanf(f, "%d", &v) != 1 || std::fscanf(f, "%d", &v) != 1) return;
  }
}

// One word after blanks and line ends (a Q code 0 name).
void SkipWord(FILE* f) {
  int c;
  do c = std::fgetc(f);
  while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f');
  while (c != EOF && !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')) c = std::fgetc(f);
  if (c != EOF) std::ungetc(c, f);
}

// The values of the data sets that hold letters or words are passed over as the first pass
// read them, so that a B among them is not taken for a B data set: the letters of F 2 and
// F 7 (ten characters), the letters of F 1, F 10, P 4 and P 7, the variables of G 24 and the
// names of Q 0. Other data sets hold numbers only.
void SkipTextValues(FILE* f, int key) {
  int number = 0;
  if (std::fscanf(f, "%d", &number) != 1) return;
  char letter;
  if (key == 'F' && (number == 2 || number == 7))
    SkipChars(f, 10);
  else if ((key == 'F' && (number == 1 || number == 10)) || (key == 'P' && (number == 4 || number == 7)))
    (void)std::fscanf(f, " %c", &letter);
  else if (key == 'G' && number == 24)
    SkipG24Entries(f);
  else if (key == 'Q' && number == 0 && std::fscanf(f, "%d", &number) == 1)
    SkipWord(f);
}

// The B data sets are read in a second pass over "control", once every other data set
// (G 1 above all) is known.
void ReadBDataSets() {
  BRecordIndex = -1;
  FILE* f = std::fopen("control", "r");
  if (!f) {
    SetStatusText("cannot open file 'control' ");
    EndProcess(-3);
  }
  for (int budget = kSecondPassBudget; budget > 0; --budget) {
    int c = std::fgetc(f);
    if (c == EOF || c == 255) break;
    if (c == 'F' || c == 'G' || c == 'P' || c == 'Q') {
      SkipTextValues(f, c);
    } else if (c == 'T') {
      SkipChars(f, 30);
    } else if (c == 'B') {
      ReadBDataSet(f);
    }
  }
  std::fclose(f);
}

// Marks the columns inside the G 13 regions. The records were checked against the final
// grid, and the loops stay inside the tables as they were made.
void MarkRegions() {
  for (int n = 1; n <= NoOutblocks; ++n) {
    const OutblockRecord& r = G13Records[n];
    for (int i = r.i1; i <= r.i2 && i < StructRows; ++i)
      for (int j = r.j1; j <= r.j2 && j < StructCols; ++j) RegionFlag[i][j] = 1;
  }
}

// A box of unit spacing in plan with the water level of W 1 on top, standing until a grid
// is read or generated. The lowest movable bed lies 10 m below the bed.
void DefaultBoxGrid() {
  int imax = inumber + 1 < StructRows ? inumber + 1 : StructRows - 1;
  int jmax = jnumber + 1 < StructCols ? jnumber + 1 : StructCols - 1;
  int kmax = znumber + 1 < StructLevels ? znumber : StructLevels - 2;
  // One vertical level has no height to divide: the column is a single level at 0.
  double step = znumber > 1 ? WaterLevel / (znumber - 1) : 0.0;
  for (int i = 1; i <= imax; ++i) {
    for (int j = 1; j <= jmax; ++j) {
      xcoord[i][j] = i;
      ycoord[i][j] = j;
      for (int k = 1; k <= kmax; ++k) zval[i][j][k] = (k - 1) * step;
      zval[i][j][kmax + 1] = zval[i][j][kmax];
      Surfaces[3][i][j] = zval[i][j][1] - 10.0;
    }
  }
  if (F370_3 > inumber)
    Log("Error in control file: index on F 370 data set larger than number of cross-sections on W 1 data set\n");
  if (SlideOption > 0 && SurfacesPlanes > 6)
    for (int i = 1; i <= imax; ++i)
      for (int j = 1; j <= jmax; ++j) Surfaces[6][i][j] = 0.0;
}

}  // namespace

void ReadControlSideFiles() { ReadSideFiles(); }

void FinishControlReading() {
  // Records read before a later G 1 must still fit the final grid.
  RecheckGridRecords();

  // Derived settings.
  if (F400_1 > 0 && NoConstituents < NoSizes + 1) NoConstituents = NoSizes + 1;
  if (!W1ReadFlag) LevelsFromGeodata();
  Log("TurbulenceModel = %d (F 24)\n", TurbulenceModel);

  // Threads: without F 206 the parallel runtime runs one thread, without dynamic teams.
  ApplyParallelSettings();
  Log("Number of threads: %d (F 206)\n", NoThreads);

  FracresInPlaceOfN();
  CheckCombinationsBeforeArrays();

  if (AllocateStructuredArrays() != 0) {
    Log("Could not allocate enough memory");
    EndProcess(-3);
  }
  Log("%s\n\n", GetTitle().c_str());

  CheckCombinationsAfterArrays();
  CheckSizeFractions();
  ReadBDataSets();
  MarkRegions();
  DefaultBoxGrid();

  // The time-series output requests start empty with every reading; they belong to the
  // time-series reader, which resets them with the side files.
  ReadControlSideFiles();
}
