// The grid reader: "unstruc" into the unstructured topology, the block table, the
// discharge groups, the releases, the level columns and the nested-block lists; then the
// level files and the derived state (geometry, groups, references, roughness, bed cells).
#include "grid/read_unstruc.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "control/params.h"
#include "control/timei.h"
#include "grid/bedmake.h"
#include "grid/discharge_groups.h"
#include "grid/grid_checks.h"
#include "grid/grid_records.h"
#include "grid/grid_services.h"
#include "grid/level_files.h"
#include "grid/metric.h"
#include "grid/references.h"
#include "model/arrays.h"
#include "model/case_files.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/scan.h"

ConstituentRelease ConstituentReleases[kReleases];

namespace {
const RunStartReset kFreshRun([] {
  for (ConstituentRelease& r : ConstituentReleases) r = ConstituentRelease();
});
}  // namespace

namespace {

// A value that does not convert where the file's record needs one, and the file has not
// ended: the word there, with its line, is the cause (a file taken as ending early would be
// blamed on its groups and level records, far from the damage).
void RefuseWord(GridFile& g, const char* kind) {
  long at = std::ftell(g.f);
  // What the number's read took of the word ("-" of "-inf", "0" of "0x7fffffff", "1" of
  // "1.5") belongs to it: back to the blank before it.
  for (int k = 0; k < 40 && at > 0 && std::fseek(g.f, at - 1, SEEK_SET) == 0; ++k) {
    const int before = std::getc(g.f);
    if (before == EOF || std::isspace(before)) break;
    --at;
  }
  std::fseek(g.f, at, SEEK_SET);
  // The first line holds the counts: its own message says what it lacks.
  const long line = LineOfPosition(g.name, at);
  if (line <= 1) return;
  std::string word;
  for (int ch; word.size() < 40 && (ch = std::getc(g.f)) != EOF && !std::isspace(ch);)
    word += static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126 ? '?' : static_cast<char>(ch);
  SetStatusText(g.status);
  RefuseRecord(ScanSource{g.name, -1}, line, "%s is not %s", word.c_str(), kind);
}

}  // namespace

namespace {

// The count of words on the line that begins at `start`; the file position is kept.
int WordsOnLine(FILE* f, long start) {
  const long here = std::ftell(f);
  if (start < 0 || std::fseek(f, start, SEEK_SET) != 0) return -1;
  int words = 0;
  bool inWord = false;
  for (int ch, n = 0; n < 4096 && (ch = std::getc(f)) != EOF && ch != '\n'; ++n) {
    const bool blank = std::isspace(ch) != 0;
    if (!blank && !inWord) ++words;
    inWord = !blank;
  }
  std::fseek(f, here, SEEK_SET);
  return words;
}

}  // namespace

void GridFile::SectionEdge(long start, const char* record, int values, int number, int count, int neighbour,
                           bool last) {
  if (!lines || !ok || start < 0) return;
  const int words = WordsOnLine(f, start);
  // Only a line of the neighbouring section's width shifts the section: other widths are a
  // damaged line of its own, for the record's own checks.
  if (words == values || words != neighbour) return;
  SetStatusText(status);
  const ScanSource src{name, -1};
  const long line = LineOfPosition(name, start);
  if (last)
    RefuseRecord(src, line,
                 "the line of %s %d, the last, holds %d values, not its %d: the file holds fewer %s lines than the %d "
                 "its first line counts (a line lost)",
                 record, number, words, values, record, count);
  RefuseRecord(src, line,
               "the line of %s %d, the first, holds %d values, not its %d: the lines before it run on past the count "
               "its first line gives them (a line doubled or added)",
               record, number, words, values);
}

bool GridFile::Int(int& v) {
  if (!ok) return false;
  const int got = ScanInt(f, ScanSource{name, -1}, &v);
  if (got == 1) return true;
  ok = false;
  if (got == 0) RefuseWord(*this, "a whole number");
  return false;
}

bool GridFile::Real(double& v) {
  if (!ok) return false;
  const int got = std::fscanf(f, "%lf", &v);
  if (got != 1) {
    ok = false;
    if (got == 0) RefuseWord(*this, "a number");
    return false;
  }
  if (!std::isfinite(v)) {
    Log("Error in the '%s' file: a value that is not a finite number (%lf), line %ld\n", name, v,
        LineOfPosition(name, std::ftell(f)));
    SetStatusText(status);
    EndProcess(-1);
  }
  return ok;
}

bool GridFile::Ints(int* v, int n) {
  for (int k = 0; k < n; ++k)
    if (!Int(v[k])) return false;
  return true;
}

bool GridFile::Reals(double* v, int n) {
  for (int k = 0; k < n; ++k)
    if (!Real(v[k])) return false;
  return true;
}

void GridFile::Check(const char* what, long value, long lo, long hi) const {
  if (value >= lo && value <= hi) return;
  Log("Error in the '%s' file: %s = %ld is outside %ld .. %ld\n", name, what, value, lo, hi);
  SetStatusText(status);
  EndProcess(-1);
}

long GridFile::Start() { return lines && ok ? RecordStart(f) : -1; }

void GridFile::EndLine(const char* record, int values, long start) {
  if (!lines || !ok) return;
  const ScanSource src{name, -1};
  RequireLineEnd(f, src, record, values, start);
}

