// The grid-surface file "koosurf": one structured block given by its grid points, a line
// "i j x y zbed zsurf" per point, and its three readers (task Y and the grid editor's block
// and nested-block commands).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/scan.h"
#include "model/shared_values.h"

namespace {

constexpr long kLineLimit = 10000000;
const ScanSource kKoosurf{"koosurf", -4};
const ScanSource kNested{"koosurf.nes", -5};

struct PointLine {
  int i, j;
  double x, y, zbed, zsurf;
};

// A level that is not a finite number, or an index that does not fit, ends the run with the
// file's code: no grid is built on it.
// A line cut short or a value that does not convert ends the run too: a grid built from the
// lines before it would be part of the river.
bool ReadLine(FILE* f, PointLine* p, const ScanSource& src) {
  const int got = ScanChecked(f, src, "%d %d %lf %lf %lf %lf\n", &p->i, &p->j, &p->x, &p->y, &p->zbed, &p->zsurf);
  return !AtEndOfRecords(f, src, got, 6);
}

// First pass: the largest i and j. A line with i or j below 1 lies outside every grid and a
// file whose first line does not convert holds no block: both end the run with `code`.
// `iLine`, `jLine` (when given): the line of the point of the largest i and of the largest j.
void Extent(FILE* f, const char* name, int code, int* I, int* J, long* iLine = nullptr, long* jLine = nullptr) {
  *I = *J = 0;
  PointLine p;
  long n = 0;
  const ScanSource src{name, code};
  for (; n < kLineLimit; ++n) {
    const long start = RecordStart(f);
    const int got = ScanChecked(f, src, "%d %d %lf %lf %lf %lf", &p.i, &p.j, &p.x, &p.y, &p.zbed, &p.zsurf);
    // A line of fewer values would take the rest from the next line and shift every later one.
    if (got == 6) {
      CheckLineWords(f, src, start, "iirrrr");
      RequireLineEnd(f, src, "grid-point line", 6, start);
    }
    if (got != 6) {
      // A first line without a number is no block (said below); any other line cut short or
      // not converting is refused with its line.
      // The word that stopped the reading is named from the line itself: the scan may have
      // taken part of it ("." or the "1" of "1e308" in an index) and would blame the next.
      if (n > 0 || got > 0) {
        CheckLineWords(f, src, start, "iirrrr");
        AtEndOfRecords(f, src, got, 6);
      }
      break;
    }
    if (p.i < 1 || p.j < 1) {
      Log("Error in %s file: i = %d, j = %d on line %ld; grid lines count from 1\n", name, p.i, p.j, n + 1);
      EndProcess(code);
    }
    // A level beyond a hundred kilometres is a damaged number (1e308, a word turned 4294967296):
    // the grid would be built on it. (A plan position off its neighbours is named after the
    // reading, with the point it lies far from.)
    const double levels[2] = {p.zbed, p.zsurf};
    for (int k = 0; k < 2; ++k)
      if (!(std::fabs(levels[k]) <= 1e5))
        RefuseRecord(src, LineOfPosition(name, start), "the %s %g of grid point (%d, %d) lies beyond 100000 m",
                     k == 0 ? "bed level" : "water level", levels[k], p.i, p.j);
    if (p.i > *I) {
      *I = p.i;
      if (iLine) *iLine = n + 1;
    }
    if (p.j > *J) {
      *J = p.j;
      if (jLine) *jLine = n + 1;
    }
  }
  if (n == 0) {
    Log("Error in %s file: the first line does not hold i, j, x, y, bed and water level\n", name);
    EndProcess(code);
  }
}

void Store(int i, int j, double x, double y, double zbed, double zsurf) {
  if (i < 0 || j < 0 || i >= StructRows || j >= StructCols) return;
  xcoord[i][j] = x;
  ycoord[i][j] = y;
  zval[i][j][1] = zbed;
  zval[i][j][znumber] = zsurf;
  // The bed as read is the bed the run starts from, as when a grid file is read: the bed
  // change of a sediment run (its total, the outflow edges of F 222, the dune and channel
  // statistics) is measured against it.
  if (Surfaces && SurfacesPlanes > 0) Surfaces[0][i][j] = zbed;
}

int NewBlock(int shift, int J, int I, int level, int flags) {
  const int b = AppendBlockRecord();
  if (b < 0) EndProcess(-1);
  BlockRecord& r = BlockTable[b];
  r.istart = 2;
  r.iend = I;
  r.jstart = shift + 2;
  r.jend = shift + J;
  r.level = level;
  r.ownlevels = 1;
  r.nlayers = znumber;
  r.editorflag1 = flags;
  r.editorflag2 = 0;
  r.refsearch = flags;
  r.height = 0.0;
  r.toplevel = 0.0;
  r.visible = 1;
  BlockID = b;
  return b;
}

int Shift() { return NoBlocks >= 1 && NoBlocks < kBlockTableSize ? BlockTable[NoBlocks].jend : 0; }

// The grid points of the block that the file gave, i 1..I and j 1..J. A point without a line
// would keep a corner at the origin and bed level 0 and cut the block apart (a deleted line
// of a river's koosurf takes the columns around it out of the grid), so the file is refused.
class PointsSeen {
 public:
  PointsSeen(int I, int J) : I_(I), J_(J), seen_(static_cast<size_t>(I) * J, 0) {}
  // A point given twice keeps its later line: said once per file, with the first such point.
  void Mark(int i, int j, long line) {
    if (i < 1 || i > I_ || j < 1 || j > J_) return;
    char& s = seen_[static_cast<size_t>(i - 1) * J_ + (j - 1)];
    if (s && twice_++ == 0)
      Log("Warning: the koosurf file gives grid point i = %d, j = %d twice: its later line is used\n", i, j);
    s = 1;
    if (i == I_) lastI_.push_back({j, line});
    if (j == J_) lastJ_.push_back({i, line});
  }
  void RefuseMissing() const {
    for (int i = 1; i <= I_; ++i)
      for (int j = 1; j <= J_; ++j)
        if (!seen_[static_cast<size_t>(i - 1) * J_ + (j - 1)]) {
          RefuseLonePoint(i, j);
          Log("Error in koosurf file: no line for grid point i = %d, j = %d (the file spans i 1..%d, j 1..%d)\n", i,
              j, I_, J_);
          EndProcess(-4);
        }
  }

