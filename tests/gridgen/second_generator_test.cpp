// The second grid generator (F 488): counts and soundness of the example channel, the faces
// between lines of unequal point counts, the planes above the bed-following part, the
// roughness rule and the refusals, checked against levels and volumes worked out by hand.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "common/sound_grid.h"
#include "gridgen_fixture.h"
#include "model/shared_values.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int RunCase(const std::string& control, const std::string& koosurf, std::string* dir) {
  *dir = MakeTempCase("gridgen2-run");
  if (!koosurf.empty()) WriteFile(*dir + "/koosurf", koosurf);
  WriteFile(*dir + "/control", control);
  return RunBatch(*dir);
}

int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// The grid checks find nothing, every cell has a volume and is closed, every face is one face
// of both its cells, and the cells together hold `water` m3.
void ExpectWatertight(double water) {
  const GridSoundness g = MeasureGrid();
  EXPECT_EQ(g.checkErrors, "");
  EXPECT_GT(g.smallestVolume, 0.0) << "cell " << g.smallestVolumeCell;
  EXPECT_LT(g.worstClosure, 1e-12) << "cell " << g.worstClosureCell;
  EXPECT_LT(g.worstSharedFace, 1e-12) << "surface " << g.worstSharedSurface;
  double volume = 0.0;
  for (int c = 1; c <= NoCells; ++c) volume += Cvolume[c];
  EXPECT_NEAR(volume, water, 1e-9);
}

// Point `offset` above the bed point of the vertical line of grid point (i, j).
int LinePoint(int i, int j, int offset) { return U2Table1[i][j] + offset; }

}  // namespace

// The sloping channel of 19 x 5 columns, 1 m deep, with F 488 2: five points on every line
// (F 192 1: trunc((1 - 6e-11) x 4 + 2)), four cells per column, 380 cells and 600 points;
// 20 x 5 x 4 = 400 I faces, 19 x 6 x 4 = 456 J faces, 95 x 5 = 475 K faces and one number
// that no face takes: 1332.
TEST_F(GridgenCase, SecondGeneratorOnTheChannel) {
  Load("G 1 22 8 6 1\nF 488 2\nF 2 YX\n", ChannelKoosurf());
  // The warning names the data set the case gave (it named F 448, which it never gave).
  EXPECT_TRUE(Has(Log(), "Warning!! F 488 has only been tested with F 493 5.\n"));
  EXPECT_FALSE(Has(Log(), "F 448"));
  ReadKoosurf();
  EXPECT_EQ(Unstructure(), 0);
  EXPECT_TRUE(Has(Log(), "Generating grid with F 64 11 algorithm2. \n"));
  EXPECT_EQ(NoCells, 380);
  EXPECT_EQ(NoPoints, 600);
  ASSERT_EQ(NoSurfaces, 1332);
  EXPECT_EQ(BlockTable[1].lastsurface, 1332);
  EXPECT_EQ(BlockTable[1].lastcell, 380);
  EXPECT_EQ(BlockTable[1].lastpoint, 600);
  EXPECT_EQ(BlockTable[1].active, 1);
  // Kinds of the faces from their corner points: an I face stands on one x, a J face on one y.
  int iFaces = 0, jFaces = 0, kFaces = 0, inert = 0;
  std::set<int> named;
  for (int c = 1; c <= NoCells; ++c)
    for (int* t : {Csurfw, Csurfe, Csurfs, Csurfn, Csurfb, Csurft}) named.insert(t[c]);
  for (int s = 1; s <= NoSurfaces; ++s) {
    if (Fcell1[s] == 0 && Fcell2[s] == 0) {
      ++inert;
      EXPECT_EQ(s, 1332);
      EXPECT_EQ(Fpoint1[s] + Fpoint2[s] + Fpoint3[s] + Fpoint4[s], 0);
      EXPECT_EQ(named.count(s), 0u);
      continue;
    }
    const int p[4] = {Fpoint1[s], Fpoint2[s], Fpoint3[s], Fpoint4[s]};
    const bool sameX = Px[p[0]] == Px[p[1]] && Px[p[1]] == Px[p[2]] && Px[p[2]] == Px[p[3]];
    const bool sameY = Py[p[0]] == Py[p[1]] && Py[p[1]] == Py[p[2]] && Py[p[2]] == Py[p[3]];
    if (sameX) ++iFaces;
    else if (sameY) ++jFaces;
    else ++kFaces;
    // Numbered I faces first, then J, then K.
    EXPECT_EQ(sameX, s <= 400) << s;
    EXPECT_EQ(!sameX && sameY, s > 400 && s <= 856) << s;
  }
  EXPECT_EQ(iFaces, 400);
  EXPECT_EQ(jFaces, 456);
  EXPECT_EQ(kFaces, 475);
  EXPECT_EQ(inert, 1);
  // Every line: its five points evenly from the bed to the surface (F 511 1).
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= 6; ++j) {
      ASSERT_EQ(SigmaLevelCount[i][j], 5);
      for (int o = 0; o < 5; ++o) {
        const int p = LinePoint(i, j, o);
        EXPECT_EQ(Px[p], xcoord[i][j]);
        EXPECT_NEAR(Pz[p], zval[i][j][1] + 0.25 * o, 1e-12);
      }
    }
  // Watertight: the cells hold the channel's water, 19 x 16 m by 5 x 2 m, 1 m deep.
  ExpectWatertight(3040.0);
  EXPECT_DOUBLE_EQ(Fareas[1332], 0.0);
}