namespace {

// Follows a column from cell c up to its top cell; a column longer than the grid's levels
// (a loop of Ccellt) is a grid error.
int TopCellOf(const GridFile& g, int c) {
  const int bound = znumber + 2;
  for (int steps = 0; steps <= bound; ++steps) {
    const int up = Ccellt[c];
    if (up <= 0) return c;
    g.Check("cell above a column cell", up, 1, NoCells);
    c = up;
  }
  Log("Error in the '%s' file: the column above cell %d has more than %d cells\n", g.name, c, bound);
  SetStatusText(" Error reading unstruc file  ");
  EndProcess(-1);
}

}  // namespace

void TakeGridCounts(const int n[6]) {
  NoCells = n[0];
  NoSurfaces = n[1];
  NoBlocks = n[2];
  NoConnections = n[3];
  NoLinkedPairs = n[4];
  NoNestSurf = n[5];
}

void ReadPoints(GridFile& g) {
  for (int p = 1; p <= NoPoints; ++p) {
    double v[3];
    const long start = g.Start();
    // The cell lines (20 values) begin where the last point line should stand.
    if (p == NoPoints) g.SectionEdge(start, "point", 3, p, NoPoints, 20, true);
    if (!g.Reals(v, 3)) return;
    g.EndLine("point line", 3, start);
    Px[p] = v[0];
    Py[p] = v[1];
    Pz[p] = v[2];
  }
}

bool ReadCellLine(GridFile& g, int c) {
  int v[20];
  const long start = g.Start();
  // A point line (3 values) where the first cell line should stand, or a surface line (6)
  // where the last one should.
  if (c == 1) g.SectionEdge(start, "cell", 20, c, NoCells, 3, false);
  if (c == NoCells) g.SectionEdge(start, "cell", 20, c, NoCells, 6, true);
  if (!g.Ints(v, 20)) return false;
  g.EndLine("cell line", 20, start);
  for (int k = 0; k < 8; ++k) g.Check("corner point of a cell", v[k], 0, NoPoints);
  for (int k = 8; k < 14; ++k) g.Check("face surface of a cell", v[k], 0, NoSurfaces);
  for (int k = 14; k < 20; ++k) g.Check("neighbour cell of a cell", v[k], 0, NoCells);
  Cpoint1[c] = v[0];
  Cpoint2[c] = v[1];
  Cpoint3[c] = v[2];
  Cpoint4[c] = v[3];
  Cpoint5[c] = v[4];
  Cpoint6[c] = v[5];
  Cpoint7[c] = v[6];
  Cpoint8[c] = v[7];
  Csurfs[c] = v[8];
  Csurfe[c] = v[9];
  Csurfn[c] = v[10];
  Csurfw[c] = v[11];
  Csurfb[c] = v[12];
  Csurft[c] = v[13];
  Ccells[c] = v[14];
  Ccelle[c] = v[15];
  Ccelln[c] = v[16];
  Ccellw[c] = v[17];
  Ccellb[c] = v[18];
  Ccellt[c] = v[19];
  return true;
}

void ReadSurfaces(GridFile& g) {
  for (int s = 1; s <= NoSurfaces; ++s) {
    int v[6];
    const long start = g.Start();
    // A cell line (20 values) where the first surface line should stand, or a block line (19)
    // where the last one should.
    if (s == 1) g.SectionEdge(start, "surface", 6, s, NoSurfaces, 20, false);
    if (s == NoSurfaces) g.SectionEdge(start, "surface", 6, s, NoSurfaces, 19, true);
    if (!g.Ints(v, 6)) return;
    g.EndLine("surface line", 6, start);
    for (int k = 0; k < 4; ++k) g.Check("corner point of a surface", v[k], 0, NoPoints);
    for (int k = 4; k < 6; ++k) g.Check("cell of a surface", v[k], 0, NoCells);
    Fpoint1[s] = v[0];
    Fpoint2[s] = v[1];
    Fpoint3[s] = v[2];
    Fpoint4[s] = v[3];
    Fcell1[s] = v[4];
    Fcell2[s] = v[5];
  }
}

bool ReadBlockLine(GridFile& g, BlockRecord& r) {
  int v[17];
  double h[2];
  const long start = g.Start();
  if (!g.Ints(v, 17) || !g.Reals(h, 2)) return false;
  g.EndLine("block line", 19, start);
  r.istart = v[0];
  r.iend = v[1];
  r.jstart = v[2];
  r.jend = v[3];
  r.level = v[4];
  r.ownlevels = v[5];
  r.nlayers = v[6];
  r.editorflag1 = v[7];
  r.editorflag2 = v[8];
  r.refsearch = v[9];
  r.firstcell = v[10];
  r.lastcell = v[11];
  r.firstsurface = v[12];
  r.lastsurface = v[13];
  r.firstpoint = v[14];
  r.lastpoint = v[15];
  r.appendkind = v[16];
  r.height = h[0];
  r.toplevel = h[1];
  if (r.iend > 2) r.active = 1;
  return true;
}

void CheckBlockRanges(const GridFile& g, const BlockRecord& r) {
  // The level records and every loop over the block's columns start at istart - 1.
  g.Check("first column i of a block", r.istart, 1, r.iend + 1);
  g.Check("first column j of a block", r.jstart, 1, r.jend + 1);
  g.Check("nesting level of a block", r.level, 0, kMaxBlocks);
  g.Check("last cell of a block", r.lastcell, 0, NoCells);
  g.Check("first cell of a block", r.firstcell, 0, r.lastcell + 1);
  g.Check("last surface of a block", r.lastsurface, 0, NoSurfaces);
  g.Check("first surface of a block", r.firstsurface, 0, r.lastsurface + 1);
  g.Check("last point of a block", r.lastpoint, 0, NoPoints);
  g.Check("first point of a block", r.firstpoint, 0, r.lastpoint + 1);
}

