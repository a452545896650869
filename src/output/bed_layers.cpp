// The bed-layer VTK files: every layer of a water column's bed stack becomes one cell, from
// the lowest movable level (the mean of Surfaces[3] at the column's corners) upward by the
// layer thicknesses, and carries the median grain size, the size fractions, the dominant size
// and the tracer share of its sediment.
#include "output/bed_layers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "output/catalogue.h"
#include "output/file_names.h"
#include "output/out_file.h"
#include "output/plan_points.h"

namespace {

// "bedtest" has been started (truncated, header written) in this process.
bool BedtestStarted = false;
const RunStartReset kFreshRun([] {
  BedtestStarted = false;
});

// The bed cell of column (i, j), 0 when it has none.
int BedOf(int i, int j) {
  if (!BedCellOf || !InStructGrid(i, j)) return 0;
  const int b = BedCellOf[i][j];
  return b >= 1 && b <= NoBedCells && b < BedCellCapacity ? b : 0;
}

// The top layer of bed cell b, at most the last layer of the stack; -1 without a bed cell.
int TopLayer(int b) {
  if (b < 1 || !BlayerTop) return -1;
  return std::min(BlayerTop[b], LayerRows - 1);
}
int CellsOf(int b) { return std::max(0, TopLayer(b) + 1); }

double Distrib(int layer, int row, int b) {
  if (!BSedDistrib || layer < 0 || layer >= LayerRows) return 0.0;
  return Get2(BSedDistrib[layer], row, SizeRows, b, BedCellCapacity);
}
double Thickness(int layer, int b) { return Distrib(layer, 0, b); }

// Summed thickness of the layers from..to of bed cell b.
double Thicknesses(int from, int to, int b) {
  double sum = 0.0;
  for (int l = std::max(0, from); l <= to; ++l) sum += Thickness(l, b);
  return sum;
}

// Mean of grid quantity value over the corners (i, j-1), (i-1, j), (i, j), (i-1, j-1) of column (i, j).
template <class Fn>
double CornerMean(int i, int j, Fn value) {
  return 0.25 * (value(i, j - 1) + value(i - 1, j) + value(i, j) + value(i - 1, j - 1));
}
double BaseLevel(int i, int j) {
  return CornerMean(i, j, [](int a, int b) { return GridPlane(3, a, b); });
}

double MedianSize(int layer, int b) {
  const int n = std::max(0, NoSizes);
  std::vector<double> f(n + 1, 0.0);
  for (int s = 1; s <= n; ++s) f[s] = Distrib(layer, s, b);
  return GrainPercentile(f.data(), n, 0.5);
}

// Diameter of the size with the largest fraction (the coarser of equal ones); SedimentSize[0]
// when no fraction is above 0.
double DominantSize(int layer, int b) {
  int best = 0;
  double largest = 0.0;
  for (int s = 1; s <= NoSizes; ++s) {
    const double f = Distrib(layer, s, b);
    if (f > largest) {
      largest = f;
      best = s;
    }
  }
  return SedimentSize[best];
}

// Share of the tracer classes in a layer. The classes are fixed for 10, 14, 18 and 22 sizes;
// other size tables have no tracer classes and give 0.
double TracerShare(int layer, int b) {
  static const std::vector<int> k10 = {3, 5, 7, 9}, k14 = {3, 4, 6, 7, 9, 10, 12, 13},
                                k18 = {2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17},
                                k22 = {3, 5, 7, 9, 11, 13, 15, 17, 19, 21}, none;
  const std::vector<int>& classes = NoSizes == 10 ? k10 : NoSizes == 14 ? k14 : NoSizes == 18 ? k18 : NoSizes == 22 ? k22 : none;
  double sum = 0.0;
  for (int s : classes) sum += Distrib(layer, s, b);
  return sum;
}

struct Column {
  int i, j, b, cells;
};

// Opens a bed-layer file; a name that cannot be created ends the run with the writer's fixed name.
OutFile OpenBedFile(bool numbered, const std::string& prefix, const char* fixed) {
  const std::string name = numbered ? FirstFreeName(prefix, 5, ".vtk") : fixed;
  FILE* f = std::fopen(name.c_str(), "w");
  if (!f) {
    OpenFailedExit(name, Format("cannot open file '%s' ", fixed).c_str());
  }
  return OutFile(f, name);
}

void Header(OutFile& out, const char* title, const char* dataset) {
  out.Print("# vtk DataFile Version 2.0\n");
  out.Print(title, GetTitle().c_str());
  out.Print("ASCII\n");
  out.Print("DATASET %s\n", dataset);
}

// " 0.0" for a value that is zero to 1e-14, else " %lg".
void SmallAsZero(OutFile& out, double v) {
  v = out.Value(v);
  if (std::fabs(v) < 1e-14)
    out.Print(" 0.0");
  else
    out.Print(" %lg", v);
}

const BlockRecord* BlockOf(int block) {
  if (block >= 1 && block <= NoBlocks && block < kBlockTableSize) return &BlockTable[block];
  Log("Error: the bed-layer files have no block %d\n", block);
  return nullptr;
}

// The cell fields of a section: one line per column with the values of its layers, bottom up.
void SectionFields(OutFile& out, const std::vector<Column>& columns) {
  auto field = [&](const std::string& name, auto value) {
    out.Print("\nSCALARS %s float 1\n", name.c_str());
    out.Print("LOOKUP_TABLE default\n");
    for (const Column& c : columns) {
      if (c.cells == 0) continue;
      for (int l = 0; l < c.cells; ++l) value(l, c.b);
      out.Print("\n");
    }
  };
  field("D50", [&](int l, int b) { SmallAsZero(out, MedianSize(l, b)); });
  if (F462_1 > 0)
    for (int s = 1; s <= NoSizes; ++s)
      field(Format("Sediment_fraction_%d", s), [&](int l, int b) { SmallAsZero(out, Distrib(l, s, b)); });
  field("Dominant_size", [&](int l, int b) { out.Print(" %lf", out.Value(DominantSize(l, b))); });
  if (F433Option > 0) field("Tracer", [&](int l, int b) { out.Print(" %lf", out.Value(TracerShare(l, b))); });
}

// POLYGONS and CELL_DATA of a section of k layer cells (four points each).
void SectionPolygons(OutFile& out, int k) {
  out.Print("\n");
  out.Print("POLYGONS %d %d\n", k, 5 * k);
  for (int n = 0; n < k; ++n) out.Print("4 %d %d %d %d\n", 4 * n, 4 * n + 1, 4 * n + 2, 4 * n + 3);
  out.Print("\n");
  out.Print("CELL_DATA %d\n", k);
}

int CellCount(const std::vector<Column>& columns) {
  int k = 0;
  for (const Column& c : columns) k += c.cells;
  return k;
}

// The layer cells of a column in a vertical section: per layer one quadrilateral from the
// section point (u0, v0) to (u1, v1), between the layer's bottom and top levels.
void SectionLayers(OutFile& out, const Column& c, double u0, double v0, double u1, double v1) {
  double E = BaseLevel(c.i, c.j);
  for (int l = 0; l < c.cells; ++l) {
    const double E1 = E + Thickness(l, c.b);
    out.Print("%lf %lf %lf  ", out.Value(u0), out.Value(v0), out.Value(E));
    out.Print("%lf %lf %lf  ", out.Value(u1), out.Value(v1), out.Value(E));
    out.Print("%lf %lf %lf  ", out.Value(u1), out.Value(v1), out.Value(E1));
    out.Print("%lf %lf %lf\n", out.Value(u0), out.Value(v0), out.Value(E1));
    E = E1;
  }
}

// The continuity record of the block: per column the bed defect, the averaged bed change, the
// stack thickness against the sediment above the lowest movable level, and the flow of its
// bottom cell.
void AppendBedtest(const BlockRecord& r) {
  if (!BedtestStarted) {
    FILE* f = std::fopen("bedtest", "w");
    if (!f) OpenFailedExit("bedtest");
    std::fprintf(f, "Continuity test file: Bed defect, Bedmove[b],Sum BSedDistrib[0], Surf[OR]-Surf[LB], Cxvel, Cyvel, Ckinen\n\n");
    std::fclose(f);
    BedtestStarted = true;
  }
  FILE* f = std::fopen("bedtest", "a");
  if (!f) OpenFailedExit("bedtest");
  OutFile out(f, "bedtest");
  out.Print("\nIter %d\n\n", Iter.load());
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j) {
      const int b = BedOf(i, j);
      const int c = b >= 1 && Bcellb ? Bcellb[b] : 0;
      const double T = Thicknesses(0, TopLayer(b), b);
      const double LB = CornerMean(i, j, [](int a, int e) { return GridPlane(3, a, e); });
      const double OR = CornerMean(i, j, [](int a, int e) { return GridPlane(0, a, e); });
      const double A = GridPlane(5, i, j), H = OR - LB;
      out.Print("%lf %lf %lf %lf %lf %lf", out.Value(A - T + H), out.Value(A), out.Value(T - H), out.Value(T),
                out.Value(H), out.Value(LB));
      out.Print(" %lf %lf %lf\n", out.Value(Get(Cxvel, c, CellCapacity)), out.Value(Get(Czvel, c, CellCapacity)),
                out.Value(Get(Ckinen, c, CellCapacity)));
    }
  out.Close();
}

}  // namespace