// Two neighbouring lines of 5 and 3 bed-following points: four faces between them, aligned
// at the top. Column (3, j) stands between line i = 2 (1 m deep, 5 points) and line i = 3
// (0.2 m deep, 3 points: trunc(0.2^0.6 x 4 + 2)); the J face between columns (3, 2) and
// (3, 3) lies on grid line j = 2 between points (2, 2) and (3, 2).
TEST_F(GridgenCase, FacesBetweenLinesOfFiveAndThreePoints) {
  Load("G 1 12 10 6 1\nF 488 2\nF 94 0.01 0.05\nF 2 YX\n",
       Koosurf(5, 4, 4.0, 2.0, 0.0, [](int i, int) { return i <= 2 ? 1.0 : 0.2; }));
  ReadKoosurf();
  EXPECT_EQ(Unstructure(), 0);
  ASSERT_EQ(SigmaLevelCount[2][2], 5);
  ASSERT_EQ(SigmaLevelCount[3][2], 3);
  const int f = U2Table3[3][2];
  ASSERT_GT(f, 0);
  // Levels of the two lines' points (bed 2 m): W 2, 2.25, 2.5, 2.75, 3; E 2, 2.1, 2.2.
  struct Face {
    double wLow, wUp, eLow, eUp;
  };
  const Face faces[4] = {{2.0, 2.25, 2.0, 2.1}, {2.25, 2.5, 2.1, 2.1}, {2.5, 2.75, 2.1, 2.1}, {2.75, 3.0, 2.1, 2.2}};
  for (int L = 1; L <= 4; ++L) {
    SCOPED_TRACE(L);
    const int s = f + L - 1;
    const Face& e = faces[L - 1];
    // Point order of a J face: lower W, upper W, upper E, lower E.
    EXPECT_EQ(Px[Fpoint1[s]], 4.0);
    EXPECT_EQ(Px[Fpoint3[s]], 8.0);
    EXPECT_NEAR(Pz[Fpoint1[s]], e.wLow, 1e-12);
    EXPECT_NEAR(Pz[Fpoint2[s]], e.wUp, 1e-12);
    EXPECT_NEAR(Pz[Fpoint3[s]], e.eUp, 1e-12);
    EXPECT_NEAR(Pz[Fpoint4[s]], e.eLow, 1e-12);
  }
  // The lowest face joins the two bottom cells.
  EXPECT_EQ(Fcell1[f], static_cast<int>(zval[3][2][0]));
  EXPECT_EQ(Fcell2[f], static_cast<int>(zval[3][3][0]));
  // The whole grid holds its water: every column its plan area times its mean corner depth.
  const GridSoundness g = MeasureGrid();
  EXPECT_EQ(ErrorsBesides(g.checkErrors, UnequalColumnCode), "");
  EXPECT_GT(g.smallestVolume, 0.0) << "cell " << g.smallestVolumeCell;
  double volume = 0.0, water = 0.0;
  for (int c = 1; c <= NoCells; ++c) volume += Cvolume[c];
  for (int i = 2; i <= 5; ++i)
    for (int j = 2; j <= 4; ++j) {
      double mean = 0.0;
      for (int a = i - 1; a <= i; ++a)
        for (int b = j - 1; b <= j; ++b) mean += 0.25 * (zval[a][b][znumber] - zval[a][b][1]);
      water += 8.0 * mean;
    }
  EXPECT_NEAR(volume, water, 1e-9);
  EXPECT_NEAR(water, 3 * 8.0 * (1.0 + 0.6 + 0.2 + 0.2), 1e-9);
}