void ReadConnections(GridFile& g) {
  for (int n = 0; n < NoConnections; ++n) {
    int v[4];
    const long start = g.Start();
    if (!g.Ints(v, 4)) return;
    g.EndLine("block-connection line", 4, start);
    g.Check("i of a block connection", v[0], 0, inumber + 1);
    g.Check("i of a block connection", v[1], 0, inumber + 1);
    g.Check("j of a block connection", v[2], 0, jnumber + 1);
    g.Check("j of a block connection", v[3], 0, jnumber + 1);
    BlockConnections[n].ia = v[0];
    BlockConnections[n].ib = v[1];
    BlockConnections[n].ja = v[2];
    BlockConnections[n].jb = v[3];
  }
}

void ReadLinkedPairs(GridFile& g) {
  for (int n = 1; n <= NoLinkedPairs; ++n) {
    int v[2];
    const long start = g.Start();
    if (!g.Ints(v, 2)) return;
    g.EndLine("linked-pair line", 2, start);
    g.Check("surface of a linked pair", v[0], 0, NoSurfaces);
    g.Check("surface of a linked pair", v[1], 0, NoSurfaces);
    LinkedPairs[n][0] = v[0];
    LinkedPairs[n][1] = v[1];
  }
}

void ReadGroups(GridFile& g, int format, bool checkTopLevel) {
  const int surfCapacity = static_cast<int>(std::size(DischargeGroups[1].surf));
  const int pointCapacity = static_cast<int>(std::size(DischargeGroups[1].x));
  for (int n = 1; n <= kMaxGroups; ++n) {
    int v[7] = {0, 0, 0, 0, 0, 0, 0};
    double q[2];
    const long start = g.Start();
    if (!g.Ints(v, format == 0 ? 6 : 7) || !g.Reals(q, 2)) return;
    g.EndLine("discharge-group line", format == 0 ? 8 : 9, start);
    g.Check("surface count of a discharge group", v[5], 0, surfCapacity);
    g.Check("point count of a discharge group", v[6], 0, pointCapacity);
    DischargeGroup& d = DischargeGroups[n];
    d.inflow = v[0];
    d.zerograd = v[1];
    d.wqcomponent = v[2];
    d.lowlevel = v[3];
    d.levels = v[4];
    d.surfaces = v[5];
    d.xyno = format == 0 ? d.xyno : v[6];
    d.discharge = q[0];
    d.wqconc = q[1];
    if (!checkTopLevel) {
      // The full-state file keeps the top levels as they were saved.
    } else if (d.levels < znumber && F276_1 == 1) {
      d.levels = znumber;
    } else if (d.levels <= znumber && d.discharge > 1e-20) {
      Log("Warning, low value on TO integer in dialog box for discharge group %d\n", n);
      if (format == 0) {
        Log("Advice: if you are not sure what you are doing: increase number to at least %d,\n",
            znumber + 2);
        Log("Regenerate the discharge groups and make a new unstruc file\n\n");
      } else {
        Log("Advice: if you are not sure what you are doing: increase number to at least %d \n",
            znumber + 2);
      }
    }
    // The list has a line of its own (empty for a group without surfaces, and then not required).
    const long listStart = g.lines ? std::ftell(g.f) : -1;
    for (int k = 0; k < d.surfaces; ++k) {
      int s;
      if (!g.Int(s)) return;
      g.Check("surface of a discharge group", s, 1, NoSurfaces);
      d.surf[k] = s;
    }
    if (d.surfaces > 0) g.EndLine("surface list of a discharge group", d.surfaces, listStart);
    if (format == 0) continue;
    for (int k = 0; k < d.xyno; ++k) {
      double xy[2];
      const long pointStart = g.Start();
      if (!g.Reals(xy, 2)) return;
      g.EndLine("polygon point of a discharge group", 2, pointStart);
      d.x[k] = xy[0];
      d.y[k] = xy[1];
    }
  }
}

void ReadReleases(GridFile& g) {
  for (int r = 0; r < kReleases; ++r) {
    ConstituentRelease& rel = ConstituentReleases[r];
    int head[2];
    double amount;
    const long start = g.Start();
    if (!g.Ints(head, 2) || !g.Real(amount)) return;
    g.Check("cell count of a constituent release", head[1], 0, kReleaseCells);
    rel.constituent = head[0];
    rel.count = head[1];
    rel.amount = amount;
    for (int k = 0; k < rel.count; ++k) {
      int c;
      if (!g.Int(c)) return;
      g.Check("cell of a constituent release", c, 0, NoCells);
      rel.cells[k] = c;
    }
    g.EndLine("constituent-release line", 3 + rel.count, start);
  }
}

namespace {

// The bottom cell of the column of cell c (c itself for a bottom cell); -1 when the walk down
// does not end within the grid's levels (a loop of Ccellb).
int ColumnBottom(int c) {
  for (int steps = 0; steps <= znumber + 2; ++steps) {
    const int down = Ccellb[c];
    if (down <= 0 || down > NoCells) return c;
    c = down;
  }
  return -1;
}

bool IsColumnOf(const BlockRecord& r, int i, int j) {
  return i >= r.istart && i <= r.iend && j >= r.jstart && j <= r.jend;
}

}  // namespace

