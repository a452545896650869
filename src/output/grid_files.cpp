// The grid files "unstruc" (with its side files) and "unstruc.%d", and the full-state
// files "alldata.%d".
#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "grid/read_unstruc.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/log.h"
#include "model/runstate.h"
#include "output/file_names.h"
#include "output/out_file.h"
#include "output/output.h"

namespace {

// Writes the grid and its connections as text in a fixed sequence of sections, so that the grid or
// the full state can be read back. The three public functions share the section writers above
// them: a count line comes first, then points, cells, surfaces, the topology sections, the grid
// columns and the nesting data, with some left out or extended by layout. The records mostly carry
// no number of their own, so their order and the counts in the first line are what identifies
// them. A change to a section therefore affects every file that uses it and whatever reads it.
bool InGrid(int i, int j) { return i >= 0 && i < StructRows && j >= 0 && j < StructCols; }

// The counts travel together so that the first line and the loops of the sections work from the
// same numbers.
struct Counts {
  int cells, surfaces, blocks, connections, pairs;
};
// These counts are kept apart from the current ones. The unnumbered grid file and the full-state
// file use them, while the numbered grid file uses CurrentCounts.
Counts GridCounts() {
  return {NoCellsGrid, NoSurfacesGrid, NoBlocksGrid, NoConnectionsGrid, NoLinkedPairsGrid};
}
Counts CurrentCounts() { return {NoCells, NoSurfaces, NoBlocks, NoConnections, NoLinkedPairs}; }

// Points are numbered from 1, and the position in the list is the number that cells and surfaces
// refer to.
void Points(OutFile& out) {
  for (int p = 1; p <= NoPoints; ++p) out.Print("%lf %lf %lf\n", out.Value(Px[p]), out.Value(Py[p]), out.Value(Pz[p]));
}

// Twenty numbers: eight corner points, then six faces and six neighbour cells, both in the order
// s, e, n, w, b, t.
void CellLine(OutFile& out, int c) {
  const int v[20] = {Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c], Cpoint5[c], Cpoint6[c], Cpoint7[c],
                     Cpoint8[c], Csurfs[c],  Csurfe[c],  Csurfn[c],  Csurfw[c],  Csurfb[c],  Csurft[c],
                     Ccells[c],  Ccelle[c],  Ccelln[c],  Ccellw[c],  Ccellb[c],  Ccellt[c]};
  for (int x : v) out.Print("%d ", x);
  out.Print("\n");
}

void Surfaces_(OutFile& out, int n) {
  for (int s = 1; s <= n; ++s) {
    const int v[6] = {Fpoint1[s], Fpoint2[s], Fpoint3[s], Fpoint4[s], Fcell1[s], Fcell2[s]};
    for (int x : v) out.Print("%d ", x);
    out.Print("\n");
  }
}

void Blocks(OutFile& out, int n) {
  for (int b = 1; b <= n && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    out.Print("%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %lf %lf\n", r.istart, r.iend, r.jstart, r.jend,
              r.level, r.ownlevels, r.nlayers, r.editorflag1, r.editorflag2, r.refsearch, r.firstcell, r.lastcell,
              r.firstsurface, r.lastsurface, r.firstpoint, r.lastpoint, r.appendkind, out.Value(r.height),
              out.Value(r.toplevel));
  }
}

// Connections are stored from index 0, unlike the blocks and the linked pairs, which start at 1.
void Connections(OutFile& out, int n) {
  for (int k = 0; k < n && k < kBlockConnectionsSize; ++k) {
    const BlockConnection& c = BlockConnections[k];
    out.Print("%d %d %d %d\n", c.ia, c.ib, c.ja, c.jb);
  }
}

void Pairs(OutFile& out, int n) {
  for (int k = 1; k <= n && k < LinkedPairCapacity; ++k) out.Print("%d %d\n", LinkedPairs[k][0], LinkedPairs[k][1]);
}

