// Water-level references, bed roughness and volume fractions, once a grid is in memory.
#include "grid/references.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "control/params.h"
#include "model/case_files.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/shared_values.h"
#include "model/scan.h"
#include "model/surface_options.h"

int iPres2 = 0;
int jPres2 = 0;

namespace {
const RunStartReset kFreshRun([] {
  iPres2 = jPres2 = 0;
});
}  // namespace

namespace {

constexpr int kGroups = 9;

// Bottom cell of column (i, j); 0 for a dry column or a value outside the cell range.
int BottomCell(int i, int j) {
  const int c = static_cast<int>(zval[i][j][0]);
  return c >= 1 && c <= NoCells ? c : 0;
}

// Walks from cell c along next (Ccellb or Ccellt) to the end of its column, at most
// znumber + 2 steps; a longer chain is a grid error.
int ColumnEnd(int c, const int* next) {
  for (int steps = 0; steps <= znumber + 2; ++steps) {
    const int n = next[c];
    if (n <= 0 || n > NoCells) return c;
    c = n;
  }
  LogAndExit(-1, "Grid error: the column of cell %d has more than %d cells\n", c, znumber + 2);
}

// The column whose bottom cell is `cell`; for each i the first matching j, a later i wins.
bool FindColumn(int cell, int& ip, int& jp) {
  bool found = false;
  for (int i = 1; i <= inumber; ++i)
    for (int j = 1; j <= jnumber; ++j)
      if (static_cast<int>(zval[i][j][0]) == cell) {
        ip = i;
        jp = j;
        found = true;
        break;
      }
  return found;
}

// Moves a reference cell to the bottom of its column and finds that column's indexes.
void ResolveCell(int& cell, int& ip, int& jp, bool first) {
  if (cell <= NoCells) cell = ColumnEnd(cell, Ccellb);
  if (cell > NoCells || !FindColumn(cell, ip, jp)) {
    Log("Error in algorithm for G 6/62 data set. Have not found (i,j) indexes\n");
    if (first) {
      Log("for cell number %d, first integer on the data set.\n", cell);
      Log("Searched areas i=%d,%d; j=%d,%d\n\n", 1, inumber, 1, jnumber);
    } else {
      Log("for cell number %d, second integer on data set.\n\n", cell);
    }
    EndProcess(-1);
  }
}

// The reference column from the polygon of discharge group g (G 62 with cell 0).
void ReferenceFromGroup(int g) {
  const DischargeGroup& d = DischargeGroups[g];
  if (d.xyno < 2 || g > NoCells) return;
  double xmin = 1e30, xmax = -1e30, ymin = 1e30, ymax = -1e30;
  for (int k = 1; k < d.xyno; ++k) {
    xmin = std::min(xmin, d.x[k]);
    xmax = std::max(xmax, d.x[k]);
    ymin = std::min(ymin, d.y[k]);
    ymax = std::max(ymax, d.y[k]);
  }
  const double xc = 0.5 * (xmin + xmax), yc = 0.5 * (ymin + ymax);
  int best = 1;
  double bestDist = 1e300;
  for (int k = 1; k < d.xyno; ++k) {
    const double dist = (d.x[k] - xc) * (d.x[k] - xc) + (d.y[k] - yc) * (d.y[k] - yc);
    if (dist < bestDist) {
      bestDist = dist;
      best = k;
    }
  }
  const double px = d.x[best], py = d.y[best];
  const int top = Csurft[g];
  if (top < 0 || top > NoSurfaces) return;
  const double tol = 1e-4 * std::sqrt(std::max(Fareas[top], 0.0));
  auto near = [&](int i1, int j1, int i2, int j2) {
    const double mx = 0.5 * (xcoord[i1][j1] + xcoord[i2][j2]);
    const double my = 0.5 * (ycoord[i1][j1] + ycoord[i2][j2]);
    return std::fabs(mx - px) < tol && std::fabs(my - py) < tol;
  };
  int ri = 0, rj = 0;
  for (int b = 1; b <= NoBlocks; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.refsearch != 1) continue;
    for (int j = r.jstart; j <= r.jend; ++j)
      if (near(r.iend, j - 1, r.iend, j)) { ri = r.iend; rj = j; break; }
    for (int j = r.jstart; j <= r.jend; ++j)
      if (near(r.istart, j - 1, r.istart, j)) { ri = r.istart + 1; rj = j; break; }
    for (int i = r.istart; i <= r.iend; ++i)
      if (near(i - 1, r.jend, i, r.jend)) { ri = i; rj = r.jend; break; }
    for (int i = r.istart; i <= r.iend; ++i)
      if (near(i - 1, r.jstart, i, r.jstart)) { ri = i; rj = r.jstart + 1; break; }
  }
  if (ri == 0) return;
  iPres = ri;
  jPres = rj;
  const int bottom = BottomCell(ri, rj);
  if (bottom > 0) RefCellNo = ColumnEnd(bottom, Ccellt);
}

}  // namespace

