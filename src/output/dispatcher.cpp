// The output dispatcher: every output the case selects, and the dispatcher's own files
// (bed restart file, cell table, bed points, outline, habitat classes and reports).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/log.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/shared_values.h"
#include "output/bed_layers.h"
#include "solver/active_range.h"
#include "output/file_names.h"
#include "output/interpol.h"
#include "output/out_file.h"
#include "output/restart_files.h"
#include "output/output.h"
#include "output/tecplot.h"

namespace {

// Reads the model's global arrays and turns them into whichever output files OutputFlags or
// ResultFormat selects. WriteOutputFiles is the main entry: it calls the writers one after
// another, and the habitat class, slope, discharge and profile reports at the end stop it when
// their file cannot be opened. The functions above it produce the dispatcher's own files, walking
// from cell to cell through the neighbour indexes and printing floating values through OutFile.
// Two variables outlive a call: whether the appended profile file has its heading, and whether the
// state being written comes from a failed computation.
bool InGrid(int i, int j) { return i >= 0 && i < StructRows && j >= 0 && j < StructCols; }
// Index 0 is not a cell: it marks a missing neighbour, so the walks below end on it. The number is
// held to both the cell count and the size of the arrays.
bool ValidCell(int c) { return c >= 1 && c <= NoCells && c < CellCapacity; }
bool In(int v, std::initializer_list<int> set) {
  for (int x : set)
    if (v == x) return true;
  return false;
}

// Top cell of the column of c (bounded walk).
int TopOf(int c) {
  // The limit on steps ends the walk even if the upward neighbours form a ring.
  for (int steps = 0; steps <= znumber + 2; ++steps) {
    const int up = Ccellt[c];
    if (!ValidCell(up)) return c;
    c = up;
  }
  return c;
}

// zval keeps the cell number as a floating value in index 0 of a column, hence the cast. A result
// of 0 means that the position is outside the grid or has no valid bottom cell.
int BottomCell(int i, int j) {
  if (!InGrid(i, j) || !zval) return 0;
  const int c = static_cast<int>(zval[i][j][0]);
  return ValidCell(c) ? c : 0;
}

// This changes the model's own velocities, not a copy, so it has to run before the first writer
// for the files to agree. Cells are reached through the bed cells firstbed to lastbed of each
// block with a positive special value.
void ZeroSlideBlockVelocities() {
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.special <= 0) continue;
    for (int bc = r.firstbed; bc <= r.lastbed; ++bc) {
      if (bc < 1 || bc >= BedCellCapacity) continue;
      const int c = Bcellb[bc];
      if (!ValidCell(c)) continue;
      Cxvel[c] = Cyvel[c] = Czvel[c] = 0.0;
    }
  }
}

// F449_2 selects the sections of block 1: 0, -10, -9 and -8 have fixed meanings, and other values
// are the last row of a range that starts at F449_1.
void BedLayerSections() {
  const BlockRecord& r = BlockTable[1];
  // This section comes in addition to the choice made by F449_2 below.
  if (F522Option1 > 0 && F522Option2 > 0) WriteParaBed2DC(1, F522Option2);
  const int v = F449_2;
  const int istart = r.istart - 1, iend = r.iend, jstart = r.jstart - 1, jend = r.jend;
  if (v == 0) {
    WriteParaBed2D(1, 0);
  } else if (v == -10) {
    WriteParaBed3D(1);
  } else if (v == -9 && jend > 20) {
    // Integer division places the rows at about three quarters, half and a quarter of the block.
    // With r.jstart 2 and jend 40, jstart is 1 and the rows are 30, 21 and 11.
    for (int row : {3 * jend / 4, jend / 2 + 1, jend / 4 + jstart}) WriteParaBed2D(1, row);
    for (int col : {3 * iend / 4, iend / 2 + 1, iend / 4 + istart}) WriteParaBed2DC(1, col);
  } else if (v == -8) {
    for (int row : {3 * jend / 4, jend / 2 + 1, jend / 4 + jstart}) WriteParaBed2D(1, row);
    // The same spacing with two more columns: r.istart 2 and iend 40 give 30, 25, 21, 11 and 16.
    for (int col : {3 * iend / 4, 5 * iend / 8, iend / 2 + 1, iend / 4 + istart, 3 * iend / 8 + istart})
      WriteParaBed2DC(1, col);
  } else {
    for (int row = F449_1; row <= v; ++row) WriteParaBed2D(1, row);
  }
}

