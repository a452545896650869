// The output dispatcher: which files each switch writes, the dispatcher's own files, and
// outputs this build does not have.
#include "model/arrays.h"
#include "output/output.h"
#include "output_fixture.h"
#include "solver/active_range.h"

namespace {

class Dispatcher : public OutputCase {
 protected:
  static void Switches(std::initializer_list<int> on) {
    for (int& f : OutputFlags) f = 0;
    for (int k : on) OutputFlags[k] = 1;
  }
  // Uniform flow U along i, every east-face flux 1000 U A (kg/s).
  static void UniformFlow(double U) {
    for (int c = 1; c <= NoCells; ++c) {
      Cxvel[c] = U;
      Cyvel[c] = Czvel[c] = 0.0;
    }
    for (int c = 1; c <= NoCells; ++c) Fflux[Csurfe[c]] = 1000.0 * U * Fareas[Csurfe[c]];
  }
};

TEST_F(Dispatcher, OwnFilesOfAChannel) {
  ChannelCase c;
  c.nx = 8;
  c.ny = 6;
  c.nz = 2;
  LoadChannel(c);
  G24Count = 0;
  SetActiveRange();
  ASSERT_EQ(LastCell - FirstCell + 1, NoCells);
  UniformFlow(0.5);
  Switches({0, 1, 5, 6, 7, 8, 9, 11, 12, 14});
  WriteOutputFiles();
  EXPECT_EQ(GetStatusText(), "have written output files  ");
  for (const char* n : {"result.end", "bedres.t", "ParaView3U.vtk", "pav2_00000.vtk", "ParaView2_n1.vtk",
                        "NagelPkt.dat", "beddata.sim", "pendax", "habitat", "boogie.spe"})
    EXPECT_TRUE(FileExists(n)) << n;
  EXPECT_EQ(CountLines(ReadFile("NagelPkt.dat"), ""), 96);
  EXPECT_EQ(CountLines(ReadFile("beddata.sim"), ""), 48);
  // One midpoint per outer edge of the bed: 2 x (8 + 6).
  const std::string outline = ReadFile("pendax");
  EXPECT_EQ(CountLines(outline, ""), 28);
  EXPECT_EQ(CountLines(outline, "1.000000 0.000000"), 1);  // south edge of the first column
  // 3 m3/s through the middle section: 6 columns of 1 m x 1 m at 0.5 m/s.
  EXPECT_EQ(ReadFile("boogie.spe"), "Discharge (l/s): flux: 3000.000000, velocity*area: 3000.000000\n");
  // Uniform depth and speed: all 96 m2 in the top class of both.
  const std::string habitat = ReadFile("habitat");
  EXPECT_EQ(habitat.rfind("Depth (m), area (m2), velocity (m/s), area(m2)\n0.050000 0.000000 0.025000 0.000000\n", 0),
            0u);
  EXPECT_NE(habitat.find("\n1.000000 96.000000 0.500000 96.000000\n"), std::string::npos);
}

TEST_F(Dispatcher, OutputsOfThisBuildGoOnWithoutTheOthers) {
  ChannelCase c;
  LoadChannel(c, "F 48 8\nF 329 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 1\n");
  WriteOutputFiles();
  WriteOutputFiles();
  EXPECT_EQ(GetStatusText(), "have written output files  ");
  EXPECT_TRUE(FileExists("result.end"));
  EXPECT_TRUE(FileExists("bedres.t"));
  const std::string log = Log();
  // F 48 8 writes both Tecplot files.
  EXPECT_TRUE(FileExists("tecplot2.dat"));
  EXPECT_TRUE(FileExists("tecplfe.dat"));
  EXPECT_EQ(log.find("Tecplot"), std::string::npos) << log;
  EXPECT_TRUE(FileExists("fracres.new"));
}

TEST_F(Dispatcher, ResultOnlyWithoutBedRestartSwitch) {
  ChannelCase c;
  LoadChannel(c, "F 329 1 0\n");
  WriteOutputFiles();
  EXPECT_TRUE(FileExists("result.end"));
  EXPECT_FALSE(FileExists("bedres.t"));
}

// The profile runs along the middle grid line of the slide block: with block 1 marked as
// that block, each time appends one line per column (x of the column centre, water level).
TEST_F(Dispatcher, AppendedProfileHasOneHeader) {
  ChannelCase c;
  c.nx = 3;
  c.depth = 1.5;
  LoadChannel(c);
  BlockTable[1].special = 1;
  Switches({});
  OutputFlags[14] = 3;
  for (int k = 0; k < 3; ++k) {
    stimet = 10.0 * k;
    WriteOutputFiles();
  }
  BlockTable[1].special = 0;
  const std::string text = ReadFile("boogie.spe");
  EXPECT_EQ(CountLines(text, "X, Zsurf, Zthixo, Zgroundwater"), 1);
  EXPECT_EQ(CountLines(text, "Time: "), 3);
  EXPECT_NE(text.find("Time: 20.000000 seconds\n1.000000 1.500000 "), std::string::npos) << text;
  // Columns 2 m long: centres at 1, 3 and 5 m, three lines per time.
  EXPECT_EQ(CountLines(text, "1.000000 1.500000 "), 3);
  EXPECT_EQ(CountLines(text, "3.000000 1.500000 "), 3);
  EXPECT_EQ(CountLines(text, "5.000000 1.500000 "), 3);
}

TEST_F(Dispatcher, CellTableIsNumberedWithP10) {
  ChannelCase c;
  LoadChannel(c, "P 10 1\nF 329 0 0 0 0 0 0 0 0 1\n");
  WriteOutputFiles();
  WriteOutputFiles();
  EXPECT_TRUE(FileExists("nagel_00000.dat"));
  EXPECT_TRUE(FileExists("nagel_00001.dat"));
  EXPECT_FALSE(FileExists("NagelPkt.dat"));
  EXPECT_FALSE(FileExists("result.0000"));
}

}  // namespace
