#include "common/channel_case.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "control/kread.h"
#include "control/params.h"
#include "control/timei.h"
#include "flow/driver.h"
#include "flow/driver_state.h"
#include "flow/flow_state.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "solver/active_range.h"

namespace {

void Append(std::string& out, const char* fmt, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, args...);
  out += buf;
}

struct Numbering {
  const ChannelCase& c;
  // Cell k (1 .. nz, from the bottom) of column (i, j); columns j outer, i inner.
  int Cell(int i, int j, int k) const { return ((j - c.jstart) * c.nx + (i - c.istart)) * c.nz + k; }
  double X(int i) const { return c.x0 + (i - (c.istart - 1)) * c.dx; }
  double Y(int j) const { return c.y0 + (j - (c.jstart - 1)) * c.dy; }
  double Bed(int i) const { return c.bed_at ? c.bed_at(X(i)) : c.bed - c.slope * (X(i) - c.x0); }
  double Surface() const { return c.bed + c.depth; }
  double Z(int i, int l) const { return Bed(i) + (Surface() - Bed(i)) * l / c.nz; }
  bool Inside(int i, int j) const {
    return i >= c.istart && i < c.istart + c.nx && j >= c.jstart && j < c.jstart + c.ny;
  }
};

// The grid built as the grid generator builds it, so that a grid regenerated from its levels
// (a restart from "bedres") is this grid again: columns j outer, i inner, each from its bottom
// cell up; a cell takes over the faces of its west, south and lower neighbours with their
// points and makes its other faces in the order S, E, N, W, B, T, new points in ascending
// corner order of each face.
struct BuiltGrid {
  std::vector<std::array<double, 3>> points{{0.0, 0.0, 0.0}};  // numbered from 1
  std::vector<std::array<int, 6>> surfaces{{0, 0, 0, 0, 0, 0}};  // 4 points, Fcell1, Fcell2
  std::vector<std::array<int, 7>> faces;                        // per cell by side code 1..6
  std::string cells;                                            // the cell lines
};

// Corners held in the four point slots of a face, and the same in ascending order, per side
// code 1 S, 2 E, 3 N, 4 W, 5 B, 6 T.
constexpr int kSlot[7][4] = {{0, 0, 0, 0}, {1, 5, 6, 2}, {2, 3, 7, 6}, {4, 8, 7, 3},
                             {1, 4, 8, 5}, {1, 2, 3, 4}, {5, 6, 7, 8}};
constexpr int kAscending[7][4] = {{0, 0, 0, 0}, {1, 2, 5, 6}, {2, 3, 6, 7}, {3, 4, 7, 8},
                                  {1, 4, 5, 8}, {1, 2, 3, 4}, {5, 6, 7, 8}};

BuiltGrid Build(const Numbering& n) {
  const ChannelCase& c = n.c;
  BuiltGrid g;
  g.faces.resize(ChannelCells(c) + 1);
  auto cellOf = [&](int i, int j, int k) { return n.Inside(i, j) && k >= 1 && k <= c.nz ? n.Cell(i, j, k) : 0; };
  for (int j = c.jstart; j < c.jstart + c.ny; ++j)
    for (int i = c.istart; i < c.istart + c.nx; ++i)
      for (int k = 1; k <= c.nz; ++k) {
        const int cell = n.Cell(i, j, k);
        // Grid point and level of corners 1..8.
        const int gi[9] = {0, i - 1, i, i, i - 1, i - 1, i, i, i - 1};
        const int gj[9] = {0, j - 1, j - 1, j, j, j - 1, j - 1, j, j};
        const int nb[7] = {0, cellOf(i, j - 1, k), cellOf(i + 1, j, k), cellOf(i, j + 1, k),
                           cellOf(i - 1, j, k), cellOf(i, j, k - 1), cellOf(i, j, k + 1)};
        int given[7] = {0, 0, 0, 0, 0, 0, 0};
        if (nb[1]) given[1] = g.faces[nb[1]][3];  // the north face of the south cell
        if (nb[4]) given[4] = g.faces[nb[4]][2];  // the east face of the west cell
        if (nb[5]) given[5] = g.faces[nb[5]][6];  // the top face of the cell below
        int p[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int side = 1; side <= 6; ++side)
          if (given[side])
            for (int s = 0; s < 4; ++s) p[kSlot[side][s]] = g.surfaces[given[side]][s];
        for (int side = 1; side <= 6; ++side) {
          if (given[side]) {
            g.faces[cell][side] = given[side];
            continue;
          }
          for (int corner : kAscending[side])
            if (p[corner] == 0) {
              g.points.push_back({n.X(gi[corner]), n.Y(gj[corner]), n.Z(gi[corner], corner <= 4 ? k - 1 : k)});
              p[corner] = static_cast<int>(g.points.size()) - 1;
            }
          // A new S, W or B face has the cell second, a new E, N or T face first.
          const bool second = side == 1 || side == 4 || side == 5;
          g.surfaces.push_back({p[kSlot[side][0]], p[kSlot[side][1]], p[kSlot[side][2]], p[kSlot[side][3]],
                                second ? nb[side] : cell, second ? cell : nb[side]});
          g.faces[cell][side] = static_cast<int>(g.surfaces.size()) - 1;
        }
        const std::array<int, 7>& f = g.faces[cell];
        // Cpoint1..8, Csurfs, Csurfe, Csurfn, Csurfw, Csurfb, Csurft, Ccells .. Ccellt.
        Append(g.cells, "%d %d %d %d %d %d %d %d ", p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
        Append(g.cells, "%d %d %d %d %d %d ", f[1], f[2], f[3], f[4], f[5], f[6]);
        Append(g.cells, "%d %d %d %d %d %d\n", nb[1], nb[2], nb[3], nb[4], nb[5], nb[6]);
      }
  return g;
}

}  // namespace