// All nine groups are written, used or not, so no group count is needed. A group without surfaces
// and points still takes two lines, the second one empty.
void Groups(OutFile& out) {
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    out.Print("%d %d %d %d %d %d %d %lf %lf\n", d.inflow, d.zerograd, d.wqcomponent, d.lowlevel, d.levels,
              d.surfaces, d.xyno, out.Value(d.discharge), out.Value(d.wqconc));
    for (int k = 0; k < d.surfaces && k < kGroupMaxSurfaces; ++k) out.Print("%d ", d.surf[k]);
    out.Print("\n");
    for (int k = 0; k < d.xyno && k < kGroupMaxPoints; ++k) out.Print("%lf %lf\n", out.Value(d.x[k]), out.Value(d.y[k]));
  }
}

void Sources(OutFile& out) {
  for (int r = 0; r < kReleases; ++r) {
    const ConstituentRelease& rel = ConstituentReleases[r];
    // The count is limited before it is printed, so it matches the number of cells that follow: a
    // count of -1 is written as 0 with no cells.
    const int n = rel.count < 0 ? 0 : (rel.count > kReleaseCells ? kReleaseCells : rel.count);
    out.Print("%d %d %lf ", rel.constituent, n, out.Value(rel.amount));
    for (int k = 0; k < n; ++k) out.Print("%d ", rel.cells[k]);
    out.Print("\n");
  }
}

// Each nesting surface takes five lines: its own and one for each of its four parents with the
// weight and the vector.
void Nest(OutFile& out) {
  for (int m = 1; m <= NoNestSurf && m < NestCapacity; ++m) {
    out.Print("%d %d %d %d %lf\n", NestSide[m], NestSurface[m], NestCell[m], NestBlock[m], out.Value(NestFlux[m]));
    for (int k = 0; k < 4; ++k)
      out.Print("%d %lf %lf %lf %lf\n", NestParent[m][k], out.Value(NestWeight[m][k]), out.Value(NestVector[m][k][0]),
                out.Value(NestVector[m][k][1]), out.Value(NestVector[m][k][2]));
  }
}

// Index 0 of a zval column is a cell number stored as a floating value. A position outside the
// grid counts as 0, the same as a column without cells.
int BottomNumber(int i, int j) { return InGrid(i, j) ? static_cast<int>(zval[i][j][0]) : 0; }

// A plain matrix of bottom cell numbers without indexes. Positions outside the arrays are printed
// as 0 to keep its shape. The caller's format decides whether the blank stands before or after
// each number.
void ColumnsPlain(OutFile& out, const char* fmt) {
  for (int i = 1; i <= inumber + 1; ++i) {
    for (int j = 1; j <= jnumber + 1; ++j) out.Print(fmt, BottomNumber(i, j));
    out.Print("\n");
  }
}

// One line per column, block after block, each starting one before istart and jstart. The lines
// hold no i and j, so a reader has to repeat the same loops over the block records.
void ColumnsBlocks(OutFile& out, int blocks) {
  for (int b = 1; b <= blocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        if (!InGrid(i, j)) continue;
        out.Print("%d %lf %lf %lf %lf \n", BottomNumber(i, j), out.Value(zval[i][j][1]), out.Value(zval[i][j][znumber]),
                  out.Value(xcoord[i][j]), out.Value(ycoord[i][j]));
      }
  }
}

// A side file: false (and the status) when it cannot be opened.
FILE* OpenSide(const std::string& name, bool withText) {
  // The log always gets the failure; the status text changes only when the caller asks for it.
  FILE* f = std::fopen(name.c_str(), "w");
  if (!f && withText) SetStatusText(Format("have not written '%s' file", name.c_str()).c_str());
  if (!f) Log("Error: cannot open file '%s' for writing\n", name.c_str());
  return f;
}

// In a zval column index 1 is the bed level and index znumber the water level. Neither function
// tests i and j, so the caller must.
double Bed(int i, int j) { return zval[i][j][1]; }
double Surf(int i, int j) { return zval[i][j][znumber]; }

// The first line of a grid file: its layout number and the counts.
void CountsLine(OutFile& out, int kind, const Counts& n) {
  // The number of nesting surfaces and points comes from the model's own counters, not from the
  // Counts passed in.
  out.Print("%d %d %d %d %d %d %d %d\n", kind, n.cells, n.surfaces, n.blocks, n.connections, n.pairs, NoNestSurf,
            NoPoints);
}

