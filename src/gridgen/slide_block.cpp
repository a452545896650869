// The soil block of the slide and groundwater computations. It lies in index space beside
// block a (shifted in j by s = jend(a) - jstart(a) + 3) and is made of block a's grid points;
// each of its columns reaches from the soil's lower limit up to block a's bed. The slide
// level (plane 5 of Surfaces) divides the soil: one thin bottom cell below it, upper cells
// above it. Because the block is rebuilt at every regeneration, plane 5 carries the slide
// state from one grid to the next.
#include "gridgen/slide_block.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "grid/appended_blocks.h"
#include "grid/grid_services.h"
#include "gridgen/gridgen.h"
#include "gridgen/gridgen_internal.h"
#include "model/arrays.h"
#include "model/block_range.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/shared_values.h"
#include "solver/active_range.h"

int SoilBlockInitialised = 0;

namespace {

// The bottom of a soil column lies this far below its slide level (the bottom cell's height
// where the lowest movable bed does not reach deeper).
constexpr double kSoilBottomGap = 0.001;
constexpr double kSoilBottomGap2 = 0.1;
// Level slot of the bottom cell of every soil column.
constexpr int kBottomLevel = 2;
// Fewer flagged bed cells around a grid point than this: the slide level falls back to the bed.
constexpr int kFlaggedForSlideLevel = 3;

struct Variant {
  int* initialised;  // first-call mark
  double bottomGap;
  bool clearPlane7;
  bool layered;  // level counts, shallow-cell removal, bottom plus upper cells, F 339 numbering
};

int secondFormInitialised = 0;
const RunStartReset kFreshRun([] {
  SoilBlockInitialised = 0;
  secondFormInitialised = 0;
});

// The bed cell of column (i, j) of the previous grid, 0 when there is none.
int PreviousBedCell(int i, int j) {
  if (i < 0 || j < 0 || i >= StructRows || j >= StructCols) return 0;
  const int b = BedCellOf[i][j];
  return b >= 1 && b <= NoBedCells && b < BedCellCapacity ? b : 0;
}

// Refuses a soil block that would be written over a block of the grid.
void RequireSoilBlockSlot(int a) {
  for (int b = a + 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.special == 1 && b == a + 1) continue;
    if (r.appendkind != 0 || r.gridlevel != 0) continue;  // rebuilt after the soil block
    Log("Error: slides (F 236) and groundwater (F 262) need a grid of one computational block;\n");
    Log("block %d is not the soil block and would be overwritten by it\n\n", b);
    EndProcess(-1);
  }
}

// The F 65 report of the soil block; returns minus the largest count.
int SoilCapacityReport() {
  WriteCapacityReport();
  EndBlockPoints();
  return -std::max({NoCells, NoSurfaces, NoPoints});
}

bool Full() { return NoPoints >= MaxPoints - 1 || NoSurfaces >= MaxFlater - 1 || NoCells >= MaxCeller - 1; }

// Adds `cell` when it fits: room for its faces and points is checked before it is written.
bool AddSoilCell(int cell) {
  if (cell < 1 || cell >= CellCapacity || !RoomForCell(cell)) return false;
  AddCell(cell);
  return !Full();
}

class SoilBlockBuilder {
 public:
  SoilBlockBuilder(int a, const Variant& v) : a_(a), v_(v) {}

  int Build() {
    Record();
    SlideLevelFromBedCells();
    CopyColumns();
    if (v_.layered) {
      LevelCounts();
      ColumnCounts();
      RemoveShallowCells(blk().istart, blk().iend, blk().jstart, blk().jend);
    } else {
      for (int i = blk().istart; i <= blk().iend; ++i)
        for (int j = blk().jstart; j <= blk().jend; ++j) {
          NoCellsColumn[i][j] = 1;
          PointLayers2[i][j] = 0;
        }
    }
    OutblockedAreas();
    Number();
    BeginBlockPoints(blk().istart, blk().iend, blk().jstart, blk().jend);
    const bool built = v_.layered ? BuildLayered() : BuildSingle();
    if (!built) return SoilCapacityReport();
    EndBlockPoints();
    BlockRecord& b = blk();
    CloseBlockRange(b);
    SetActiveRange();
    return 0;
  }

