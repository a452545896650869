// Task letter R: the bed restart file "bedres" and the result file "result" or "resultb"
// restored onto the grid in memory.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <string>
#include <vector>
#include <cmath>
#include <cstdio>
#include <memory>
#include <cstring>

#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/discharge_groups.h"
#include "grid/metric.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/previous_fields.h"
#include "model/blocks.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/scan.h"
#include "model/sediment_options.h"
#include "model/shared_values.h"
#include "model/surface_state.h"
#include "model/turbulence_options.h"
#include "morphology/bed_change_variants.h"
#include "output/file_names.h"
#include "output/output.h"
#include "output/restart_readers.h"

namespace {

// The same for a value of a text line: the file, its line and the value.
[[noreturn]] void OutOfRangeAt(const ScanSource& src, long start, const char* what, long value, long lo, long hi) {
  SetStatusText(Format(" Error reading %s file ", src.file).c_str());
  RefuseRecord(src, LineOfPosition(src.file, start), "%s = %ld is outside %ld .. %ld", what, value, lo, hi);
}

// The binary restart holds each array whole, elements 0 .. n: a file that ends early or holds
// a value that is not finite restores nothing of that array's meaning.
bool ReadArray(FILE* f, double* a, int n, int capacity) {
  if (!a) return false;
  const size_t want = static_cast<size_t>(std::min(n + 1, capacity));
  if (std::fread(a, sizeof(double), want, f) != want) return false;
  for (size_t k = 0; k < want; ++k)
    if (!std::isfinite(a[k])) return false;
  return true;
}

// With the layered bed (F 37 3) and more than two layers the bed-cell lines are read with F 134
// layers each; a file written with another count (a flow run writes two) runs short.
void StackLayoutHint() {
  Log("With F 37 3 and F 134 %d every bed-cell line of 'bedres' is read with %d layers of %d values each (thickness "
      "and fractions, top layer first); a file written with another number of layers, as a flow run writes two, "
      "does not fit F 134 %d\n",
      NoLayers, NoLayers, NoSizes + 1, NoLayers);
}

// A bed-cell line must end where its values end. With the layer stacks read with F 134 layers a
// line that runs on is most often a file written with another number of layers: the reader is
// told so before the line is refused.
void RequireBedCellLineEnd(FILE* f, const ScanSource& src, int values, long start, bool layers_hint) {
  if (layers_hint) {
    int ch;
    while ((ch = std::getc(f)) == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f') {
    }
    const bool ends = ch == '\n' || ch == EOF;
    if (ch != EOF) std::ungetc(ch, f);
    if (!ends) StackLayoutHint();
  }
  RequireLineEnd(f, src, "bed-cell line", values, start);
}

// The bed layers of a bed-cell line of "bedres" and the options that write that many.
std::string LayerOptions(int layers) {
  if (layers == 2) return "2 layers, as F 37 1 or 2, F 37 3 with F 134 2 or a flow run write them";
  if (layers > 2) return Format("%d layers, as F 37 3 with F 134 %d writes them", layers, layers);
  return Format("%d layer%s", layers, layers == 1 ? "" : "s");
}

// The first bed-cell line holds the layers the file was written with: 5 values, then each
// layer's thickness and fractions. A file of another layer count than the run reads (F 37 2
// restarted under F 37 3 with F 134 4, or F 134 4 under F 134 2) was refused as a line cut short
// or run on, naming neither count nor the options: it is refused with both.
void RefuseOtherLayerCount(FILE* f, const ScanSource& src, int layers) {
  const long start = std::ftell(f);
  if (start < 0) return;
  // The line may begin after the end of the line before it.
  int ch;
  while ((ch = std::getc(f)) == '\n' || ch == ' ' || ch == '\t' || ch == '\r') {
  }
  std::string line;
  while (ch != EOF && ch != '\n') {
    line += static_cast<char>(ch);
    ch = std::getc(f);
  }
  std::fseek(f, start, SEEK_SET);
  int words = 0;
  bool in = false;
  for (const char c : line) {
    const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    if (!space && !in) ++words;
    in = !space;
  }
  const int per = NoSizes + 1, read = words - 5;
  if (read <= 0 || read % per != 0 || read / per == layers) return;
  const std::string written = LayerOptions(read / per);
  if (layers > 2) StackLayoutHint();
  Log("The bed-cell lines of '%s' hold each layer's thickness and %d fractions after their 5 values; restart with "
      "the F 37 and F 134 of the run that wrote the file\n",
      src.file, NoSizes);
  RefuseRecord(src, LineOfPosition(src.file, start + 1),
               "the bed-cell line holds %d values: %s; this run (F 37 %d%s) reads %d layer%s (%d values)", words,
               written.c_str(), FlagTSC, FlagTSC == 3 ? Format(", F 134 %d", NoLayers).c_str() : "", layers,
               layers == 1 ? "" : "s", 5 + layers * per);
}

// Closes the file being read and ends the run: it ended inside a record the restart needs.
[[noreturn]] void EndsInside(FILE* f, const char* name, const char* record, int at, bool layers_hint = false) {
  std::fclose(f);
  Log("Error in the '%s' file: the file ends inside the %s (at %d)\n", name, record, at);
  if (layers_hint) StackLayoutHint();
  SetStatusText(Format(" Error reading %s file ", name).c_str());
  EndProcess(-1);
}

// The iteration in the title line of a "bedres" or "result" file ("..., iter = %d"); -1 when
// the line carries none.
int IterationOfTitle(const std::string& line) {
  const size_t at = line.rfind("iter = ");
  int iter = -1;
  if (at == std::string::npos || std::sscanf(line.c_str() + at + 7, "%d", &iter) != 1) return -1;
  return iter;
}

int BedresIteration = -1;  // of the "bedres" just read
int ResultIteration = -1;  // of the "result" just read

// The simulated time in the first line of a "result" file ("<title> %lf seconds"); -1 when
// the line carries none.
double TimeOfTitle(const std::string& line) {
  const size_t at = line.rfind(" seconds");
  if (at == std::string::npos) return -1.0;
  size_t start = line.find_last_of(" \t", at - 1);
  start = start == std::string::npos ? 0 : start + 1;
  char* end = nullptr;
  const std::string number = line.substr(start, at - start);
  const double t = std::strtod(number.c_str(), &end);
  if (end == number.c_str() || *end != 0 || !std::isfinite(t)) return -1.0;
  return t;
}

double ResultTime = -1.0;  // of the "result" just read
int ResultPressure = -1;   // what the "result" just read names of its pressure (SurfacePressureOfLine)
int ResultLevelRule = -1;  // and the level rule it names

// The level the layer stacks of the bed-cell lines of "bedres" give grid point (i, j) under F 255 4
// and 5: the mean of the levels of the columns around it, (i, j), (i+1, j), (i, j+1) and
// (i+1, j+1), weighed by their plan areas, each column's level the mean of its corners' lowest
// movable level plus the thicknesses of every layer the file gave it (an emptied layer has none).
bool BedresStackLevel(int i, int j, int layers, double* level) {
  double sum = 0.0, area = 0.0;
  for (int di = 0; di <= 1; ++di)
    for (int dj = 0; dj <= 1; ++dj) {
      const int ci = i + di, cj = j + dj;
      if (ci < 1 || cj < 1 || ci >= StructRows || cj >= StructCols) continue;
      const int b = BedCellOf[ci][cj];
      if (b < 1 || b > NoBedCells || !(Barea[b] > 0.0)) continue;
      double t = 0.0;
      for (int l = 0; l < layers && l < LayerRows; ++l) t += BSedDistrib[l][0][b];
      const double low = 0.25 * (Surfaces[3][ci][cj] + Surfaces[3][ci - 1][cj] + Surfaces[3][ci - 1][cj - 1] +
                                 Surfaces[3][ci][cj - 1]);
      sum += Barea[b] * (low + t);
      area += Barea[b];
    }
  if (!(area > 0.0)) return false;
  *level = sum / area;
  return true;
}

// A grid rebuilt from the levels of "bedres" that is not the grid the file (or its "result")
// was written with: a level that is not the one the file was written with builds another grid
// (a wet point raised by 0.1 m by hand moved two points of the grid, and the result was refused
// as a file of another grid, with advice about F 112 and unstruc files; a wet point lowered by
// 0.1 m below its bottom cell was refused at the first bed-cell line whose bottom cell the new
// grid lacked). What a run leaves in "bedres" keeps every point at the start bed plus its
// accumulated bed movement (plane 1), but for the first moves of the stack rules F 255 4 and 5
// and the outflow edge rules, which stay within millimetres to centimetres: the point that stands
// farthest from it is refused with its line, as the level the grid does not fit; `same_levels` is
// called where every level stands there (within the written digits).
template <class F>
[[noreturn]] void RefuseFarthestLevel(F&& same_levels) {
  const size_t n = BedresPointPosition.size();
  // A bed change that holds the grid (F 255 2, F 68 2) leaves every point at its start bed, one
  // that moves it at its start bed plus the accumulated movement: the files may be of either
  // (a restart across them), and the reference is the one fewer points stand off.
  int off[2] = {0, 0};
  bool moved = false;
  for (size_t k = 0; k < n; ++k) {
    if (BedresPointPosition[k] < 0) continue;
    const int i = static_cast<int>(k / StructCols), j = static_cast<int>(k % StructCols);
    moved = moved || Surfaces[1][i][j] != 0.0;
    for (int r = 0; r < 2; ++r)
      off[r] += std::fabs(zval[i][j][1] - Surfaces[0][i][j] - (r == 0 ? Surfaces[1][i][j] : 0.0)) > 1e-6;
  }
  const bool held = off[1] < off[0] || (off[1] == off[0] && !morphology::GridBedMoves());
  double gap = 0.0;
  const size_t worst = morphology::FarthestFromStartBed(held, [](int, int, double) { return true; }, &gap);
  // Under F 255 4 and 5 the grid of a sediment run is the mean of the layer stacks around each
  // point, and the bed-cell lines of the same file hold those stacks. The first step of that run
  // took points off the start bed plus the accumulated movement without the plane (0.21 m at
  // the top of a bank on a banked reach), so the point farthest from there is most often not the
  // one changed (a point raised by 0.1 m by hand was refused with the line of a bank point 0.21 m
  // off): the point farthest from its stacks is, but for the edge points an outflow edge rule
  // sets apart from them, which are looked at only where every other point stands at its stacks.
  size_t off_stacks = n;
  double stack_gap = 0.0, stack_level = 0.0;
  const int layers = BlayerTop && NoLayers > 2 && LayeredMorphology() ? NoLayers : 2;
  if ((BedChangeAlgorithm == 4 || BedChangeAlgorithm == 5) && SedimentComputed() && moved && BSedDistrib && BedCellOf &&
      Barea && SurfacesPlanes > 3 && n == static_cast<size_t>(StructRows) * StructCols)
    for (const bool edge_band : {false, true}) {
      if (off_stacks < n && std::fabs(stack_gap) > 1e-6) break;
      for (size_t k = 0; k < n; ++k) {
        const int i = static_cast<int>(k / StructCols), j = static_cast<int>(k % StructCols);
        double level;
        if (BedresPointPosition[k] < 0 || i > StructRows - 2 || j > StructCols - 2 ||
            OutflowEdgeBandPoint(i, j) != edge_band || !BedresStackLevel(i, j, layers, &level))
          continue;
        const double d = zval[i][j][1] - level;
        if (off_stacks == n || std::fabs(d) > std::fabs(stack_gap)) {
          off_stacks = k;
          stack_gap = d;
          stack_level = level;
        }
      }
    }
  const std::string file = BedresPointFile;
  SetStatusText(Format(" Error reading %s file ", file.c_str()).c_str());
  if (worst == n || std::fabs(gap) <= 1e-6) same_levels();
  if (off_stacks < n && std::fabs(stack_gap) > 1e-6) {
    const int i = static_cast<int>(off_stacks / StructCols), j = static_cast<int>(off_stacks % StructCols);
    RefuseRecord(ScanSource{file.c_str(), -1}, LineOfPosition(file.c_str(), BedresPointPosition[off_stacks]),
                 "the bed level %.6f m of point (%d, %d) stands %.4f m %s the %.6f m the layer stacks of its bed-cell "
                 "lines give (F 255 %d), the most of any point: a level changed since the file was written (by hand?)",
                 zval[i][j][1], i, j, std::fabs(stack_gap), stack_gap > 0.0 ? "above" : "below", stack_level,
                 BedChangeAlgorithm);
  }
  const int i = static_cast<int>(worst / StructCols), j = static_cast<int>(worst % StructCols);
  const long line = LineOfPosition(file.c_str(), BedresPointPosition[worst]);
  if (held)
    RefuseRecord(ScanSource{file.c_str(), -1}, line,
                 "the bed level %.6f m of point (%d, %d) stands %.4f m %s its start bed (%.6f m, where a bed change "
                 "that holds the grid leaves every point), the most of any point: a level changed since the file was "
                 "written (by hand?)",
                 zval[i][j][1], i, j, std::fabs(gap), gap > 0.0 ? "above" : "below", Surfaces[0][i][j]);
  RefuseRecord(ScanSource{file.c_str(), -1}, line,
               "the bed level %.6f m of point (%d, %d) stands %.4f m %s its start bed plus accumulated bed movement "
               "(%.6f + %.6f m), the most of any point: a level changed since the file was written (by hand?)",
               zval[i][j][1], i, j, std::fabs(gap), gap > 0.0 ? "above" : "below", Surfaces[0][i][j],
               Surfaces[1][i][j]);
}

// "bedres" gave the levels of its points, with their start bed and accumulated movement.
bool LevelsToJudge() {
  return !BedresPointFile.empty() && !BedresPointPosition.empty() && Surfaces && SurfacesPlanes >= 2;
}

void RefuseBedresOfOtherGrid(const char* result, const int* counts) {
  if (!LevelsToJudge()) return;
  const std::string file = BedresPointFile;
  const char* const kNames[3] = {"points", "cells", "surfaces"};
  const int grid[3] = {NoPoints, NoCellsGrid, NoSurfacesGrid};
  std::string counted;
  for (int k = 0; k < 3; ++k)
    if (counts[k] != grid[k])
      counted += Format("%s%d %s where '%s' holds %d", counted.empty() ? "" : ", ", grid[k], kNames[k], result,
                        counts[k]);
  if (counted.empty()) counted = Format("other block connections than '%s'", result);
  Log("Error in file %s: the grid rebuilt from its levels holds %s: it is not the grid '%s' was written with\n",
      file.c_str(), counted.c_str(), result);
  // Within the written digits everywhere: the levels are as a run left them, and the two files
  // are of two grids (written at two times, or of two cases).
  RefuseFarthestLevel([&] {
    RefuseRecord(ScanSource{file.c_str(), -1}, 2,
                 "every level stands where a run leaves it: '%s' and '%s' are not of one grid (written at two times, "
                 "or of two cases)",
                 file.c_str(), result);
  });
}

}  // namespace