// The block, connection, pair, group and source sections of a grid file.
void TopologySections(OutFile& out, const Counts& n) {
  Blocks(out, n.blocks);
  Connections(out, n.connections);
  Pairs(out, n.pairs);
  Groups(out);
  Sources(out);
}

// Rows "i j x y bed", with `surface` also the water level, of the grid columns in
// i0 .. i1 x j0 .. j1; j is written less `shift`.
void LevelRows(OutFile& side, int i0, int i1, int j0, int j1, int shift, bool surface) {
  // The shift lets a second block start its own numbering: with a shift of 10, column j 12 is
  // written as 2. The coordinates are not affected.
  for (int i = i0; i <= i1; ++i)
    for (int j = j0; j <= j1; ++j) {
      if (!InGrid(i, j)) continue;
      if (surface)
        side.Print("%d %d %lf %lf %lf %lf\n", i, j - shift, side.Value(xcoord[i][j]), side.Value(ycoord[i][j]),
                   side.Value(Bed(i, j)), side.Value(Surf(i, j)));
      else
        side.Print("%d %d %lf %lf %lf\n", i, j - shift, side.Value(xcoord[i][j]), side.Value(ycoord[i][j]),
                   side.Value(Bed(i, j)));
    }
}

}  // namespace

// Returns the number of dry columns (0 when there are none), -4 when the grid file cannot be
// opened and -5 when a side file cannot.
int WriteUnstruc() {
  // Layouts 2 to 4 (the control reader keeps F 297 in that range; 3 is its default).
  const int format = F297_1 >= 2 && F297_1 <= 4 ? F297_1 : 3;
  int dry = 0;
  // Dry columns are counted for layout 2 only, so the warning and the name unstruc.dry belong to
  // that layout. A column is dry when its bottom cell number is 0 or less.
  if (format <= 2) {
    for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
      const BlockRecord& r = BlockTable[b];
      for (int i = r.istart; i <= r.iend; ++i)
        for (int j = r.jstart; j <= r.jend; ++j)
          if (InGrid(i, j) && BottomNumber(i, j) <= 0) ++dry;
    }
    if (dry > 0) {
      Log("WARNING: You are writing an unstruc file which does not cover the whole domain\n");
      Log("This unstruc file should not be used as a start for a wetting/drying computation\n");
      Log("It should only be used for debugging purposes and display of graphics\n\n");
    }
  }
  std::string name;
  // The order sets the priority: the debug name wins over the dry one, and the process number
  // appears only in the normal name.
  if (F257Option > 1)
    name = "unstruc.dbg";
  else if (dry > 0)
    name = "unstruc.dry";
  else
    name = MPIBlocks > 0 ? Format("unstruc.mpi%d", MPIBlocks) : "unstruc";
  // The grid file is read back (and may be the grid this run read): written whole.
  std::string temp;
  // Unlike the numbered files, a failure here does not end the process; the caller gets the code.
  FILE* f = OpenWhole(name, &temp);
  if (!f) {
    if (name == "unstruc.dbg" || name == "unstruc.dry")
      SetStatusText(Format("cannot open file '%s' ", name.c_str()).c_str());
    Log("Error: can not open '%s' file\n", name.c_str());
    return -4;
  }
  OutFile out(f, name, temp);
  const Counts n = GridCounts();
  // Layout 2 adds inumber and jnumber to the first line because its column section is a bare
  // matrix, whose size a reader needs.
  if (format == 2)
    out.Print("%d %d %d %d %d %d %d %d %d %d\n", 2, n.cells, n.surfaces, n.blocks, n.connections, n.pairs, NoNestSurf,
              NoPoints, inumber, jnumber);
  else
    CountsLine(out, format, n);
  // Layout 4 leaves out the points, cells, surfaces and nesting records, although the first line
  // still gives their counts.
  if (format != 4) {
    Points(out);
    for (int c = 1; c <= n.cells; ++c) CellLine(out, c);
    Surfaces_(out, n.surfaces);
  }
  TopologySections(out, n);
  if (format == 2)
    ColumnsPlain(out, " %d");
  else
    ColumnsBlocks(out, n.blocks);
  if (format != 4) Nest(out);
  // The grid file is closed before the side files are begun, so a return of -5 concerns only
  // those.
  out.Close();
  SetStatusText(" Have written unstruc file       ");

  // Side files.
  const std::string koomin = MPIBlocks > 0 ? Format("koomin.mpi%d.bed", MPIBlocks) : "koomin.bed";
  FILE* s = OpenSide(koomin, true);
  if (!s) return -5;
  {
    OutFile side(s, koomin);
    // This file covers the grid by inumber and jnumber, while the next one covers the range of
    // block 1 and adds the water level.
    for (int i = 1; i <= inumber - 1; ++i)
      for (int j = 1; j <= jnumber - 1; ++j)
        side.Print("%d %d %lf %lf %lf\n", i, j, side.Value(xcoord[i][j]), side.Value(ycoord[i][j]), side.Value(Bed(i, j)));
    side.Close();
  }
  const BlockRecord& b1 = BlockTable[1];
  const std::string koosurf = MPIBlocks > 0 ? Format("koosurf.mpi%d.t", MPIBlocks) : "koosurf.t";
  if (!(s = OpenSide(koosurf, true))) return -5;
  {
    OutFile side(s, koosurf);
    LevelRows(side, b1.istart - 1, b1.iend, b1.jstart - 1, b1.jend, 0, true);
    side.Close();
  }
  // Named after the following process number: process 2 writes koordina.mpi3.m, with the last two
  // grid lines, iend - 1 and iend, of block 1.
  if (MPIBlocks > 0) {
    const std::string kname = Format("koordina.mpi%d.m", MPIBlocks + 1);
    if (!(s = OpenSide(kname, true))) return -5;
    OutFile side(s, kname);
    LevelRows(side, b1.iend - 1, b1.iend, 1, jnumber - 1, 0, true);
    side.Close();
  }
  for (int blk = 1; blk <= 2; ++blk) {
    if (blk == 2 && NoBlocks <= 1) break;
    const std::string kname = blk == 1 ? "koordina.si1" : "koordina.si2";
    if (!(s = OpenSide(kname, false))) return -5;
    OutFile side(s, kname);
    const BlockRecord& r = BlockTable[blk];
    // The second block's j is counted from the end of the first: with b1.jend 10, its column 12 is
    // written as 2.
    const int shift = blk == 2 ? b1.jend : 0;
    LevelRows(side, r.istart - 1, r.iend, r.jstart - 1, r.jend, shift, false);
    side.Close();
  }
  return dry;
}