 private:
  BlockRecord& blk() { return BlockTable[a_ + 1]; }
  const BlockRecord& from() const { return BlockTable[a_]; }
  int Shift() const { return from().jend - from().jstart + 3; }
  int FirstLine() const { return from().jend + 2; }  // first grid line j' of the soil block

  // Step 1: the record; a rebuild keeps the bed cells, a first append asks for new ones.
  void Record() {
    const int b = a_ + 1;
    const BlockRecord& ra = from();
    // The soil rows must lie inside the G 1 tables before any of them is written.
    int jstart = 0, jend = 0;
    appended::SoilBlockRows(ra, &jstart, &jend);
    if (BlockTable[b].special == 1) {
      if (NoBlocks == a_) NoBlocks = b;
    } else {
      NoBedCells = 0;
      ++NoBlocks;
    }
    NoCells = ra.lastcell;
    NoSurfaces = ra.lastsurface;
    NoPoints = ra.lastpoint;
    appended::StartSoilBlockRecord(blk(), ra, jstart, jend);
    if (b < 100) G26Flags[b] = 0;
  }

  // Step 2: the slide level of every soil grid point from the bed cells of the previous grid.
  void SlideLevelFromBedCells() {
    const BlockRecord& ra = from();
    const int s = Shift(), j0 = FirstLine(), j1 = blk().jend;
    auto around = [&](int i, int j, int& existing, int& flagged) {
      double sum = 0.0;
      existing = flagged = 0;
      for (int ci = i; ci <= i + 1; ++ci)
        for (int cj = j; cj <= j + 1; ++cj) {
          const int b = PreviousBedCell(ci, cj);
          if (b == 0) continue;
          ++existing;
          if (Bflag && Bflag[b] > 0) ++flagged;
          if (Bslidelevel) sum += Bslidelevel[b];
        }
      return sum;
    };
    int existing = 0, flagged = 0;
    if (ra.jstart == ra.jend || ra.istart == ra.iend) {
      for (int i = ra.istart - 1; i <= ra.iend; ++i)
        for (int j = j0; j <= j1; ++j) {
          const double sum = around(i, j, existing, flagged);
          Surfaces[5][i][j] = sum / (existing + 1e-20);
        }
      return;
    }
    for (int i = ra.istart; i <= ra.iend - 1; ++i)
      for (int j = j0; j <= j1; ++j) {
        const double sum = around(i, j, existing, flagged);
        double level = flagged >= kFlaggedForSlideLevel ? sum / (existing + 1e-20) : zval[i][j - s][1];
        Surfaces[5][i][j] = std::max(level, Surfaces[3][i][j - s]);
      }
    for (int i = ra.istart - 1; i <= ra.iend; ++i) {
      Surfaces[5][i][j0] = std::max(Surfaces[5][i][j0], Surfaces[3][i][ra.jstart - 1]);
      Surfaces[5][i][j1] = std::max(Surfaces[5][i][j1], Surfaces[3][i][ra.jend]);
    }
    for (int j = blk().jstart; j <= j1; ++j)
      for (int i : {ra.istart - 1, ra.iend})
        Surfaces[5][i][j] = std::max(zval[i][j - s][1], Surfaces[3][i][j]);
  }

