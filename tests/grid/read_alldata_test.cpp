// The full-state reader in-process: files written by the full-state writer from the tiny
// channel (2 x 1 columns of 2 cells, two sizes), edited where a case needs it, read back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/channel_case.h"
#include "control/params.h"
#include "flow/flow_state.h"
#include "grid/read_alldata.h"
#include "grid/read_unstruc.h"
#include "grid_fixture.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "output/output.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// "G 1" for the tiny channel with two sediment sizes, and the size data sets.
const char* const kSizes = "T tiny\nG 1 4 4 3 2\nS 1 0.002 0.05\nS 2 0.0005 0.02\n";
// The layered bed: three layers.
const char* const kLayers = "F 37 3\nF 134 3\nF 255 5\nN 0 1 0.6\nN 0 2 0.4\n";

// The whitespace-separated values of a full-state file; the reader takes them in order, so
// edits by position stand for edits of the file.
struct Values {
  std::vector<std::string> v;
  explicit Values(const std::string& text) {
    std::istringstream in(text);
    for (std::string s; in >> s;) v.push_back(s);
  }
  std::string Text() const {
    std::string out;
    for (const auto& s : v) out += s + "\n";
    return out;
  }
  int Int(size_t k) const { return std::stoi(v.at(k)); }
  // Position of the first grid-point record (record 10).
  size_t GridPoints() const {
    const int cells = Int(1), surfaces = Int(2), blocks = Int(3), connections = Int(4), pairs = Int(5);
    const int points = Int(7), sizes = Int(8);
    size_t k = 11 + 3 * points + cells * (26 + sizes + 1) + 6 * surfaces + 19 * blocks + 4 * connections + 2 * pairs;
    for (int g = 1; g <= 9; ++g) {
      const int nsurf = Int(k + 5), xyno = Int(k + 6);
      k += 9 + nsurf + 2 * xyno;
    }
    for (int r = 0; r < 10; ++r) k += 3 + Int(k + 1);
    return k;
  }
};

class AlldataCase : public GridCase {
 protected:
  // The tiny channel read from its grid file under `control`, changed by `edit`, written by
  // the full-state writer.
  Values Written(const std::string& control, const std::function<void()>& edit = {}) {
    Load(control, {{"unstruc", ChannelUnstruc(ChannelCase{})}});
    EXPECT_EQ(ReadUnstructure(), 0) << Log();
    if (edit) edit();
    WriteAlldataNumbered();
    return Values(ReadFile(dir_ + "/alldata.0"));
  }
  // Reads `file` as "alldata" under `control`.
  void Read(const std::string& control, const Values& file) {
    Load(control, {{"alldata", file.Text()}});
    ASSERT_EQ(ReadAlldata(), 0) << Log();
  }
};

TEST_F(AlldataCase, ThreeLayersRestoreEveryLayerAndMergeEmptyOnes) {
  const std::string control = std::string(kSizes) + kLayers;
  const Values file = Written(control, [] {
    // Bed cell 1: three layers; bed cell 2: two layers with an empty one between.
    const double one[3][3] = {{0.4, 0.6, 0.4}, {0.2, 0.5, 0.5}, {0.1, 0.3, 0.7}};
    BlayerTop[1] = 2;
    for (int l = 0; l < 3; ++l)
      for (int s = 0; s < 3; ++s) BSedDistrib[l][s][1] = one[l][s];
    const double two[3][3] = {{0.3, 1.0, 0.0}, {0.0, 0.5, 0.5}, {0.05, 0.25, 0.75}};
    BlayerTop[2] = 2;
    for (int l = 0; l < 3; ++l)
      for (int s = 0; s < 3; ++s) BSedDistrib[l][s][2] = two[l][s];
  });
  // The four grid points without a bed cell carry ten values each and no layer lines.
  const size_t k = file.GridPoints();
  EXPECT_EQ(file.Int(k), 0);
  EXPECT_EQ(file.Int(k + 10), 0);
  Read(control, file);
  ASSERT_EQ(BlayerTop[1], 2);
  EXPECT_EQ(BSedDistrib[2][0][1], 0.1);
  EXPECT_EQ(BSedDistrib[2][2][1], 0.7);
  EXPECT_EQ(BSedDistrib[1][0][1], 0.2);
  EXPECT_EQ(BSedDistrib[0][0][1], 0.4);
  EXPECT_EQ(BSedDistrib[0][1][1], 0.6);
  // The empty middle layer of bed cell 2 is merged away: the top layer moves down.
  ASSERT_EQ(BlayerTop[2], 1);
  EXPECT_EQ(BSedDistrib[1][0][2], 0.05);
  EXPECT_EQ(BSedDistrib[1][1][2], 0.25);
  EXPECT_EQ(BSedDistrib[0][0][2], 0.3);
  EXPECT_EQ(BSedDistrib[0][1][2], 1.0);
  EXPECT_EQ(BedCellOf[3][2], 2);
  EXPECT_EQ(Bkooi[2], 3);
  EXPECT_EQ(AlldataLoaded.load(), 1);
  EXPECT_EQ(RestartLoaded.load(), 1);
  EXPECT_EQ(GridLoaded.load(), 1);
  EXPECT_EQ(FluxesInitialised, 1);
}