void CheckColumnRecords(const GridFile& g, const char* record, const std::vector<ColumnRecord>& records) {
  const ScanSource src{g.name, -1};
  auto line = [&](const ColumnRecord& r) { return LineOfPosition(g.name, r.start); };
  // The record of every grid point read (its index + 1), and the record naming each cell.
  std::vector<int> atPoint(static_cast<size_t>(StructRows) * StructCols, 0);
  std::vector<int> ofCell(static_cast<size_t>(NoCells) + 1, 0);
  auto point = [&](int i, int j) -> int& { return atPoint[static_cast<size_t>(i) * StructCols + j]; };
  auto columnOfAnyBlock = [](int i, int j) {
    for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b)
      if (IsColumnOf(BlockTable[b], i, j)) return true;
    return false;
  };
  for (size_t k = 0; k < records.size(); ++k) {
    const ColumnRecord& r = records[k];
    if (r.i < 0 || r.j < 0 || r.i >= StructRows || r.j >= StructCols) continue;
    if (r.c > 0 && Ccellb[r.c] != 0)
      RefuseRecord(src, line(r), "the %s of grid point (%d, %d) names cell %d, which stands on cell %d: a %s "
                   "names the bottom cell of its column", record, r.i, r.j, r.c, Ccellb[r.c], record);
    if (r.c > 0 && !columnOfAnyBlock(r.i, r.j))
      RefuseRecord(src, line(r), "the %s of grid point (%d, %d) names cell %d, but no block has a column there",
                   record, r.i, r.j, r.c);
    int& here = point(r.i, r.j);
    if (here > 0 && records[here - 1].c != r.c)
      RefuseRecord(src, line(r), "the %s of grid point (%d, %d) names cell %d, but line %ld named cell %d for it",
                   record, r.i, r.j, r.c, line(records[here - 1]), records[here - 1].c);
    if (r.c > 0 && ofCell[r.c] > 0) {
      const ColumnRecord& o = records[ofCell[r.c] - 1];
      if (o.i != r.i || o.j != r.j)
        RefuseRecord(src, line(r), "the %s of grid point (%d, %d) names cell %d, the bottom cell of grid point "
                     "(%d, %d) on line %ld", record, r.i, r.j, r.c, o.i, o.j, line(o));
    }
    if (here == 0) here = static_cast<int>(k) + 1;
    if (r.c > 0 && ofCell[r.c] == 0) ofCell[r.c] = static_cast<int>(k) + 1;
  }
  // A bottom cell's neighbour across a side, in its own block, stands in the column beside it:
  // its bottom cell is the one that column's record names. (Where that column has no cells, a
  // neighbour may be joined from another place, as the columns of a refined block are.)
  struct Side {
    int* const* link;
    int di, dj;
    const char* name;
  };
  const Side sides[4] = {{&Ccells, 0, -1, "south"}, {&Ccelle, 1, 0, "east"}, {&Ccelln, 0, 1, "north"},
                         {&Ccellw, -1, 0, "west"}};
  for (const ColumnRecord& r : records) {
    if (r.c <= 0 || r.block < 1 || r.block >= kBlockTableSize) continue;
    const BlockRecord& blk = BlockTable[r.block];
    for (const Side& s : sides) {
      const int n = (*s.link)[r.c];
      const int i = r.i + s.di, j = r.j + s.dj;
      if (n <= 0 || n > NoCells || !IsColumnOf(blk, i, j)) continue;
      const int there = point(i, j);
      if (there == 0) continue;
      const int named = records[there - 1].c;
      if (named == 0 || (blk.lastcell >= blk.firstcell && blk.firstcell > 0 && (n < blk.firstcell || n > blk.lastcell)))
        continue;
      const int bottom = ColumnBottom(n);
      if (bottom != named)
        RefuseRecord(src, line(records[there - 1]),
                     "the %s of grid point (%d, %d) names cell %d, but the %s neighbour of cell %d (grid point "
                     "(%d, %d), line %ld) stands on cell %d",
                     record, i, j, named, s.name, r.c, r.i, r.j, line(r), bottom);
    }
  }
  // Each record gives its grid point's plan position, which the point lines fix as a bottom
  // corner of the cells of the columns around it. The shore corners (F 102) may have moved
  // that corner along the grid lines or pulled it toward the water line, by more than a cell
  // is wide, so the place is held to its own corner only within a hundred cell widths; but a
  // record that gives exactly the place of another corner of the cell, while its own corner
  // lies elsewhere, was moved from another grid point (two records of points without cells
  // exchanged, which name no cell).
  struct Corner {
    int di, dj;  // grid point (i, j) from column (i + di, j + dj)
    int number;  // its corner of that column's cells
  };
  const Corner corners[4] = {{0, 0, 3}, {1, 0, 4}, {0, 1, 2}, {1, 1, 1}};
  int* const* const cornerPoint[5] = {nullptr, &Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4};
  for (const ColumnRecord& r : records) {
    if (r.block < 1 || r.block >= kBlockTableSize) continue;
    const BlockRecord& blk = BlockTable[r.block];
    for (const Corner& k : corners) {
      const int i = r.i + k.di, j = r.j + k.dj;
      if (!IsColumnOf(blk, i, j)) continue;
      const int there = point(i, j);
      if (there == 0) continue;
      const int c = records[there - 1].c;
      if (c <= 0 || c > NoCells || records[there - 1].block != r.block) continue;
      int p[5];
      bool inside = true;
      for (int n = 1; n <= 4; ++n) {
        p[n] = (*cornerPoint[n])[c];
        inside = inside && p[n] >= 1 && p[n] <= NoPoints;
      }
      if (!inside) continue;
      auto distance = [](double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); };
      double width = 0.0;
      for (int m = 1; m <= 4; ++m)
        for (int n = m + 1; n <= 4; ++n) width = std::max(width, distance(Px[p[m]], Py[p[m]], Px[p[n]], Py[p[n]]));
      const double tol = 1e-9 * std::max({1.0, std::fabs(r.x), std::fabs(r.y)});
      const int own = p[k.number];
      const double off = distance(r.x, r.y, Px[own], Py[own]);
      for (int n = 1; n <= 4; ++n)
        if (n != k.number && off > tol && distance(r.x, r.y, Px[p[n]], Py[p[n]]) <= tol)
          RefuseRecord(src, line(r),
                       "the %s of grid point (%d, %d) gives x, y = %.10g, %.10g, the place of corner %d of cell %d "
                       "(the bottom cell of column (%d, %d)), whose corner %d at grid point (%d, %d) lies at %.10g, "
                       "%.10g",
                       record, r.i, r.j, r.x, r.y, n, c, i, j, k.number, r.i, r.j, Px[own], Py[own]);
      // A place a hundred cell widths off its corner is no moved shore corner: a coordinate
      // that lost or gained digits.
      if (off > 100.0 * width + tol)
        RefuseRecord(src, line(r),
                     "the %s of grid point (%d, %d) gives x, y = %.10g, %.10g, %.4g from corner %d of cell %d (the "
                     "bottom cell of column (%d, %d)) at %.10g, %.10g, more than a hundred times the cell's width "
                     "(%.4g)",
                     record, r.i, r.j, r.x, r.y, off, k.number, c, i, j, Px[own], Py[own], width);
    }
  }
}

