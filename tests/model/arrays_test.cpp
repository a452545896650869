// Creation of the model arrays: sizes, capacities, initial values and the refused calls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "common/batch.h"
#include "control/params.h"
#include "model/arrays.h"
#include "model/process.h"
#include "model/runstate.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// In a death test the child shows its log on stderr just before it ends, so that the
// expectation can match the message.
void ShowLogAtExit(int) {
  const std::string log = Slurp("boogie");
  std::fputs(log.c_str(), stderr);
  std::fflush(stderr);
}

std::string Format(const char* fmt, double v) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

class ModelArrays : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempCase("model");
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    ResetArrayPointers();
    // A small case: 4 x 3 columns, 5 levels, one size, steady flow, no options.
    inumber = 5;
    jnumber = 4;
    znumber = 5;
    NoSizes = 1;
    NoLayers = 2;
    MaxCeller = 100;
    MaxFlater = 200;
    MaxPoints = 100;
    F65Limit4 = 10;
    F65Limit5 = 10;
    TimeStep = 1e-20;
    F81_1 = 200;
    SlideOption = 0;
    F404Option = 0;
    F371Option = 0;
    F170Option = 0;
    FlagTSC = 0;
    F294_1 = 0;
    MaxNo = 0;
    NCount = 0;
    F358Option1 = 0;
    F115Option = 0;
    for (double& f : NFractions[0]) f = 0.0;
  }
  std::string Log() const { return Slurp(dir_ + "/boogie"); }
  int NB() const { return (inumber + 3) * (jnumber + 3); }

  std::string dir_;
  KeepWorkingDir back_;  // the tests after it start where this one did
};

TEST_F(ModelArrays, CapacitiesFollowF65) {
  const double bytes = AllocateUnstructuredArrays();
  ASSERT_GT(bytes, 0.0);
  EXPECT_EQ(CellCapacity, 100);
  EXPECT_EQ(SurfaceCapacity, 200);
  EXPECT_EQ(PointCapacity, 100);
  EXPECT_EQ(NestCapacity, 10);
  EXPECT_EQ(LinkedPairCapacity, 10);
  EXPECT_EQ(BedCellCapacity, 8 * 7);
  // The last element of each family is usable: at most 99 cells, 199 surfaces, 99 points.
  Cxvel[99] = 1.5;
  Ccellt[99] = 98;
  Fflux[199] = 2.5;
  Px[99] = 3.5;
  NestCell[9] = 7;
  LinkedPairs[9][1] = 4;
  Bcellb[NB() - 1] = 99;
  EXPECT_EQ(Cxvel[99], 1.5);
  EXPECT_EQ(LinkedPairs[9][1], 4);
  // Rows of a [row][cell] table follow each other in one block.
  EXPECT_EQ(Cconc[1] - Cconc[0], 100);
  EXPECT_EQ(Bconc[1] - Bconc[0], NB());
  EXPECT_EQ(NestVector[9][3] + 3 - NestVector[0][0], 10 * 4 * 3);
  EXPECT_EQ(GetStatusText(), "Unstructured arrays o.k     ");
  EXPECT_NE(Log().find(Format("Have allocated %12.2lf Mbytes unstructured arrays\n\n", bytes * 1e-6)),
            std::string::npos);
}

TEST_F(ModelArrays, StructuredTablesAndByteCount) {
  inumber = 3;
  jnumber = 4;
  ASSERT_EQ(AllocateStructuredArrays(), 0);
  const int I = 5, J = 6, K = 7;
  EXPECT_EQ(xcoord[1] - xcoord[0], J);
  for (int i = 0; i < I; ++i)
    for (int j = 0; j < J; ++j) EXPECT_EQ(xcoord[i][j], 0.0);
  EXPECT_EQ(zval[I - 1][J - 1] + K - zval[0][0], I * J * K);
  EXPECT_EQ(NodeRows, 6);  // larger of inumber+2 and jnumber+2
  EXPECT_EQ(NodeCols, 7);  // larger of jnumber+2 and znumber+2
  // Element sizes plus 8 bytes per row-table entry.
  const double ij8 = I * J * 8.0 + I * 8.0, ij4 = I * J * 4.0 + I * 8.0;
  const double expected = 6 * ij8 + (I * J * K * 8.0 + (I * J + I) * 8.0) +
                          (5.0 * I * J * 8 + (5 * I + 5) * 8.0) + (6 * 7 * 8.0 + 6 * 8.0) +
                          (6 * 7 * 3 * 4.0 + (6 * 7 + 6) * 8.0) + 3 * ij4;
  EXPECT_NE(Log().find(Format("Have allocated %12.2lf Mbytes structured arrays\n", expected * 1e-6)),
            std::string::npos)
      << Log();
  EXPECT_EQ(GetStatusText(), "Initiation of arrays o.k");
  EXPECT_EQ(ColumnFirstCell, nullptr);
  EXPECT_EQ(InspaceTable, nullptr);
}