  // Step 3: block a's points, the soil between its lowest movable bed and its bed.
  void CopyColumns() {
    const bool first = *v_.initialised == 0;
    const int s = Shift();
    for (int j = FirstLine(); j <= blk().jend; ++j)
      for (int i = from().istart - 1; i <= from().iend; ++i) {
        const int ja = j - s;
        xcoord[i][j] = xcoord[i][ja];
        ycoord[i][j] = ycoord[i][ja];
        const double bed = zval[i][ja][1];
        zval[i][j][znumber] = bed;
        Surfaces[5][i][j] = first ? bed : std::min(Surfaces[5][i][j], bed);
        Surfaces[5][i][ja] = Surfaces[5][i][j];
        zval[i][j][1] = std::min(Surfaces[3][i][ja], Surfaces[5][i][j] - v_.bottomGap);
        Surfaces[3][i][j] = Surfaces[3][i][ja];
        if (first && v_.clearPlane7) Surfaces[7][i][j] = Surfaces[7][i][ja] = 0.0;
      }
    *v_.initialised = 1;
  }

  // Step 4: levels per grid point from the soil thickness above the slide level.
  void LevelCounts() {
    const double room = znumber - 3;
    for (int j = FirstLine(); j <= blk().jend; ++j)
      for (int i = from().istart - 1; i <= from().iend; ++i) {
        for (int k = 1; k <= znumber && k < LevelTableDepth; ++k) LevelCellTable[i][j][k] = 0;
        const double d = zval[i][j][znumber] - Surfaces[5][i][j];
        int count;
        if (SlideOption == 3) {
          count = d > F94Value2 ? 2 : 1;
        } else if (d < F94Value2) {
          count = 1;
        } else {
          double n = std::min(std::pow(d * F192Value / (MaxDepth + 1e-10), F504_1) * room, room);
          n = std::max(n, 2.0);
          count = static_cast<int>(n) + 2;
        }
        PointLayers[i][j] = count;
        PointLayersMin[i][j] = 2;
      }
  }

