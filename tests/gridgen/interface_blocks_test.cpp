// The interface of blocks 1 and 2 (F 348): block 2 lies east of block 1 along block 1's last
// column line; its columns match those of block 1 one to one or are twice as wide. Every cell
// of both column lines is linked to the nearest cell of the other side, and the fluxes of the
// two sides are scaled to their mean total.
#include <cmath>
#include <vector>

#include "common/sound_grid.h"
#include "gridgen_fixture.h"
#include "grid/metric.h"
#include "solver/active_range.h"
#include "solver/fluxes.h"

namespace {

// A block of 5 x nj points, 4 m apart in i from x = x0, `dy` apart in j, 1 m deep; with `tilt`
// the bed rises by tilt per metre across (from y = 0, or from the far bank when `mirror`).
std::string Block(double x0, int nj, double dy, double tilt = 0.0, bool mirror = false) {
  std::string text;
  char line[160];
  const double width = dy * (nj - 1);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= nj; ++j) {
      const double y = dy * (j - 1);
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x0 + 4.0 * (i - 1), y,
                    tilt * (mirror ? width - y : y), 1.0);
      text += line;
    }
  return text;
}

// Cells of the column from the bottom up.
std::vector<int> ColumnCells(int i, int j) {
  std::vector<int> cells;
  for (int c = static_cast<int>(zval[i][j][0]); c > 0 && cells.size() < 20; c = Ccellt[c]) cells.push_back(c);
  return cells;
}

bool InterfaceCode(int code, int c) { return code == 3 || code == 4 || UnequalColumnCode(code, c); }

double SideSum(int i, int j1, int j2, int* faces) {
  double s = 0.0;
  for (int j = j1; j <= j2; ++j)
    for (int c : ColumnCells(i, j)) s += Fflux[faces[c]];
  return s;
}

class Interface : public GridgenCase {
 protected:
  // Block 1: 4 x 4 columns, 1 m wide in j; block 2 east of it, its columns 1 m or 2 m wide.
  void Build(const std::string& control, double dy2) {
    Load("G 1 10 16 6 1\n" + control + "F 2 YX\n", Block(0.0, 5, 1.0));
    ReadKoosurf();
    WriteFile("koosurf", Block(16.0, dy2 == 1.0 ? 5 : 3, dy2));
    AddBlockFromKoosurf();
    ASSERT_EQ(NoBlocks, 2);
  }
};

}  // namespace

// Equal spacing and layers: every cell is linked to the cell of the same rank and back, as the
// connection pass had linked them; the grid is whole.
TEST_F(Interface, EqualColumnsLinkedByRank) {
  Build("F 348 1\n", 1.0);
  NoConnections = 1;
  ASSERT_EQ(Unstructure(), 1);
  NoConnections = 0;
  const BlockRecord& b1 = BlockTable[1];
  const BlockRecord& b2 = BlockTable[2];
  ASSERT_EQ(b2.jend - b2.jstart, b1.jend - b1.jstart);
  for (int j = b1.jstart; j <= b1.jend; ++j) {
    const auto a = ColumnCells(b1.iend, j), b = ColumnCells(b2.istart, b2.jstart + j - b1.jstart);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 1u);
    for (size_t r = 0; r < a.size(); ++r) {
      EXPECT_EQ(Ccelle[a[r]], b[r]) << j << " " << r;
      EXPECT_EQ(Ccellw[b[r]], a[r]) << j << " " << r;
      EXPECT_EQ(Fcell2[Csurfe[a[r]]], b[r]);
      EXPECT_EQ(Fcell1[Csurfw[b[r]]], a[r]);
    }
  }
  const GridSoundness g = MeasureGrid();
  EXPECT_EQ(ErrorsBesides(g.checkErrors, UnequalColumnCode, LinkedPairSurface), "");
  EXPECT_GT(g.smallestVolume, 0.0);
}