// F 488 1: a line 3 m deep ends its bed-following part F 509 = 1 m above the bed (four
// points: trunc((1/3)^0.6 x 4 + 2), 1/3 m apart); of the planes 0.5, 1.1, 1.5, 2.5, 2.9 and
// 4 m only 1.5 and 2.5 lie more than half a spacing above that top and below the surface;
// then the surface point. A line 0.8 m deep reaches the surface with its bed-following part
// alone; a line whose surface lies 5e-11 m above the top gets no surface point.
TEST_F(GridgenCase, PlanesAboveTheBedFollowingPart) {
  Load("G 1 12 10 6 1\nF 488 1\nF 94 0.01 0.05\nF 2 YX\n",
       Koosurf(5, 4, 4.0, 2.0, 0.0, [](int i, int) { return i <= 2 ? 3.0 : 0.8; }));
  ReadKoosurf();
  G3Given = 1;
  const double planes[6] = {0.5, 1.1, 1.5, 2.5, 2.9, 4.0};
  for (int k = 0; k < 6; ++k) zdistrib[k + 1] = 2.0 + planes[k];  // bed at 2 m
  zval[4][2][znumber] = zval[4][2][1] + 1.0 + 5e-11;
  EXPECT_EQ(Unstructure(), 0);
  ASSERT_EQ(SigmaLevelCount[2][2], 4);
  const double deep[7] = {0.0, 1.0 / 3, 2.0 / 3, 1.0, 1.5, 2.5, 3.0};
  EXPECT_EQ(PointLayers[2][2], 7);
  for (int o = 0; o < 7; ++o) EXPECT_NEAR(Pz[LinePoint(2, 2, o)], 2.0 + deep[o], 1e-12) << o;
  EXPECT_EQ(U2Table5[2][2], 7);
  // 0.8 m: trunc((0.8/3)^0.6 x 4 + 2) = 3 points up to the surface, nothing above.
  EXPECT_EQ(SigmaLevelCount[3][3], 3);
  EXPECT_EQ(U2Table5[3][3], 3);
  EXPECT_NEAR(Pz[LinePoint(3, 3, 2)], 2.8, 1e-12);
  // 1 m + 5e-11: the top is F 509 above the bed; the surface is not 1e-10 above it.
  EXPECT_NEAR(U2Level1[4][2], zval[4][2][1] + 1.0, 1e-12);
  EXPECT_EQ(U2Table5[4][2], SigmaLevelCount[4][2]);
}