void WriteParaBed2D(int block, int j) {
  const BlockRecord* r = BlockOf(block);
  if (!r || j > r->jend || j == 1 || j < 0) return;
  if (j == 0) j = (r->jstart + r->jend) / 2;
  std::vector<Column> columns;
  for (int i = r->istart; i <= r->iend; ++i) {
    const int b = BedOf(i, j);
    columns.push_back({i, j, b, CellsOf(b)});
  }
  OutFile out = OpenBedFile(P10Option != 0, Format("pab2_%d_", j), "ParaBed2D.vtk");
  Header(out, "KORVU 2 2D bed file %s \n", "POLYDATA");
  const int k = CellCount(columns);
  out.Print("POINTS %d float\n", 4 * k);
  double D = 0.0;
  for (const Column& c : columns) {
    const int i = c.i;
    const double dx = GridAt(xcoord, i, j) - GridAt(xcoord, i - 1, j), dy = GridAt(ycoord, i, j) - GridAt(ycoord, i - 1, j);
    const double D1 = D + std::sqrt(dx * dx + dy * dy);
    const double y0 = 0.5 * (GridAt(ycoord, i - 1, j) + GridAt(ycoord, i - 1, j - 1));
    const double y1 = 0.5 * (GridAt(ycoord, i, j) + GridAt(ycoord, i, j - 1));
    SectionLayers(out, c, D, y0, D1, y1);
    D = D1;
  }
  SectionPolygons(out, k);
  SectionFields(out, columns);
  out.Close();
  SetStatusText("have written ParaBed file  ");
  if (F404Option == 5) AppendBedtest(*r);
}