// Block 2 twice as coarse: the two block-1 columns of each block-2 column pick it, and it links
// back to the nearer of them (at a tie the one nearer the middle of the line), every layer by
// rank, the top cells too (without connections: no other link reaches them).
TEST_F(Interface, CoarseSideLinksEveryLayerBack) {
  Build("F 348 1\n", 2.0);
  ASSERT_EQ(Unstructure(), 1);
  const BlockRecord& b1 = BlockTable[1];
  const BlockRecord& b2 = BlockTable[2];
  ASSERT_EQ(b1.jend - b1.jstart + 1, 4);
  ASSERT_EQ(b2.jend - b2.jstart + 1, 2);
  for (int j = b1.jstart; j <= b1.jend; ++j) {
    const int jB = b2.jstart + (j - b1.jstart) / 2;
    const auto a = ColumnCells(b1.iend, j), b = ColumnCells(b2.istart, jB);
    ASSERT_EQ(a.size(), b.size());
    for (size_t r = 0; r < a.size(); ++r) {
      EXPECT_EQ(Ccelle[a[r]], b[r]) << j << " " << r;
      EXPECT_EQ(Fcell2[Csurfe[a[r]]], b[r]) << j << " " << r;
    }
  }
  for (int k = 0; k < 2; ++k) {
    const auto b = ColumnCells(b2.istart, b2.jstart + k), a = ColumnCells(b1.iend, b1.jstart + 1 + k);
    for (size_t r = 0; r < b.size(); ++r) {
      EXPECT_EQ(Ccellw[b[r]], a[r]) << k << " " << r;
      EXPECT_EQ(Fcell1[Csurfw[b[r]]], a[r]) << k << " " << r;
    }
  }
  const GridSoundness g = MeasureGrid();
  EXPECT_EQ(ErrorsBesides(g.checkErrors, InterfaceCode), "");
  EXPECT_GT(g.smallestVolume, 0.0);
}

// A straight reach is its own mirror image: a column of one side that lies midway between two
// of the other must pick the same one seen from either bank, or the two sides are linked one
// way and the flow is not the mirror image of the flow on the mirrored bed (two blocks of
// drawn beds, 9 columns against 18: the fields 3.0e-2 of the mean speed apart). Seen from the
// left bank the lower j had won every tie; on grid points written to 1e-6 m the ties came out
// either way by a few 1e-7 m. Only the middle column of an odd number still ties at the middle
// of the line: it is linked one way and "boogie" says so.
struct MirrorCase {
  const char* name;
  int nj1;
  double dy1;
  int nj2;
  double dy2;
  bool centred;  // a column at the middle of the line midway between two of the other side
};

void PrintTo(const MirrorCase& m, std::ostream* os) { *os << m.name; }

class InterfaceMirror : public GridgenCase, public ::testing::WithParamInterface<MirrorCase> {};

// The column of the line `i` (columns j1..j2) that holds cell c, counted from j1; -1 if none.
int ColumnOf(int c, int i, int j1, int j2) {
  for (int j = j1; j <= j2; ++j)
    for (int d : ColumnCells(i, j))
      if (d == c) return j - j1;
  return -1;
}