void RebuildGridFromLevels() {
  Unstructure();
  metric();
  BedMake();
  // The discharge groups were found on the grid built before from "koosurf": the levels of
  // "bedres" give other cells and faces (a steady surface written before it converged: 1 751
  // faces on the grid of "koosurf", 1 741 on the restored one), and the flow would take its
  // inflow and outflow through face numbers of the grid that is gone.
  FindGroupFacesAgain();
  StopWhenAGroupLostItsFaces();
}

// No level of a bed, nor a roughness or a bed form, lies a hundred kilometres off.
constexpr double kLargestLevel = 1e5;

void ReadBedres(FILE* f, const char* name, void (*rebuild)()) {
  // The title line carries the iteration the file was written at.
  std::string title;
  int ch;
  while ((ch = std::fgetc(f)) != EOF && ch != '\n') title += static_cast<char>(ch);
  BedresIteration = IterationOfTitle(title);
  // Grid levels restored from here rebuild the whole grid: a number that is not finite or
  // does not fit ends the run (-1) before any of it is used.
  const ScanSource src{name, -1};
  char letter = 0;
  int fi = 0, fj = 0, fk = 0, fs = 0, fb = 0, fc = 0;
  double depth = 0.0;
  const bool empty = title.empty() && ch == EOF;
  const long start = empty ? 0 : RecordStart(f);
  const int got = empty ? 0 : ScanChecked(f, src, " %c %d %d %d %d %d %lf %d", &letter, &fi, &fj, &fk, &fs, &fb, &depth, &fc);
  if (got < 5 || fi != inumber || fj != jnumber || fk != znumber || fs != NoSizes) {
    // A file without its size line says so, rather than report the sizes it never gave.
    if (empty)
      Log("Error in file %s: the file is empty (no title line, no size line)\n", name);
    else if (got < 5 && std::feof(f) && got <= 0)
      Log("Error in file %s, line 2: the file ends after its title line, without the size line\n", name);
    else if (got < 5)
      Log("Error in file %s, line %ld: the size line ends after %d of its values (a letter, then the grid lines in i, "
          "j and k and the number of sizes)\n",
          name, LineOfPosition(name, start), got < 0 ? 0 : got);
    Log("Error in reading bedres file: array size is not correct\n");
    if (fi != inumber) Log("Number of bedres grid lines in i direction is %d, and in control file %d.\n", fi, inumber);
    if (fj != jnumber) Log("Number of bedres grid lines in j direction is %d, and in control file %d.\n", fj, jnumber);
    if (fk != znumber) Log("Number of bedres grid lines in k direction is %d, and in control file %d.\n", fk, znumber);
    if (fs != NoSizes) Log("Number of bedres sediment sizes is %d, and in control file %d.\n", fs, NoSizes);
    std::fclose(f);
    EndProcess(-3);
  }
  MaxDepth = depth;

  // The column lines are the grid: the grid cannot be rebuilt from part of them. The writer
  // writes every grid point of the blocks in this order, so each line names the next point: a
  // line dropped, doubled, moved or renumbered would give one point the levels of another.
  int columnLines = 0;
  BedresPointFile = name;
  BedresPointPosition.assign(static_cast<size_t>(std::max(StructRows, 0)) * std::max(StructCols, 0), -1L);
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.gridlevel != 0 || r.appendkind != 0) continue;
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        if (i < 0 || j < 0 || i >= StructRows || j >= StructCols) continue;
        int fi2, fj2;
        double c, zb, zs, zmin, dz;
        const long start = RecordStart(f);
        const int got = ScanChecked(f, src, "%d %d %lf %lf %lf %lf %lf", &fi2, &fj2, &c, &zb, &zs, &zmin, &dz);
        CheckLineWords(f, src, start, "iirrrrr");
        if (got != 7) EndsInside(f, name, "column lines", columnLines + 1);
        // Each column line ends at its line end: one cut short would take its last level
        // from the next line and shift every later one.
        RequireLineEnd(f, src, "column line", 7, start);
        // A level or a bed change beyond a hundred kilometres is a damaged number (1e308, a word
        // turned -2147483649): the grid would be rebuilt on it.
        {
          const double levels[4] = {zb, zs, zmin, dz};
          static const char* const kNames[4] = {"bed level", "water level", "lowest movable level", "bed change"};
          for (int k = 0; k < 4; ++k)
            if (!(std::fabs(levels[k]) <= kLargestLevel))
              RefuseRecord(src, LineOfPosition(name, start), "the %s %g of point (%d, %d) lies beyond %g m", kNames[k],
                           levels[k], fi2, fj2, kLargestLevel);
        }
        ++columnLines;
        if (fi2 < 0 || fi2 >= StructRows) OutOfRangeAt(src, start, "i of a column line", fi2, 0, StructRows - 1);
        if (fj2 < 0 || fj2 >= StructCols) OutOfRangeAt(src, start, "j of a column line", fj2, 0, StructCols - 1);
        if (fi2 != i || fj2 != j)
          RefuseRecord(src, LineOfPosition(name, start),
                       "the column line names point (%d, %d), but the next point of block %d is (%d, %d)", fi2, fj2,
                       b, i, j);
        // The grid is regenerated from these levels below and may then hold more or fewer
        // cells than now: the bottom cell only seeds the previous bottom cells of the
        // generator, so it is held to the cell capacity, not to the present count.
        if (!(c >= 0.0 && c <= CellCapacity - 1))
          OutOfRangeAt(src, start, "bottom cell of a column line",
                       std::isfinite(c) ? static_cast<long>(std::clamp(c, -1e15, 1e15)) : -1L, 0, CellCapacity - 1);
        zval[i][j][0] = c;
        zval[i][j][1] = zb;
        zval[i][j][znumber] = zs;
        if (Surfaces && SurfacesPlanes > 3) Surfaces[3][i][j] = zmin;
        if (Surfaces && SurfacesPlanes > 1) Surfaces[1][i][j] = dz;
        BedresPointPosition[static_cast<size_t>(i) * StructCols + j] = start;
      }
  }

  rebuild();

  const bool allLayers = BlayerTop && NoLayers > 2 && LayeredMorphology();
  auto layer = [&](int l, int b) {
    for (int s = 0; s <= NoSizes; ++s) {
      double v;
      if (ScanChecked(f, src, "%lf", &v) != 1) return false;
      if (BSedDistrib && l >= 0 && l < LayerRows && s < SizeRows) BSedDistrib[l][s][b] = v;
    }
    return true;
  };
  const int bedCells = std::min(NoBedCells, BedCellCapacity - 1);
  // The file holds the bed cells it was written with (fb); the rebuilt grid may have more.
  // Within those, a line cut short leaves a bed cell half restored.
  const int layers = allLayers ? NoLayers : letter == 'H' ? 1 : 2;
  const int layerValues = layers * (NoSizes + 1);
  const std::string bedCellKinds = "iirrr" + std::string(static_cast<size_t>(layerValues), 'r');
  if (bedCells >= 1) RefuseOtherLayerCount(f, src, layers);
  long otherGrid = 0;  // the first bed-cell line whose bottom cell the rebuilt grid lacks
  int otherBottom = 0;
  for (int b = 1; b <= bedCells; ++b) {
    int number, bottom;
    double rough, crough, form;
    const long start = RecordStart(f);
    const int got = ScanChecked(f, src, "%d %d %lf %lf %lf", &number, &bottom, &rough, &crough, &form);
    CheckLineWords(f, src, start, bedCellKinds.c_str());
    if (got != 5) {
      if (got == EOF && b > fb) break;
      EndsInside(f, name, "bed-cell lines", b, allLayers);
    }
    // The lines come in bed-cell order: a line dropped, doubled or moved would give its values
    // to another column.
    if (number != b)
      RefuseRecord(src, LineOfPosition(name, start), "the bed-cell line of bed cell %d holds the number %d", b, number);
    // A bottom cell the grid rebuilt from the file's levels lacks, where the file was written
    // with more cells: a level of the column lines builds another grid (a wet point lowered by
    // hand below its bottom cell), and the point is named once every bed-cell line is read (the
    // layer stacks judge it under F 255 4 and 5).
    if (bottom > NoCells && bottom <= fc && fc != NoCells && LevelsToJudge()) {
      if (!otherGrid) otherGrid = start;
      otherBottom = otherGrid == start ? bottom : otherBottom;
      bottom = 0;
    }
    if (bottom < 0 || bottom > NoCells) OutOfRangeAt(src, start, "bottom cell of a bed-cell line", bottom, 0, NoCells);
    {
      const double values[3] = {rough, crough, form};
      static const char* const kNames[3] = {"roughness", "cell roughness", "form height"};
      for (int k = 0; k < 3; ++k)
        if (!(std::fabs(values[k]) <= kLargestLevel))
          RefuseRecord(src, LineOfPosition(name, start), "the %s %g of bed cell %d lies beyond %g m", kNames[k],
                       values[k], b, kLargestLevel);
    }
    Bcellb[b] = bottom;
    if (Broughness) Broughness[b] = rough;
    if (Croughness) Croughness[bottom] = crough;
    if (Bformheight) Bformheight[b] = form;
    bool more = true;
    if (allLayers) {
      for (int l = NoLayers - 1; more && l >= 0; --l) more = layer(l, b);
    } else {
      more = layer(1, b) && (letter == 'H' || layer(0, b));
    }
    if (!more) EndsInside(f, name, "bed-cell lines", b, allLayers);
    RequireBedCellLineEnd(f, src, 5 + layerValues, start, allLayers);
  }
  std::fclose(f);
  if (otherGrid) {
    const long line = LineOfPosition(name, otherGrid);
    Log("Error in file %s: the grid rebuilt from its levels holds %d cells where its size line gives %d, and the "
        "bed-cell line %ld names bottom cell %d: it is not the grid the file was written with\n",
        name, NoCells, fc, line, otherBottom);
    RefuseFarthestLevel([&] { OutOfRangeAt(src, otherGrid, "bottom cell of a bed-cell line", otherBottom, 0, NoCells); });
  }
}