void WriteParaBed2DC(int block, int i) {
  const BlockRecord* r = BlockOf(block);
  if (!r || i > r->iend || i == 1 || i < 0) return;
  if (i == 0) i = (r->istart + r->iend) / 2;
  std::vector<Column> columns;
  for (int j = r->jstart; j <= r->jend; ++j) {
    const int b = BedOf(i, j);
    columns.push_back({i, j, b, CellsOf(b)});
  }
  OutFile out = OpenBedFile(P10Option != 0, Format("pabc2_%d_", i), "ParaBed2DC.vtk");
  Header(out, "KORVU 2 2D bed file %s \n", "POLYDATA");
  const int k = CellCount(columns);
  out.Print("POINTS %d float\n", 4 * k);
  for (const Column& c : columns) {
    const int j = c.j;
    const double x0 = 0.5 * (GridAt(xcoord, i, j - 1) + GridAt(xcoord, i - 1, j - 1));
    const double x1 = 0.5 * (GridAt(xcoord, i, j) + GridAt(xcoord, i - 1, j));
    const double y0 = GridAt(ycoord, i, j - 1), y1 = GridAt(ycoord, i, j);
    SectionLayers(out, c, x0, y0, x1, y1);
  }
  SectionPolygons(out, k);
  SectionFields(out, columns);
  out.Close();
  SetStatusText("have written ParaBed file  ");
}

