#include "common/channel_case.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "flow/driver.h"
#include "flow/driver_state.h"
#include "flow/flow_state.h"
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
  int Column(int i, int j) const { return (i - c.istart) * c.ny + (j - c.jstart); }
  // Cell k (1 .. nz) of column (i, j).
  int Cell(int i, int j, int k) const { return Column(i, j) * c.nz + k; }
  // Point of grid point (i, j) at level l (0 .. nz).
  int Point(int i, int j, int l) const {
    return ((i - (c.istart - 1)) * (c.ny + 1) + (j - (c.jstart - 1))) * (c.nz + 1) + l + 1;
  }
  double X(int i) const { return c.x0 + (i - (c.istart - 1)) * c.dx; }
  double Y(int j) const { return c.y0 + (j - (c.jstart - 1)) * c.dy; }
  double Bed(int i) const { return c.bed - c.slope * (X(i) - c.x0); }
  double Surface() const { return c.bed + c.depth; }
  double Z(int i, int l) const { return Bed(i) + (Surface() - Bed(i)) * l / c.nz; }
  bool Inside(int i, int j) const {
    return i >= c.istart && i < c.istart + c.nx && j >= c.jstart && j < c.jstart + c.ny;
  }
};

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

  for (int i = c.istart - 1; i <= iend; ++i)
    for (int j = c.jstart - 1; j <= jend; ++j)
      for (int l = 0; l <= c.nz; ++l) Append(out, "%.10f %.10f %.10f\n", n.X(i), n.Y(j), n.Z(i, l));

  // Faces of every cell: [0] W, [1] S, [2] B, [3] E, [4] N, [5] T.
  struct Faces { int f[6]; };
  std::string surfaces;
  int nsurfaces = 0;
  auto cellOf = [&](int i, int j, int k) { return n.Inside(i, j) && k >= 1 && k <= c.nz ? n.Cell(i, j, k) : 0; };
  auto face = [&](int p1, int p2, int p3, int p4, int c1, int c2) {
    Append(surfaces, "%d %d %d %d %d %d\n", p1, p2, p3, p4, c1, c2);
    return ++nsurfaces;
  };
  std::string cells;
  std::vector<Faces> faces(ncells + 1);
  for (int i = c.istart; i <= iend; ++i)
    for (int j = c.jstart; j <= jend; ++j)
      for (int k = 1; k <= c.nz; ++k) {
        const int cell = n.Cell(i, j, k);
        const int p[9] = {0,
                          n.Point(i - 1, j - 1, k - 1), n.Point(i, j - 1, k - 1),
                          n.Point(i, j, k - 1),         n.Point(i - 1, j, k - 1),
                          n.Point(i - 1, j - 1, k),     n.Point(i, j - 1, k),
                          n.Point(i, j, k),             n.Point(i - 1, j, k)};
        const int w = cellOf(i - 1, j, k), e = cellOf(i + 1, j, k), s = cellOf(i, j - 1, k),
                  no = cellOf(i, j + 1, k), b = cellOf(i, j, k - 1), t = cellOf(i, j, k + 1);
        Faces& f = faces[cell];
        f.f[0] = w ? faces[w].f[3] : face(p[1], p[4], p[8], p[5], 0, cell);
        f.f[1] = s ? faces[s].f[4] : face(p[1], p[5], p[6], p[2], 0, cell);
        f.f[2] = b ? faces[b].f[5] : face(p[1], p[2], p[3], p[4], 0, cell);
        f.f[3] = face(p[2], p[3], p[7], p[6], cell, e);
        f.f[4] = face(p[4], p[8], p[7], p[3], cell, no);
        f.f[5] = face(p[5], p[6], p[7], p[8], cell, t);
        // Cpoint1..8, Csurfs, Csurfe, Csurfn, Csurfw, Csurfb, Csurft, Ccells .. Ccellt.
        Append(cells, "%d %d %d %d %d %d %d %d ", p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
        Append(cells, "%d %d %d %d %d %d ", f.f[1], f.f[3], f.f[4], f.f[0], f.f[2], f.f[5]);
        Append(cells, "%d %d %d %d %d %d\n", s, e, no, w, b, t);
      }
  out += cells;
  out += surfaces;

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
    const int side = g == 1 ? 0 : 3;
    if (c.format == 0)
      Append(out, "%d 0 0 1 %d %d %.6f 0.000000\n", g == 1 ? 1 : 0, c.levels, c.ny * c.nz, c.discharge);
    else
      Append(out, "%d 0 0 1 %d %d %d %.6f 0.000000\n", g == 1 ? 1 : 0, c.levels, c.ny * c.nz, c.ny,
             c.discharge);
    std::string list;
    for (int j = c.jstart; j <= jend; ++j)
      for (int k = 1; k <= c.nz; ++k) Append(list, "%s%d", list.empty() ? "" : " ", faces[n.Cell(i, j, k)].f[side]);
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
  Append(out, "G 1 %d %d %d 1\n", ChannelInumber(c), ChannelJnumber(c), c.nz + 1);
  return out + extra;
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