// F 531: in the first generation (no bed cells yet) the counts follow the rule without
// roughness; once the columns have bed cells, a bed roughness large against the depth
// leaves two points on a line.
TEST_F(GridgenCase, RoughnessRuleNeedsBedCells) {
  Load("G 1 22 8 6 1\nF 488 2\nF 531 0.1\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  EXPECT_EQ(Unstructure(), 0);
  EXPECT_EQ(NoCells, 380);
  EXPECT_EQ(SigmaLevelCount[5][3], 5);
  ASSERT_GT(BedCellOf[2][2], 0);
  for (int b = 1; b < BedCellCapacity; ++b) Broughness[b] = 0.2;  // 0.2 / 1 m > 0.1
  EXPECT_EQ(Unstructure(), 0);
  EXPECT_EQ(SigmaLevelCount[5][3], 2);
  EXPECT_EQ(NoCells, 95);
}

// Every shore variant on the second generator's grid of a diagonal shore: the grid checks
// stay without error, every cell keeps a volume, nothing is added or removed.
TEST_F(GridgenCase, ShoreVariantsOnTheSecondGeneratorGrid) {
  const std::string koosurf = Koosurf(9, 8, 4.0, 2.0, 0.0, [](int i, int j) { return 0.16 * (i + j) - 1.3; });
  Load("G 1 12 10 6 1\nF 488 2\nF 2 YX\n", koosurf);
  ReadKoosurf();
  EXPECT_EQ(Unstructure(), 0);
  const int cells = NoCells, surfaces = NoSurfaces, points = NoPoints;
  ASSERT_GT(cells, 20);
  for (const char* v : {"F 493 0\n", "F 493 1\nF 456 1\n", "F 493 2\n", "F 493 3\n", "F 493 4\n", "F 493 5\n",
                        "F 493 6\n"}) {
    SCOPED_TRACE(v);
    Load(std::string("G 1 12 10 6 1\nF 488 2\nF 102 1\n") + v + "F 2 YX\n", koosurf);
    ReadKoosurf();
    EXPECT_EQ(Unstructure(), 0);
    EXPECT_EQ(NoCells, cells);
    EXPECT_EQ(NoSurfaces, surfaces);
    EXPECT_EQ(NoPoints, points);
    const GridSoundness g = MeasureGrid();
    EXPECT_EQ(ErrorsBesides(g.checkErrors, UnequalColumnCode), "");
    EXPECT_GT(g.smallestVolume, 0.0) << "cell " << g.smallestVolumeCell;
  }
}

// A full nested-block list stops the run with -5 after its message.
TEST_F(GridgenCase, SecondGeneratorFullNestListStopsTheRun) {
  Load("G 1 22 8 6 1\nF 488 2\nF 65 50000 80000 50000 5 1000\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  BlockTable[1].level = 1;
  EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(ExitStatus(-5)), "");
  EXPECT_TRUE(Has(Log(), "Error, increase 4th integer on F 65 data set, now at: 5\n"));
}

// Runs of the program: the grid check of F 1 D finds nothing; an F 65 too small gives the
// report and the exports and ends with -5; F 488 above 2 is refused.
TEST(TaskY, SecondGeneratorRuns) {
  std::string dir;
  ASSERT_EQ(RunCase("G 1 22 8 6 1\nF 488 2\nF 1 D\nF 2 YX\n", ChannelKoosurf(), &dir), 0);
  std::string log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(Has(log, "Generating grid with F 64 11 algorithm2. \n"));
  EXPECT_FALSE(Has(log, "in grid for cell")) << log;

  EXPECT_EQ(RunCase("G 1 22 8 6 1\nF 488 2\nF 65 300 80000 50000 10000 1000\nF 2 YX\n", ChannelKoosurf(), &dir),
            ExitStatus(-5));
  log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(Has(log, "Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"));
  EXPECT_TRUE(Has(log, "MaxCeller=300\n"));
  EXPECT_EQ(ReadFile(dir + "/koosurf.1"), ChannelKoosurf());
  EXPECT_EQ(Lines(ReadFile(dir + "/koosurf.2")), 120);
  EXPECT_TRUE(FileExists(dir + "/control.new"));
  // The same for the faces: 1332 numbers need more than 1333 surface elements.
  EXPECT_EQ(RunCase("G 1 22 8 6 1\nF 488 2\nF 65 50000 1334 50000 10000 1000\nF 2 YX\n", ChannelKoosurf(), &dir),
            0);
  EXPECT_EQ(RunCase("G 1 22 8 6 1\nF 488 2\nF 65 50000 1333 50000 10000 1000\nF 2 YX\n", ChannelKoosurf(), &dir),
            ExitStatus(-5));
  EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), "MaxFlater=1333\n"));

  EXPECT_EQ(RunCase("G 1 22 8 6 1\nF 488 3\nF 2 YX\n", ChannelKoosurf(), &dir), 1);
  EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), "Error for F 488 in control"));
}

// Arrays that cannot be made (more cells than the machine holds) end the run with -1 after
// the two allocation lines.
TEST_F(GridgenCase, SecondGeneratorArraysThatCannotBeMade) {
  Load("G 1 22 8 6 1\nF 488 2\nF 2 YX\n", ChannelKoosurf());
  ResetArrayPointers();
  ResetBlockRecords();
  NoBlocks = 0;
  kread();
  ReadKoosurf();
  MaxCeller = 2000000000;
  EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(ExitStatus(-1)), "");
  EXPECT_TRUE(Has(Log(), "Error in allocation of arrays. The array size is probably\n"
                         "larger than what is available of memory on your computer\n\n"));
}

// The generated grid carries the flow: two discharge groups and a steady computation that
// converges.
TEST(TaskY, FlowOnTheSecondGeneratorGridConverges) {
  std::string dir;
  const int code = RunCase("G 1 22 8 6 1\nF 488 2\nF 314 1 1\nF 237 1 10\nF 237 2 10\nK 1 30000\nF 2 YWX\n",
                           ChannelKoosurf(), &dir);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_EQ(code, 0) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  EXPECT_TRUE(Has(log, "Solution converged\n"));
}

// F 488 1 without G 3: the planes run from the lowest bed to the highest surface of the
// grid, spaced by the power of F 510: zmin + (zmax - zmin) (k / (znumber - 1))^p.
TEST_F(GridgenCase, PlanesFromTheLevelRangeOfTheGrid) {
  for (double p : {1.0, 2.0}) {
    SCOPED_TRACE(p);
    Load("G 1 12 10 6 1\nF 488 1\nF 510 " + std::to_string(p) + "\nF 2 YX\n",
         Koosurf(5, 4, 4.0, 2.0, 0.25, [](int, int) { return 3.0; }));
    ReadKoosurf();
    EXPECT_EQ(Unstructure(), 0);
    // Beds 2 m down to 1 m (0.25 m per line), surfaces 5 m down to 4 m.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(zdistrib[k + 1], 1.0 + 4.0 * std::pow(k / 5.0, p), 1e-12) << k;
  }
}