 private:
  struct Given {
    int index;  // j of a point on the last line i, i of a point on the last line j
    long line;
  };
  // The last grid line along i (along j) below the last one that holds a point.
  int LastLineBefore(bool alongI) const {
    const int n = alongI ? I_ : J_, m = alongI ? J_ : I_;
    for (int a = n - 1; a >= 1; --a)
      for (int b = 1; b <= m; ++b)
        if (seen_[alongI ? static_cast<size_t>(a - 1) * J_ + (b - 1) : static_cast<size_t>(b - 1) * J_ + (a - 1)])
          return a;
    return 0;
  }
  // The block's extent comes from the largest i and j given. A line alone on the last grid
  // line of the file, two lines or more past the other points, while points are missing (a
  // stray line, an index renumbered past the block, inside the room G 1 keeps) is named by its
  // own line, not by the points it leaves out. Alone on the line next to the others it may as
  // well be the last row of a block that lost a line: the point without a line is named.
  void RefuseLonePoint(int mi, int mj) const {
    const bool alongI = I_ > 1 && J_ > 1 && lastI_.size() == 1 && I_ - LastLineBefore(true) >= 2;
    const bool alongJ = I_ > 1 && J_ > 1 && lastJ_.size() == 1 && J_ - LastLineBefore(false) >= 2;
    if (!alongI && !alongJ) return;
    const Given& g = alongI ? lastI_.front() : lastJ_.front();
    const int i = alongI ? I_ : g.index, j = alongI ? g.index : J_;
    Log("Error in file koosurf, line %ld: grid point i = %d, j = %d is the only point of the file on its grid line "
        "%s = %d, and grid point i = %d, j = %d has no line (a stray line, an index renumbered past the block, or the file cut after it)\n",
        g.line, i, j, alongI ? "i" : "j", alongI ? I_ : J_, mi, mj);
    EndProcess(-4);
  }
  int I_, J_;
  std::vector<char> seen_;
  std::vector<Given> lastI_, lastJ_;
  int twice_ = 0;
};

// A grid point far off the grid of its neighbours (a coordinate with digits added, a sign or
// an exponent lost) leaves no column the generator can fill: it is refused with its point.
// Far is a thousand times the file's median spacing between neighbours along the grid lines.
void RefuseFarPoints(int I, int J, int shift) {
  std::vector<double> spacing;
  auto length = [&](int i0, int j0, int i1, int j1) {
    return std::hypot(xcoord[i1][j1 + shift] - xcoord[i0][j0 + shift], ycoord[i1][j1 + shift] - ycoord[i0][j0 + shift]);
  };
  for (int i = 1; i <= I; ++i)
    for (int j = 1; j <= J; ++j) {
      if (i < I) spacing.push_back(length(i, j, i + 1, j));
      if (j < J) spacing.push_back(length(i, j, i, j + 1));
    }
  if (spacing.empty()) return;
  std::vector<double> sorted = spacing;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double median = sorted[sorted.size() / 2];
  if (!(median > 0.0)) return;
  for (int i = 1; i <= I; ++i)
    for (int j = 1; j <= J; ++j) {
      // Far from every neighbour it has: the point itself is off, not a long grid line.
      double nearest = -1.0;
      int ni = 0, nj = 0;
      const int next[4][2] = {{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}};
      for (const auto& n : next) {
        if (n[0] < 1 || n[0] > I || n[1] < 1 || n[1] > J) continue;
        const double d = length(i, j, n[0], n[1]);
        if (nearest < 0.0 || d < nearest) {
          nearest = d;
          ni = n[0];
          nj = n[1];
        }
      }
      if (nearest > 1000.0 * median) {
        Log("Error in koosurf file: grid point i = %d, j = %d at x, y = %g, %g lies %g m from its nearest neighbour "
            "i = %d, j = %d, more than 1000 times the file's median spacing of %g m\n",
            i, j, xcoord[i][j + shift], ycoord[i][j + shift], nearest, ni, nj, median);
        EndProcess(-4);
      }
    }
}

}  // namespace