int ChannelInumber(const ChannelCase& c) { return std::max(c.istart + c.nx, 4); }
int ChannelJnumber(const ChannelCase& c) { return std::max(c.jstart + c.ny, 4); }
int ChannelCells(const ChannelCase& c) { return c.nx * c.ny * c.nz; }
int ChannelSurfaces(const ChannelCase& c) {
  return 3 * ChannelCells(c) + c.ny * c.nz + c.nx * c.nz + c.nx * c.ny;
}
int ChannelPoints(const ChannelCase& c) { return (c.nx + 1) * (c.ny + 1) * (c.nz + 1); }

std::string ChannelUnstruc(const ChannelCase& c) {
  const Numbering n{c};
  const int iend = c.istart + c.nx - 1, jend = c.jstart + c.ny - 1;
  const int ncells = ChannelCells(c), nsurf = ChannelSurfaces(c), npoints = ChannelPoints(c);
  std::string out;
  if (c.format == 0)
    Append(out, "%d %d %d 1 0 0 0\n", npoints, ncells, nsurf);
  else if (c.format == 2)
    Append(out, "2 %d %d 1 0 0 0 %d %d %d\n", ncells, nsurf, npoints, ChannelInumber(c), ChannelJnumber(c));
  else
    Append(out, "%d %d %d 1 0 0 0 %d\n", c.format, ncells, nsurf, npoints);

  const BuiltGrid grid = Build(n);
  for (size_t p = 1; p < grid.points.size(); ++p)
    Append(out, "%.10f %.10f %.10f\n", grid.points[p][0], grid.points[p][1], grid.points[p][2]);
  out += grid.cells;
  for (size_t s = 1; s < grid.surfaces.size(); ++s) {
    const std::array<int, 6>& f = grid.surfaces[s];
    Append(out, "%d %d %d %d %d %d\n", f[0], f[1], f[2], f[3], f[4], f[5]);
  }

  // The block: istart iend jstart jend level ownlevels nlayers editorflag1 editorflag2
  // refsearch firstcell lastcell firstsurface lastsurface firstpoint lastpoint appendkind
  // height toplevel.
  Append(out, "%d %d %d %d 0 0 %d 1 0 1 1 %d 1 %d 1 %d 0 0.000000 0.000000\n", c.istart, iend,
         c.jstart, jend, c.nz + 1, ncells, nsurf, npoints);

  // Discharge groups 1 (west faces, inflow) and 2 (east faces, outflow), 3 to 9 empty.
  for (int g = 1; g <= 9; ++g) {
    const bool used = c.discharge > 0.0 && g <= 2;
    if (!used) {
      out += c.format == 0 ? "0 0 0 0 0 0 0.000000 0.000000\n\n" : "0 0 0 0 0 0 0 0.000000 0.000000\n\n";
      continue;
    }
    const int i = g == 1 ? c.istart : iend;
    const int side = g == 1 ? 4 : 2;  // the W faces of the first column, the E faces of the last
    if (c.format == 0)
      Append(out, "%d 0 0 1 %d %d %.6f 0.000000\n", g == 1 ? 1 : 0, c.levels, c.ny * c.nz, c.discharge);
    else
      Append(out, "%d 0 0 1 %d %d %d %.6f 0.000000\n", g == 1 ? 1 : 0, c.levels, c.ny * c.nz, c.ny,
             c.discharge);
    std::string list;
    for (int j = c.jstart; j <= jend; ++j)
      for (int k = 1; k <= c.nz; ++k) Append(list, "%s%d", list.empty() ? "" : " ", grid.faces[n.Cell(i, j, k)][side]);
    out += list + "\n";
    if (c.format == 0) continue;
    const int line = g == 1 ? c.istart - 1 : iend;
    for (int j = c.jstart; j <= jend; ++j)
      Append(out, "%.10f %.10f\n", n.X(line), 0.5 * (n.Y(j - 1) + n.Y(j)));
  }

  // Constituent releases 0 to 9: none.
  for (int r = 0; r < 10; ++r) out += "0 0 0.000000\n";

  if (c.format <= 2) {
    // The bottom cell of every column (i, j), i = 1 .. inumber + 1, j = 1 .. jnumber + 1.
    for (int i = 1; i <= ChannelInumber(c) + 1; ++i) {
      std::string row;
      for (int j = 1; j <= ChannelJnumber(c) + 1; ++j)
        Append(row, "%s%d", j > 1 ? " " : "", n.Inside(i, j) ? n.Cell(i, j, 1) : 0);
      out += row + "\n";
    }
    return out;
  }
  // Level records of the block: bottom cell, bed level, water surface, x, y per grid point.
  for (int i = c.istart - 1; i <= iend; ++i)
    for (int j = c.jstart - 1; j <= jend; ++j)
      Append(out, "%d %.10f %.10f %.10f %.10f\n", n.Inside(i, j) ? n.Cell(i, j, 1) : 0, n.Bed(i),
             n.Surface(), n.X(i), n.Y(j));
  return out;
}