void ResolveG6ReferenceIndexes() {
  const bool groupValid = RefGroup >= 1 && RefGroup <= kGroups;
  if (ReferencedSurface() && iPres == 0 && RefCellNo > 0 && MPIBlocks == 0)
    ResolveCell(RefCellNo, iPres, jPres, true);
  if (iPres == 0 && RefCellNo == 0 && groupValid && MPIBlocks == 0) ReferenceFromGroup(RefGroup);
  if (BedCellLevelMethod() && RefCellNo2 > 0 && iPres2 == 0 && MPIBlocks == 0)
    ResolveCell(RefCellNo2, iPres2, jPres2, false);
  Log("G 6/62 2D reference indexes: %d %d %d %d\n", iPres, jPres, iPres2, jPres2);

  if (MPIBlocks == 0 && groupValid && UnstrucFormat != 4) {
    const DischargeGroup& d = DischargeGroups[RefGroup];
    for (int k = 0; k < d.surfaces; ++k) {
      const int s = d.surf[k];
      if (s < 1 || s > NoSurfaces) continue;
      const int c = Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s];
      if (c == RefCellNo) return;
    }
    Log("Error in G 6 or G 62 data set: Cell number %d is not in discharge group %d\n", RefCellNo, RefGroup);
    Log("This error can be caused by a too low 'to' value the 'Vertical level' \n");
    LogAndExit(-4, "part in the input dialog box of the discharge editor, when the unstruc file was made.\n");
  }
}