// The soil block of F 262 (second F 289 value) stands last: each generation drops it and
// appends it again. A real second block is never dropped in its place: the soil block that
// would replace it is refused.
TEST_F(GridgenCase, SoilBlockAfterTheSecondGenerator) {
  Load("G 1 22 16 6 1\nF 488 2\nF 262 1 0\nF 289 0 1 0 0\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= 6; ++j) Surfaces[3][i][j] = zval[i][j][1] - 1.0;
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(Unstructure(), 0);
    ASSERT_EQ(NoBlocks, 2);
    EXPECT_EQ(BlockTable[2].special, 1);
    EXPECT_EQ(BlockTable[1].lastcell, 380);
    EXPECT_EQ(BlockTable[2].firstcell, 381);
    EXPECT_GT(NoCells, 380);
  }

  Load("G 1 10 12 7 1\nF 488 2\nF 262 1 0\nF 289 0 1 0 0\nF 2 YX\n",
       Koosurf(5, 3, 4.0, 2.0, 0.0, [](int, int) { return 1.0; }));
  ReadKoosurf();
  WriteFile("koosurf", NorthBlockKoosurf(1.0));
  AddBlockFromKoosurf();
  ASSERT_EQ(NoBlocks, 2);
  ASSERT_NE(BlockTable[2].special, 1);
  EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(1), "");
  EXPECT_TRUE(Has(Log(), "the soil block would replace block 2 of the grid\n"));
}

// Grids of both layouts over a bed whose depth grows from 0.9 m to 3.8 m across the block,
// so that neighbouring lines hold different numbers of points and, with F 488 1, of planes:
// the grid checks find nothing, every cell has a volume and is closed, every face is one face
// of both its cells, and the cells hold the water: each column its plan area (8 m2) times the
// mean of its corner depths, d = 0.5 + 0.3 i + 0.1 j.
TEST_F(GridgenCase, UnequalLinesStayWatertight) {
  auto depth = [](int i, int j) { return 0.5 + 0.3 * i + 0.1 * j; };
  double water = 0.0;
  for (int i = 2; i <= 9; ++i)
    for (int j = 2; j <= 8; ++j) water += 8.0 * (0.5 + 0.3 * (i - 0.5) + 0.1 * (j - 0.5));
  for (const char* layout : {"F 488 1\nF 509 0.8\n", "F 488 2\n", "F 488 2\nF 503 1\n", "F 488 1\nF 503 1\n"}) {
    SCOPED_TRACE(layout);
    Load(std::string("G 1 12 10 8 1\n") + layout + "F 2 YX\n", Koosurf(9, 8, 4.0, 2.0, 0.0, depth));
    ReadKoosurf();
    EXPECT_EQ(Unstructure(), 0);
    int fewest = 100, most = 0;
    for (int i = 1; i <= 9; ++i)
      for (int j = 1; j <= 8; ++j) {
        fewest = std::min(fewest, PointLayers[i][j]);
        most = std::max(most, PointLayers[i][j]);
      }
    EXPECT_LT(fewest + 1, most);
    ExpectWatertight(water);
  }
}

// The spacing of the bed-following points by F 511 p on the channel's 1 m lines of five
// points: ((o - 1) / 4)^p above the bed for p above 1, 1 - ((5 - o) / 4)^(1/p) otherwise.
// F 492 1 in a run where the first generator never filled its tables changes nothing.
TEST_F(GridgenCase, SpacingOfTheBedFollowingPoints) {
  struct Case {
    const char* options;
    double levels[5];
  };
  const Case cases[] = {
      {"F 511 2\n", {0.0, 1.0 / 16, 0.25, 9.0 / 16, 1.0}},
      {"F 511 0.5\n", {0.0, 7.0 / 16, 0.75, 15.0 / 16, 1.0}},
      {"F 492 1\n", {0.0, 0.25, 0.5, 0.75, 1.0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.options);
    Load(std::string("G 1 22 8 6 1\nF 488 2\n") + k.options + "F 2 YX\n", ChannelKoosurf());
    ReadKoosurf();
    EXPECT_EQ(Unstructure(), 0);
    EXPECT_EQ(NoCells, 380);
    for (int o = 0; o < 5; ++o) EXPECT_NEAR(Pz[LinePoint(7, 3, o)] - zval[7][3][1], k.levels[o], 1e-12) << o;
  }
}