void CellTable() {
  std::string name;
  FILE* f = NumberedOutput() ? CreateNumberedOrExit("nagel_", 5, ".dat", &name) : CreateOrExit(name = "NagelPkt.dat");
  OutFile out(f, name);
  for (int c = 1; c <= NoCells; ++c)
    out.Print("%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %le\n", out.Value(Cxcenter[c]), out.Value(Cycenter[c]),
              out.Value(Czcenter[c]), out.Value(Cxvel[c]), out.Value(Cyvel[c]), out.Value(Czvel[c]),
              out.Value(Cpres[c]), out.Value(Ckinen[c]), out.Value(Cepsilon[c]), out.Value(Cgamma[c]),
              out.Value(Get2(Cconc, 0, SizeRows, c, CellCapacity)));
  out.Close();
}

// A cell with no neighbour below touches the bed. Ckdist is half the cell height, so a centre at
// 1.5 with Ckdist 0.5 gives a bed point at 1.0.
void BedPoints() {
  FILE* f = std::fopen("beddata.sim", "w");
  if (!f) return;
  OutFile out(f, "beddata.sim");
  for (int c = 1; c <= NoCells; ++c)
    if (Ccellb[c] == 0)
      out.Print("%lf %lf %lf\n", out.Value(Cxcenter[c]), out.Value(Cycenter[c]), out.Value(Czcenter[c] - Ckdist[c]));
  out.Close();
}

// Each side of a bottom cell that has no neighbour lies on the outline and gives the midpoint of
// its edge. The points come in cell order, not in order along the boundary, so they cannot be
// joined up as a line.
void Outline() {
  FILE* f = std::fopen("pendax", "w");
  if (!f) return;
  OutFile out(f, "pendax");
  auto mid = [&](int pa, int pb) {
    const bool ok = pa >= 1 && pa < PointCapacity && pb >= 1 && pb < PointCapacity;
    out.Print("%lf %lf\n", out.Value(ok ? 0.5 * (Px[pa] + Px[pb]) : 0.0), out.Value(ok ? 0.5 * (Py[pa] + Py[pb]) : 0.0));
  };
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellb[c] != 0) continue;
    if (Ccells[c] == 0) mid(Cpoint2[c], Cpoint1[c]);
    if (Ccelle[c] == 0) mid(Cpoint2[c], Cpoint3[c]);
    if (Ccelln[c] == 0) mid(Cpoint4[c], Cpoint3[c]);
    if (Ccellw[c] == 0) mid(Cpoint1[c], Cpoint4[c]);
  }
  out.Close();
}