void RequireLevelsInRange(const GridFile& g, const char* record, long start, int i, int j, double bed, double water) {
  constexpr double kLargestLevel = 1e5;
  const double levels[2] = {bed, water};
  static const char* const kNames[2] = {"bed level", "water level"};
  for (int k = 0; k < 2; ++k) {
    if (std::fabs(levels[k]) <= kLargestLevel) continue;
    SetStatusText(g.status);
    RefuseRecord(ScanSource{g.name, -1}, LineOfPosition(g.name, start),
                 "the %s of grid point (%d, %d) gives the %s %g, which lies beyond %g m", record, i, j, kNames[k],
                 levels[k], kLargestLevel);
  }
}

void RequireFileEnd(GridFile& g) {
  const long at = RecordStart(g.f);
  std::string word;
  for (int ch; word.size() < 40 && (ch = std::getc(g.f)) != EOF && !std::isspace(ch);) word += static_cast<char>(ch);
  if (word.empty()) return;
  std::fclose(g.f);
  g.f = nullptr;
  RefuseRecord(ScanSource{g.name, -1}, LineOfPosition(g.name, at),
               "the file goes on after its last record (\"%s\"): a record doubled, or one too many", word.c_str());
}

namespace {

// Formats 0, 1 and 2: a table of the bottom cells of the columns (i, j); the corner points
// of each wet column take their levels from its bottom and top cells.
void ReadColumnTable(GridFile& g, PlanExtent& extent) {
  bool ended = false;
  for (int i = 1; i <= inumber + 1; ++i) {
    bool rowEnded = false;
    for (int j = 1; j <= jnumber + 1; ++j) {
      if (ended || rowEnded || !g.ok) {
        zval[i][j][0] = 0.0;
        continue;
      }
      int c = 0;
      char next = 0;
      const int got = ScanChecked(g.f, ScanSource{g.name, -1}, "%d%c", &c, &next);
      if (got < 1) {
        ended = true;
        zval[i][j][0] = 0.0;
        continue;
      }
      g.Check("bottom cell of a column", c, 0, NoCells);
      zval[i][j][0] = c;
      if (c > 0) {
        const int corner[4][2] = {{i - 1, j - 1}, {i, j - 1}, {i, j}, {i - 1, j}};
        const int bottom[4] = {Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c]};
        const int t = TopCellOf(g, c);
        const int top[4] = {Cpoint5[t], Cpoint6[t], Cpoint7[t], Cpoint8[t]};
        for (int k = 0; k < 4; ++k) {
          const int a = corner[k][0], b = corner[k][1];
          xcoord[a][b] = Px[bottom[k]];
          ycoord[a][b] = Py[bottom[k]];
          zval[a][b][1] = Pz[bottom[k]];
          Surfaces[0][a][b] = Pz[bottom[k]];
          zval[a][b][znumber] = Pz[top[k]];
          zval[a][b][znumber + 1] = Pz[top[k]];
        }
        extent.Add(xcoord[i][j], ycoord[i][j]);
      }
      if (got == 2 && next == '\n' && j < jnumber + 1) rowEnded = true;
    }
  }
}

// Formats 3 and 4: one line per grid point of every block.
void ReadLevelRecords(GridFile& g, PlanExtent& extent, std::vector<ColumnRecord>& records) {
  for (int b = 1; b <= NoBlocksGrid; ++b) {
    const BlockRecord& r = BlockTable[b];
    extent = PlanExtent{};
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        int c;
        double v[4];
        const long start = g.Start();
        // A bottom cell of "2.5" reads as 2 and a level of ".5", one of "1e308" as 1 and a
        // level that is no number: named as the word it is, before the reading takes it apart.
        CheckLineWords(g.f, ScanSource{g.name, -1}, start, "irrrr");
        if (!g.Int(c) || !g.Reals(v, 4)) return;
        g.EndLine("level line", 5, start);
        g.Check("bottom cell of a column", c, 0, NoCells);
        RequireLevelsInRange(g, "level line", start, i, j, v[0], v[1]);
        records.push_back(ColumnRecord{b, i, j, c, start, v[2], v[3]});
        zval[i][j][0] = c;
        zval[i][j][1] = v[0];
        zval[i][j][znumber] = v[1];
        xcoord[i][j] = v[2];
        ycoord[i][j] = v[3];
        Surfaces[0][i][j] = v[0];
        zval[i][j][znumber + 1] = v[1];
        extent.Add(v[2], v[3]);
      }
  }
}

}  // namespace