void ReadKoosurf() {
  // Absent, the grid has no source; present but no readable file (a directory) is said as such.
  FILE* f = OpenOptional("koosurf", "r", -4);
  if (!f) {
    Log("Error, can not open koosurf file\n");
    EndProcess(-4);
  }
  int I, J;
  long iLine = 0, jLine = 0;
  Extent(f, "koosurf", -4, &I, &J, &iLine, &jLine);
  std::fclose(f);
  if (I >= inumber - 1 || J >= jnumber - 1) {
    // The point that reaches past G 1, with its line: a stray line or a renumbered index is
    // found there, a file meant for a larger grid by the G 1 values below.
    const bool alongI = I >= inumber - 1;
    Log("Error in file koosurf, line %ld: %s = %d reaches past the grid of G 1 (%s up to %d)\n",
        alongI ? iLine : jLine, alongI ? "i" : "j", alongI ? I : J, alongI ? "i" : "j",
        alongI ? inumber - 2 : jnumber - 2);
    Log("Error, increase the G 1 values in control file and try again\n");
    Log("The two first integers on G 1 data set should be at least %ld %ld\n", static_cast<long>(I) + 2,
        static_cast<long>(J) + 2);
    EndProcess(-4);
  }
  NewBlock(0, J, I, 0, 1);
  f = OpenReadable("koosurf");
  if (!f) {
    Log("Error, can not open koosurf file\n");
    EndProcess(-4);
  }
  PointLine p;
  bool wet = false;
  PointsSeen seen(I, J);
  for (long n = 0; n < kLineLimit && ReadLine(f, &p, kKoosurf); ++n) {
    Store(p.i, p.j, p.x, p.y, p.zbed, p.zsurf);
    seen.Mark(p.i, p.j, n + 1);
    wet = wet || p.zsurf > p.zbed;
  }
  std::fclose(f);
  seen.RefuseMissing();
  RefuseFarPoints(I, J, 0);
  // No column could get a cell: refused here rather than as a grid without cells.
  if (!wet) {
    Log("Error in koosurf file: the water level lies below the bed at every grid point\n");
    EndProcess(-4);
  }
  // The file holds no count of its points: one cut after a whole row of grid points is a
  // shorter block that reads whole. G 1 is sized to the grid it is meant for, so a block that
  // fills less of it is said. G 1 also holds what is added after this block: the refined block
  // of F 130 takes lines 1..3 (i2 - i1) + 10 in i and the lines beyond this block's last up to
  // 3 (j2 - j1) + 10 further in j, plus the line after it (the generator's own test). A second
  // block (joined by F 348, or nested from "koosurf.nes") is read after this one and its size is
  // not known here, so with one given the room left in G 1 tells nothing.
  std::error_code nesError;
  const bool secondBlock = F348Option > 0 || std::filesystem::exists("koosurf.nes", nesError);
  if (!secondBlock) {
    const int i1 = F130_1, i2 = F130_2, j1 = F130_3, j2 = F130_4;
    const bool refined = i1 > 0 && i2 >= i1 && j2 >= j1;
    const long refinedI = refined ? 3L * (i2 - i1) + 10 : 0;  // last line i of the refined block
    const long refinedJ = refined ? 3L * (j2 - j1) + 9 : 0;   // lines G 1 keeps beyond this block in j
    const long roomI = inumber - 2, roomJ = static_cast<long>(jnumber) - 2 - refinedJ;
    if ((static_cast<long>(I) + 2 < inumber && refinedI < inumber) || J < roomJ)
      Log("Warning: the koosurf file spans grid lines i 1..%d and j 1..%d, fewer than the i 1..%ld and j 1..%ld that "
          "G 1 has room for%s (a file cut after a whole row of grid points reads as a shorter block)\n",
          I, J, roomI, roomJ, refined ? " beside the refined block of F 130" : "");
  }
  Log("Have read koosurf file: max i: %d, max j: %d\n\n", I, J);
}