void BedRestart() {
  // Tested before the file is created, so a run without bed data leaves an existing restart file
  // as it is.
  if (NoBedCells <= 0 || !Bcellb || !Broughness || !Bformheight || !BSedDistrib) return;
  std::string name, temp;
  FILE* f;
  // A numbered file gets a free name and is written directly. The fixed name is one that already
  // exists after the first write, so it goes through a temporary file, and temp tells OutFile what
  // to rename on completion.
  if (NumberedOutput())
    f = CreateNumberedOrExit(MPIBlocks != 0 ? Format("bedres.mpi%d.", MPIBlocks) : "bedres.", 4, "", &name);
  else
    f = CreateWholeOrExit(name = MPIBlocks != 0 ? Format("bedres.mpi%d.t", MPIBlocks) : "bedres.t", &temp);
  OutFile out(f, name, temp);
  out.Print("Results from KORVU 2.0, iter = %d\n", Iter.load());
  out.Print("K %d %d %d %d %d %22.17lf %d\n", inumber, jnumber, znumber, NoSizes, NoBedCells, out.Value(MaxDepth),
            NoCells);
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    // Only blocks with grid level 0 and no append kind contribute their columns.
    if (r.gridlevel != 0 || r.appendkind != 0) continue;
    // The loops start one before istart and jstart: istart 2 and iend 10 give the columns 1 to 10.
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        if (!InGrid(i, j)) continue;
        const double s3 = Surfaces && SurfacesPlanes > 3 ? Surfaces[3][i][j] : 0.0;
        const double s1 = Surfaces && SurfacesPlanes > 1 ? Surfaces[1][i][j] : 0.0;
        out.Print("%d %d %6.1lf %20.14lf %20.14lf %lf %lf\n", i, j, out.Value(zval[i][j][0]), out.Value(zval[i][j][1]),
                  out.Value(zval[i][j][znumber]), out.Value(s3), out.Value(s1));
      }
  }
  // With more than two layers and layered morphology the whole stack is written, otherwise just
  // layers 1 and 0. In both cases layer 0 comes last.
  const bool allLayers = BlayerTop && NoLayers > 2 && LayeredMorphology();
  auto layer = [&](int l, int b) {
    // Index 0 is written along with the sizes, so NoSizes 3 gives four numbers a layer. Seventeen
    // significant digits let a double be read back unchanged.
    for (int s = 0; s <= NoSizes; ++s)
      out.Print("%.17g ", out.Value(l >= 0 && l < LayerRows ? Get2(BSedDistrib[l], s, SizeRows, b, BedCellCapacity) : 0.0));
  };
  const int bedCells = NoBedCells < BedCellCapacity ? NoBedCells : BedCellCapacity - 1;
  for (int b = 1; b <= bedCells; ++b) {
    const int bottom = Bcellb[b];
    out.Print("%d %d %lf %lf %lf ", b, bottom, out.Value(Broughness[b]), out.Value(Get(Croughness, bottom, CellCapacity)),
              out.Value(Bformheight[b]));
    if (allLayers) {
      for (int l = NoLayers - 1; l >= 0; --l) layer(l, b);
    } else {
      layer(1, b);
      layer(0, b);
    }
    out.Print("\n");
  }
  out.Close();
}

// Column depth D and depth-averaged speed S of the bottom cell c.
void ColumnDepthSpeed(int c, double* D, double* S) {
  // Ckdist is half a cell height, which is why the depth is doubled, while in the mean speed the
  // factor cancels. Two cells with Ckdist 0.5 and 1.0 and speeds 1 and 4 give h 1.5 and s 4.5, so
  // D is 3 and S is 3.
  double h = 0.0, s = 0.0;
  for (int steps = 0; ValidCell(c) && steps <= znumber + 2; ++steps) {
    h += Ckdist[c];
    s += std::sqrt(Cxvel[c] * Cxvel[c] + Cyvel[c] * Cyvel[c]) * Ckdist[c];
    c = Ccellt[c];
  }
  *D = 2.0 * h;
  *S = h > 0.0 ? s / h : 0.0;
}