TEST_P(InterfaceMirror, LinksAreTheSameSeenFromEitherBank) {
  const MirrorCase& m = GetParam();
  Load("G 1 10 28 6 1\nF 348 1\nF 2 YX\n", Block(0.0, m.nj1, m.dy1));
  ReadKoosurf();
  WriteFile("koosurf", Block(16.0, m.nj2, m.dy2));
  AddBlockFromKoosurf();
  ASSERT_EQ(NoBlocks, 2);
  ASSERT_EQ(Unstructure(), 1);
  const BlockRecord& b1 = BlockTable[1];
  const BlockRecord& b2 = BlockTable[2];
  const int n1 = b1.jend - b1.jstart + 1, n2 = b2.jend - b2.jstart + 1;
  ASSERT_EQ(n1, m.nj1 - 1);
  ASSERT_EQ(n2, m.nj2 - 1);
  // partner[side][column]: the column of the other side its bottom cell is linked to
  std::vector<int> east(n1), west(n2);
  for (int k = 0; k < n1; ++k)
    east[k] = ColumnOf(Ccelle[ColumnCells(b1.iend, b1.jstart + k)[0]], b2.istart, b2.jstart, b2.jend);
  for (int k = 0; k < n2; ++k)
    west[k] = ColumnOf(Ccellw[ColumnCells(b2.istart, b2.jstart + k)[0]], b1.iend, b1.jstart, b1.jend);
  int oneWay = 0;
  for (int k = 0; k < n1; ++k) {
    ASSERT_GE(east[k], 0) << k;
    if (east[n1 - 1 - k] != n2 - 1 - east[k]) ++oneWay;
  }
  for (int k = 0; k < n2; ++k) {
    ASSERT_GE(west[k], 0) << k;
    EXPECT_EQ(west[n2 - 1 - k], n1 - 1 - west[k]) << "block 2 column " << k;
  }
  const bool warned = Log().find("lies midway between columns") != std::string::npos;
  if (m.centred) {
    EXPECT_EQ(oneWay, 1);  // the middle column only
    EXPECT_NE(Log().find("Warning: F 348: column " + std::to_string(b1.jstart + n1 / 2) + " of block 1 lies midway"),
              std::string::npos)
        << Log();
  } else {
    EXPECT_EQ(oneWay, 0);
    EXPECT_FALSE(warned) << Log();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ties, InterfaceMirror,
    ::testing::Values(MirrorCase{"FineEastOfCoarse", 5, 1.0, 9, 0.5, false},
                      MirrorCase{"CoarseEastOfFine", 5, 1.0, 3, 2.0, false},
                      MirrorCase{"WrittenTo1e6", 5, 0.7, 9, 0.35, false},
                      MirrorCase{"OddMiddleColumn", 4, 1.0, 7, 0.5, true}),
    [](const ::testing::TestParamInfo<MirrorCase>& i) { return std::string(i.param.name); });

// The middle column of an odd number on the coarser side, on a bed that is not its own mirror
// image (its bed rising 0.05 m per metre across): it is linked to the deeper of the two
// columns it lies midway between, so that the bed and its mirror image link mirrored columns
// and nothing is said. Before it took the lower j on both, and the two images of a drawn bed
// split at its middle stood 8.2e-2 of the mean speed apart.
TEST_F(Interface, OddMiddleColumnLinksAlikeOnABedAndItsMirrorImage) {
  int partner[2] = {-1, -1}, n2 = 0;
  for (int m = 0; m < 2; ++m) {
    Load("G 1 10 28 6 1\nF 348 1\nF 2 YX\n", Block(0.0, 4, 1.0, 0.05, m == 1));
    ReadKoosurf();
    WriteFile("koosurf", Block(16.0, 7, 0.5, 0.05, m == 1));
    AddBlockFromKoosurf();
    ASSERT_EQ(NoBlocks, 2);
    ASSERT_EQ(Unstructure(), 1);
    const BlockRecord& b1 = BlockTable[1];
    const BlockRecord& b2 = BlockTable[2];
    ASSERT_EQ(b1.jend - b1.jstart + 1, 3);
    n2 = b2.jend - b2.jstart + 1;
    ASSERT_EQ(n2, 6);
    partner[m] = ColumnOf(Ccelle[ColumnCells(b1.iend, b1.jstart + 1)[0]], b2.istart, b2.jstart, b2.jend);
    EXPECT_EQ(Log().find("lies midway between columns"), std::string::npos) << Log();
  }
  // The bed deepens towards j = 1: the lower of the two middle columns (2 of 0..5) is the deeper.
  EXPECT_EQ(partner[0], 2);
  EXPECT_EQ(partner[1], n2 - 1 - partner[0]);
}

// The balance: 3 kg/s on side A and 5 kg/s on side B become 4 and 4; a side without net flux
// is left as it is, and nothing becomes non-finite.
TEST_F(Interface, FluxesScaledToTheMeanTotal) {
  Build("F 348 1\n", 2.0);
  ASSERT_EQ(Unstructure(), 1);
  metric();
  const BlockRecord& b1 = BlockTable[1];
  const BlockRecord& b2 = BlockTable[2];
  const int sa = Csurfe[ColumnCells(b1.iend, b1.jstart)[0]], sb = Csurfw[ColumnCells(b2.istart, b2.jstart)[1]];
  for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
  // Before any flux (a start from rest) the sides balance: no warning (one was logged while
  // every section of the run then balanced).
  BalanceInterfaceFluxes();
  EXPECT_EQ(Log().find("not balanced"), std::string::npos) << Log();
  Fflux[sa] = 3.0;
  Fflux[sb] = 5.0;
  BalanceInterfaceFluxes();
  EXPECT_DOUBLE_EQ(Fflux[sa], 4.0);
  EXPECT_DOUBLE_EQ(Fflux[sb], 4.0);
  Fflux[sa] = 0.0;
  Fflux[sb] = 5.0;
  BalanceInterfaceFluxes();
  EXPECT_EQ(Fflux[sa], 0.0);
  EXPECT_DOUBLE_EQ(Fflux[sb], 2.5);
  BalanceInterfaceFluxes();
  EXPECT_TRUE(std::isfinite(Fflux[sb]));
  const std::string log = Log();
  const std::string warning = "Warning: the interface side of block 1 carries no flux while the side of block 2 "
                              "carries 5.000000e+00 kg/s; the two sides are not balanced\n";
  EXPECT_NE(log.find(warning), std::string::npos);
  EXPECT_EQ(log.find(warning), log.rfind(warning));  // logged once
}

// The surface fluxes end with the balance, serial and threaded alike: both sides carry the
// mean of the totals they had without it.
TEST_F(Interface, SurfaceFluxesCarryTheSameTotalOnBothSides) {
  Build("F 348 1\n", 2.0);
  ASSERT_EQ(Unstructure(), 1);
  metric();
  for (int c = 1; c <= NoCells; ++c) {
    Cxvel[c] = 1.0 + 0.05 * c;
    Cyvel[c] = 0.0;
    Czvel[c] = 0.0;
  }
  const BlockRecord& b1 = BlockTable[1];
  const BlockRecord& b2 = BlockTable[2];
  auto sums = [&] {
    return std::pair{SideSum(b1.iend, b1.jstart, b1.jend, Csurfe), SideSum(b2.istart, b2.jstart, b2.jend, Csurfw)};
  };
  F348Option = 0;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  const auto [a0, b0] = sums();
  ASSERT_GT(std::fabs(a0 - b0), 1e-6 * std::fabs(a0));  // the two sides differ without the balance
  const double mean = 0.5 * (a0 + b0);
  F348Option = 1;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  const auto [a1, b1s] = sums();
  EXPECT_NEAR(a1, mean, 1e-9 * std::fabs(mean));
  EXPECT_NEAR(b1s, mean, 1e-9 * std::fabs(mean));
  NoThreads = 4;
  SetChunkSizes();
  ComputeSurfaceFluxesParallel3();
  const auto [a2, b2s] = sums();
  EXPECT_NEAR(a2, mean, 1e-9 * std::fabs(mean));
  EXPECT_NEAR(b2s, mean, 1e-9 * std::fabs(mean));
  NoThreads = 0;
}

// Any value other than 1 joins the east faces of block 2's first column (its grid line 2) to the
// west faces of block 1's last column (its grid line iend - 1): one column inside each block. With
// block 2 beside block 1, downstream or upstream, those lines lie apart (8 m and 24 m here), and
// the links would give inner faces of both blocks a cell a column or more away. The join is
// refused before any link is made, in one sentence that names the data set, both sides and what
// to use instead; no cell of the grid is dumped. F 348 1 on block 2 downstream joins block 1's
// last line to block 2's first, which is one line: that grid is whole.
TEST_F(Interface, SidesThatLieApartAreRefusedByName) {
  struct Layout {
    const char* name;
    const char* control;
    double x0;  // x of block 2's first grid line (block 1 runs from 0 to 16 m)
    bool refused;
    const char* sentence;
  };
  const Layout layouts[] = {
      {"F 348 2, block 2 downstream", "F 348 2\n", 16.0, true,
       "Error: F 348 2 joins the east faces of the first column of block 2 (grid line 2) to the west faces of the "
       "last column of block 1 (grid line 4), and these lines lie 8.000 m apart"},
      {"F 348 2, block 2 upstream", "F 348 2\n", -16.0, true,
       "Error: F 348 2 joins the east faces of the first column of block 2 (grid line 2) to the west faces of the "
       "last column of block 1 (grid line 4), and these lines lie 24.000 m apart"},
      {"F 348 3, block 2 downstream", "F 348 3\n", 16.0, true, "Error: F 348 3 joins the east faces"},
      {"F 348 1, block 2 downstream", "F 348 1\n", 16.0, false, ""},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    Load("G 1 10 16 6 1\n" + std::string(l.control) + "F 2 YX\n", Block(0.0, 5, 1.0));
    ReadKoosurf();
    WriteFile("koosurf", Block(l.x0, 5, 1.0));
    AddBlockFromKoosurf();
    ASSERT_EQ(NoBlocks, 2);
    if (!l.refused) {
      EXPECT_EQ(Unstructure(), 1);
      EXPECT_EQ(Log().find("in grid for cell"), std::string::npos);
      continue;
    }
    EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(ExitStatus(1)), "");
    const std::string log = Log();
    const size_t at = log.find(l.sentence);
    ASSERT_NE(at, std::string::npos) << log.substr(log.size() > 600 ? log.size() - 600 : 0);
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(line.find("use F 348 1"), std::string::npos) << line;
    EXPECT_EQ(log.find("in grid for cell"), std::string::npos);
    EXPECT_EQ(log.find("Grid error for cell"), std::string::npos);
    EXPECT_EQ(log.find("fails the grid checks"), std::string::npos);
    // the sentence is the last word of the run
    EXPECT_EQ(log.find_first_not_of("\n", at + line.size()), std::string::npos);
  }
}