  // Step 5: upper cells per column; G 13 regions have none.
  void ColumnCounts() {
    const BlockRecord& r = blk();
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        const int n = std::max({PointLayers[i - 1][j - 1], PointLayers[i][j - 1], PointLayers[i][j],
                                PointLayers[i - 1][j]}) - 1;
        NoCellsColumn[i][j] = std::clamp(n, 0, znumber - 2);
        PointLayers2[i][j] = 1;
        if (RegionFlag && RegionFlag[i][j] == 1) NoCellsColumn[i][j] = PointLayers2[i][j] = 0;
      }
  }

  // G 13 areas over block a leave the soil under them without cells.
  void OutblockedAreas() {
    const BlockRecord& ra = from();
    const int s = Shift();
    for (int r = 1; r <= NoOutblocks && r <= kOutblockCapacity; ++r) {
      const OutblockRecord& o = G13Records[r];
      const int i1 = std::max(o.i1, ra.istart), i2 = std::min(o.i2, ra.iend);
      const int j1 = std::max(o.j1, ra.jstart), j2 = std::min(o.j2, ra.jend);
      for (int i = i1; i <= i2; ++i)
        for (int j = j1; j <= j2; ++j) NoCellsColumn[i][j + s] = PointLayers2[i][j + s] = 0;
    }
  }

  bool Built(int i, int j) const { return PointLayers2[i][j] > 0 || NoCellsColumn[i][j] > 0; }

  // Step 7: numbers after block a's last cell; a column that is not built gets none.
  void Number() {
    const BlockRecord& r = blk();
    auto bottom = [&](int i, int j) {
      zval[i][j][0] = 0;
      if (!Built(i, j)) return;
      LevelCellTable[i][j][kBottomLevel] = ++NoCells;
      zval[i][j][0] = NoCells;
    };
    auto upper = [&](int i, int j) {
      if (!Built(i, j)) return;
      for (int k = znumber - NoCellsColumn[i][j] + 1; k <= znumber; ++k) LevelCellTable[i][j][k] = ++NoCells;
    };
    if (!v_.layered) {
      for (int j = r.jstart; j <= r.jend; ++j)
        for (int i = r.istart; i <= r.iend; ++i) bottom(i, j);
      return;
    }
    if (F339Option == 0) {
      for (int j = r.jstart; j <= r.jend; ++j)
        for (int i = r.istart; i <= r.iend; ++i) {
          bottom(i, j);
          upper(i, j);
        }
      return;
    }
    for (int j = r.jstart; j <= r.jend; ++j)
      for (int i = r.istart; i <= r.iend; ++i) bottom(i, j);
    for (int j = r.jstart; j <= r.jend; ++j)
      for (int i = r.istart; i <= r.iend; ++i) upper(i, j);
  }

  void Corners(int i, int j) {
    gridgen::PlaceColumnCorners(i, j);
    for (int c = 1; c <= 4; ++c) gridgen::CornerPoint(i, j, c, &ci_[c], &cj_[c]);
  }

  void TakeOverSides(int i, int j) {
    for (int s = 0; s <= 6; ++s) NewCellRecord.surf[s] = 0;
    const int w = NewCellRecord.cell[kWest], s = NewCellRecord.cell[kSouth];
    if (i > blk().istart && w > 0) NewCellRecord.surf[kWest] = Csurfe[w];
    if (j > blk().jstart && s > 0) NewCellRecord.surf[kSouth] = Csurfn[s];
  }

  int Level(int i, int j, int k) const {
    return k >= 1 && k <= znumber && k < LevelTableDepth ? LevelCellTable[i][j][k] : 0;
  }

  // Neighbour of an upper cell on level k, rank m, of a column of n upper cells.
  int SideNeighbour(int ni, int nj, bool edge, int k, int m, int n) const {
    if (edge) return 0;
    const int other = NoCellsColumn[ni][nj];
    if (other <= 0) return 0;
    if (n == other) return Level(ni, nj, k);
    if (m == 1) return Level(ni, nj, znumber - other + 1);
    if (n - other > 0 && m >= 2 && m <= n - other + 1) return 0;
    return Level(ni, nj, k);
  }

  static double Weight(double w) {
    if (w > 0.99999) return 1.0;
    if (w < 1e-10) return 0.0;
    return w;
  }

  bool BuildLayered() {
    const BlockRecord& r = blk();
    for (int j = r.jstart; j <= r.jend; ++j)
      for (int i = r.istart; i <= r.iend; ++i) {
        if (!Built(i, j)) continue;
        Corners(i, j);
        // a. The bottom cell, from the soil bottom up to the slide level.
        const int bottom = Level(i, j, kBottomLevel);
        for (int c = 1; c <= 4; ++c) {
          NewCellRecord.z[c] = zval[ci_[c]][cj_[c]][1];
          NewCellRecord.z[c + 4] = Surfaces[5][ci_[c]][cj_[c]];
        }
        NewCellRecord.cell[kSouth] = j > r.jstart ? Level(i, j - 1, kBottomLevel) : 0;
        NewCellRecord.cell[kEast] = i < r.iend ? Level(i + 1, j, kBottomLevel) : 0;
        NewCellRecord.cell[kNorth] = j < r.jend ? Level(i, j + 1, kBottomLevel) : 0;
        NewCellRecord.cell[kWest] = i > r.istart ? Level(i - 1, j, kBottomLevel) : 0;
        NewCellRecord.cell[kBottom] = 0;
        NewCellRecord.cell[kTop] = Level(i, j, kBottomLevel + 1);
        TakeOverSides(i, j);
        if (!AddSoilCell(bottom)) return false;
        // b. The upper cells divide the soil from the slide level to the bed evenly.
        const int n = NoCellsColumn[i][j];
        for (int k = znumber - n + 1, m = 1; k <= znumber; ++k, ++m) {
          Corners(i, j);
          for (int c = 1; c <= 4; ++c) {
            const int pi = ci_[c], pj = cj_[c];
            const double p = PointLayers[pi][pj] - 1 + 1e-10;
            const double zt = zval[pi][pj][znumber], z5 = Surfaces[5][pi][pj];
            double w = (znumber - k + 1) / p;
            if (m > 1) w = std::min(w, 1 - 1 / p);
            w = Weight(w);
            double v = Weight(std::min((znumber - k) / p, 1 - 1 / p));
            if (z5 > zt) w = v = 0.0;
            NewCellRecord.z[c] = z5 * w + (1 - w) * zt;
            NewCellRecord.z[c + 4] = z5 * v + (1 - v) * zt;
          }
          NewCellRecord.cell[kSouth] = SideNeighbour(i, j - 1, j == r.jstart, k, m, n);
          NewCellRecord.cell[kEast] = SideNeighbour(i + 1, j, i == r.iend, k, m, n);
          NewCellRecord.cell[kNorth] = SideNeighbour(i, j + 1, j == r.jend, k, m, n);
          NewCellRecord.cell[kWest] = SideNeighbour(i - 1, j, i == r.istart, k, m, n);
          NewCellRecord.cell[kTop] = k < znumber ? Level(i, j, k + 1) : 0;
          int below = Level(i, j, k - 1);
          if (m == 1 && below == 0 && k > 2) {
            below = 0;
            Ccellt[bottom] = Level(i, j, k);
          }
          NewCellRecord.cell[kBottom] = below;
          TakeOverSides(i, j);
          if (below > 0) NewCellRecord.surf[kBottom] = Csurft[below];
          const int cell = Level(i, j, k);
          if (!AddSoilCell(cell)) return false;
          // The bottom cell sees the lowest upper cell above it; that cell has none below it.
          if (Ccellb[cell] == bottom && bottom > 0) {
            Ccellb[cell] = 0;
            if (Csurfb[cell] > 0) Fcell2[Csurfb[cell]] = 0;
          }
        }
      }
    return true;
  }

  bool BuildSingle() {
    const BlockRecord& r = blk();
    for (int j = r.jstart; j <= r.jend; ++j)
      for (int i = r.istart; i <= r.iend; ++i) {
        const int cell = Level(i, j, kBottomLevel);
        if (cell <= 0) continue;
        Corners(i, j);
        for (int c = 1; c <= 4; ++c) {
          NewCellRecord.z[c] = zval[ci_[c]][cj_[c]][1];
          NewCellRecord.z[c + 4] = zval[ci_[c]][cj_[c]][znumber];
        }
        NewCellRecord.cell[kSouth] = j > r.jstart ? Level(i, j - 1, kBottomLevel) : 0;
        NewCellRecord.cell[kEast] = i < r.iend ? Level(i + 1, j, kBottomLevel) : 0;
        NewCellRecord.cell[kNorth] = j < r.jend ? Level(i, j + 1, kBottomLevel) : 0;
        NewCellRecord.cell[kWest] = i > r.istart ? Level(i - 1, j, kBottomLevel) : 0;
        NewCellRecord.cell[kBottom] = NewCellRecord.cell[kTop] = 0;
        TakeOverSides(i, j);
        if (!AddSoilCell(cell)) return false;
      }
    return true;
  }

  int a_;
  Variant v_;
  int ci_[5] = {};
  int cj_[5] = {};
};

// The checks both forms make before they write anything.
void CheckSoilBlock(int a) {
  if (a < 1 || a + 1 >= kBlockTableSize || a > NoBlocks) {
    Log("Error: no block %d to place the soil block beside (%d blocks)\n\n", a, NoBlocks);
    EndProcess(-1);
  }
  if (SurfacesPlanes < 8 || !Surfaces) {
    Log("Error: the soil block needs the slide planes of the grid levels (F 236 or F 262)\n\n");
    EndProcess(-1);
  }
  RequireSoilBlockSlot(a);
}

}  // namespace

int AppendSlideBlock(int a) {
  CheckSoilBlock(a);
  return SoilBlockBuilder(a, Variant{&SoilBlockInitialised, kSoilBottomGap, true, true}).Build();
}

int AppendSlideBlock2(int a) {
  CheckSoilBlock(a);
  return SoilBlockBuilder(a, Variant{&secondFormInitialised, kSoilBottomGap2, false, false}).Build();
}