// Two passes over the bottom cells are needed: the class width depends on the largest depth and
// speed, which are known only after the first. The result is false when the file cannot be opened.
bool Habitat() {
  const int first = FirstCell < 1 ? 1 : FirstCell, last = LastCell > NoCells ? NoCells : LastCell;
  double Dmax = 0.0, Smax = 0.0;
  for (int c = first; c <= last; ++c) {
    if (Ccellb[c] != 0) continue;
    double D, S;
    ColumnDepthSpeed(c, &D, &S);
    if (!std::isfinite(D) || !std::isfinite(S)) continue;
    Dmax = std::max(Dmax, D);
    Smax = std::max(Smax, S);
  }
  double depthArea[20] = {}, speedArea[20] = {};
  for (int c = first; c <= last; ++c) {
    if (Ccellb[c] != 0) continue;
    double D, S;
    ColumnDepthSpeed(c, &D, &S);
    // A column whose depth or speed is not a number belongs to no class (the cast of NaN
    // to an integer is undefined); the class index is held to 0 .. 19 before the cast.
    if (!std::isfinite(D) || !std::isfinite(S)) continue;
    auto cls = [](double v, double vmax) {
      // The small subtraction puts a value on a class limit into the class below it, and the
      // maximum into class 19. With vmax 2.0, a value of 0.5 gives 4.99 and class 4, which is
      // printed as the row with upper limit 0.5. If vmax is 0, everything falls into class 0.
      return vmax > 0.0 ? static_cast<int>(std::clamp(v * 20 / vmax - 0.01, 0.0, 19.0)) : 0;
    };
    const int kd = cls(D, Dmax), ks = cls(S, Smax);
    const double area = Get(Fareas, Csurfb[c], SurfaceCapacity);
    depthArea[kd] += area;
    speedArea[ks] += area;
  }
  FILE* f = std::fopen("habitat", "w");
  if (!f) return false;
  OutFile out(f, "habitat");
  out.Print("Depth (m), area (m2), velocity (m/s), area(m2)\n");
  for (int k = 1; k <= 20; ++k)
    out.Print("%lf %lf %lf %lf\n", out.Value(k * Dmax / 20), out.Value(depthArea[k - 1]), out.Value(k * Smax / 20),
              out.Value(speedArea[k - 1]));
  out.Close();
  return true;
}

// Splits the bed area by the tilt of the bed face, weighted with the flow direction. The velocity
// is taken from the top cell of the column, the normal and the area from the face under its bottom
// cell.
bool SlopingArea() {
  const int first = FirstCell < 1 ? 1 : FirstCell, last = LastCell > NoCells ? NoCells : LastCell;
  double sloping = 0.0, flat = 0.0;
  for (int c = first; c <= last; ++c) {
    if (Ccellb[c] != 0) continue;
    const int top = TopOf(c);
    const int face = Csurfb[c];
    const double U = Cxvel[top], V = Cyvel[top];
    const double nx = Get(Fvec_x, face, SurfaceCapacity), ny = Get(Fvec_y, face, SurfaceCapacity);
    // Rounding can carry a unit normal slightly past 1, where acos has no value.
    const double nz = std::max(-1.0, std::min(1.0, Get(Fvec_z, face, SurfaceCapacity)));
    // Cosine of the angle between the flow and the horizontal part of the normal. The small term
    // keeps the division defined in still water or over a level bed, where the cosine becomes 0.
    const double cosine = (U * nx + V * ny) / std::sqrt((U * U + V * V) * (nx * nx + ny * ny) + 1e-20);
    const double area = Get(Fareas, face, SurfaceCapacity);
    // A tilt of 0.4 radians counts as sloping when the flow runs along the normal (0.4), but as
    // flat when it crosses at 60 degrees (0.2). Flow against the normal gives a negative product
    // and counts as flat.
    if (std::acos(nz) * cosine > 0.2967)
      sloping += area;
    else
      flat += area;
    // Continues after the top of this column. The jump relies on the cells of a column having
    // consecutive numbers from the bottom up.
    c = top;
  }
  FILE* f = std::fopen("boogie.spe", "w");
  if (!f) return false;
  OutFile out(f, "boogie.spe");
  out.Print("Fraction of sloping area: %lf\n", out.Value(sloping / (flat + sloping + 1e-20)));
  out.Close();
  return true;
}