void AddBlockFromKoosurf() {
  FILE* f = OpenOptional("koosurf", "r", -4);
  if (!f) {
    Log("Error opening koosurf file\n\n");
    return;
  }
  int I, J;
  Extent(f, "koosurf", -4, &I, &J);
  std::fclose(f);
  const int s = Shift();
  // In long: a j near the largest int would wrap past the test.
  if (I > inumber - 2 || static_cast<long>(s) + J > jnumber - 2) {
    Log("Error, increase the G 1 values in control file and try again\n");
    Log("The two first integers on G 1 data set should be at least %ld %ld\n", static_cast<long>(I) + 2,
        static_cast<long>(s) + J + 2);
    EndProcess(-4);
  }
  NewBlock(s, J, I, 0, 1);
  f = OpenReadable("koosurf");
  if (!f) {
    Log("Error opening koosurf file\n\n");
    return;
  }
  PointLine p;
  PointsSeen seen(I, J);
  for (long n = 0; n < kLineLimit && ReadLine(f, &p, kKoosurf); ++n) {
    Store(p.i, p.j + s, p.x, p.y, p.zbed, p.zsurf);
    seen.Mark(p.i, p.j, n + 1);
  }
  std::fclose(f);
  seen.RefuseMissing();
  RefuseFarPoints(I, J, s);
}

namespace {

struct Placement {
  int marker = 0;  // 0: none read
  int i1 = 0, i2 = 0, j1 = 0, j2 = 0, iR = 0, jR = 0;
  double X0 = 0, Y0 = 0, f = 1, theta = 0, zw = 0;
};

bool IsMarker(int v) { return v == 999997 || v == 999998 || v == 999999; }

bool ReadPlacement(FILE* f, Placement* p) {
  return ScanChecked(f, kNested, " %d %d %d %d %d %d %lf %lf %lf %lf %lf\n", &p->i1, &p->i2, &p->j1, &p->j2,
                     &p->iR, &p->jR, &p->X0, &p->Y0, &p->f, &p->theta, &p->zw) == 11;
}

// The rest of a point line after its i, by the mode in force.
bool ReadPointRest(FILE* f, int marker, PointLine* p) {
  if (marker == 999997) {
    double extra;
    return ScanChecked(f, kNested, " %d %lf %lf %lf %lf %lf\n", &p->j, &p->x, &p->y, &p->zbed, &p->zsurf, &extra) == 6;
  }
  return ScanChecked(f, kNested, " %d %lf %lf %lf %lf\n", &p->j, &p->x, &p->y, &p->zbed, &p->zsurf) == 5;
}

}  // namespace