TEST_F(AlldataCase, LayerFractionsAreMadeToSumToOne) {
  const std::string control = std::string(kSizes) + "F 393 1\n";
  const Values file = Written(control, [] {
    BSedDistrib[1][0][1] = 0.2;  // fractions 0.6 + 0.3 = 0.9
    BSedDistrib[1][1][1] = 0.6;
    BSedDistrib[1][2][1] = 0.3;
    BSedDistrib[1][0][2] = 0.0;  // the same fractions without thickness
    BSedDistrib[1][1][2] = 0.6;
    BSedDistrib[1][2][2] = 0.3;
    BSedDistrib[0][0][2] = 0.3;  // no fraction at all
    BSedDistrib[0][1][2] = 0.0;
    BSedDistrib[0][2][2] = 0.0;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j) {
        Surfaces[0][i][j] = 0.25 * i - 0.5 * j;
        Surfaces[3][i][j] = -7.0;
      }
  });
  Read(control, file);
  EXPECT_NEAR(BSedDistrib[1][1][1], 0.6 / 0.9, 1e-15);
  EXPECT_NEAR(BSedDistrib[1][2][1], 0.3 / 0.9, 1e-15);
  EXPECT_EQ(BSedDistrib[1][1][2], 0.5);
  EXPECT_EQ(BSedDistrib[1][2][2], 0.5);
  EXPECT_EQ(BSedDistrib[0][1][2], 0.5);
  EXPECT_EQ(BSedDistrib[0][2][2], 0.5);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) {
      EXPECT_EQ(Surfaces[0][i][j], 0.25 * i - 0.5 * j);
      EXPECT_EQ(Surfaces[3][i][j], Surfaces[0][i][j]) << i << " " << j;
    }
}

TEST_F(AlldataCase, GroupWithABedFaceFirstListsThatColumnFirst) {
  const std::string control = kSizes;
  const Values file = Written(control, [] {
    // The bed face of the east column (3, 2) put before group 1's west faces.
    DischargeGroup& g = DischargeGroups[1];
    for (int k = g.surfaces; k > 0; --k) g.surf[k] = g.surf[k - 1];
    g.surf[0] = Csurfb[static_cast<int>(zval[3][2][0])];
    ++g.surfaces;
  });
  Read(control, file);
  const DischargeGroup& g = DischargeGroups[1];
  ASSERT_EQ(g.bedcells[0], 2);  // the bed face and the west face of the bottom cell
  EXPECT_EQ(g.bedcells[1], BedCellOf[3][2]);
  EXPECT_EQ(g.bedcells[2], BedCellOf[2][2]);
  EXPECT_EQ(DischargeGroups[2].bedcells[0], 1);
  EXPECT_EQ(DischargeGroups[2].bedcells[1], BedCellOf[3][2]);
}

TEST_F(AlldataCase, VersionFourCarriesPlaneFiveTimesAThousand) {
  const std::string control = std::string(kSizes) + "F 404 1 0.1\n";
  Values file = Written(control);
  ASSERT_EQ(file.Int(0), 4);
  // The last line: grid point (3, 2).
  file.v[file.v.size() - 1] = "123.5";
  file.v[file.v.size() - 4] = "-40";  // grid point (3, 1)
  Read(control, file);
  EXPECT_DOUBLE_EQ(Surfaces[5][3][2], 0.1235);
  EXPECT_DOUBLE_EQ(Surfaces[5][3][1], -0.04);
}

TEST_F(AlldataCase, MissingFileMarksNothingLoaded) {
  Load(kSizes);
  EXPECT_EQ(ReadAlldata(), 1);
  EXPECT_TRUE(EndsWith(Log(), "Error, have not been able to open alldata file\n"));
  EXPECT_EQ(AlldataLoaded.load(), 0);
  EXPECT_EQ(RestartLoaded.load(), 0);
}

struct BadFile {
  const char* name;
  const char* written;  // control lines of the writing run after the sizes (and layers)
  const char* control;  // control lines of the reading run after the sizes (and layers)
  bool layered;
  std::function<void(Values&)> edit;
  int code;
  const char* message;
};
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class BadAlldata : public AlldataCase, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadAlldata, EndsWithItsCodeAndMessage) {
  const BadFile& c = GetParam();
  const std::string written = std::string(kSizes) + (c.layered ? kLayers : "");
  Values file = Written(written + c.written);
  c.edit(file);
  Load(written + c.control, {{"alldata", file.Text()}});
  EXPECT_EXIT(ReadAlldata(), ::testing::ExitedWithCode(c.code & 0xff), "");
  EXPECT_TRUE(Contains(Log(), c.message)) << Log();
}