// Sums the flow through the east faces of one cross-section in block 1, once from the stored
// fluxes and once from velocity times area, so that the two can be compared.
bool DischargeReport() {
  const BlockRecord& r = BlockTable[1];
  double flux = 0.0, va = 0.0;
  // The section passes through the middle of the block: iend 20 and jend 10 start it at column (9,
  // 4). Without a cell there both sums stay 0, and the report is still written.
  int c = BottomCell(r.iend / 2 - 1, r.jend / 2 - 1);
  if (c > 0) {
    c = TopOf(c);
    // First go south along the top cells to the edge. The loop below then moves north, so each
    // column of the section is counted once, from its top cell down.
    for (int steps = 0; steps <= jnumber + 2 && ValidCell(Ccells[c]); ++steps) c = Ccells[c];
    for (int steps = 0; ValidCell(c) && steps <= jnumber + 2; ++steps) {
      int d = c;
      for (int k = 0; ValidCell(d) && k <= znumber + 2; ++k) {
        const int face = Csurfe[d];
        flux += Get(Fflux, face, SurfaceCapacity);
        va += Cxvel[d] * Get(Fareas, face, SurfaceCapacity);
        d = Ccellb[d];
      }
      c = Ccelln[c];
    }
  }
  FILE* f = std::fopen("boogie.spe", "w");
  if (!f) return false;
  OutFile out(f, "boogie.spe");
  out.Print("Discharge (l/s): flux: %lf, velocity*area: %lf\n", out.Value(flux), out.Value(1000.0 * va));
  out.Close();
  return true;
}

// Follows the middle row of every block whose special value is 1; jstart 2 and jend 10 give row 6.
// A column without a bottom cell still gets a line, so the number of lines is that of the columns.
void ProfileLines(OutFile& out) {
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.special != 1) continue;
    const int jm = (r.jstart + r.jend) / 2;
    for (int i = r.istart; i <= r.iend; ++i) {
      const int bottom = BottomCell(i, jm);
      const int top = bottom > 0 ? TopOf(bottom) : 0;
      const int bc = bottom > 0 && Cbedcell ? Cbedcell[bottom] : 0;
      out.Print("%lf %lf %lf %lf\n", out.Value(Get(Cxcenter, top, CellCapacity)),
                out.Value(Get(Czcenter, top, CellCapacity) + Get(Ckdist, top, CellCapacity)),
                out.Value(Get(Bslidelevel, bc, BedCellCapacity)), out.Value(Get(Bgroundwater, bc, BedCellCapacity)));
    }
  }
}

bool ProfileReport() {
  std::string name;
  FILE* f;
  // The two ways of opening fail differently: the numbered one ends the process, the fixed name
  // returns false and thereby ends the dispatch.
  if (NumberedOutput()) {
    f = CreateNumberedOrExit("boogie.spe", 4, "", &name);
  } else {
    name = "boogie.spe";
    if (!(f = std::fopen(name.c_str(), "w"))) return false;
  }
  OutFile out(f, name);
  out.Print("%s time: %lf seconds\n", GetTitle().c_str(), out.Value(stimet));
  out.Print("X, Zsurf, Zthixo, Zgroundwater\n\n");
  ProfileLines(out);
  out.Close();
  return true;
}

// Becomes 1 once a profile has been appended, so that the heading is written a single time per
// run.
int AppendedProfileStarted = 0;

// Set while the outputs of a failed computation are written (a window program goes on after
// them and later writes a good state again).
bool failure_output = false;
const RunStartReset kFreshRun([] {
  AppendedProfileStarted = 0;
  failure_output = false;
});

// The restart files a later run reads back are not replaced by the state of a failed
// computation (zeros where it held no number): the log says which ones keep their state.
void KeptRestart(const std::string& name) {
  Log("The computation failed: its state is not written to '%s', which keeps the last good state\n", name.c_str());
}

