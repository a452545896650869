#include "output/restart_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "control/params.h"
#include "grid/bedmake.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/scan.h"
#include "model/sediment_options.h"
#include "output/file_names.h"
#include "output/out_file.h"

namespace {

std::string Status(const char* fmt, const std::string& name) {
  char text[kStatusTextSize];
  std::snprintf(text, sizeof text, fmt, name.c_str());
  SetStatusText(text);
  return text;
}

bool IsFiniteNumber(const std::string& w) {
  char* end = nullptr;
  const double v = std::strtod(w.c_str(), &end);
  return end != w.c_str() && *end == 0 && std::isfinite(v);
}

// The cell lines of a restart file: the writer puts one line per cell 1..NoCells with `rows`
// values each. Every line is read and checked before store(cell, row, value) is called for
// any of them: a restart from part of a file is no restart. A value that is not a finite
// number, a line cut short or run on, a file that ends early or goes on after its last cell
// ends the run naming the line and the value; so does a value outside low .. high, `what` naming
// it in the message.
template <class Store>
void ReadCellLines(LineRecords& in, const std::string& name, int rows, Store store, double low = -HUGE_VAL,
                   double high = HUGE_VAL, const char* what = "value") {
  const int cells = std::max(NoCells, 0);
  std::vector<double> values(static_cast<size_t>(cells) * rows);
  int c = 0;
  while (in.Next()) {
    if (in.Blank()) continue;
    if (c == cells) in.Refuse("the file goes on after the line of its last cell (%d)", cells);
    for (int r = 0; r < rows; ++r) {
      if (static_cast<size_t>(r) >= in.words.size() || !IsFiniteNumber(in.words[r])) {
        Log("Error reading %s file: no value for cell %d, row %d\n", name.c_str(), c + 1, r);
        if (static_cast<size_t>(r) >= in.words.size())
          in.Refuse("the line of cell %d ends after %d of its %d values", c + 1, r, rows);
        in.Real(r);
      }
      const double v = std::strtod(in.words[r].c_str(), nullptr);
      if (!(v >= low && v <= high))
        in.Refuse("the %s %s of cell %d (value %d of its line) lies outside %g .. %g", what, in.Shown(r).c_str(), c + 1,
                  r + 1, low, high);
      values[static_cast<size_t>(c) * rows + r] = v;
    }
    if (in.words.size() > static_cast<size_t>(rows))
      in.Refuse("the line of cell %d holds more than its %d values ('%s' after them)", c + 1, rows,
                in.Shown(rows).c_str());
    ++c;
  }
  if (c < cells) {
    Log("Error reading %s file: no value for cell %d, row 0 (the file ends after %d of its %d cell lines)\n",
        name.c_str(), c + 1, c, cells);
    EndProcess(-1);
  }
  for (int k = 1; k <= cells; ++k)
    for (int r = 0; r < rows; ++r) store(k, r, values[static_cast<size_t>(k - 1) * rows + r]);
}

// ---- compres ----

void ReadCompres() {
  FILE* f = OpenOptional("compres", "r", -1);
  if (!f) {
    SetStatusText("could not open 'compres' file ");
    return;
  }
  LineRecords in(f, ScanSource{"compres", -1});
  ReadCellLines(in, "compres", NoConstituents, [](int c, int m, double v) { Cwq[m][c] = v; });
  std::fclose(f);
  SetStatusText("have read 'compres' file ");
}

// ---- con2res ----

std::string Con2resName() {
  if (MPIBlocks != 0) return Format("con2res.mpi%d", MPIBlocks);
  return "con2res";
}

void ReadCon2res() {
  const std::string name = Con2resName();
  FILE* f = OpenOptional(name.c_str(), "r", -1);
  if (!f) {
    Status("have not used file '%s' ", name);
    return;
  }
  LineRecords in(f, ScanSource{name.c_str(), -1});
  // The header: the cell and size counts the file was written with.
  while (in.Next() && in.Blank()) {
  }
  if (in.words.empty()) {
    // The file ended before a line that holds anything: no line to name.
    std::fclose(f);
    Log("Error in file %s: the file holds no header line (the number of cells and of sizes)\n", name.c_str());
    EndProcess(-1);
  }
  in.Expect(2, "header line (the number of cells and of sizes)");
  const int cells = in.Whole(0), sizes = in.Whole(1);
  if (cells != NoCells || sizes != NoSizes) {
    std::fclose(f);
    Log("Error reading %s file\n", name.c_str());
    Log("con2res: No. cells = %d, no. sizes = %d\n", cells, sizes);
    Log("Unstruc/control file: No. cells = %d, no. sizes = %d\n", NoCells, NoSizes);
    EndProcess(-1);
  }
  // A concentration is a volume fraction: above 1 it is a damaged number (1e308, a word turned
  // 4294967296), unless the case's own cap F 256 lets the sediment loop hold more (the loop
  // sets a value above 1.5 F 256 to F 256, so no run writes more than that). Below 0 the loop
  // counts it as 0, and a run's undershoot is written as it is; below -1 it is damage too.
  const double high = std::max(1.0, 1.5 * F256Value);
  ReadCellLines(
      in, name, NoSizes + 1,
      [](int c, int s, double v) {
        Cconc[s][c] = v;
        if (Cconc_old) Cconc_old[s][c] = v;
      },
      -1.0, high, "concentration");
  std::fclose(f);
  Status("have read '%s' file ", name);
}

// ---- fracres ----

constexpr double kLargestLayerThickness = 1e5;

bool TwoLayerLayout() { return !LayeredMorphology() || NoLayers == 2; }

[[noreturn]] void FractionSumError(int i, int j, int layer, double sum, bool with_layer) {
  if (with_layer)
    Log("Error in fracres, i=%d,j=%d, layer %d, sum of fractions = %lf\n", i, j, layer, sum);
  else
    Log("Error in fracres, i=%d,j=%d, sum of fractions = %lf\n", i, j, sum);
  EndProcess(-3);
}

double MaxGrain() {
  double d = 0.0;
  for (int s = 1; s <= NoSizes; ++s) d = std::max(d, SedimentSize[s]);
  return d;
}

// Mean bed level minus lowest movable level at the four corners of column (i, j).
double MovableThickness(int i, int j) {
  double bed = 0.0, low = 0.0;
  for (int di = -1; di <= 0; ++di)
    for (int dj = -1; dj <= 0; ++dj) {
      const int x = std::max(i + di, 0), y = std::max(j + dj, 0);
      bed += zval[x][y][1];
      low += Surfaces[3][x][y];
    }
  return std::max(0.25 * (bed - low), 0.0);
}

// The fractions of a layer that holds sediment sum to 1 within the file's six decimals.
bool SoundFractionSum(double sum) { return sum >= 0.999 && sum <= 1.001; }

// Layers of no thickness whose fractions do not sum to 1 take those of the nearest sound layer
// below them, or above when none is below.
void FillEmptyLayerFractions(int b, const std::vector<bool>& sound) {
  const int n = static_cast<int>(sound.size());
  for (int layer = 0; layer < n; ++layer) {
    if (sound[layer]) continue;
    int from = -1;
    for (int l = layer - 1; l >= 0 && from < 0; --l)
      if (sound[l]) from = l;
    for (int l = layer + 1; l < n && from < 0; ++l)
      if (sound[l]) from = l;
    if (from >= 0)
      for (int s = 1; s <= NoSizes; ++s) BSedDistrib[layer][s][b] = BSedDistrib[from][s][b];
  }
}

// Fraction of size s that the writer gives layer l of bed cell b: a layer that erosion emptied
// (no thickness, fractions that do not sum to 1) carries the fractions of the nearest layer
// below it that has them, so that the file reads back.
double WrittenFraction(int l, int s, int b) {
  auto sums_to_one = [&](int layer) {
    double sum = 0.0;
    for (int k = 1; k <= NoSizes; ++k) sum += BSedDistrib[layer][k][b];
    return SoundFractionSum(sum);
  };
  if (s == 0 || BSedDistrib[l][0][b] != 0.0 || sums_to_one(l)) return BSedDistrib[l][s][b];
  for (int below = l - 1; below >= 0; --below)
    if (sums_to_one(below)) return BSedDistrib[below][s][b];
  return BSedDistrib[l][s][b];
}

// The fractions-only layout: one line per grid point the user chose, "i j" and the fractions
// of sizes 1..NoSizes, in any order.
void ReadGrainDistributions(LineRecords& in, const std::string& name) {
  struct Point {
    int i, j;
    std::vector<double> frac;
  };
  std::vector<Point> points;
  const size_t values = 2 + static_cast<size_t>(NoSizes);
  while (in.Next()) {
    if (in.Blank()) continue;
    in.Expect(values, "point line");
    Point p{in.Whole(0), in.Whole(1), std::vector<double>(NoSizes + 1, 0.0)};
    if (p.i < 0 || p.i > inumber + 1 || p.j < 0 || p.j > jnumber + 1)
      in.Refuse("the point line names the grid point i,j=%d %d outside 0..%d, 0..%d", p.i, p.j, inumber + 1,
                jnumber + 1);
    double c = 0.0;
    for (int s = 1; s <= NoSizes; ++s) c += p.frac[s] = in.Real(1 + s);
    if (std::fabs(c - 1.0) > 1e-4) {
      Log("Error in file %s, line %ld: the fractions of the grid point sum to %lf, not 1\n", name.c_str(), in.line, c);
      FractionSumError(p.i, p.j, 0, c, false);
    }
    for (int s = 1; s <= NoSizes; ++s) p.frac[s] /= c;
    points.push_back(std::move(p));
  }
  // Whole file read: now the stacks.
  std::vector<double> mean(NoSizes + 1, 0.0);
  for (const Point& p : points) {
    const int b = BedCellOf[p.i][p.j];
    for (int s = 1; s <= NoSizes; ++s) {
      mean[s] += p.frac[s];
      for (int l = 0; l < NoLayers; ++l) BSedDistrib[l][s][b] = p.frac[s];
    }
    if (BedFluxCoupling() && p.i >= 1 && p.j >= 1) {
      const double h = MovableThickness(p.i, p.j);
      const double ref = LayerThickness > 0.0 ? LayerThickness : MaxGrain();
      BSedDistrib[1][0][b] = std::min(ref, h);
      BSedDistrib[0][0][b] = std::max(h - BSedDistrib[1][0][b], 0.0);
    }
  }
  if (DebugLetter == 'D' && !points.empty()) {
    Log("Computed grain size distribution from fracres file: \n");
    for (int s = 1; s <= NoSizes; ++s) Log("%d %lf %lf\n", s, SedimentSize[s], mean[s] / points.size());
  }
}

// The layer stacks: the writer puts one line on every grid point of every block, in block
// order, i outer and j inner (the multi-layer layout from one line before the block), so each
// line names the next point. A line dropped, doubled, moved or renumbered would give a column
// the stack of another, and a file cut short would leave columns with the stacks of the grid:
// each is refused with its line before any stack is changed.
void ReadLayerStacks(LineRecords& in, const std::string& name) {
  const bool two = TwoLayerLayout();
  const int top = two ? 1 : NoLayers - 1;
  const int rows = NoSizes + 1;
  const size_t values = 2 + static_cast<size_t>(top + 1) * rows;
  struct Point {
    int i, j, block;
  };
  std::vector<Point> order;
  for (int n = 1; n <= std::min(NoBlocks, kBlockTableSize - 1); ++n) {
    const BlockRecord& r = BlockTable[n];
    const int i0 = two ? r.istart : r.istart - 1, j0 = two ? r.jstart : r.jstart - 1;
    for (int i = std::max(i0, 0); i <= r.iend && i <= inumber + 1; ++i)
      for (int j = std::max(j0, 0); j <= r.jend && j <= jnumber + 1; ++j) order.push_back({i, j, n});
  }
  // Stack of each point, layer by layer from the top, rows 0..NoSizes.
  std::vector<double> stacks(order.size() * (top + 1) * rows, 0.0);
  size_t next = 0;
  while (in.Next()) {
    if (in.Blank()) continue;
    if (next == order.size())
      in.Refuse("the file goes on after the line of its last grid point (%d, %d)", order.back().i, order.back().j);
    const Point& p = order[next];
    const int i = in.Whole(0), j = in.Whole(1);
    if (i < 0 || i > inumber + 1 || j < 0 || j > jnumber + 1)
      in.Refuse("the point line names the grid point i,j=%d %d outside 0..%d, 0..%d", i, j, inumber + 1, jnumber + 1);
    if (i != p.i || j != p.j)
      in.Refuse("the point line names grid point (%d, %d), but the next point of block %d is (%d, %d)", i, j, p.block,
                p.i, p.j);
    if (in.words.size() < values)
      in.Refuse("the point line of (%d, %d) ends after %zu of its %zu values (%d layers of %d values after i and j)",
                i, j, in.words.size(), values, top + 1, rows);
    if (in.words.size() > values)
      in.Refuse("the point line of (%d, %d) holds more than its %zu values (%d layers of %d values after i and j)", i,
                j, values, top + 1, rows);
    double* stack = &stacks[next * (top + 1) * rows];
    // The messages number the layers as they stand on the line: 1 the first (the top), down to
    // the bottom one, whatever the stack's own numbering (which counts from the bottom: with F 134
    // 4 the first layer of a line was named "layer 3").
    for (int n = 0; n <= top; ++n) {
      const int place = n + 1;
      double* layer = stack + n * rows;
      double sum = 0.0;
      for (int s = 0; s < rows; ++s) {
        layer[s] = in.Real(2 + n * rows + s);
        if (s >= 1) sum += layer[s];
      }
      // A layer holds no negative sediment, and each size is a part of it.
      if (layer[0] < 0.0) {
        Log("Error in file %s, line %ld: the thickness of layer %d of grid point (%d, %d) is %g, below 0\n",
            name.c_str(), in.line, place, i, j, layer[0]);
        LogAndExit(-44, "Error, startup, negative bed layer at i,j=%d %d\n", i, j);
      }
      // No bed holds a layer thicker than a hundred kilometres: such a figure is a damaged
      // number (1e308), which the check of the layers against the grid would only report as a
      // sum of thicknesses far off the grid's movable depth.
      if (!(layer[0] <= kLargestLayerThickness))
        in.Refuse("the thickness %s of layer %d of grid point (%d, %d) is above %g m", in.Shown(2 + n * rows).c_str(),
                  place, i, j, kLargestLayerThickness);
      for (int s = 1; s < rows; ++s)
        if (!(layer[s] >= -1e-6 && layer[s] <= 1.0 + 1e-6)) {
          Log("Error in file %s, line %ld: the fraction %g of size %d in layer %d of grid point (%d, %d) is outside "
              "0 .. 1\n",
              name.c_str(), in.line, layer[s], s, place, i, j);
          EndProcess(-3);
        }
      if (SoundFractionSum(sum)) {
        // The six decimals of older files leave the sum a little off 1: the sediment of a
        // layer is the whole of its fractions. A file written with every digit sums to 1 within
        // rounding and is read as written, so a restart continues the run it came from.
        if (std::fabs(sum - 1.0) > 1e-12)
          for (int s = 1; s < rows; ++s) layer[s] /= sum;
        continue;
      }
      // A layer of no thickness holds no sediment, whatever fractions it carries (files
      // written before held a layer that erosion emptied as 0 0); it takes sound ones below.
      if (layer[0] == 0.0) continue;
      Log("Error in file %s, line %ld: the fractions of layer %d of grid point (%d, %d) sum to %lf, not 1\n",
          name.c_str(), in.line, place, i, j, sum);
      FractionSumError(i, j, place, sum, !two);
    }
    ++next;
  }
  if (next < order.size()) {
    const Point& p = order[next];
    if (next == 0)
      Log("Error in file %s: the file holds no point line; the first grid point of block %d is (%d, %d)\n",
          name.c_str(), p.block, p.i, p.j);
    else
      Log("Error in file %s, line %ld: the file ends after %zu of its %zu point lines; the next grid point of block %d "
          "is (%d, %d)\n",
          name.c_str(), in.line, next, order.size(), p.block, p.i, p.j);
    EndProcess(-1);
  }
  // Whole file read: now the stacks.
  for (size_t k = 0; k < order.size(); ++k) {
    const int b = BedCellOf[order[k].i][order[k].j];
    std::vector<bool> sound(top + 1, true);
    for (int n = 0; n <= top; ++n) {
      const int layer = top - n;
      const double* v = &stacks[(k * (top + 1) + n) * rows];
      double sum = 0.0;
      for (int s = 0; s < rows; ++s) {
        BSedDistrib[layer][s][b] = v[s];
        if (s >= 1) sum += v[s];
      }
      sound[layer] = SoundFractionSum(sum);
    }
    FillEmptyLayerFractions(b, sound);
  }
}

int ReadFracres() {
  const std::string name = MPIBlocks != 0 ? Format("fracres.mpi%d", MPIBlocks) : std::string("fracres");
  FILE* f = OpenOptional(name.c_str(), "r", -1);
  if (!f) {
    Status("cannot open file %s ", name);
    // A restart of several sizes whose bed-layer fractions are not read goes on from the
    // fractions of the N data sets: after 15 of 30 steps on three banked beds its bed stood up to
    // 7 cm and its sizes' bed change up to 13 % off the uninterrupted run's. Say so.
    if (NoSizes > 1 && SedimentComputed())
      Log("Task O: no file '%s' to read; the bed layers keep the fractions of the N data sets, not those of the run "
          "the restart files came from (a run writes them to 'fracres.new' with the 16th value of F 329 set to 1)\n",
          name.c_str());
    return 2;
  }
  if (NoBedCells == 0) BedMake();
  LineRecords in(f, ScanSource{name.c_str(), -1});
  if (F443Option == 1)
    ReadGrainDistributions(in, name);
  else
    ReadLayerStacks(in, name);
  FracresRead = 1;
  std::fclose(f);
  return 0;
}

}  // namespace