// Block 2 holds 0.05 m of water (one cell per column) beside block 1's 1 m: its cells link to
// block 1's bottom cells, in whose face they lie; every block-1 face whose centre lies above
// block 2's water keeps its wall.
TEST_F(Interface, FacesAboveTheOtherSidesWaterKeepTheirWall) {
  Load("G 1 10 16 6 1\nF 348 1\nF 2 YX\n", Block(0.0, 5, 1.0));
  ReadKoosurf();
  std::string shallow;
  char line[160];
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, 16.0 + 4.0 * (i - 1), 1.0 * (j - 1),
                    0.0, 0.05);
      shallow += line;
    }
  WriteFile("koosurf", shallow);
  AddBlockFromKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  const BlockRecord& b1 = BlockTable[1];
  const BlockRecord& b2 = BlockTable[2];
  ASSERT_EQ(ColumnCells(b2.istart, b2.jstart).size(), 1u);
  for (int j = b1.jstart; j <= b1.jend; ++j)
    for (int c : ColumnCells(b1.iend, j)) EXPECT_EQ(Ccelle[c], 0) << j;
  for (int j = b2.jstart; j <= b2.jend; ++j) {
    const int c = ColumnCells(b2.istart, j)[0];
    EXPECT_EQ(Ccellw[c], ColumnCells(b1.iend, b1.jstart + j - b2.jstart)[0]) << j;
  }
}