TEST_F(ModelArrays, SecondStructuredCallKeepsTablesAndClearsRegionFlag) {
  ASSERT_EQ(AllocateStructuredArrays(), 0);
  double** const x = xcoord;
  xcoord[2][2] = 4.0;
  RegionFlag[2][3] = 1;
  RegionFlag[inumber + 1][1] = 7;  // margin row: not touched
  ASSERT_EQ(AllocateStructuredArrays(), 0);
  EXPECT_EQ(xcoord, x);
  EXPECT_EQ(xcoord[2][2], 4.0);
  EXPECT_EQ(RegionFlag[2][3], 0);
  EXPECT_EQ(RegionFlag[inumber + 1][1], 7);
  EXPECT_NE(Log().find("Have allocated         0.00 Mbytes structured arrays\n"), std::string::npos);
}

TEST_F(ModelArrays, LargerGridAfterTheTablesExistIsRefused) {
  ASSERT_EQ(AllocateStructuredArrays(), 0);
  inumber += 1;
  EXPECT_EQ(AllocateStructuredArrays(), -1);
}

// A request that cannot be met (here the element count does not even fit in memory's address
// range) stops the allocation with the megabytes made so far; the tables made before stay.
TEST_F(ModelArrays, StructuredOutOfMemory) {
  inumber = 3;
  jnumber = 4;
  F358Option1 = 1;
  F358Option2 = 2000000000;
  F358Option4 = 2000000000;
  EXPECT_EQ(AllocateStructuredArrays(), -1);
  EXPECT_NE(xcoord, nullptr);
  EXPECT_NE(ColumnFirstCell_old, nullptr);
  EXPECT_EQ(F358Table1, nullptr);
  const int I = 5, J = 6, K = 7;
  const double ij8 = I * J * 8.0 + I * 8.0, ij4 = I * J * 4.0 + I * 8.0;
  const double made = 6 * ij8 + (I * J * K * 8.0 + (I * J + I) * 8.0) +
                      (5.0 * I * J * 8 + (5 * I + 5) * 8.0) + (6 * 7 * 8.0 + 6 * 8.0) +
                      (6 * 7 * 3 * 4.0 + (6 * 7 + 6) * 8.0) + 3 * ij4;
  EXPECT_EQ(Log(), Format("Allocated %lf Mbyte when out of memory\n", made * 1e-6));
}

TEST_F(ModelArrays, UnstructuredOutOfMemory) {
  F115Option = 1;
  F201Option1 = 2000000000;
  F201Option2 = 2000000000;
  F201Option3 = 2000000000;
  EXPECT_EQ(AllocateUnstructuredArrays(), -1.0);
  EXPECT_NE(Bconc, nullptr);
  EXPECT_EQ(VegParameters, nullptr);
  EXPECT_EQ(Log().rfind("Allocated ", 0), 0u);
  EXPECT_EQ(Log().find("Have allocated"), std::string::npos);
}

TEST_F(ModelArrays, SurfacePlanes) {
  struct Case {
    int slide, filter, planes;
  };
  for (const Case c : {Case{0, 0, 5}, Case{1, 0, 8}, Case{0, 1, 8}}) {
    ResetArrayPointers();
    SlideOption = c.slide;
    F404Option = c.filter;
    ASSERT_EQ(AllocateStructuredArrays(), 0);
    EXPECT_EQ(SurfacesPlanes, c.planes);
    const int I = inumber + 2, J = jnumber + 2;
    // The last plane ends exactly at the end of the block.
    EXPECT_EQ(Surfaces[c.planes - 1][I - 1] + J - Surfaces[0][0], c.planes * I * J);
  }
}

TEST_F(ModelArrays, DredgeTablesHaveNoSpareOperation) {
  MaxNo = 3;
  NoSizes = 2;
  ASSERT_EQ(AllocateStructuredArrays(), 0);
  EXPECT_EQ(DredgeCount, 3);
  EXPECT_EQ(DredgeFraction[1] - DredgeFraction[0], 3);
  EXPECT_EQ(DredgeLevel[2][inumber + 1] + jnumber + 2 - DredgeLevel[0][0],
            3 * (inumber + 2) * (jnumber + 2));
}

TEST_F(ModelArrays, MostVerticalLevels) {
  inumber = 4;
  jnumber = 4;
  znumber = 4997;
  EXPECT_EQ(AllocateStructuredArrays(), 0);
  ResetArrayPointers();
  znumber = 4998;
  EXPECT_EXIT(
      {
        SetEndProcessHook(ShowLogAtExit);
        AllocateStructuredArrays();
      },
      ::testing::ExitedWithCode(ExitStatus(-2)), "Error - increase zdistrib array, nz = 5000\n");
}