int WriteCompres() {
  if (NoConstituents == 0) return -1;
  std::string name = "compres", temp;
  FILE* f = P9Option != 0 ? std::fopen((name = FirstFreeName("compres.00", 0, "")).c_str(), "w")
                          : OpenWhole(name, &temp);
  if (!f) {
    SetStatusText("cannot open file 'compres' ");
    return 1;
  }
  OutFile out(f, name, temp);
  for (int c = 1; c <= NoCells; ++c) {
    for (int m = 0; m < NoConstituents; ++m) out.Print("%e ", out.Value(Cwq[m][c]));
    out.Print("\n");
  }
  out.Close();
  SetStatusText("have written 'compres' file ");
  return 0;
}

int WriteCon2res() {
  for (int c = 1; c <= NoCells; ++c) {
    double sum = 0.0;
    for (int s = 1; s <= NoSizes; ++s) sum += Cconc[s][c];
    Cconc[0][c] = sum;
  }
  std::string name;
  if (P9Option != 0)
    name = MPIBlocks != 0 ? FirstFreeName(Format("con2res.mpi%d.00", MPIBlocks), 0, "") : FirstFreeName("con2res.00", 0, "");
  else
    name = MPIBlocks != 0 ? Format("con2res.mpi%d.new", MPIBlocks) : std::string("con2res.new");
  std::string temp;
  FILE* f = P9Option != 0 ? std::fopen(name.c_str(), "w") : OpenWhole(name, &temp);
  if (!f) {
    Status("cannot open file '%s' ", name);
    return 1;
  }
  OutFile out(f, name, temp);
  out.Print("%d %d\n", NoCells, NoSizes);
  for (int c = 1; c <= NoCells; ++c) {
    for (int s = 0; s <= NoSizes; ++s) out.Print("%e ", out.Value(Cconc[s][c]));
    out.Print("\n");
  }
  out.Close();
  SetStatusText("have written 'con2res' file ");
  return 0;
}