void WriteUnstrucNumbered() {
  const int every = F101Options[0];
  // Writes only when the iteration is a multiple of the interval, and not at all for interval 0.
  // With 50, iteration 200 leaves remainder 0 and is written, 210 leaves 10 and returns.
  if (every == 0 || std::fabs(std::fmod(static_cast<double>(Iter.load()), static_cast<double>(every))) > 0.001) return;
  std::string name;
  FILE* f = CreateNumberedOrExit("unstruc.", 0, "", &name);
  OutFile out(f, name);
  const Counts n = CurrentCounts();
  CountsLine(out, 1, n);
  Points(out);
  for (int c = 1; c <= n.cells; ++c) CellLine(out, c);
  Surfaces_(out, n.surfaces);
  TopologySections(out, n);
  ColumnsPlain(out, "%d ");
  Nest(out);
  out.Close();
}

// The result is always 0, because a file that cannot be created ends the process inside
// CreateWholeOrExit.
int WriteAlldataNumbered() {
  // The full state is read back by a restart: written whole under its number.
  std::string name = FirstFreeName("alldata.", 0, ""), temp;
  FILE* f = CreateWholeOrExit(name, &temp);
  OutFile out(f, name, temp);
  const Counts n = GridCounts();
  // The layout number in the first line announces whether the extra section at the end is present:
  // 4 with it, 3 without.
  const int kind = F404Option == 1 ? 4 : 3;
  CountsLine(out, kind, n);
  out.Print("%d %d %lf\n", NoSizes, NoLayers, out.Value(stimet));
  Points(out);
  for (int c = 1; c <= n.cells; ++c) {
    // Every cell takes two lines, its topology and then its state. With NoSizes 3 the second holds
    // six fields and four concentrations, since index 0 is written too.
    CellLine(out, c);
    const double fields[6] = {Cxvel[c], Cyvel[c], Czvel[c], Cpres[c], Ckinen[c], Cepsilon[c]};
    // Full precision: six decimals write the epsilon of a small channel as 0, and a restart
    // from the file would start far from the state it saved.
    for (double v : fields) out.Print("%.17g ", out.Value(v));
    for (int s = 0; s <= NoSizes; ++s) out.Print("%.17g ", out.Value(Get2(Cconc, s, SizeRows, c, CellCapacity)));
    out.Print("\n");
  }
  Surfaces_(out, n.surfaces);
  TopologySections(out, n);
  // A plane that is not allocated reads as 0, so the number of values per column stays the same.
  // The indexes i and j must already be inside the grid.
  auto plane = [](int p, int i, int j) { return Surfaces && p < SurfacesPlanes ? Surfaces[p][i][j] : 0.0; };
  auto layerRow = [&](int l, int b) {
    for (int s = 0; s <= NoSizes; ++s)
      out.Print(NoLayers == 2 ? " %lf" : "%lf ",
                out.Value(BSedDistrib && l >= 0 && l < LayerRows ? Get2(BSedDistrib[l], s, SizeRows, b, BedCellCapacity)
                                                                 : 0.0));
  };
  for (int blk = 1; blk <= n.blocks && blk < kBlockTableSize; ++blk) {
    const BlockRecord& r = BlockTable[blk];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        if (!InGrid(i, j)) continue;
        int b = BedCellOf ? BedCellOf[i][j] : 0;
        // An index outside the bed arrays is treated as no bed cell.
        if (b < 0 || b >= BedCellCapacity) b = 0;
        // With two layers a column is one line: levels, coordinates, four planes, the bed cell
        // number, then the fractions of layer 1 and layer 0.
        if (NoLayers == 2) {
          out.Print("%d %lf %lf %lf %lf ", BottomNumber(i, j), out.Value(zval[i][j][1]), out.Value(zval[i][j][znumber]),
                    out.Value(xcoord[i][j]), out.Value(ycoord[i][j]));
          for (int p = 0; p <= 3; ++p) out.Print("%lf ", out.Value(plane(p, i, j)));
          out.Print("%d \n", b);
          layerRow(1, b);
          layerRow(0, b);
          out.Print("\n");
        } else {
          // Here the bed cell number comes first, because it decides whether the top layer number
          // and the layer rows follow.
          out.Print("%d %d %lf %lf %lf %lf ", b, BottomNumber(i, j), out.Value(zval[i][j][1]),
                    out.Value(zval[i][j][znumber]), out.Value(xcoord[i][j]), out.Value(ycoord[i][j]));
          for (int p = 0; p <= 3; ++p) out.Print("%lf ", out.Value(plane(p, i, j)));
          if (b > 0) {
            // The top layer index is held to the table. A top of 3 gives four rows, for the layers
            // 3, 2, 1 and 0.
            int top = BlayerTop ? BlayerTop[b] : 0;
            if (top < 0 || top >= LayerRows) top = 0;
            out.Print("%d\n", top);
            for (int l = top; l >= 0; --l) {
              layerRow(l, b);
              out.Print("\n");
            }
          }
        }
      }
  }
  Nest(out);
  // The extra section of layout 4 comes after the nesting data and gives plane 5 times 1000 for
  // each column, with its indexes.
  if (kind == 4)
    for (int blk = 1; blk <= n.blocks && blk < kBlockTableSize; ++blk) {
      const BlockRecord& r = BlockTable[blk];
      for (int i = r.istart - 1; i <= r.iend; ++i)
        for (int j = r.jstart - 1; j <= r.jend; ++j)
          if (InGrid(i, j)) out.Print("%d %d %lf\n", i, j, out.Value(1000.0 * plane(5, i, j)));
    }
  out.Close();
  return 0;
}