namespace {

constexpr double kLargestVelocity = 1e4;   // m/s
constexpr double kLargestCellValue = 1e9;  // k, epsilon, pressure, a surface's flux

// A damaged restart ends the run: the flow would otherwise start from a state that is part
// file, part start values.
[[noreturn]] void RefuseResult(const char* name, long line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void RefuseResult(const char* name, long line, const char* fmt, ...) {
  char reason[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(reason, sizeof reason, fmt, ap);
  va_end(ap);
  SetStatusText(" Error reading result file        ");
  RefuseRecord(ScanSource{name, -1}, line, "%s", reason);
}

// The numbers of a record after its letter: each a finite number (whole where `whole`), the
// record neither shorter nor longer than asked.
void RecordNumbers(const char* name, long line, char letter, const char* p, int count, const bool* whole,
                   double* out) {
  for (int k = 0; k < count; ++k) {
    while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
    if (*p == '\n' || *p == 0)
      RefuseResult(name, line, "the %c record ends after %d of its %d numbers", letter, k, count);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(p, &end);
    const char* wordEnd = p;
    while (*wordEnd && *wordEnd != ' ' && *wordEnd != '\t' && *wordEnd != '\r' && *wordEnd != '\n') ++wordEnd;
    const std::string word(p, std::min<size_t>(static_cast<size_t>(wordEnd - p), 40));
    if (end != wordEnd) RefuseResult(name, line, "%s is not a number", word.c_str());
    if (!std::isfinite(v)) RefuseResult(name, line, "%s is not a finite number", word.c_str());
    if (whole[k] && (v != std::floor(v) || v < INT_MIN || v > INT_MAX))
      RefuseResult(name, line, "%s is not a whole number that fits an integer", word.c_str());
    out[k] = v;
    p = wordEnd;
  }
  while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
  if (*p != '\n' && *p != 0) RefuseResult(name, line, "the %c record holds more than its %d numbers", letter, count);
}

// The result file just read when its k and epsilon are 0 in every cell (empty otherwise).
std::string TurbulenceFreeResult;

bool TurbulenceZeroEverywhere() {
  const int cells = std::min(NoCells, CellCapacity - 1);
  if (cells < 1 || !Ckinen || !Cepsilon) return false;
  for (int c = 1; c <= cells; ++c)
    if (Ckinen[c] != 0.0 || Cepsilon[c] != 0.0) return false;
  return true;
}

}  // namespace

int ReadResultText(FILE* f, const char* name) {
  // The writer puts each record on a line of its own, its letter first: a U record with the
  // counts, one C record per cell, one F record per surface. The title and the other header
  // lines hold no record. Every cell and every surface of the file's counts must be found,
  // each record whole and finite: a restart from part of a file is no restart.
  std::vector<char> seenCell, seenSurface;
  std::vector<long> cellLine, surfaceLine;  // the line of each record read
  int cellsRead = 0, surfacesRead = 0;
  int announced = 0, announcedSurfaces = 0;  // records the file's U record promises
  long line = 0;
  char* text = nullptr;
  size_t size = 0;
  // The line buffer goes back also when a refusal ends the reading.
  const std::unique_ptr<char*, void (*)(char**)> release(&text, [](char** t) { std::free(*t); });
  bool lastSurface = false;
  while (!lastSurface && getline(&text, &size, f) != -1) {
    ++line;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    const char letter = *p;
    if ((letter != 'U' && letter != 'C' && letter != 'F') || (p[1] != ' ' && p[1] != '\t')) {
      if (line == 1) ResultTime = TimeOfTitle(text);
      if (announced == 0 && ResultPressure < 0) ResultPressure = SurfacePressureOfLine(text, &ResultLevelRule);
      if (ResultIteration < 0 && announced == 0) ResultIteration = IterationOfTitle(text);
      continue;
    }
    ++p;
    if (letter == 'U') {
      static const bool kWhole[6] = {true, true, true, true, true, true};
      double counts[6];
      RecordNumbers(name, line, letter, p, 6, kWhole, counts);
      int v[6];
      for (int k = 0; k < 6; ++k) v[k] = static_cast<int>(counts[k]);
      const bool blockOne = v[1] == BlockTable[1].lastcell && NoBlocks >= 2 && BlockTable[2].special != 0;
      // The writer counts the grid as generated or read, without the blocks appended for the
      // depth-averaged and grid-level solvers: so does the check, or no result of such a run
      // could be read back.
      const int grid[6] = {NoPoints, NoCellsGrid, NoSurfacesGrid, NoBlocksGrid, NoConnectionsGrid, NoLinkedPairsGrid};
      bool same = true;
      for (int k = 0; k < 6; ++k) same = same && v[k] == grid[k];
      if (!blockOne && !same) {
        RefuseBedresOfOtherGrid(name, v);
        Log("Error reading result file, array size is not the same as in the grid\n");
        Log("Number of cells in grid is %d, and number of cells in result file is %d\n", NoCellsGrid, v[1]);
        if (v[0] != NoPoints) Log("No. points in grid: %d, no. points in result file: %d\n", NoPoints, v[0]);
        if (v[1] != grid[1]) Log("No. cells in grid: %d, no. cells in result file: %d\n", grid[1], v[1]);
        if (v[2] != grid[2]) Log("No. surfaces in grid: %d, no. surfaces in result file: %d\n", grid[2], v[2]);
        if (v[3] != grid[3]) Log("No. blocks in grid: %d, no. blocks in result file: %d\n", grid[3], v[3]);
        if (v[4] != grid[4])
          Log("No. connections in grid: %d, no. connections in result file: %d\n", grid[4], v[4]);
        if (v[5] != grid[5])
          Log("No. connecting surfaces in grid: %d, in result file: %d\n", grid[5], v[5]);
        Log("MaxDepth = %lf\n", MaxDepth);
        static const char* const kAdvice[] = {
            "\nAdvice for fixing the problem: \n",
            "If you are not using an F 112 data set in the control file, then the error \n",
            "comes from you are reading a result file prodeuced from a different grid.\n",
            "If you are using an F 112 data set in the control file, you can try to \n",
            "Add an F 209 data set in the control file, with the same value as.\n",
            "the floating point number on the second line on the bedres file\n",
            "If you are reading a bedres file, check that the result and bedres files \n",
            "are written at the same time\n",
            "If you are reading the 'result' file together with the \n",
            "'bedres' file, remember the 'bedres' file will only be \n",
            "read if the F 37 data set is larger than zero\n",
            "If you are reading an unstruc file that is written at the same time as the result file,\n",
            "then the F 112 data set should be removed from the control file\n",
            "Otherwise, the F 112 1 data set should be in the control file\n",
            "Another cause of this error can be if you are using an F 99 data set\n",
            "with an integer above 1\n",
            "If none of these methods work, you can write the whole grid in the unstruc file by using\n",
            "an H at the end of the F 2 data set. Then read this file before reading the result file\n"};
        for (const char* line : kAdvice) Log("%s", line);
        SetStatusText(" Error reading result file        ");
        return -1;
      }
      announced = v[1];
      announcedSurfaces = std::min(v[2], NoSurfaces);
    } else if (letter == 'C') {
      static const bool kWhole[7] = {true, false, false, false, false, false, false};
      double r[7];
      RecordNumbers(name, line, letter, p, 7, kWhole, r);
      const int n = static_cast<int>(r[0]);
      if (n < 1 || n > NoCells || n >= CellCapacity)
        RefuseResult(name, line, "cell %d of a C record is outside 1 .. %d", n, std::min(NoCells, CellCapacity - 1));
      const double* v = r + 1;
      // No flow the program keeps runs faster than 10 km/s, nor holds k, epsilon or pressure
      // beyond 1e9: such a figure is a damaged number (1e308, a word turned 4294967296), on
      // which the flow would start and diverge.
      static const char* const kNames[6] = {"u", "v", "w", "k", "epsilon", "p"};
      for (int k = 0; k < 6; ++k) {
        const double limit = k < 3 ? kLargestVelocity : kLargestCellValue;
        if (!(std::fabs(v[k]) <= limit))
          RefuseResult(name, line, "the %s %g of cell %d is beyond %g", kNames[k], v[k], n, limit);
      }
      if (seenCell.empty()) seenCell.assign(static_cast<size_t>(NoCells) + 1, 0);
      if (cellLine.empty()) cellLine.assign(static_cast<size_t>(NoCells) + 1, 0);
      // A cell given twice with other values: a record renumbered or moved, so another cell
      // lacks its record. A line doubled whole changes nothing and is passed.
      if (seenCell[n] && (Cxvel[n] != v[0] || Cyvel[n] != v[1] || Czvel[n] != v[2] || Ckinen[n] != v[3] ||
                          Cepsilon[n] != v[4] || Cpres[n] != v[5]))
        RefuseResult(name, line, "a second C record of cell %d, with other values than the one on line %ld", n,
                     cellLine[n]);
      cellLine[n] = line;
      Cxvel[n] = v[0];
      Cyvel[n] = v[1];
      Czvel[n] = v[2];
      Ckinen[n] = v[3];
      Cepsilon[n] = v[4];
      Cpres[n] = v[5];
      const double g = std::min(MaxGamma, 90.0 * v[3] * v[3] / (v[4] + 1e-20) + MinGamma + ArtEddyVisc);
      Cgamma[n] = g;
      if (Cgammav) Cgammav[n] = g;
      if (!seenCell[n]) ++cellsRead;
      seenCell[n] = 1;
    } else {
      static const bool kWhole[2] = {true, false};
      double r[2];
      RecordNumbers(name, line, letter, p, 2, kWhole, r);
      const int n = static_cast<int>(r[0]);
      if (n < 1 || n > NoSurfaces || n >= SurfaceCapacity)
        RefuseResult(name, line, "surface %d of an F record is outside 1 .. %d", n,
                     std::min(NoSurfaces, SurfaceCapacity - 1));
      if (!(std::fabs(r[1]) <= kLargestCellValue))
        RefuseResult(name, line, "the flux %g of surface %d is beyond %g", r[1], n, kLargestCellValue);
      if (seenSurface.empty()) seenSurface.assign(static_cast<size_t>(NoSurfaces) + 1, 0);
      if (surfaceLine.empty()) surfaceLine.assign(static_cast<size_t>(NoSurfaces) + 1, 0);
      if (seenSurface[n] && Fflux[n] != r[1])
        RefuseResult(name, line, "a second F record of surface %d, with another flux than the one on line %ld", n,
                     surfaceLine[n]);
      surfaceLine[n] = line;
      Fflux[n] = r[1];
      if (!seenSurface[n]) ++surfacesRead;
      seenSurface[n] = 1;
      // The flux of the last surface ends the file.
      lastSurface = n == NoSurfaces;
    }
  }
  if (std::ferror(f)) RefuseResult(name, line + 1, "the file cannot be read");
  // A file without a count record and without cells is no result file (the caller says so).
  if (announced == 0 && cellsRead == 0) return 0;
  const int cellsWanted = announced > 0 ? announced : NoCells;
  const int surfacesWanted = announced > 0 ? announcedSurfaces : NoSurfaces;
  if (cellsRead < cellsWanted || surfacesRead < surfacesWanted) {
    Log("Error reading result file: '%s' ends after %d of its %d cell records and %d of its %d surface records\n",
        name, cellsRead, cellsWanted, surfacesRead, surfacesWanted);
    // The first record missing, at the line where it belongs (that of the record after it), or
    // the file cut short after its last line.
    const bool cellMissing = cellsRead < cellsWanted;
    const std::vector<char>& seen = cellMissing ? seenCell : seenSurface;
    const std::vector<long>& lines = cellMissing ? cellLine : surfaceLine;
    const int wanted = cellMissing ? cellsWanted : surfacesWanted;
    int missing = 1;
    while (missing <= wanted && missing < static_cast<int>(seen.size()) && seen[missing]) ++missing;
    long at = 0;
    for (int n = missing + 1; n < static_cast<int>(lines.size()) && n <= wanted && at == 0; ++n) at = lines[n];
    if (at > 0)
      RefuseResult(name, at, "the file is cut short or lacks records: no %c record for %s %d before this line; no "
                   "restart from part of a flow field", cellMissing ? 'C' : 'F', cellMissing ? "cell" : "surface",
                   missing);
    RefuseResult(name, line, "the file is cut short or lacks records: it ends here, without the %c records of %s %d "
                 "and on; no restart from part of a flow field", cellMissing ? 'C' : 'F',
                 cellMissing ? "cell" : "surface", missing);
  }
  return cellsRead;
}

void RefuseTurbulenceFreeRestart() {
  // The k-epsilon equations are solved unless F 24 is 4 to 7; a state written before any flow
  // (task M) may be read and written back, but no flow computation starts from it.
  if (TurbulenceFreeResult.empty() || NoTurbulenceEquations() || !TurbulenceZeroEverywhere())
    return;
  Log("Error reading result file: k and epsilon are 0 in all %d cells of '%s' (the state of a failed "
      "computation?); the k-epsilon equations cannot start from it\n",
      std::min(NoCells, CellCapacity - 1), TurbulenceFreeResult.c_str());
  SetStatusText(" Error reading result file        ");
  EndProcess(-1);
}

void readres() {
  TurbulenceFreeResult.clear();
  if (!LogTry("%s", "")) {
    SetStatusText("cannot open file 'boogie' ");
    EndProcess(-3);
  }
  BedresIteration = ResultIteration = -1;
  ResultTime = -1.0;
  ResultPressure = ResultLevelRule = -1;
  BedresPointPosition.clear();
  const std::string bedName = MPIBlocks > 0 ? Format("bedres.mpi%d", MPIBlocks) : "bedres";
  if (FILE* f = OpenOptional(bedName.c_str(), "r", 1)) {
    ReadBedres(f, bedName.c_str(), RebuildGridFromLevels);
    SurfaceLevelsRestored = 1;
  } else {
    Log("Have not used 'bedres' file\n");
    // The grid stays as it is, but a grid generated or read just before (letters Y and U
    // leave the geometry to the flow's start) has no cell centres and no wall and flow flags
    // of its faces yet: the restored flow gets them as it would with the bed file, before its
    // fields are read.
    if (MetricDone.load() == 0 && NoCells > 0) metric();
  }

  int cellsRead = 0;
  std::string name;
  if (ResultFormat == 15) {
    name = "resultb";
    FILE* f = OpenOptional(name.c_str(), "rb", 1);
    if (!f) {
      SetStatusText("cannot open file 'resultb' ");
      Log(" cannot open file 'resultb' for reading ");
      EndProcess(-3);
    }
    double* cellFields[6] = {Cxvel, Cyvel, Czvel, Ckinen, Cepsilon, Cpres};
    bool ok = true;
    for (double* a : cellFields) ok = ReadArray(f, a, NoCells, CellCapacity) && ok;
    ok = ReadArray(f, Fflux, NoSurfaces, SurfaceCapacity) && ok;
    std::fclose(f);
    if (!ok) {
      Log("Error reading 'resultb' file\n");
      EndProcess(-4);
    }
    cellsRead = NoCells;
  } else {
    name = MPIBlocks > 0 ? Format("result.mpi%d", MPIBlocks) : "result";
    // Absent, the flow starts as it stands; present but unreadable is refused.
    FILE* f = OpenOptional(name.c_str(), "r", 1);
    if (!f) {
      SetStatusText(Format("cannot open file %s ", name.c_str()).c_str());
      Log("Warning: have not been able to open the file '%s' for reading \n", name.c_str());
      return;
    }
    SetRoutineText(" Readres-reading results ");
    Log(" In readres \n\n");
    cellsRead = ReadResultText(f, name.c_str());
    std::fclose(f);
    // A file of another grid, or one without a single cell record, restores nothing: the
    // state stays as it was and the failure is kept for the run letter that asked for it.
    if (cellsRead == 0 && NoCells > 0) {
      Log("Error reading result file: no cell values in '%s'\n", name.c_str());
      SetStatusText(" Error reading result file        ");
    }
    if (cellsRead < 0 || (cellsRead == 0 && NoCells > 0)) {
      RestartReadFailed = 1;
      return;
    }
    ResultFileRead = 1;
    ResultFileTime = ResultTime;
    ResultFilePressure = ResultPressure;
    ResultFileLevelRule = ResultLevelRule;
  }

  TurbulenceFreeResult = TurbulenceZeroEverywhere() ? name : std::string();
  if (Cxvel_old && Cyvel_old && Czvel_old && Cpres_old && Ckinen_old && Cepsilon_old)
    SavePreviousFields(1, std::min(NoCells, CellCapacity - 1));
  Log("Have read %d cell values from %s file\n", cellsRead, name.c_str());
  // Files of two moments (a run killed between its writes) do not make one state.
  if (BedresIteration >= 0 && ResultIteration >= 0 && BedresIteration != ResultIteration)
    Log("Warning: the '%s' file holds iteration %d, but the '%s' file iteration %d: they are not written at the "
        "same time\n",
        name.c_str(), ResultIteration, bedName.c_str(), BedresIteration);
  // A transient run starts its clock at 0 s whatever time the restart was written at, and
  // its time series with it: the user shifts a series to continue it.
  if (ResultTime > 0.0 && TimeStep > 1e-8)
    Log("Warning: the '%s' file holds the state at %lf seconds, but this run starts its time at 0 seconds and its "
        "time series start again at 0 s: to continue a series, take %lf seconds off its times\n",
        name.c_str(), ResultTime, ResultTime);
  SetStatusText(" Have finished reading 'result'");
  RestartLoaded = 1;
  RestartFluxesRead = 1;
}