std::string ChannelControl(const ChannelCase& c, const std::string& extra) {
  std::string out = "T channel\n";
  // The grid generator gives the deepest column znumber - 2 cells: with nz + 2 levels a
  // grid regenerated from the channel's levels (a restart from "bedres") is the channel again.
  Append(out, "G 1 %d %d %d 1\n", ChannelInumber(c), ChannelJnumber(c), c.nz + 2);
  return out + extra;
}

std::string ChannelKoosurfText(const ChannelCase& c) {
  std::string text;
  for (int i = 1; i <= c.nx + 1; ++i)
    for (int j = 1; j <= c.ny + 1; ++j) {
      const double x = (i - 1) * c.dx, y = (j - 1) * c.dy;
      Append(text, "%d %d %.6f %.6f %.6f %.6f\n", i, j, c.x0 + x, c.y0 + y, c.bed - c.slope * x, c.bed + c.depth);
    }
  return text;
}

std::string KoosurfOfBed(int ni, int nj, double dx, double dy, const std::function<double(double x, double y)>& bed,
                         double water) {
  std::string text;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const double x = (i - 1) * dx, y = (j - 1) * dy;
      Append(text, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, y, bed(x, y), water);
    }
  return text;
}

std::string GeneratedChannelControl(const ChannelCase& c, const std::string& extra) {
  std::string out = "T generated channel\n";
  Append(out, "G 1 %d %d %d 1\n", c.nx + 3, c.ny + 3, c.nz + 2);
  if (c.discharge > 0.0)
    Append(out, "F 314 1 1\nF 237 1 %.6f\nF 237 2 %.6f\n", c.discharge / 1000.0, c.discharge / 1000.0);
  return out + extra;
}

bool GenerateFromKoosurf() {
  ResetArrayPointers();
  ResetBlockRecords();
  NoBlocks = NoBlocksGrid = NoConnections = 0;
  NoCells = NoSurfaces = NoPoints = NoBedCells = NoNestSurf = NoLinkedPairs = 0;
  kread();
  if (AllocateUnstructuredArrays() < 0.0) return false;
  ReadKoosurf();
  if (TimeStep > 1e-8 && ReadTimei() != 0) return false;
  Unstructure();
  return true;
}

void RunSteadyFlowFromRest() {
  Iter = 0;
  ErrorBreak = 0;
  FluxesInitialised = 0;
  RecomputeFluxes = 0;
  stimet = 0.0;
  SetActiveRange();
  WaterSolveMultiblock();
}

ChannelCase FourByThreeChannel() {
  ChannelCase c;
  c.nx = 4;
  c.ny = 3;
  c.nz = 4;
  c.dx = 2.0;
  c.dy = 1.0;
  c.depth = 1.0;
  return c;
}