void WriteParaBed3D(int block) {
  const BlockRecord* r = BlockOf(block);
  if (!r) return;
  std::vector<Column> columns;
  for (int j = r->jstart; j <= r->jend; ++j)
    for (int i = r->istart; i <= r->iend; ++i) {
      const int b = BedOf(i, j);
      columns.push_back({i, j, b, CellsOf(b)});
    }
  OutFile out = OpenBedFile(P10Option != 0, "pab3_", "ParaBed3D.vtk");
  Header(out, "KORVU 2 3D bed file %s \n", "UNSTRUCTURED_GRID");
  const int k = CellCount(columns);
  out.Print("POINTS %d float\n", 8 * k);
  for (const Column& c : columns) {
    const int ci[4] = {c.i - 1, c.i, c.i, c.i - 1}, cj[4] = {c.j - 1, c.j - 1, c.j, c.j};
    double E = BaseLevel(c.i, c.j);
    for (int l = 0; l < c.cells; ++l) {
      const double E1 = E + Thickness(l, c.b);
      for (double z : {E, E1})
        for (int n = 0; n < 4; ++n)
          out.Print(n < 3 ? "%lf %lf %lf  " : "%lf %lf %lf\n", out.Value(GridAt(xcoord, ci[n], cj[n])),
                    out.Value(GridAt(ycoord, ci[n], cj[n])), out.Value(z));
      E = E1;
    }
  }
  out.Print("\n");
  out.Print("CELLS %d %d\n", k, 9 * k);
  for (int n = 0; n < k; ++n)
    out.Print("8 %d %d %d %d %d %d %d %d\n", 8 * n, 8 * n + 1, 8 * n + 2, 8 * n + 3, 8 * n + 4, 8 * n + 5, 8 * n + 6,
              8 * n + 7);
  out.Print("\n");
  out.Print("CELL_TYPES %d\n", k);
  for (int n = 0; n < k; ++n) out.Print("12\n");
  out.Print("\n");
  out.Print("CELL_DATA %d\n", k);
  auto field = [&](const std::string& name, auto value) {
    out.Print("\nSCALARS %s float 1\n", name.c_str());
    out.Print("LOOKUP_TABLE default\n");
    for (const Column& c : columns) {
      if (c.cells == 0) continue;
      for (int l = 0; l < c.cells; ++l) {
        const double v = out.Value(value(l, c.b));
        if (std::fabs(v) < 1e-14)
          out.Print("0.0 ");
        else
          out.Print("%lg ", v);
      }
      out.Print("\n");
    }
  };
  if (F433Option != 0)
    field("Tracer", [](int l, int b) { return TracerShare(l, b); });
  else
    for (int s = 1; s <= NoSizes; ++s)
      field(Format("Sediment_fraction_%d", s), [s](int l, int b) { return Distrib(l, s, b); });
  out.Close();
  SetStatusText("have written ParaBed file  ");
}

