#include "grid/read_alldata.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/grid_checks.h"
#include "grid/grid_records.h"
#include "grid/grid_services.h"
#include "grid/metric.h"
#include "grid/references.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/scan.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/shared_values.h"

namespace {

const char* const kStatus = " Error reading alldata file  ";

// The file ended, or a value could not be read, inside a record the state needs.
[[noreturn]] void Incomplete(GridFile& g, const char* record) {
  std::fclose(g.f);
  Log("Error in the 'alldata' file: it ends, or holds a value that cannot be read, in the %s\n", record);
  SetStatusText(kStatus);
  EndProcess(-1);
}

void Require(GridFile& g, const char* record) {
  if (!g.ok) Incomplete(g, record);
}

// Fractions of sizes 1..NoSizes of a layer that do not sum to 1 are scaled to do so; a layer
// without thickness, or without any fraction, gets equal fractions.
void NormaliseFractions(int l, int b) {
  double sum = 0.0;
  for (int s = 1; s <= NoSizes; ++s) sum += BSedDistrib[l][s][b];
  if (std::fabs(sum - 1.0) <= 1e-10) return;
  const bool scale = BSedDistrib[l][0][b] > 1e-20 && sum != 0.0;
  for (int s = 1; s <= NoSizes; ++s) BSedDistrib[l][s][b] = scale ? BSedDistrib[l][s][b] / sum : 1.0 / NoSizes;
}

// Thickness and fractions of layer l of bed cell b (b = 0: read and dropped).
void ReadLayer(GridFile& g, int l, int b) {
  for (int s = 0; s <= NoSizes; ++s) {
    double v;
    if (!g.Real(v)) Incomplete(g, "bed-layer lines");
    if (b > 0) BSedDistrib[l][s][b] = v;
  }
  if (b > 0) NormaliseFractions(l, b);
}

// Record 1: the header; returns the version. A version-4 file needs F 404 before anything
// else is read.
int ReadHeader(GridFile& g) {
  int version = 0;
  const long start = g.Start();
  if (!g.Int(version)) Incomplete(g, "first line");
  if (version == 4 && F404Option == 0) {
    std::fclose(g.f);
    LogAndExit(-55, "Error, it is necessary to use F 404 with this alldata file\n\n");
  }
  g.Check("version", version, 3, 4);
  int n[7];
  if (!g.Ints(n, 7)) Incomplete(g, "first line");
  g.EndLine("first line", 8, start);
  TakeGridCounts(n);
  NoPoints = n[6];
  CheckGridCapacities(g, " Error reading alldata file - arrays ",
                      "Error reading the alldata file: the allocated arrays are smaller than the \n");
  return version;
}

// Record 2: sizes, layers and the time, against "control".
void ReadSizes(GridFile& g) {
  int sizes = 0, layers = 0;
  double time = 0.0;
  const long start = g.Start();
  if (!g.Int(sizes) || !g.Int(layers) || !g.Real(time)) Incomplete(g, "second line");
  g.EndLine("second line", 3, start);
  if (sizes != NoSizes || layers != NoLayers) {
    std::fclose(g.f);
    Log("Error in reading alldata file\n");
    Log("The number of sediment sizes in allfile is %d. The number in the control file is %d.\n", sizes, NoSizes);
    Log("The number of bed layers in allfile is %d. The number in the control file is %d.\n", layers, NoLayers);
    EndProcess(-5);
  }
  stimet = time;
}

// Record 4: topology, flow field and concentrations of every cell.
void ReadCells(GridFile& g) {
  for (int c = 1; c <= NoCells; ++c) {
    if (!ReadCellLine(g, c)) Incomplete(g, "cell records");
    double v[6];
    const long start = g.Start();
    if (!g.Reals(v, 6)) Incomplete(g, "cell records");
    // The bounds of the restart readers: no flow the program keeps runs faster than 10 km/s or
    // holds a pressure, k or epsilon beyond 1e9, and a concentration is a volume fraction (up to
    // the 1.5 F 256 a case lets the sediment loop hold): beyond them a number is damaged.
    static const char* const kNames[6] = {"u", "v", "w", "p", "k", "epsilon"};
    for (int k = 0; k < 6; ++k) {
      const double limit = k < 3 ? 1e4 : 1e9;
      if (!(std::fabs(v[k]) <= limit))
        RefuseRecord(ScanSource{g.name, -1}, LineOfPosition(g.name, start), "the %s %g of cell %d is beyond %g",
                     kNames[k], v[k], c, limit);
    }
    Cxvel[c] = v[0];
    Cyvel[c] = v[1];
    Czvel[c] = v[2];
    Cpres[c] = v[3];
    Ckinen[c] = v[4];
    Cepsilon[c] = v[5];
    const double highest = std::max(1.0, 1.5 * F256Value);
    double outside = 0.0;
    int outsideRow = -1;
    for (int s = 0; s <= NoSizes; ++s) {
      double conc;
      if (!g.Real(conc)) Incomplete(g, "cell records");
      if (!(conc >= -1.0 && conc <= highest) && outsideRow < 0) {
        outside = conc;
        outsideRow = s;
      }
      if (Cconc && s < SizeRows) Cconc[s][c] = conc;
    }
    g.EndLine("flow line of a cell", 6 + NoSizes + 1, start);
    // After the line's own end: a line cut short takes its last values from the next one.
    if (outsideRow >= 0)
      RefuseRecord(ScanSource{g.name, -1}, LineOfPosition(g.name, start),
                   "the concentration %g of cell %d (row %d) lies outside -1 .. %g", outside, c, outsideRow, highest);
  }
}

// Record 6: the blocks, which must fit the grid of G 1.
void ReadBlocks(GridFile& g) {
  for (int b = 1; b <= NoBlocks; ++b) {
    BlockRecord& r = BlockTable[b];
    if (!ReadBlockLine(g, r)) Incomplete(g, "block records");
    g.Check("last column i of a block", r.iend, 0, inumber - 1);
    g.Check("last column j of a block", r.jend, 0, jnumber - 1);
    CheckBlockRanges(g, r);
  }
  const BlockRecord& b1 = BlockTable[1];
  if (b1.iend <= 1 || b1.jend <= 1)
    Log("Error reading alldata file. Block 1 not properly defined: %d %d %d %d\n\n", b1.istart, b1.iend, b1.jstart,
        b1.jend);
}

// Record 10 at grid point (i, j): levels, coordinates, planes and the column's bed cell
// with its layers.
void ReadGridPoint(GridFile& g, int blk, int i, int j, bool twoLayers, std::vector<ColumnRecord>& records) {
  int b = 0, c = 0;
  double v[4], planes[4];
  const long start = g.Start();
  if (twoLayers) {
    if (!g.Int(c) || !g.Reals(v, 4) || !g.Reals(planes, 4) || !g.Int(b)) Incomplete(g, "grid-point records");
    g.EndLine("grid-point line", 10, start);
  } else {
    if (!g.Int(b) || !g.Int(c) || !g.Reals(v, 4)) {
      std::fclose(g.f);
      LogAndExit(-99,
                 "Error reading 'alldata' file with more than two layers. The file must be made with version 353 "
                 "or later\n\n");
    }
    if (!g.Reals(planes, 4)) Incomplete(g, "grid-point records");
  }
  g.Check("bottom cell of a grid point", c, 0, NoCells);
  g.Check("bed cell of a grid point", b, 0, BedCellCapacity - 1);
  RequireLevelsInRange(g, "grid-point line", start, i, j, v[0], v[1]);
  records.push_back(ColumnRecord{blk, i, j, c, start, v[2], v[3]});
  zval[i][j][0] = c;
  zval[i][j][1] = v[0];
  zval[i][j][znumber] = v[1];
  xcoord[i][j] = v[2];
  ycoord[i][j] = v[3];
  for (int p = 0; p < 4; ++p) Surfaces[p][i][j] = planes[p];
  if (F392_1 == 1) Surfaces[1][i][j] = 0.0;
  if (F393_1 == 1) Surfaces[3][i][j] = Surfaces[0][i][j];
  if (twoLayers || b > 0) {
    if (c > 0) Cbedcell[c] = b;
    BedCellOf[i][j] = b;
    if (b > 0 && Bkooi && Bkooj) {
      Bkooi[b] = i;
      Bkooj[b] = j;
    }
  }
  if (twoLayers) {
    const long layers = g.Start();
    ReadLayer(g, 1, b);
    ReadLayer(g, 0, b);
    g.EndLine("bed-layer line", 2 * (NoSizes + 1), layers);
  } else if (b > 0) {
    // A grid point without a bed cell ends without a line end: the next one follows on its line.
    int top = 0;
    if (!g.Int(top)) Incomplete(g, "bed-layer lines");
    g.EndLine("grid-point line", 11, start);
    g.Check("top layer of a bed cell", top, 0, NoLayers - 1);
    BlayerTop[b] = top;
    for (int l = top; l >= 0; --l) {
      const long layer = g.Start();
      ReadLayer(g, l, b);
      g.EndLine("bed-layer line", NoSizes + 1, layer);
    }
    RemoveEmptyLayers(b);
  }
}

template <class F>
void ForEachGridPoint(F&& f) {
  for (int blk = 1; blk <= NoBlocks; ++blk) {
    const BlockRecord& r = BlockTable[blk];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) f(blk, i, j);
  }
}