void WriteFracres() {
  std::string name, temp;
  FILE* f;
  if (NumberedOutput())
    f = MPIBlocks != 0 ? CreateNumberedOrExit(Format("fracres.mpi%d.0000", MPIBlocks), 0, ".new", &name)
                       : CreateNumberedOrExit("fracres_0000", 0, ".new", &name);
  else
    f = CreateWholeOrExit(name = MPIBlocks != 0 ? Format("fracres.mpi%d.new", MPIBlocks) : std::string("fracres.new"),
                          &temp);
  OutFile out(f, name, temp);
  const bool two = TwoLayerLayout();
  for (int n = 1; n <= std::min(NoBlocks, kBlockTableSize - 1); ++n) {
    const BlockRecord& r = BlockTable[n];
    const int i0 = two ? r.istart : r.istart - 1, j0 = two ? r.jstart : r.jstart - 1;
    for (int i = std::max(i0, 0); i <= r.iend && i <= inumber + 1; ++i)
      for (int j = std::max(j0, 0); j <= r.jend && j <= jnumber + 1; ++j) {
        const int b = BedCellOf[i][j];
        out.Print("%d %d", i, j);
        for (int layer = two ? 1 : NoLayers - 1; layer >= 0; --layer)
          // Every digit of a double: a layer read back sums to 1 as it did when written (six
          // decimals left sums 1e-6 away, which the next change of the layers refuses).
          for (int s = 0; s <= NoSizes; ++s) out.Print(" %.17g", out.Value(WrittenFraction(layer, s, b)));
        out.Print("\n");
      }
  }
  out.Close();
}

int ReadRestartFiles() {
  if (NoConstituents != 0 && Cwq) ReadCompres();
  if (SedimentComputed() && Cconc) ReadCon2res();
  if (F306Option > 0) return 0;
  return ReadFracres();
}