void ReadNestEntries(GridFile& g) {
  for (int m = 1; m <= NoNestSurf; ++m) {
    int v[4];
    double flux;
    const long start = g.Start();
    if (!g.Ints(v, 4) || !g.Real(flux)) return;
    g.EndLine("nested-block entry", 5, start);
    g.Check("surface of a nested-block entry", v[1], 0, NoSurfaces);
    g.Check("cell of a nested-block entry", v[2], 0, NoCells);
    g.Check("block of a nested-block entry", v[3], 0, NoBlocks);
    NestSide[m] = v[0];
    NestSurface[m] = v[1];
    NestCell[m] = v[2];
    NestBlock[m] = v[3];
    NestFlux[m] = flux;
    for (int k = 0; k < 4; ++k) {
      int parent;
      double w[4];
      const long parentStart = g.Start();
      if (!g.Int(parent) || !g.Reals(w, 4)) return;
      g.EndLine("parent line of a nested-block entry", 5, parentStart);
      g.Check("parent cell of a nested-block entry", parent, 0, NoCells);
      NestParent[m][k] = parent;
      NestWeight[m][k] = w[0];
      NestVector[m][k][0] = w[1];
      NestVector[m][k][1] = w[2];
      NestVector[m][k][2] = w[3];
    }
  }
}

void CheckGridCapacities(const GridFile& g, const char* status, const char* firstLine) {
  if (NoPoints < 0 || NoCells < 0 || NoSurfaces < 0 || NoLinkedPairs < 0 || NoNestSurf < 0) {
    Log("Error in the '%s' file: a negative count in its first line\n", g.name);
    EndProcess(-1);
  }
  // The capacities of F 65, as the arrays were made with them (element 0 spare).
  if (NoPoints >= PointCapacity || NoCells >= CellCapacity || NoSurfaces >= SurfaceCapacity ||
      NoLinkedPairs >= LinkedPairCapacity || NoNestSurf >= NestCapacity) {
    SetStatusText(status);
    Log("%s", firstLine);
    Log("data in the file. Increase the values on the F 65 data set in the control\n");
    Log("file and try again\n\n");
    EndProcess(-5);
  }
  g.Check("number of blocks", NoBlocks, 0, kMaxBlocks);
  g.Check("number of block connections", NoConnections, 0, kMaxConnections);
}