void WriteParaBed3Points(int block) {
  const BlockRecord* r = BlockOf(block);
  if (!r) return;
  OutFile out = OpenBedFile(P10Option != 0, "pab3_", "ParaBed3.vtk");
  Header(out, "KORVU 2 bed file %s \n", "STRUCTURED_GRID");
  const int NI = r->iend - r->istart + 3, NJ = r->jend - r->jstart + 3, NV = NoLayers + 2;
  out.Print("DIMENSIONS %d %d %d\n", NI, NJ, NV);
  out.Print("POINTS %d float\n", NI * NJ * NV);
  // Corner indices: the first and last points on the boundary grid lines, the others at the
  // column centres; the column shown is the nearest one of the block.
  auto corners = [](int ii, int first, int last) {
    return PlanIndex{std::min(ii, last), ii > first ? ii - 1 : first - 1, std::clamp(ii, first, last)};
  };
  for (int v = -1; v <= NoLayers; ++v)
    for (int jj = r->jstart - 1; jj <= r->jend + 1; ++jj)
      for (int ii = r->istart - 1; ii <= r->iend + 1; ++ii) {
        const PlanIndex I = corners(ii, r->istart, r->iend), J = corners(jj, r->jstart, r->jend);
        const int b = BedOf(I.col, J.col), top = TopLayer(b);
        const double S3 = PlanMean(I, J, [](int i, int j) { return GridPlane(3, i, j); });
        const double ZB = PlanMean(I, J, [](int i, int j) { return GridLevel(i, j, 1); });
        const double z = v == NoLayers ? S3 : std::max(S3, ZB - Thicknesses(top - v, top, b));
        out.Print("%lf %lf %lf\n", out.Value(PlanMean(I, J, [](int i, int j) { return GridAt(xcoord, i, j); })),
                  out.Value(PlanMean(I, J, [](int i, int j) { return GridAt(ycoord, i, j); })), out.Value(z));
      }
  out.Print("\n");
  out.Print("POINT_DATA %d\n", NI * NJ * NV);
  for (int s = 1; s <= NoSizes; ++s) {
    out.Print("\nSCALARS Sediment_fraction_%d float\n", s);
    out.Print("LOOKUP_TABLE default\n");
    for (int v = -1; v <= NoLayers; ++v)
      for (int jj = r->jstart - 1; jj <= r->jend + 1; ++jj) {
        for (int ii = r->istart - 1; ii <= r->iend + 1; ++ii) {
          const int b = BedOf(std::clamp(ii, r->istart, r->iend), std::clamp(jj, r->jstart, r->jend));
          SmallAsZero(out, Distrib(std::max(0, TopLayer(b) - std::max(v, 0)), s, b));
        }
        out.Print("\n");
      }
  }
  out.Close();
  SetStatusText("have written ParaView 3D file  ");
}

void WriteParaBed3Cells(int block) {
  const BlockRecord* r = BlockOf(block);
  if (!r) return;
  OutFile out = OpenBedFile(P10Option != 0, "pab3_", "ParaBed3.vtk");
  Header(out, "KORVU 2 bed file %s \n", "STRUCTURED_GRID");
  const int NI = r->iend - r->istart + 2, NJ = r->jend - r->jstart + 2, NV = NoLayers + 1;
  out.Print("DIMENSIONS %d %d %d\n", NI, NJ, NV);
  out.Print("POINTS %d float\n", NI * NJ * NV);
  for (int v = 0; v <= NoLayers; ++v)
    for (int jj = r->jstart - 1; jj <= r->jend; ++jj)
      for (int ii = r->istart - 1; ii <= r->iend; ++ii) {
        // The thickest of the four columns at the node over its lowest v layers.
        double M = 0.0;
        if (v > 0)
          for (int di = 0; di <= 1; ++di)
            for (int dj = 0; dj <= 1; ++dj) {
              const int b = BedOf(std::clamp(ii + di, r->istart, r->iend), std::clamp(jj + dj, r->jstart, r->jend));
              M = std::max(M, Thicknesses(0, std::min(v, TopLayer(b)) - 1, b));
            }
        const double z = std::min(GridLevel(ii, jj, 1), GridPlane(3, ii, jj) + M);
        out.Print("%lf %lf %lf\n", out.Value(GridAt(xcoord, ii, jj)), out.Value(GridAt(ycoord, ii, jj)), out.Value(z));
      }
  out.Print("\n");
  out.Print("CELL_DATA %d\n", (r->iend - r->istart + 1) * (r->jend - r->jstart + 1) * NoLayers);
  for (int s = 1; s <= NoSizes; ++s) {
    out.Print("\nSCALARS Sediment_fraction_%d float 1\n", s);
    out.Print("LOOKUP_TABLE default\n");
    for (int v = 0; v < NoLayers; ++v)
      for (int j = r->jstart; j <= r->jend; ++j) {
        for (int i = r->istart; i <= r->iend; ++i) {
          const int b = BedOf(i, j);
          SmallAsZero(out, Distrib(std::min(v, TopLayer(b)), s, b));
        }
        out.Print("\n");
      }
  }
  out.Close();
  SetStatusText("have written ParaView 3D file  ");
}