namespace {

// A block of 11 x nj points, 1.5 m apart in i from x = x0 and `dy` apart in j, its bed 9.2 m
// falling 1/2000 with a bank rising 0.5 m per metre beyond y = 4.5 m (from the far bank when
// `mirror`), raised by `step`, under water at 10.0 m.
std::string BankBlock(double x0, int nj, double dy, double step, bool mirror) {
  std::string text;
  char line[160];
  const double width = dy * (nj - 1);
  for (int i = 1; i <= 11; ++i)
    for (int j = 1; j <= nj; ++j) {
      const double x = x0 + 1.5 * (i - 1), y = dy * (j - 1), yb = mirror ? width - y : y;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, y,
                    9.2 - 0.0005 * x + (yb > 4.5 ? 0.5 * (yb - 4.5) : 0.0) + step, 10.0);
      text += line;
    }
  return text;
}

// Of each cell of the column line i (columns j1..j2, from the bottom up), the column (from j1 of
// the other side's line) and the rank (from the bottom) of the cell its face is linked to.
std::vector<std::vector<std::pair<int, int>>> CellLinks(int i, int j1, int j2, const int* partner, int oi, int oj1,
                                                        int oj2) {
  std::vector<std::vector<std::pair<int, int>>> out;
  for (int j = j1; j <= j2; ++j) {
    out.emplace_back();
    for (int c : ColumnCells(i, j)) {
      const int p = partner[c];
      std::pair<int, int> link{-1, -1};
      for (int k = oj1; k <= oj2 && p > 0 && link.first < 0; ++k) {
        const std::vector<int> cells = ColumnCells(oi, k);
        for (size_t r = 0; r < cells.size(); ++r)
          if (cells[r] == p) link = {k - oj1, static_cast<int>(r)};
      }
      out.back().push_back(link);
    }
  }
  return out;
}