// A memory budget below the machine's refuses arrays beyond it, as the machine's memory does:
// 1002 x 1002 x 7 levels of zval alone are 56 MB, beyond 1 MB; the small grid fits.
TEST_F(ModelArrays, BudgetRefusesArraysBeyondIt) {
  SetArrayMemoryBudget(1e6);
  inumber = jnumber = 1000;
  EXPECT_EQ(AllocateStructuredArrays(), -1);
  EXPECT_NE(Log().find("Mbytes, more than the 1 Mbytes of memory of this machine"), std::string::npos) << Log();
  ResetArrayPointers();
  inumber = 5;
  jnumber = 4;
  EXPECT_EQ(AllocateStructuredArrays(), 0);
  SetArrayMemoryBudget(0.0);
}

TEST_F(ModelArrays, SecondUnstructuredCallEndsTheRun) {
  ASSERT_GE(AllocateUnstructuredArrays(), 0.0);
  EXPECT_EXIT(AllocateUnstructuredArrays(), ::testing::ExitedWithCode(ExitStatus(-1)), "");
}

TEST_F(ModelArrays, BedStackWithoutNDataIsSize1) {
  NoSizes = 3;
  ASSERT_GE(AllocateUnstructuredArrays(), 0.0);
  for (int b : {1, NB() - 1})
    for (int l : {0, 1}) {
      EXPECT_EQ(BSedDistrib[l][0][b], 0.0);  // thickness
      EXPECT_EQ(BSedDistrib[l][1][b], 1.0);
      EXPECT_EQ(BSedDistrib[l][2][b], 0.0);
      EXPECT_EQ(BSedDistrib[l][3][b], 0.0);
    }
  EXPECT_EQ(BSedDistrib[2][1][1], 0.0);  // layers above 1 stay empty
  EXPECT_EQ(BSedDistrib[0][1][0], 0.0);  // element 0 is spare
}

TEST_F(ModelArrays, BedStackTakesNFractions) {
  NoSizes = 3;
  NCount = 3;
  NFractions[0][1] = 0.2;
  NFractions[0][2] = 0.3;
  NFractions[0][3] = 0.5;
  ASSERT_GE(AllocateUnstructuredArrays(), 0.0);
  for (int b : {1, NB() / 2, NB() - 1})
    for (int l : {0, 1}) {
      EXPECT_EQ(BSedDistrib[l][1][b], 0.2);
      EXPECT_EQ(BSedDistrib[l][2][b], 0.3);
      EXPECT_EQ(BSedDistrib[l][3][b], 0.5);
    }
  EXPECT_EQ(BSedDistrib[2][3][1], 0.0);
}

TEST_F(ModelArrays, BedStackWithoutSizesIsLeftEmpty) {
  NoSizes = 0;
  ASSERT_GE(AllocateUnstructuredArrays(), 0.0);
  EXPECT_EQ(SizeRows, 1);
  EXPECT_EQ(BSedDistrib[1][0][1], 0.0);
}

TEST_F(ModelArrays, WaterLevelMarksWithF371) {
  F371Option = 1;
  ASSERT_GE(AllocateUnstructuredArrays(), 0.0);
  EXPECT_EQ(Bwlevel[0], 0.0);
  for (int b = 1; b < NB(); ++b) ASSERT_EQ(Bwlevel[b], -1000.0) << b;
  EXPECT_EQ(Bwlevel2[1], 0.0);
}

TEST_F(ModelArrays, SteadyCaseHasNoTransientArrays) {
  ASSERT_GE(AllocateUnstructuredArrays(), 0.0);
  EXPECT_NE(Cxvel, nullptr);
  EXPECT_EQ(Bwlevel, nullptr);
  for (const void* p : {(const void*)Cxvel_old, (const void*)Cyvel_old, (const void*)Cpres_old,
                        (const void*)Cextra_old, (const void*)Cxvel_older, (const void*)Cconc_old,
                        (const void*)TimeiTime, (const void*)TimeiQ, (const void*)TimeiConc,
                        (const void*)TimeiWind})
    EXPECT_EQ(p, nullptr);
  EXPECT_EQ(TimeiCapacity, 0);
}

TEST_F(ModelArrays, TransientCaseHasTimeSeries) {
  TimeStep = 2.0;
  F81_1 = 5;
  ASSERT_GE(AllocateUnstructuredArrays(), 0.0);
  EXPECT_NE(Cxvel_old, nullptr);
  EXPECT_NE(Cconc_old, nullptr);
  EXPECT_EQ(TimeiCapacity, 6);
  TimeiQ[5][9] = 1.0;
  EXPECT_EQ(TimeiQ[1] - TimeiQ[0], 10);
  EXPECT_EQ(TimeiConc[1] - TimeiConc[0], 20);
}