void ReadBedrough() {
  if (Roughness < 0.0) {
    if (Strickler > 0.0)
      Roughness = std::pow(26.0 / Strickler, 6.0);
    else
      LogOnce("bedrough strickler", "No Strickler value on W 1: the roughness becomes 1e-5 m\n");
  }
  Roughness = std::max(Roughness, 1e-5);
  for (int i = 2; i <= inumber; ++i)
    for (int j = 2; j <= jnumber; ++j) Croughness2D[i][j] = Roughness;

  char name[64];
  CaseFileName(name, sizeof name, "bedrough");
  FILE* f = OpenOptional(name, "r", 1);
  if (!f) {
    char text[96];
    std::snprintf(text, sizeof text, "have not used %s file ", name);
    SetStatusText(text);
    if (BedroughFlag == 1) LogAndExit(-5, "Error: bedrough file not found when using F 90 1\n\n");
    return;
  }
  // One record per line, "B i j ks", from the first line on. A file whose first line is no
  // record (a heading) gives no point; after a first record every line is one, each column
  // inside the grid: a line that stopped the reading would leave the columns after it with
  // the roughness of F 16.
  LineRecords in(f, ScanSource{name, 1});
  struct Point {
    int i, j;
    double ks;
  };
  std::vector<Point> points;
  std::vector<long> lines;  // the line of each record
  long heading = 0;
  while (heading == 0 && in.Next()) {
    if (in.Blank()) continue;
    const bool record = in.words[0] == "B";
    if (!record && points.empty()) {
      heading = in.line;
      Log("Warning: line %ld of the bedrough file ('%s') is no B record: no record is read (the file begins with "
          "its first B record)\n", in.line, in.Shown(0).c_str());
      break;
    }
    if (!record) in.Refuse("'%s' is no B record (B i j roughness height)", in.Shown(0).c_str());
    in.Expect(4, "B record");
    Point p{in.Whole(1), in.Whole(2), in.Real(3)};
    if (p.i < 1 || p.i > inumber || p.j < 1 || p.j > jnumber)
      in.Refuse("column (%d, %d) is outside the grid (i 1 .. %d, j 1 .. %d)", p.i, p.j, inumber, jnumber);
    // A roughness height of zero or below has no log law: the solver would divide by it.
    if (!(p.ks > 0.0)) in.Refuse("roughness height %g is not above 0", p.ks);
    // The bound F 16 puts on the same roughness height.
    if (p.ks > 10.0) in.Refuse("roughness height %g is above 10 m, the largest F 16 allows", p.ks);
    points.push_back(p);
    lines.push_back(in.line);
  }
  std::fclose(f);
  // A column given twice keeps its later record: said once, with the first such column.
  int twice = 0;
  Point twiceColumn{0, 0, 0.0};
  long twiceLines[2] = {0, 0};
  {
    std::vector<long> lineOf(static_cast<size_t>(inumber + 1) * (jnumber + 1), 0);
    long line = 0;
    for (const Point& p : points) {
      ++line;
      long& first = lineOf[static_cast<size_t>(p.i) * (jnumber + 1) + p.j];
      if (first != 0 && twice++ == 0) {
        Log("Warning: the bedrough file gives column (%d, %d) twice (records %ld and %ld): the later record is used\n",
            p.i, p.j, first, line);
        twiceColumn = p;
        twiceLines[0] = lines[static_cast<size_t>(first - 1)];
        twiceLines[1] = lines[static_cast<size_t>(line - 1)];
      }
      if (first == 0) first = line;
    }
  }
  // A column without cells (a dry column) has no bed to be rough: the program's own
  // "bedrough.new" gives no record for it, so it is never counted as passed over.
  const auto HasCells = [](int i, int j) {
    const double c = zval[i][j][0];
    return c >= 1 && c <= NoCells;
  };
  // A file whose records run through the columns in the grid's order (as a whole-grid file is
  // written) and pass over a few of the columns of its rows has lost lines, or was cut inside
  // a row: the columns left out would keep the roughness of F 16 unseen. A patch of the grid
  // (whole rows, or a rectangle of columns) passes over none of the columns of its rows.
  {
    const auto key = [](const Point& p) { return static_cast<long>(p.i) * (jnumber + 1) + p.j; };
    bool ordered = points.size() >= 10;
    int minJ = jnumber, maxJ = 0;
    for (size_t k = 0; k < points.size(); ++k) {
      if (k > 0 && key(points[k]) < key(points[k - 1])) ordered = false;
      minJ = std::min(minJ, points[k].j);
      maxJ = std::max(maxJ, points[k].j);
    }
    // A column given twice while a column among those the file covers has none: a record
    // renumbered onto its neighbour, whatever the order of the records.
    if (twice > 0 && points.size() >= 10) {
      std::vector<char> given(static_cast<size_t>(inumber + 1) * (jnumber + 1), 0);
      int minI = inumber, maxI = 0;
      for (const Point& p : points) {
        given[key(p)] = 1;
        minI = std::min(minI, p.i);
        maxI = std::max(maxI, p.i);
      }
      int missing = 0;
      Point gap{0, 0, 0.0};
      for (int i = minI; i <= maxI; ++i)
        for (int j = minJ; j <= maxJ; ++j)
          if (!given[key(Point{i, j, 0.0})] && HasCells(i, j) && missing++ == 0) gap = Point{i, j, 0.0};
      if (missing >= 1 && missing <= std::max<long>(2, static_cast<long>(points.size()) / 10)) {
        Log("Error in file %s, line %ld: column (%d, %d) is given a second time (first on line %ld) while column "
            "(%d, %d) among the columns the file covers has no record: a record renumbered onto another column\n",
            name, twiceLines[1], twiceColumn.i, twiceColumn.j, twiceLines[0], gap.i, gap.j);
        EndProcess(1);
      }
    }
    // A record on the last grid line (i = G 1's first value or j = its second) is not used: it
    // covers no column; nor does a record on a column without cells (outside the blocks, or
    // dry). The order is that of the records on columns with cells; a column they pass over
    // while a record stands off them is a record renumbered off its column.
    std::vector<Point> used;
    std::vector<long> usedLines;
    long offLine = 0;
    Point off{0, 0, 0.0};
    for (size_t k = 0; k < points.size(); ++k) {
      if (points[k].i < inumber && points[k].j < jnumber && HasCells(points[k].i, points[k].j)) {
        used.push_back(points[k]);
        usedLines.push_back(lines[k]);
      } else if (offLine == 0) {
        offLine = lines[k];
        off = points[k];
      }
    }
    if (offLine != 0) {
      ordered = used.size() >= 10;
      minJ = jnumber;
      maxJ = 0;
      for (size_t k = 0; k < used.size(); ++k) {
        if (k > 0 && key(used[k]) < key(used[k - 1])) ordered = false;
        minJ = std::min(minJ, used[k].j);
        maxJ = std::max(maxJ, used[k].j);
      }
    }
    if (ordered) {
      std::vector<char> given(static_cast<size_t>(inumber + 1) * (jnumber + 1), 0);
      for (const Point& p : used) given[key(p)] = 1;
      const Point& first = used.front();
      const Point& last = used.back();
      int missing = 0;
      Point gap{0, 0, 0.0};
      for (int i = first.i; i <= last.i; ++i)
        for (int j = minJ; j <= maxJ; ++j)
          if (!given[key(Point{i, j, 0.0})] && HasCells(i, j) && missing++ == 0) gap = Point{i, j, 0.0};
      // Every column of the grid's blocks but one or two, wherever they lie: the first or
      // the last line lost.
      int outside = 0;
      Point lone{0, 0, 0.0};
      for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
        const BlockRecord& r = BlockTable[b];
        for (int i = std::max(r.istart, 1); i <= r.iend && i < inumber; ++i)
          for (int j = std::max(r.jstart, 1); j <= r.jend && j < jnumber; ++j)
            if (!given[key(Point{i, j, 0.0})] && HasCells(i, j) && outside++ == 0) lone = Point{i, j, 0.0};
      }
      if (missing == 0 && outside >= 1 && outside <= 2) {
        missing = outside;
        gap = lone;
      }
      if (missing >= 1 && missing <= std::max<long>(2, static_cast<long>(points.size()) / 10)) {
        // The record that follows the gap, for the line.
        if (offLine != 0) {
          if (off.i >= inumber || off.j >= jnumber)
            Log("Error in file %s, line %ld: the record of column (%d, %d) lies on the last grid line (i = %d or j = "
                "%d), which has no column, while column (%d, %d) among the columns the file covers has no record: a "
                "record renumbered off its column (the column would keep the roughness of F 16)\n",
                name, offLine, off.i, off.j, inumber, jnumber, gap.i, gap.j);
          else
            Log("Error in file %s, line %ld: the record of column (%d, %d) names a column without cells, while column "
                "(%d, %d) among the columns the file covers has no record: a record renumbered off its column (the "
                "column would keep the roughness of F 16)\n",
                name, offLine, off.i, off.j, gap.i, gap.j);
          EndProcess(1);
        }
        size_t after = 0;
        while (after < used.size() && key(used[after]) < key(gap)) ++after;
        const long line = after < usedLines.size() ? usedLines[after] : usedLines.back();
        char more[40] = "";
        if (missing >= 2) std::snprintf(more, sizeof more, " and %d more", missing - 1);
        Log("Error in file %s, line %ld: the records run through the columns in the grid's order and pass over "
            "column (%d, %d)%s: %s (the column would keep the roughness of F 16; a column "
            "meant to keep it is given its own record)\n",
            name, line, gap.i, gap.j, more, missing >= 2 ? "lines of the file are lost" : "a line of the file is lost");
        EndProcess(1);
      }
    }
  }
  int count = 0;
  for (const Point& p : points)
    if (p.i < inumber && p.j < jnumber) {
      Croughness2D[p.i][p.j] = p.ks;
      ++count;
    }
  if (count < static_cast<int>(points.size()))
    Log("Warning: %d records of the bedrough file are on the last grid line (i = %d or j = %d) and are not used\n",
        static_cast<int>(points.size()) - count, inumber, jnumber);
  if (points.empty()) {
    if (BedroughFlag == 1)
      LogAndExit(-5, heading != 0 ? "Error: the bedrough file holds no B record when using F 90 1 (its first line is "
                                    "no record)\n\n"
                                  : "Error: the bedrough file is empty when using F 90 1\n\n");
    Log(heading != 0 ? "Warning: the bedrough file holds no B record (its first line is no record)\n"
                     : "Warning: the bedrough file is empty\n");
  }
  Log("Have read %d roughness points from bedrough file\n", count);
}