// The links of a bed (a) and of its mirror image (b), as CellLinks gives them: column k of the
// one is column n - 1 - k of the other, and the column it is linked to mirrored among `others`.
void ExpectMirroredLinks(const std::vector<std::vector<std::pair<int, int>>>& a,
                         const std::vector<std::vector<std::pair<int, int>>>& b, int others, const char* side) {
  ASSERT_EQ(a.size(), b.size());
  const int n = static_cast<int>(a.size());
  for (int k = 0; k < n; ++k) {
    const auto& x = a[k];
    const auto& y = b[n - 1 - k];
    ASSERT_EQ(x.size(), y.size()) << side << " column " << k;
    for (size_t r = 0; r < x.size(); ++r) {
      const std::pair<int, int> expected{x[r].first < 0 ? -1 : others - 1 - x[r].first, x[r].second};
      EXPECT_EQ(y[r], expected) << side << " column " << k << " cell " << r;
    }
  }
}

}  // namespace

// Where the bed steps up 0.2 m across the join, a face of one side can lie midway in height
// between two cells of the other. The nearer by a few 1e-8 m had won, the lower on a bed and
// the upper on its mirror image: the bottom cell of block 2's bank column behind the step was
// linked to different cells of block 1 on the two images, and their fields stood 2.7e-2 of the
// mean speed apart there (every other cell within 2e-6). The lower wins such a tie on both.
TEST_F(Interface, CellsFacingAStepLinkAlikeOnABedAndItsMirrorImage) {
  std::vector<std::vector<std::pair<int, int>>> east[2], west[2];
  for (int m = 0; m < 2; ++m) {
    Load("G 1 13 32 7 1\nF 348 1\nF 2 YX\n", BankBlock(0.0, 9, 0.75, 0.0, m == 1));
    ReadKoosurf();
    WriteFile("koosurf", BankBlock(15.0, 17, 0.375, 0.2, m == 1));
    AddBlockFromKoosurf();
    ASSERT_EQ(NoBlocks, 2);
    ASSERT_EQ(Unstructure(), 1);
    const BlockRecord& b1 = BlockTable[1];
    const BlockRecord& b2 = BlockTable[2];
    ASSERT_EQ(b1.jend - b1.jstart + 1, 8);
    ASSERT_EQ(b2.jend - b2.jstart + 1, 16);
    east[m] = CellLinks(b1.iend, b1.jstart, b1.jend, Ccelle, b2.istart, b2.jstart, b2.jend);
    west[m] = CellLinks(b2.istart, b2.jstart, b2.jend, Ccellw, b1.iend, b1.jstart, b1.jend);
  }
  ExpectMirroredLinks(east[0], east[1], 16, "block 1");
  ExpectMirroredLinks(west[0], west[1], 8, "block 2");
}