// Child lists: two entries per cell only for F 152 = 2 without multigrid levels, whose
// builder writes four children. The level table holds every F 152 level and every
// multigrid level of the longest block the G 1 grid can hold: (int) ln(e) + 3 with e at
// most inumber + 1; the table takes ln(inumber + 2).
TEST_F(ModelArrays, GridLevelTablesHoldEveryLevel) {
  NoGridLevels = 0;
  MultigridOption = 0;
  struct Case {
    int f152, f168, in, zn, width, depth;
  };
  // ln(7) = 1.95 gives 4 levels; ln(302) = 5.71 gives 8.
  const Case cases[] = {{0, 0, 5, 5, 0, 7},  {2, 0, 5, 5, 2, 7},  {2, 1, 5, 5, 5, 7},
                        {3, 0, 5, 5, 5, 7},  {0, 2, 5, 5, 5, 7},  {10, 0, 5, 5, 5, 12},
                        {0, 1, 300, 3, 5, 10}};
  for (const Case& k : cases) {
    ResetArrayPointers();
    NoGridLevels = k.f152;
    MultigridOption = k.f168;
    inumber = k.in;
    znumber = k.zn;
    ASSERT_GE(AllocateUnstructuredArrays(), 0.0);
    EXPECT_EQ(ChildLists != nullptr, k.width > 0) << k.f152 << " " << k.f168;
    EXPECT_EQ(ChildListWidth, k.width) << k.f152 << " " << k.f168;
    EXPECT_EQ(LevelTableDepth, k.depth) << k.f152 << " " << k.f168 << " " << k.in;
  }
  NoGridLevels = 0;
  MultigridOption = 0;
}

TEST_F(ModelArrays, PerSizeSourceRows) {
  struct Case {
    int sizes, fast, sediment, rows;
  };
  for (const Case c : {Case{1, 0, 0, 0}, Case{3, 1, 0, 5}, Case{3, 0, 0, 4}, Case{6, 1, 0, 7},
                       Case{1, 0, 3, 2}}) {
    ResetArrayPointers();
    NoSizes = c.sizes;
    F170Option = c.fast;
    FlagTSC = c.sediment;
    ASSERT_GE(AllocateUnstructuredArrays(), 0.0);
    EXPECT_EQ(CsourcemRows, c.rows) << c.sizes << " " << c.fast;
    EXPECT_EQ(Csourcem == nullptr, c.rows == 0);
    EXPECT_EQ(Catm == nullptr, c.sizes <= 1 && c.sediment != 3);
  }
}

TEST(BlockTable, AppendStopsAtRecord99) {
  const KeepWorkingDir back;
  const std::string dir = MakeTempCase("blocks");
  ASSERT_EQ(chdir(dir.c_str()), 0);
  ResetBlockRecords();
  EXPECT_EQ(BlockTable[42].visible, 1);
  NoBlocks = 0;
  for (int b = 1; b <= 99; ++b) ASSERT_EQ(AppendBlockRecord(), b);
  EXPECT_EQ(AppendBlockRecord(), -1);
  EXPECT_EQ(NoBlocks, 99);
  EXPECT_EQ(ReadFile(dir + "/boogie"), "Error: too many blocks, at most 99\n");
  NoConnections = kBlockConnectionsSize - 1;
  EXPECT_EQ(AppendBlockConnection(1, 2, 3, 4, 1, 2), kBlockConnectionsSize - 1);
  EXPECT_EQ(BlockConnections[kBlockConnectionsSize - 1].jb, 4);
  EXPECT_EQ(AppendBlockConnection(1, 2, 3, 4, 1, 2), -1);
}

// ResetArrayPointers empties every array that the family headers declare.
TEST(ModelState, EveryDeclaredArrayIsReset) {
  const std::string src = std::string(KORVU_SOURCE_DIR) + "/src/model/";
  std::set<std::string> declared, listed;
  const std::regex decl(R"(^extern [a-z]+\*+ ([A-Za-z0-9_]+);)");
  for (const char* h : {"bedcells.h", "cells.h", "equations.h", "nested.h", "points.h",
                        "structured.h", "surfaces.h", "timeseries_arrays.h"}) {
    std::istringstream in(Slurp(src + h));
    std::smatch m;
    for (std::string line; std::getline(in, line);)
      if (std::regex_search(line, m, decl)) declared.insert(m[1]);
  }
  std::istringstream in(Slurp(src + "model_arrays.inc"));
  const std::regex entry(R"(^KORVU_ARRAY\([a-z]+\*+, ([A-Za-z0-9_]+)\))");
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, m, entry)) listed.insert(m[1]);
  EXPECT_GT(declared.size(), 300u);
  EXPECT_EQ(declared, listed);
}

}  // namespace