INSTANTIATE_TEST_SUITE_P(
    Reader, BadAlldata,
    ::testing::Values(
        BadFile{"version4_without_F404", "F 404 1 0.1\n", "", false,
                [](Values& f) { f.v[8] = "7"; }, -55,  // sizes that would end it with -5 later
                "Error, it is necessary to use F 404 with this alldata file\n\n"},
        BadFile{"capacity", "", "F 65 4 100 100 10 10\n", false, [](Values&) {}, -5,
                "Error reading the alldata file: the allocated arrays are smaller than the \n"
                "data in the file. Increase the values on the F 65 data set in the control\n"
                "file and try again\n\n"},
        BadFile{"sizes", "", "", false, [](Values& f) { f.v[8] = "3"; }, -5,
                "Error in reading alldata file\n"
                "The number of sediment sizes in allfile is 3. The number in the control file is 2.\n"
                "The number of bed layers in allfile is 2. The number in the control file is 2.\n"},
        BadFile{"layers", "", "", true, [](Values& f) { f.v[9] = "2"; }, -5,
                "The number of bed layers in allfile is 2. The number in the control file is 3.\n"},
        BadFile{"ends_in_header", "", "", false, [](Values& f) { f.v.resize(3); }, -1,
                "Error in the 'alldata' file: it ends, or holds a value that cannot be read, in the first line\n"},
        BadFile{"blocks", "", "", false, [](Values& f) { f.v[3] = "100"; }, -1,
                "Error in the 'alldata' file: number of blocks = 100 is outside 0 .. 99\n"},
        BadFile{"connections", "", "", false, [](Values& f) { f.v[4] = "201"; }, -1,
                "Error in the 'alldata' file: number of block connections = 201 is outside 0 .. 200\n"},
        BadFile{"cell_neighbour", "", "", false, [](Values& f) { f.v[11 + 3 * 18 + 15] = "99"; }, -1,
                "Error in the 'alldata' file: neighbour cell of a cell = 99 is outside 0 .. 4\n"},
        BadFile{"not_finite", "", "", false, [](Values& f) { f.v[11 + 3 * 18 + 20] = "nan"; }, -1,
                "Error in the 'alldata' file: a value that is not a finite number"},
        BadFile{"block_iend", "", "", false,
                [](Values& f) { f.v[11 + 3 * 18 + 4 * 29 + 6 * 20 + 1] = "4"; }, -1,
                "Error in the 'alldata' file: last column i of a block = 4 is outside 0 .. 3\n"},
        BadFile{"group_surfaces", "", "", false,
                [](Values& f) { f.v[11 + 3 * 18 + 4 * 29 + 6 * 20 + 19 + 5] = "1000001"; }, -1,
                "Error in the 'alldata' file: surface count of a discharge group = 1000001 is outside 0 .. 1000000\n"},
        BadFile{"bottom_cell", "", "", false, [](Values& f) { f.v[f.GridPoints()] = "5"; }, -1,
                "Error in the 'alldata' file: bottom cell of a grid point = 5 is outside 0 .. 4\n"},
        // A level beyond a hundred kilometres, the bound of the "bedres" reader: the grid and the
        // "bedres" written from it would carry it.
        BadFile{"bed_level_1e308", "", "", false, [](Values& f) { f.v[f.GridPoints() + 1] = "1e308"; }, -1,
                ": the grid-point line of grid point (1, 1) gives the bed level 1e+308, which lies beyond 100000 m\n"},
        BadFile{"water_level_1e6", "", "", false, [](Values& f) { f.v[f.GridPoints() + 2] = "1e6"; }, -1,
                ": the grid-point line of grid point (1, 1) gives the water level 1e+06, which lies beyond 100000 m\n"},
        BadFile{"bed_cell", "", "", false, [](Values& f) { f.v[f.GridPoints() + 9] = "100"; }, -1,
                "Error in the 'alldata' file: bed cell of a grid point = 100 is outside 0 .. 48\n"},
        BadFile{"top_layer", "", "", true,
                [](Values& f) { f.v[f.GridPoints() + 3 * 10 + 10] = "3"; }, -1,
                "Error in the 'alldata' file: top layer of a bed cell = 3 is outside 0 .. 2\n"},
        BadFile{"multilayer_line", "", "", true, [](Values& f) { f.v.resize(f.GridPoints() + 4); }, -99,
                "Error reading 'alldata' file with more than two layers. The file must be made with version 353 "
                "or later\n\n"},
        BadFile{"plane5_point", "F 404 1 0.1\n", "F 404 1 0.1\n", false, [](Values& f) { f.v[f.v.size() - 3] = "9"; }, -1,
                "Error in the 'alldata' file: i of a plane-5 line = 9 is outside 0 .. 5\n"}));

}  // namespace