namespace {

// A flat reach 10.172055 m wide, 8.61673 m high under water at 10.0 m, whose bank rises over
// its last six of 17 lines across to 0.36 m above the water, the line before the last 0.6 mm
// under it; the coarse side (9 lines) takes every other line. Block 1 has a bar on its fourth
// line across rising 0.1 m out of the water, block 2 a scour hole 2.6 m deep on its second;
// from the far bank when `mirror`.
std::string ShallowBankBlock(bool fine, bool mirror) {
  const double bank[17] = {8.61673, 8.61673,  8.61673,  8.61673,  8.61673,  8.61673,  8.61673,  8.61673, 8.61673,
                           8.61673, 8.61673,  8.766668, 8.916606, 9.277541, 9.638477, 9.999412, 10.360347};
  const double hole[17] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 7.591214, 6.565698, 6.286396, 6.007093, 6.894160, 7.781227,
                           9.070787, 0};
  const int nj = fine ? 17 : 9, ni = fine ? 6 : 7, every = fine ? 1 : 2;
  const double x0 = fine ? 15.280402 : 0.0;
  std::string text;
  char line[160];
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const int k = (mirror ? nj - j : j - 1) * every;  // line across from the near bank, fine lines
      double bed = bank[k];
      if (!fine && i == 4 && k >= 8 && k <= 14) bed = 10.1;
      if (fine && i == 2 && hole[k] > 0.0) bed = hole[k];
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x0 + 2.546734 * (i - 1),
                    10.172055 * (j - 1) / (nj - 1), bed, 10.0);
      text += line;
    }
  return text;
}

}  // namespace

// Where a bank point lies 0.6 mm under the water at the join, the top cell of the fine bank
// column beside it has a face of no height at the water level, and the coarse bank column's
// top stands at that level too: the face's centre lay a rounding above the coarse column's
// water on a bed and within it on its mirror image, so the cell kept a wall on one and took the
// flow on the other (on this drawn bed of the option sweep the two images converged 0.186 of
// the mean speed apart in that cell). A level within the files' 1e-6 m of the other column's
// water is in it, on both.
TEST_F(Interface, FaceAtTheWaterLevelLinksAlikeOnABedAndItsMirrorImage) {
  std::vector<std::vector<std::pair<int, int>>> east[2], west[2];
  for (int m = 0; m < 2; ++m) {
    Load("G 1 9 30 6 1\nF 314 1 1\nF 237 1 5.264\nF 237 2 5.264\nW 1 50\nF 70 1\nF 348 1\nF 2 YX\n",
         ShallowBankBlock(false, m == 1));
    ReadKoosurf();
    WriteFile("koosurf", ShallowBankBlock(true, m == 1));
    AddBlockFromKoosurf();
    ASSERT_EQ(NoBlocks, 2);
    ASSERT_EQ(Unstructure(), 1);
    const BlockRecord& b1 = BlockTable[1];
    const BlockRecord& b2 = BlockTable[2];
    east[m] = CellLinks(b1.iend, b1.jstart, b1.jend, Ccelle, b2.istart, b2.jstart, b2.jend);
    west[m] = CellLinks(b2.istart, b2.jstart, b2.jend, Ccellw, b1.iend, b1.jstart, b1.jend);
  }
  ExpectMirroredLinks(east[0], east[1], static_cast<int>(west[0].size()), "block 1");
  ExpectMirroredLinks(west[0], west[1], static_cast<int>(east[0].size()), "block 2");
}