// Record 12 (version 4): plane 5, stored by the writer times 1000.
void ReadPlaneFive(GridFile& g) {
  ForEachGridPoint([&](int, int, int) {
    int i = 0, j = 0;
    double v = 0.0;
    const long start = g.Start();
    if (!g.Int(i) || !g.Int(j) || !g.Real(v)) Incomplete(g, "plane-5 records");
    g.EndLine("plane-5 line", 3, start);
    g.Check("i of a plane-5 line", i, 0, StructRows - 1);
    g.Check("j of a plane-5 line", j, 0, StructCols - 1);
    if (SurfacesPlanes > 5) Surfaces[5][i][j] = v * 0.001;
  });
}

}  // namespace

int ReadAlldata() {
  if (Cxvel == nullptr && AllocateUnstructuredArrays() < -0.01) {
    Log("Error in allocation of arrays. The array size is probably\n");
    Log("larger than what is available of memory on your computer\n\n");
    SetStatusText(" Error in array allocation       ");
    return 1;
  }
  GridFile g;
  g.name = "alldata";
  g.status = kStatus;
  g.lines = true;
  g.f = OpenReadable("alldata");
  if (!g.f) {
    Log("Error, have not been able to open alldata file\n");
    if (NameExists("alldata")) Log("%s\n", UnreadableReason("alldata").c_str());
    return 1;
  }

  // Records 1 to 12. The block table is replaced: the bed cells are numbered anew.
  NoBedCells = 0;
  const int version = ReadHeader(g);
  ReadSizes(g);
  ReadPoints(g);
  Require(g, "points");
  ReadCells(g);
  ReadSurfaces(g);
  Require(g, "surface records");
  ReadBlocks(g);
  ReadConnections(g);
  Require(g, "block connections");
  ReadLinkedPairs(g);
  Require(g, "linked pairs");
  ReadGroups(g, 1, false);
  Require(g, "discharge groups");
  ReadReleases(g);
  Require(g, "constituent releases");
  const bool twoLayers = NoLayers == 2;
  std::vector<ColumnRecord> records;
  ForEachGridPoint([&](int blk, int i, int j) { ReadGridPoint(g, blk, i, j, twoLayers, records); });
  CheckColumnRecords(g, "grid-point line", records);
  ReadNestEntries(g);
  Require(g, "nested-block entries");
  if (version == 4) ReadPlaneFive(g);
  RequireFileEnd(g);
  std::fclose(g.f);

  RefuseUnsoundGridFile("alldata");
  // The grid as read is the grid the writers write.
  NoCellsGrid = NoCells;
  NoSurfacesGrid = NoSurfaces;
  NoBlocksGrid = NoBlocks;
  NoConnectionsGrid = NoConnections;
  NoLinkedPairsGrid = NoLinkedPairs;

  CollectGroupBedCells("ReadAlldata");
  for (int n = 1; n <= kMaxGroups; ++n) {
    if (F237Discharge[n] > 0.0) DischargeGroups[n].discharge = F237Discharge[n] * 1000.0;
    if (F263Value[n] >= 0) DischargeGroups[n].zerograd = F263Value[n];
  }
  AlldataLoaded = 1;

  if (F112_1 == 2) Unstructure();
  // A new grid: its geometry is computed whatever an earlier grid left.
  MetricDone = 0;
  metric();
  ComputeCellAreas2D();
  ResolveG6ReferenceIndexes();
  ReadBedrough();
  if (F274Option > 0) ReadBedAngles();
  BedMake();
  ComputeSurfaceFluxes(BlockTable[1].firstsurface, BlockTable[1].lastsurface);

  // The restored flow state and its fluxes are what a later computation continues from.
  RestartLoaded = 1;
  FluxesInitialised = 1;
  GridLoaded = 1;
  return 0;
}