bool AppendedProfileReport() {
  // The first profile of a run opens the file with "w", which drops what an earlier run left, and
  // writes the heading. Later calls only append.
  if (!AppendedProfileStarted) {
    FILE* f = std::fopen("boogie.spe", "w");
    if (!f) return false;
    std::fprintf(f, "%s\n", GetTitle().c_str());
    std::fprintf(f, "X, Zsurf, Zthixo, Zgroundwater\n\n");
    std::fclose(f);
  }
  FILE* f = std::fopen("boogie.spe", "a");
  if (!f) return false;
  OutFile out(f, "boogie.spe");
  out.Print("\nTime: %lf seconds\n", out.Value(stimet));
  ProfileLines(out);
  out.Close();
  // Set only after the profile is written: if the second opening fails, the next call starts the
  // file again with its heading.
  AppendedProfileStarted = 1;
  return true;
}

}  // namespace

bool FailureOutput() {
  // The morphology loop names its failed step in the write reason.
  return failure_output || GetWriteReasonText() == "Written from morphology due to error";
}

void WriteFailureOutputFiles() {
  // The flag has to cover the whole call, because WriteOutputFiles asks FailureOutput, and to be
  // cleared after it so that later good states replace the restart files again.
  failure_output = true;
  WriteOutputFiles();
  failure_output = false;
}

void WriteOutputFiles() {
  SetStatusText("Writing output files");
  const bool failed = FailureOutput();
  const int* o = OutputFlags;
  const int rf = ResultFormat;

  if (SlideOption == 1 || SlideOption == 2) ZeroSlideBlockVelocities();
  if (o[0] == 1) WriteResultFile(0);
  // A writer runs for its own flag or for a result format that includes it. Format 8 is in this
  // set and in the one for WriteTecplot3D, so it produces both files.
  if (o[2] == 1 || In(rf, {7, 8, 87, 88})) {
    WriteTecplot2D(0);
  }
  if (o[3] == 1 || rf == 18) {
    for (int b = 1; b <= NoBlocks; ++b) WriteTecplot2D(b);
  }
  if (o[4] == 1 || In(rf, {8, 9, 88, 89})) {
    WriteTecplot3D();
  }
  if (o[5] == 1 || In(rf, {10, 90})) {
    WriteParaViewUnstructured();
    if (NoLayers > 2) BedLayerSections();
  }
  if (o[16] == 1) {
    WriteParaBed2D(1, 0);
  }
  if (o[6] == 1 || In(rf, {11, 91})) WriteParaView2D(1, 0);
  if (o[7] == 1 || rf == 19)
    for (int b = 1; b <= NoBlocks; ++b) WriteParaView2D(1, b);
  if (o[15] == 1) {
    // Only the fixed name is protected. With numbered output the failed state goes into a new file
    // and replaces nothing.
    if (failed && !NumberedOutput())
      KeptRestart(MPIBlocks != 0 ? Format("fracres.mpi%d.new", MPIBlocks) : std::string("fracres.new"));
    else
      WriteFracres();
  }
  if (o[8] == 1 || rf == 13) CellTable();
  if (o[9] == 1 || rf == 22) BedPoints();
  if ((o[10] >= 1 && o[10] <= 99) || F309_1 > 0 || (rf >= 1 && rf <= 6)) WriteInterres(1);
  if (o[11] == 1 || rf == 17) Outline();
  if (o[1] > 0) {
    if (failed && !NumberedOutput())
      KeptRestart(MPIBlocks != 0 ? Format("bedres.mpi%d.t", MPIBlocks) : std::string("bedres.t"));
    else
      BedRestart();
  }
  // From here on a report that cannot open its file ends the dispatch: the reports after it and
  // the closing status text are skipped.
  if ((o[12] != 0 || rf == 25) && !Habitat()) return;
  if ((o[13] != 0 || F212Option == 8) && !SlopingArea()) return;
  if ((o[14] == 1 || F212Option == 9) && !DischargeReport()) return;
  if (o[14] == 2 && !ProfileReport()) return;
  if (o[14] == 3 && !AppendedProfileReport()) return;
  SetStatusText("have written output files  ");
}