namespace {

// Block records; returns 0, or -54 / -55 when a block does not fit the G 1 grid.
int ReadBlocks(GridFile& g) {
  // Each record is checked before it enters the table: a refused file leaves no record behind
  // whose ranges a later reading or a view would walk.
  for (int b = 1; b <= NoBlocks; ++b) {
    BlockRecord r = BlockTable[b];
    // A surface line (6 values) where the first block line should stand.
    if (b == 1) g.SectionEdge(g.Start(), "block", 19, b, NoBlocks, 6, false);
    if (!ReadBlockLine(g, r)) return 0;
    const int code = r.jend >= jnumber ? -54 : r.iend >= inumber ? -55 : 0;
    if (code != 0) {
      // The window shows the status line; a batch run only has the log to say why.
      if (code == -54)
        Log("Error in reading unstruc file: block %d reaches j = %d, but G 1 allows j below %d; the 2nd integer of "
            "G 1 must be at least %ld\n", b, r.jend, jnumber, static_cast<long>(r.jend) + 1);
      else
        Log("Error in reading unstruc file: block %d reaches i = %d, but G 1 allows i below %d; the 1st integer of "
            "G 1 must be at least %ld\n", b, r.iend, inumber, static_cast<long>(r.iend) + 1);
      NoBlocks = b - 1;
      return code;
    }
    CheckBlockRanges(g, r);
    BlockTable[b] = r;
  }
  return 0;
}

// Returns the number of cell records read completely.
int ReadCells(GridFile& g) {
  int read = 0;
  for (int c = 1; c <= NoCells; ++c) {
    if (!ReadCellLine(g, c)) break;
    ++read;
  }
  return read;
}

// The header; ends the process on counts that do not fit.
void CheckHeader(const GridFile& g, int fileI, int fileJ) {
  const int g25Limit = SlideOption > 0 ? NoBlocks + 1 : NoBlocks;
  if (G25Count > g25Limit) LogAndExit(1, "Error on first integer on G 25 data set in control file\n");
  if (UnstrucFormat == 2 && (fileI != inumber || fileJ != jnumber)) {
    Log("Error: The two first integers on the G 1 data set in the control file\n");
    LogAndExit(1, "must be the same as when the unstruc file was created (G 1 %d %d ..).\n", fileI, fileJ);
  }
  char firstLine[160];
  std::snprintf(firstLine, sizeof firstLine,
                "Error reading the '%s' file: the allocated arrays are smaller than the \n", g.name);
  CheckGridCapacities(g, " Error reading unstruc file - arrays ", firstLine);
}

// Smoothing of the grid points that no cell touches (formats 0 to 2).
void SmoothDryPoints(int passes) {
  for (int pass = 0; pass < passes; ++pass)
    for (int b = 1; b <= NoBlocks; ++b) {
      const BlockRecord& r = BlockTable[b];
      for (int i = r.istart + 1; i <= r.iend - 1; ++i)
        for (int j = r.jstart + 1; j <= r.jend - 1; ++j) {
          if (static_cast<int>(zval[i][j][0]) != 0 || static_cast<int>(zval[i + 1][j][0]) != 0 ||
              static_cast<int>(zval[i][j + 1][0]) != 0 || static_cast<int>(zval[i + 1][j + 1][0]) != 0)
            continue;
          xcoord[i][j] = 0.25 * (xcoord[i - 1][j] + xcoord[i + 1][j] + xcoord[i][j - 1] + xcoord[i][j + 1]);
          ycoord[i][j] = 0.25 * (ycoord[i - 1][j] + ycoord[i + 1][j] + ycoord[i][j - 1] + ycoord[i][j + 1]);
        }
    }
}

void AddFixedPoint(int i, int j) {
  for (int k = 1; k <= NoMovePointCount; ++k)
    if (NoMovePointsI[k] == i && NoMovePointsJ[k] == j) return;
  if (NoMovePointCount >= kNoMovePointCapacity) {
    LogOnce("fixed-point list full", "The list of fixed grid points (W 6) is full at %d points\n",
            NoMovePointCount);
    return;
  }
  ++NoMovePointCount;
  NoMovePointsI[NoMovePointCount] = i;
  NoMovePointsJ[NoMovePointCount] = j;
}

// The cells of the "timeo" requests: the bottom cell of each item's column, its grid
// indexes and the steps down to it.
void LocateTimeoMonitors() {
  for (int r = 0; r < NoTimeoRecords && r < kTimeoCapacity; ++r) {
    TimeoRecord& rec = TimeoRecords[r];
    for (int k = 0; k < rec.count && k < kTimeoItems; ++k) {
      // The integers of a level item (h, z) are a grid point, not a cell.
      if (rec.letter[k] == 'h' || rec.letter[k] == 'z') continue;
      int c = rec.value[k];
      if (c < 1 || c > NoCells) continue;
      int steps = 0;
      while (steps < 21 && Ccellb[c] >= 1 && Ccellb[c] <= NoCells) {
        c = Ccellb[c];
        ++steps;
      }
      const int b = Cbedcell[c];
      rec.hzValue[k] = b >= 1 && b <= NoBedCells ? Bkooi[b] : 0;
      rec.hzSecond[k] = b >= 1 && b <= NoBedCells ? Bkooj[b] : 0;
      rec.spare[k] = steps;
    }
  }
}

void GroupLog() {
  for (int n = 1; n <= kMaxGroups; ++n) {
    const DischargeGroup& d = DischargeGroups[n];
    if (d.discharge <= 1e-20) continue;
    Log("In ReadUnstructure:\n");
    Log("Group %d, surfaces %d, xyno %d, discharge %lf l/s", n, d.surfaces, d.xyno, d.discharge);
    if (d.zerograd == 0) Log(" Dirichlet boundary condition");
    if (d.zerograd == 1) Log(" zero gradient boundary condition");
    Log("\n");
  }
}

}  // namespace