void AddNestedFromKoosurf() {
  FILE* f = OpenOptional("koosurf.nes", "r", -5);
  if (!f) {
    Log("Error opening koosurf.nes file\n\n");
    return;
  }
  Placement place;
  int I = 0, J = 0;
  for (long n = 0; n < kLineLimit; ++n) {
    int first;
    if (ScanChecked(f, kNested, "%d", &first) != 1) break;
    if (IsMarker(first)) {
      Placement q;
      q.marker = first;
      if (!ReadPlacement(f, &q) || q.i2 < q.i1 || q.j2 < q.j1 || q.f < 0) EndProcess(-9999999);
      place = q;
      continue;
    }
    PointLine p;
    p.i = first;
    if (!ReadPointRest(f, place.marker, &p)) break;
    if (p.i < 1 || p.j < 1) {
      Log("Error in koosurf.nes file: i = %d, j = %d; grid lines count from 1\n", p.i, p.j);
      EndProcess(-5);
    }
    if (p.i > I) I = p.i;
    if (p.j > J) J = p.j;
  }
  std::fclose(f);
  const int s = Shift();
  // Checked before the block is made, in long so that a huge j cannot wrap past the test.
  if (I > inumber - 2 || static_cast<long>(s) + J > jnumber - 2) {
    Log("Error, increase G 1 values in control file and try again\n");
    Log("The two first integers on G 1 data set should be at least %ld %ld\n", static_cast<long>(I) + 2,
        static_cast<long>(s) + J + 2);
    EndProcess(-5);
  }
  NewBlock(s, J, I, 1, 0);
  f = OpenReadable("koosurf.nes");
  if (!f) {
    Log("Error opening koosurf.nes file\n\n");
    return;
  }
  if (place.marker == 0) {
    PointLine p;
    for (long n = 0; n < kLineLimit && ReadLine(f, &p, kNested); ++n)
      if (p.i >= 1 && p.j >= 1) Store(p.i, p.j + s, p.x, p.y, p.zbed, p.zsurf);
    std::fclose(f);
    BlockID = 0;
    return;
  }
  if (place.marker == 999997) {
    // Point lines with a seventh value: sized, but their meaning is not settled; nothing is stored.
    std::fclose(f);
    BlockID = 0;
    return;
  }
  int mode = 0;
  for (long n = 0; n < kLineLimit; ++n) {
    int first;
    if (ScanChecked(f, kNested, "%d", &first) != 1) break;
    if (IsMarker(first)) {
      Placement q;
      if (!ReadPlacement(f, &q)) break;
      mode = first;
      continue;
    }
    PointLine p;
    p.i = first;
    if (!ReadPointRest(f, mode, &p)) break;
    if (p.i < 1 || p.j < 1) continue;
    Store(p.i, p.j + s, p.x, p.y, p.zbed, mode == 999999 ? place.zw : p.zsurf);
  }
  std::fclose(f);
  // Move, scale and turn the block about its reference point.
  const int ri = place.iR, rj = place.jR + s;
  if (ri >= 0 && rj >= 0 && ri < StructRows && rj < StructCols) {
    const double xR = xcoord[ri][rj], yR = ycoord[ri][rj];
    for (int i = 1; i <= I; ++i)
      for (int j = 1 + s; j <= J + s; ++j) {
        if (i >= StructRows || j >= StructCols) continue;
        const double dx = place.f * (xcoord[i][j] - xR), dy = place.f * (ycoord[i][j] - yR);
        const double r = std::sqrt(dx * dx + dy * dy);
        double alpha = std::acos(dy / (r + 1e-30));
        if (dx < 0) alpha = 6.2831853071794 - alpha;
        const double phi = alpha + 0.01745329251994278 * place.theta;
        xcoord[i][j] = place.X0 + r * std::sin(phi);
        ycoord[i][j] = place.Y0 + r * std::cos(phi);
      }
  }
  place.j1 += s;
  place.j2 += s;
  FILE* c = std::fopen("control.nes", "a");
  if (!c) {
    Log("Error opening control.nes file\n\n");
    return;
  }
  std::fprintf(c, "Add new data set for outblocking to control file: G 13 1 %d %d %d %d 2 %d\n", place.i1,
               place.i2, place.j1, place.j2, znumber);
  std::fclose(c);
  if (place.i1 > 0) {
    if (NoOutblocks + 1 > kOutblockCapacity) {
      Log("Input error for outblocked areas (G 13 in control)\n");
      Log("Data sets must not exceed 499\n");
      EndProcess(1);
    }
    OutblockRecord& o = G13Records[++NoOutblocks];
    o.kind = 1;
    o.i1 = place.i1;
    o.i2 = place.i2;
    o.j1 = place.j1;
    o.j2 = place.j2;
    o.k1 = 2;
    o.k2 = znumber;
  }
  BlockID = 0;
}