void ReadAlpha1WaterLevel() {
  FILE* f = std::fopen("alpha1", "r");
  if (!f) LogAndExit(-88, "Error: can not open alpha1 file\n");
  for (int n = 0; n < 100000; ++n) {
    const int ch = std::fgetc(f);
    if (ch == EOF || ch == '>') break;
  }
  int count = 0;
  if (ScanChecked(f, ScanSource{"alpha1", 1}, "%d", &count) != 1) {
    std::fclose(f);
    LogAndExit(-89, "Error in reading number of cells from alpha 1 file\n");
  }
  if (count != NoCells) {
    std::fclose(f);
    LogAndExit(-89, "Error in reading alpha 1 file: number of cells is %d, not %d\n", count, NoCells);
  }
  std::fscanf(f, " (");
  double* fraction = Cconc[0];
  for (int c = 1; c <= NoCells; ++c)
    if (ScanChecked(f, ScanSource{"alpha1", 1}, "%lf", &fraction[c]) != 1) {
      std::fclose(f);
      LogAndExit(-90, "Error in reading alpha 1 file at cell no. %d\n", c);
    }
  std::fclose(f);

  const BlockRecord& r = BlockTable[1];
  const int top = znumber + 1;
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j) {
      double* z = zval[i][j];
      z[top] = z[znumber];
      int c = BottomCell(i, j);
      if (c == 0) continue;
      if (fraction[c] < 0.5) {
        z[top] = z[1];
        continue;
      }
      for (int steps = 0; steps <= znumber + 2; ++steps) {
        const int up = Ccellt[c];
        if (up <= 0 || up > NoCells) break;
        if (fraction[c] > 0.5 && fraction[up] < 0.5) {
          const double w = (fraction[c] - 0.5) / (fraction[c] - fraction[up]);
          z[top] = (1.0 - w) * Czcenter[c] + w * Czcenter[up];
          break;
        }
        c = up;
      }
    }

  if (F354_1 > 0) {
    const bool inside = F354_1 <= inumber + 1 && F354_2 >= 0 && F354_2 <= jnumber + 1;
    Log("water level alpha1(%d,%d): %lf\n", F354_1, F354_2, inside ? zval[F354_1][F354_2][top] : 0.0);
    return;
  }

  // Grid points of block 1 from the column levels around them.
  auto col = [&](int i, int j) { return zval[i][j][top]; };
  for (int i = r.istart; i < r.iend; ++i)
    for (int j = r.jstart; j < r.jend; ++j)
      zval[i][j][znumber] = 0.25 * (col(i, j) + col(i + 1, j) + col(i, j + 1) + col(i + 1, j + 1));
  for (int i = r.istart; i < r.iend; ++i) {
    zval[i][r.jstart - 1][znumber] = 0.5 * (col(i, r.jstart) + col(i + 1, r.jstart));
    zval[i][r.jend][znumber] = 0.5 * (col(i, r.jend) + col(i + 1, r.jend));
  }
  for (int j = r.jstart; j < r.jend; ++j) {
    zval[r.istart - 1][j][znumber] = 0.5 * (col(r.istart, j) + col(r.istart, j + 1));
    zval[r.iend][j][znumber] = 0.5 * (col(r.iend, j) + col(r.iend, j + 1));
  }
  zval[r.istart - 1][r.jstart - 1][znumber] = col(r.istart, r.jstart);
  zval[r.iend][r.jstart - 1][znumber] = col(r.iend, r.jstart);
  zval[r.istart - 1][r.jend][znumber] = col(r.istart, r.jend);
  zval[r.iend][r.jend][znumber] = col(r.iend, r.jend);
  for (int i = r.istart - 1; i <= r.iend - 1; ++i)
    for (int j = r.jstart - 1; j <= r.jend - 1; ++j) zval[i][j][top] = zval[i][j][znumber];
}