int ReadUnstructure() {
  if (Cxvel == nullptr && AllocateUnstructuredArrays() < -0.01) {
    Log("Error in allocation of arrays. The array size is probably\n");
    Log("larger than what is available of memory on your computer\n\n");
    SetStatusText(" Error in array allocation       ");
    return -1;
  }

  char name[64];
  CaseFileName(name, sizeof name, "unstruc");
  GridFile g;
  g.name = name;
  g.f = OpenReadable(name);
  if (!g.f) {
    char text[96];
    std::snprintf(text, sizeof text, "have not read '%s' file", name);
    SetStatusText(text);
    // A name that exists (a link to nothing, a directory) is said as the other readers say it.
    if (NameExists(name))
      Log("Error: cannot read file %s\n", UnreadableReason(name).c_str());
    else
      Log("Error: can not open '%s' file\n", name);
    return 1;
  }

  // Record 1: the header.
  int head[7] = {0, 0, 0, 0, 0, 0, 0};
  g.Ints(head, 7);
  if (!g.ok) {
    std::fclose(g.f);
    SetStatusText(" Error reading unstruc file  ");
    LogAndExit(-1, "Error in reading %s file: the first line does not hold the grid counts\n", name);
  }
  int format = 0, fileI = 0, fileJ = 0;
  if (head[0] >= 11) {
    NoPoints = head[0];
  } else if (head[0] >= 1) {
    format = head[0];
    g.Int(NoPoints);
    if (format == 2) {
      g.Int(fileI);
      g.Int(fileJ);
    }
  } else {
    format = head[0];
    NoPoints = 0;
  }
  const bool readGroups = head[0] >= 0;
  // After the first line every record of the file has a line of its own.
  g.lines = true;
  if (format < 0) format = 0;
  TakeGridCounts(head + 1);
  NoBlocksGrid = NoBlocks;
  NoCellsGrid = NoCells;
  NoSurfacesGrid = NoSurfaces;
  NoConnectionsGrid = NoConnections;
  NoLinkedPairsGrid = NoLinkedPairs;
  UnstrucFormat = head[0] >= 11 ? 0 : head[0];
  GridFromUnstrucFile = 1;
  CheckHeader(g, fileI, fileJ);
  if (NoBlocks < 1) {
    std::fclose(g.f);
    SetStatusText(" Error reading unstruc file  ");
    LogAndExit(-1, "Error in reading %s file: the grid has no blocks\n", name);
  }

  // Records 2 to 4: points, cells and surfaces (not in format 4).
  if (format != 4) {
    ReadPoints(g);
    const int cells = ReadCells(g);
    if (cells != NoCells) {
      std::fclose(g.f);
      LogAndExit(-1, "Error in reading unstruc file. Have only read %d cells, while supposed to read %d cells\n",
                 cells, NoCells);
    }
    ReadSurfaces(g);
  }

  // Records 5 to 11. The block table is replaced: the bed cells are numbered anew.
  NoBedCells = 0;
  if (int code = ReadBlocks(g)) {
    std::fclose(g.f);
    return code;
  }
  ReadConnections(g);
  ReadLinkedPairs(g);
  if (readGroups) ReadGroups(g, format, true);
  ReadReleases(g);
  PlanExtent extent;
  std::vector<ColumnRecord> records;
  if (format <= 2)
    ReadColumnTable(g, extent);
  else if (format <= 4)
    ReadLevelRecords(g, extent, records);
  // Everything up to here is part of every grid file: a file that ends (or stops converting)
  // before it leaves a grid without its groups or levels, which no run may compute on.
  if (!g.ok) {
    std::fclose(g.f);
    SetStatusText(" Error reading unstruc file  ");
    LogAndExit(-1, "Error in reading %s file: the file ends before its discharge groups and level records are read\n",
               name);
  }
  // The level records of a file with its topology name the bottom cells of the columns, which
  // the topology knows (the layout without cell records (4) only seeds the generator).
  if (format == 3) CheckColumnRecords(g, "level line", records);
  ReadNestEntries(g);
  RequireFileEnd(g);
  std::fclose(g.f);
  // The layout without cell records (4) is built by the generator, which checks its grid.
  if (format != 4) RefuseUnsoundGridFile(name);

  // Control values override the groups of the file.
  for (int n = 1; n <= kMaxGroups; ++n) {
    if (F237Discharge[n] > 0.0) DischargeGroups[n].discharge = F237Discharge[n] * 1000.0;
    if (F263Value[n] >= 0) DischargeGroups[n].zerograd = F263Value[n];
  }
  if (F340_1 >= 1 && F340_1 <= kMaxGroups) DischargeGroups[F340_1].inflow = 1;

  // Outblocked areas of G 13.
  int passes = 0;
  for (int k = 1; k <= NoOutblocks; ++k) {
    const OutblockRecord& o = G13Records[k];
    // G 13 is checked against the G 1 read so far; keep to the tables of the final G 1.
    const int i1 = o.i1 < 0 ? 0 : o.i1, i2 = o.i2 > inumber + 1 ? inumber + 1 : o.i2;
    const int j1 = o.j1 < 0 ? 0 : o.j1, j2 = o.j2 > jnumber + 1 ? jnumber + 1 : o.j2;
    for (int i = i1; i <= i2; ++i)
      for (int j = j1; j <= j2; ++j) {
        RegionFlag[i][j] = 1;
        ++passes;
      }
  }
  if (NoBlocks > 1 && passes < 10) passes = 10;

  if (format <= 2) {
    SmoothDryPoints(passes);
    metric();
  } else if (format != 4) {
    metric();
  }

  SetStatusText(" Have read unstruc file       ");
  if ((DischargeGroupOption > 0 || F314Option2 > 0) && DischargeGroups[1].surfaces == 0)
    SetDefaultDischargeGroups();
  ResolveG6ReferenceIndexes();
  GroupLog();

  ReadKoordina();
  if (MPIBlocks > 1) {
    const BlockRecord& r = BlockTable[1];
    for (int i = r.istart - 1; i <= r.istart; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) AddFixedPoint(i, j);
  }
  if (int code = ReadLowerBedLimit(extent)) return code;

  if (F349_1 == 1) {
    metric();
    ReadAlpha1WaterLevel();
  }
  ReadBedrough();
  ComputeCellAreas2D();
  if (UnstrucFormat == 4 || F112_1 == 1) {
    const BlockRecord& r = BlockTable[1];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        if (F363Given) {
          xcoord[i][j] *= F363_1;
          ycoord[i][j] *= F363_2;
        }
        if (F478_1 == 1) zval[i][j][znumber] = zval[i][j][znumber + 1] = WaterLevel;
      }
    Unstructure();
    metric();
  }
  BedMake();
  LocateTimeoMonitors();

  if (SlideOption == 1)
    BlockTable[1].special = 1;
  else if (SlideOption == 2 && F159Option1 == 1)
    BlockTable[2].visible = 0;
  // The grid file does not carry the soil-block mark: the last block placed where the
  // generator puts the soil block of the block before it (same i range, two empty grid
  // lines beyond it in j, as many lines) is that soil block again.
  if ((SlideOption > 1 || GroundwaterOption > 0) && NoBlocks >= 2 && NoBlocks < kBlockTableSize) {
    const BlockRecord& a = BlockTable[NoBlocks - 1];
    BlockRecord& b = BlockTable[NoBlocks];
    if (b.istart == a.istart && b.iend == a.iend && b.jstart == a.jend + 3 &&
        b.jend == 2 * a.jend - a.jstart + 3)
      b.special = 1;
  }
  if (NoCells > 100000) P4Letter = 'Z';
  if (F271Option > 0 && Bdzsurface != nullptr)
    for (int b = 1; b <= NoBedCells; ++b) Bdzsurface[b] = 0.0;
  if (F274Option > 0) ReadBedAngles();

  MaxBlockLevel = 0;
  for (int b = 1; b <= NoBlocks; ++b)
    if (BlockTable[b].level > MaxBlockLevel) MaxBlockLevel = BlockTable[b].level;
  return 0;
}
