#include "output/restart_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// Reads one finite real with "%le "; false at the end of the file or on a value that is not a
// finite number.
bool ReadReal(FILE* f, double* v) { return std::fscanf(f, "%le ", v) == 1 && std::isfinite(*v); }

[[noreturn]] void ShortFile(const std::string& name, int cell, int row) {
  Log("Error reading %s file: no value for cell %d, row %d (the file ends before %d cells or holds a value "
      "that is not a number)\n",
      name.c_str(), cell, row, NoCells);
  EndProcess(-1);
}

// ---- compres ----

void ReadCompres() {
  FILE* f = OpenOptional("compres", "r", -1);
  if (!f) {
    SetStatusText("could not open 'compres' file ");
    return;
  }
  for (int c = 1; c <= NoCells; ++c)
    for (int m = 0; m < NoConstituents; ++m) {
      double v;
      if (!ReadReal(f, &v)) {
        std::fclose(f);
        ShortFile("compres", c, m);
      }
      Cwq[m][c] = v;
    }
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
  int cells = -1, sizes = -1;
  const int got = std::fscanf(f, "%d %d", &cells, &sizes);
  if (got != 2 || cells != NoCells || sizes != NoSizes) {
    std::fclose(f);
    Log("Error reading %s file\n", name.c_str());
    Log("con2res: No. cells = %d, no. sizes = %d\n", cells, sizes);
    Log("Unstruc/control file: No. cells = %d, no. sizes = %d\n", NoCells, NoSizes);
    EndProcess(-1);
  }
  for (int c = 1; c <= NoCells; ++c)
    for (int s = 0; s <= NoSizes; ++s) {
      double v;
      if (!ReadReal(f, &v)) {
        std::fclose(f);
        ShortFile(name, c, s);
      }
      Cconc[s][c] = v;
      if (Cconc_old) Cconc_old[s][c] = v;
    }
  std::fclose(f);
  Status("have read '%s' file ", name);
}

// ---- fracres ----

bool TwoLayerLayout() { return !LayeredMorphology() || NoLayers == 2; }

[[noreturn]] void FractionSumError(int i, int j, int layer, double sum, bool with_layer) {
  if (with_layer)
    Log("Error in fracres, i=%d,j=%d, layer %d, sum of fractions = %lf\n", i, j, layer, sum);
  else
    Log("Error in fracres, i=%d,j=%d, sum of fractions = %lf\n", i, j, sum);
  EndProcess(-3);
}

[[noreturn]] void ShortRecord(const std::string& name, int i, int j) {
  Log("Error reading %s file: the record of i,j=%d %d ends before its values (or holds a value that is not a "
      "number)\n",
      name.c_str(), i, j);
  EndProcess(-1);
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

// One layer's rows 0..NoSizes; returns the sum of its fractions.
double ReadLayer(FILE* f, const std::string& name, int i, int j, int layer, int b) {
  double sum = 0.0;
  for (int s = 0; s <= NoSizes; ++s) {
    double v;
    if (std::fscanf(f, "%lf ", &v) != 1 || !std::isfinite(v)) ShortRecord(name, i, j);
    BSedDistrib[layer][s][b] = v;
    if (s >= 1) sum += v;
  }
  return sum;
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

int ReadFracres() {
  const std::string name = MPIBlocks != 0 ? Format("fracres.mpi%d", MPIBlocks) : std::string("fracres");
  FILE* f = OpenOptional(name.c_str(), "r", -1);
  if (!f) {
    Status("cannot open file %s ", name);
    return 2;
  }
  if (NoBedCells == 0) BedMake();
  const long max_records = static_cast<long>(inumber) * jnumber * 20;
  std::vector<double> mean(NoSizes + 1, 0.0);
  long records = 0, layout1 = 0;
  int i = 0, j = 0;
  while (records < max_records && std::fscanf(f, "%d %d ", &i, &j) == 2) {
    ++records;
    if (i < 0 || i > inumber + 1 || j < 0 || j > jnumber + 1) {
      std::fclose(f);
      Log("Error reading %s file: record %ld names the grid point i,j=%d %d outside 0..%d, 0..%d\n", name.c_str(),
          records, i, j, inumber + 1, jnumber + 1);
      EndProcess(-1);
    }
    const int b = BedCellOf[i][j];
    if (F443Option == 1) {
      double c = 0.0;
      std::vector<double> frac(NoSizes + 1, 0.0);
      for (int s = 1; s <= NoSizes; ++s) {
        if (std::fscanf(f, "%lf ", &frac[s]) != 1 || !std::isfinite(frac[s])) ShortRecord(name, i, j);
        c += frac[s];
      }
      if (std::fabs(c - 1.0) > 1e-4) FractionSumError(i, j, 0, c, false);
      for (int s = 1; s <= NoSizes; ++s) {
        frac[s] /= c;
        mean[s] += frac[s];
        for (int l = 0; l < NoLayers; ++l) BSedDistrib[l][s][b] = frac[s];
      }
      ++layout1;
      if (BedFluxCoupling() && i >= 1 && j >= 1) {
        const double h = MovableThickness(i, j);
        const double ref = LayerThickness > 0.0 ? LayerThickness : MaxGrain();
        BSedDistrib[1][0][b] = std::min(ref, h);
        BSedDistrib[0][0][b] = std::max(h - BSedDistrib[1][0][b], 0.0);
      }
    } else {
      const bool two = TwoLayerLayout();
      const int top = two ? 1 : NoLayers - 1;
      std::vector<bool> sound(top + 1, true);
      for (int layer = top; layer >= 0; --layer) {
        const double sum = ReadLayer(f, name, i, j, layer, b);
        if (SoundFractionSum(sum)) continue;
        // A layer of no thickness holds no sediment, whatever fractions it carries (files
        // written before held a layer that erosion emptied as 0 0); it takes sound ones below.
        if (BSedDistrib[layer][0][b] == 0.0)
          sound[layer] = false;
        else
          FractionSumError(i, j, layer, sum, !two);
      }
      FillEmptyLayerFractions(b, sound);
    }
  }
  FracresRead = 1;
  std::fclose(f);
  if (DebugLetter == 'D' && layout1 > 0) {
    Log("Computed grain size distribution from fracres file: \n");
    for (int s = 1; s <= NoSizes; ++s) Log("%d %lf %lf\n", s, SedimentSize[s], mean[s] / layout1);
  }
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
