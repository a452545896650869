// Sediment runs of a small channel started from its converged flow ("F 2 URSX"): what the log
// and the files show, the time of every step, the mass that enters, and the refusals of the
// run's set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "morphology/morphology_fixture.h"
#include "common/uneven_beds.h"

using namespace morphology_test;

namespace {

constexpr const char* kRun = "F 37 2\nF 33 10 20\nF 255 2\n";

// A file of the run's end that cannot be written (a directory holds its name) ends the run
// with -3 and the name in the log, never with 0: the restart files of the next run are lost.
TEST(SedimentRun, EndFilesThatCannotBeWrittenEndTheRunWithMinus3) {
  struct Held {
    const char* name;
    const char* message;
  } cases[] = {
      {"con2res.new", "Could not write con2res file \ncannot open file 'con2res.new' \n"},
      {"bedres.t", "'bedres.t'"},
      {"result.end", "'result.end'"},
  };
  for (const Held& h : cases) {
    const std::string dir = SedimentCase(std::string(kRun) + "K 1 3\n");
    ASSERT_EQ(system(("mkdir '" + dir + "/" + h.name + "'").c_str()), 0);
    EXPECT_EQ(RunBatch(dir), ExitStatus(-3)) << h.name << "\n" << Tail(dir + "/boogie", 1500);
    EXPECT_NE(ReadFile(dir + "/boogie").find(h.message), std::string::npos) << h.name << "\n" << Tail(dir + "/boogie", 800);
  }
}

TEST(SedimentRun, ChannelRunLogsItsHeaderTimeAndConcentrationFile) {
  const std::string dir = SedimentCase(std::string(kRun) + "K 1 3\nF 1 J\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 3000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("\n ***** In morphology_tsc **********\n"), std::string::npos);
  EXPECT_NE(log.find("FlagTSC = 2, Hydrostatic = 0, NoBlocks = 1, iterGlobalMax = 3\n"), std::string::npos);
  EXPECT_NE(log.find("Time: 30.000000 seconds\n"), std::string::npos) << Tail(dir + "/boogie", 1500);
  EXPECT_NE(log.find("Have written con2res file \n"), std::string::npos);
  const std::string con2res = ReadFile(dir + "/con2res.new");
  EXPECT_EQ(con2res.rfind("64 1\n", 0), 0u) << con2res.substr(0, 40);
  // The bed picks up sediment: the water holds some after the run, and the sediment that
  // left the bed is what is in the water plus what flowed out.
  const std::vector<std::vector<double>> rows = TableRows(log, 1);
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<double>& row = rows.back();
  EXPECT_GT(row[2], 0.0);
  EXPECT_NEAR(-row[4], row[1] + row[2], 1e-4 * (row[1] + row[2]));
}

// F 532 4 1 16: the time step grows from 1 s to 16 s over four steps.
TEST(SedimentRun, TimeStepGrowsGeometrically) {
  const std::string dir = SedimentCase(std::string(kRun) + "K 1 6\nF 532 4 1 16\nF 1 J\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 3000);
  const std::string log = ReadFile(dir + "/boogie");
  const std::vector<double> times = ValuesAfter(log, "\nTime: ");
  // One line per step (each of the first nine steps prints its table), then the end line.
  const std::vector<double> expected = {1, 3, 7, 15, 31, 47, 47};
  ASSERT_EQ(times.size(), expected.size()) << log;
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(times[k], expected[k], 1e-9) << "line " << k;
  EXPECT_NE(log.find("Time: 47.000000 seconds\n"), std::string::npos);
}

// F 454 3: the flow is computed at steps 1, 3, 6 and 9 only; the time advances every step.
TEST(SedimentRun, FlowEveryThirdStepTimeEveryStep) {
  const std::string dir = SedimentCase(std::string(kRun) + "K 1 9\nF 454 3\nF 1 J\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 3000);
  const std::string log = ReadFile(dir + "/boogie");
  const size_t start = log.find("***** In morphology_tsc");
  ASSERT_NE(start, std::string::npos);
  const std::vector<double> flow = ValuesAfter(log.substr(start), "\nIter: ");
  EXPECT_EQ(flow, (std::vector<double>{1, 3, 6, 9})) << log.substr(start);
  const std::vector<double> times = ValuesAfter(log, "\nTime: ");
  ASSERT_EQ(times.size(), 10u);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(times[k], 10.0 * (k + 1), 1e-9);
  EXPECT_NE(log.find("Time: 90.000000 seconds\n"), std::string::npos);
}

// K 1 0: no step, and still the end summary and the end outputs.
TEST(SedimentRun, NoStepStillEnds) {
  const std::string dir = SedimentCase("F 37 2\nF 33 10 20\nF 255 2\nK 1 0\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 3000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_EQ(Count(log, "\nIter: "), 0u);
  EXPECT_NE(log.find("Time: 0.000000 seconds\n"), std::string::npos);
  EXPECT_NE(log.find("Have written con2res file \n"), std::string::npos);
  EXPECT_TRUE(FileExists(dir + "/result.end"));
}

// Constant inflow concentration C in group 1 (M 1 1 C): the run's inflow is Q 1000 C 2.65
// per second of the run.
TEST(SedimentRun, InflowMassOfAConstantConcentration) {
  const double Q = 0.2, C = 0.0004, dt = 10.0;
  const int steps = 3;
  const std::string dir = SedimentCase(std::string(kRun) + "K 1 3\nM 1 1 0.0004\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 3000);
  const std::vector<double> inflow = ValuesAfter(ReadFile(dir + "/boogie"), "Continuity: Bedchange ");
  ASSERT_FALSE(inflow.empty());
  const std::string log = ReadFile(dir + "/boogie");
  const size_t at = log.rfind("Continuity: Bedchange ");
  double bed = 0.0, in = 0.0;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "Continuity: Bedchange %lf kg, Inflow %lf kg", &bed, &in), 2);
  EXPECT_NEAR(in, Q * 1000.0 * C * 2.65 * steps * dt, 1e-5 * in);
}

// An "inspace" with a single T record takes the polynomial of that record.
TEST(SedimentRun, InspaceWithOneTimeUsesItsRecord) {
  const Files inspace = {{"inspace", "A 1\nT 0\nC 1 0.0005 0 0 0 0 0 0 0 0 0\n"}};
  const std::string dir = SedimentCase(std::string(kRun) + "K 1 2\nF 294 1\n", "URSX", inspace);
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 3000);
  const std::string log = ReadFile(dir + "/boogie");
  double bed = 0.0, in = 0.0;
  ASSERT_EQ(std::sscanf(log.c_str() + log.rfind("Continuity: Bedchange "), "Continuity: Bedchange %lf kg, Inflow %lf kg",
                        &bed, &in), 2);
  EXPECT_NEAR(in, 0.2 * 1000.0 * 0.0005 * 2.65 * 20.0, 1e-5 * in);
}

// F 256 0.1 with nothing solved (F 4 0): a start concentration of 0.2 is reported and set to
// 0.1; 0.14 stays.
TEST(SedimentRun, HighConcentrationIsReportedAndLimited) {
  std::vector<double> conc(64, 0.0);
  conc[0] = 0.2;
  conc[1] = 0.14;
  const std::string dir =
      SedimentCase(std::string(kRun) + "K 1 1\nF 256 0.1\nF 4 0.6 0\n", "UROSX", {{"con2res", Con2res(conc)}});
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 3000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_EQ(Count(log, "Warning for instability in TSC method: high sediment conc("), 1u);
  EXPECT_NE(log.find("Warning for instability in TSC method: high sediment conc(1,1)=0.200000"), std::string::npos);
  double total1, c1, total2, c2;
  const std::string out = ReadFile(dir + "/con2res.new");
  ASSERT_EQ(std::sscanf(out.c_str(), "%*d %*d %lf %lf %lf %lf", &total1, &c1, &total2, &c2), 4);
  EXPECT_DOUBLE_EQ(c1, 0.1);
  EXPECT_DOUBLE_EQ(c2, 0.14);
}

// F 369 1: a concentration outside 0..1 halts the computation; without a window the run ends.
TEST(SedimentRun, ConcentrationOutsideZeroToOneHaltsTheBatchRun) {
  std::vector<double> conc(64, 0.0);
  conc[5] = 1.5;
  const std::string dir = SedimentCase(std::string(kRun) + "K 1 2\nF 256 10\nF 4 0.6 0\nF 369 1\n", "UROSX",
                                       {{"con2res", Con2res(conc)}});
  EXPECT_EQ(RunBatch(dir), ExitStatus(-1));
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Bug found in sediment concentration, size 1, Cell 6, Iter = 1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Concentration = 1.500000, shear = "), std::string::npos);
}

struct ExitCase {
  const char* name;
  std::string extra;
  Files files;
  std::string letters;
  int code;
  const char* first_line;
};

void PrintTo(const ExitCase& e, std::ostream* os) { *os << e.name; }

class SedimentExits : public ::testing::TestWithParam<ExitCase> {};

TEST_P(SedimentExits, EndWithTheirCodeAndMessage) {
  const ExitCase& e = GetParam();
  const std::string dir = SedimentCase("K 1 2\nF 255 2\n" + e.extra, e.letters, e.files);
  EXPECT_EQ(RunBatch(dir), ExitStatus(e.code)) << Tail(dir + "/boogie", 1500);
  EXPECT_NE(ReadFile(dir + "/boogie").find(e.first_line), std::string::npos) << Tail(dir + "/boogie", 1500);
}

std::string TwoLayerFracres(double t1, double t0) {
  std::string out;
  char line[120];
  for (int i = 2; i <= 9; ++i)
    for (int j = 2; j <= 3; ++j) {
      std::snprintf(line, sizeof line, "%d %d %f 1.0 %f 1.0\n", i, j, t1, t0);
      out += line;
    }
  return out;
}

std::string FiftySizes() {
  std::string out = "T channel\nG 1 10 4 6 50\nF 2 UOSX\nF 70 1\nW 1 50\nK 1 2\nF 255 2\nF 37 2\nF 33 10 20\n";
  for (int s = 1; s <= 50; ++s) out += "S " + std::to_string(s) + " " + std::to_string(0.001 - s * 1e-5) + " 0.03\n";
  return out;
}

std::string FiftySizeFracres() {
  std::string out;
  for (int i = 2; i <= 9; ++i)
    for (int j = 2; j <= 3; ++j) {
      out += std::to_string(i) + " " + std::to_string(j) + " 0.1";
      for (int s = 0; s < 50; ++s) out += " 0.02";
      out += " 0.2";
      for (int s = 0; s < 50; ++s) out += " 0.02";
      out += "\n";
    }
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Setup, SedimentExits,
    ::testing::Values(
        ExitCase{"no_time_step", "F 37 2\n", {}, "URSX", -7,
                 "Error in control file. To do a transient sediment computation you have\n"},
        ExitCase{"no_f37", "F 33 10 20\n", {}, "URSX", -9,
                 "In KORVU 2 you have to specify a value on the F 37 data set \n"},
        ExitCase{"f277_without_f453", "F 37 2\nF 33 10 20\nF 277 2\n", {}, "URSX", -5,
                 "Error in control file: If you use F 277 2, you also have to use F 453 with an integer above zero\n"
                 "F 277, F 453: read 2 0, rule broken: F 277 2 only with F 453 above 0\n"},
        ExitCase{"solid_fraction_zero", "F 37 2\nF 33 10 20\nF 26 0\n", {}, "URSX", 1, "F 26"},
        ExitCase{"inspace_above_one", "F 37 2\nF 33 10 20\n", {{"inspace", "A 1\nB 1 2.0 0 0 0 0 0 0 0 0 0\n"}},
                 "URSX", -1, "Probable error in inspace file. Concentration for size 1 is 2\n"},
        ExitCase{"restart_stack_thinner", "F 37 2\nF 33 10 20\nF 41 1.3\nF 68 2\n",
                 {{"fracres", TwoLayerFracres(0.05, 0.95)}}, "UOSX", -8,
                 "\nError for cell no. 1, i = 2, j = 2: The sediment thickness computed\n"},
        // A restart stack whose active layer is negative is refused at the start.
        ExitCase{"restart_layer_negative", "F 37 2\nF 33 10 20\nF 68 2\n",
                 {{"fracres", TwoLayerFracres(-0.05, 1.05)}}, "UOSX", -44,
                 "Error, startup, negative bed layer at i,j=2 2\n"},
        // Damaged numbers that still convert: each refused with its file, line and value
        // rather than reported as a stack far off the grid, a run on a concentration of 1e308
        // (limited by the loop and ended 0), or sizes that an empty file never gave.
        ExitCase{"restart_layer_thickness_1e308", "F 37 2\nF 33 10 20\nF 68 2\n",
                 {{"fracres", "2 2 1e308 1.0 0.950000 1.0\n" + TwoLayerFracres(0.05, 0.95).substr(30)}}, "UOSX", -1,
                 "Error in file fracres, line 1: the thickness 1e308 of layer 1 of grid point (2, 2) is above 100000 m\n"},
        ExitCase{"restart_concentration_1e308", "F 37 2\nF 33 10 20\n",
                 {{"con2res", [] {
                    std::vector<double> conc(64, 0.0);
                    conc[5] = 1e308;
                    return Con2res(conc);
                  }()}},
                 "UOSX", -1,
                 "Error in file con2res, line 7: the concentration 1.000000e+308 of cell 6 (value 1 of its line) lies "
                 "outside -1 .. 1\n"},
        ExitCase{"restart_bedres_empty", "F 37 2\nF 33 10 20\n", {{"bedres", ""}}, "URSX", -3,
                 "Error in file bedres: the file is empty (no title line, no size line)\n"},
        // A flow that diverges inside the sediment loop ends the run as a diverged computation.
        ExitCase{"flow_diverges", "F 37 2\nF 33 10 20\nF 301 1e-20\n", {}, "URSX", -1,
                 "Written from morphology due to ErrorBreak 1 in a WaterSolve function\n"},
        ExitCase{"outconc_not_created", "F 37 2\nF 33 10 20\nF 464 1\n", {{"outconc/x", "directory"}}, "URSX", -1,
                 "Error in opening outconc file\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The log names the formula that computes the bed concentrations (F 10), in task I and in the
// sediment loop, and names on a line of its own each option that the chosen bed-level update
// never applies.
TEST(SedimentRun, LogNamesWhatIsComputed) {
  struct Case {
    const char* extra;
    const char* letters;
    const char* present;
    const char* absent;
  };
  for (const Case& c :
       {Case{"F 10 M\nF 37 2\nF 33 10 20\n", "URIX", "Using Mayer-Peter-Mueller's bedload formula\n", "van Rijn"},
        Case{"F 37 2\nF 33 10 20\n", "URIX", "Using van Rijns reference concentration\n", "Mayer-Peter"},
        Case{"F 10 M\nF 37 2\nF 33 10 20\nK 1 1\n", "URSX", "Using Mayer-Peter-Mueller's bedload formula\n\n",
             "Using van Rijns suspended load formula"},
        Case{"F 37 2\nF 33 10 20\nK 1 1\nF 255 2\nF 266 1 0.65 0\n", "URSX",
             "data sets\nWarning: F 266 (bank failure) has no effect with F 255 2\n", "no effect with F 255 0"},
        Case{"F 37 2\nF 33 10 20\nK 1 1\nF 266 1 0.65 0\nF 144 3 1.0\n", "URSX", "Time: 10.000000 seconds", "has no effect"},
        // The log is UTF-8: the u umlaut of Mueller is its two bytes, never the single byte 0xFC.
        Case{"F 84 5\nF 37 2\nF 33 10 20\nK 1 1\n", "URSX",
             "Using Mayer-Peter and M\xC3\xBCllers sediment transport formula\n\n", "\xFC"}}) {
    const std::string dir = SedimentCase(c.extra, c.letters);
    EXPECT_EQ(RunBatch(dir), 0) << c.extra << Tail(dir + "/boogie", 1500);
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find(c.present), std::string::npos) << c.extra << Tail(dir + "/boogie", 2500);
    EXPECT_EQ(log.find(c.absent), std::string::npos) << c.extra;
  }
}

// 50 sizes (given by a fraction restart: the N data sets stop at 49) are one too many.
TEST(SedimentRun, FiftySizesAreRefused) {
  const std::string dir = CaseWith(FiftySizes(), {{"unstruc", SmallChannelFlow().at("unstruc")}, {"fracres", FiftySizeFracres()}});
  EXPECT_EQ(RunBatch(dir), 1) << Tail(dir + "/boogie", 1500);
  EXPECT_TRUE(EndsWith(ReadFile(dir + "/boogie"), "Error- Increase nsm in utsc and recompile\n"));
}

// Within a tenth of the summed thickness the restart stack is kept as it is.
TEST(SedimentRun, RestartStackCloseToTheGridRuns) {
  const std::string dir = SedimentCase("K 1 1\nF 255 2\nF 37 2\nF 33 10 20\nF 41 1.05\nF 68 2\n", "UOSX",
                                       {{"fracres", TwoLayerFracres(0.05, 0.95)}});
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
}

}  // namespace

namespace {

// The example case cases/sediment_channel: its shipped flow restart fits its grid and control,
// and the sand fed at the inlet (M 1 1 0.00073) is 0.1 m3/s x 1000 x 0.00073 x 2.65 per second.
// The feed is the reach's transport capacity worked out by hand (make_case.sh): van Rijn's
// reference concentration at the reach's bed shear held over the bottom cell, the Rouse profile
// above it, over the logarithmic velocity profile. Fed so, the reach keeps its bed: once the
// suspension has filled (step 10), what settles or scours is a small share of the sand fed,
// and the outflow matches the inflow. A transport that drifts from the hand value, or an end
// of the reach that scours or fills on its own, shows here.
TEST(SedimentRun, ExampleCaseRuns) {
  const std::string src = std::string(KORVU_SOURCE_DIR) + "/cases/sediment_channel/";
  Files files;
  for (const char* name : {"control", "unstruc", "result", "bedres"}) files[name] = ReadFile(src + name);
  const std::string dir = CaseWith(files.at("control"), files, "example");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Time: 600.000000 seconds\n"), std::string::npos);
  EXPECT_NE(log.find("Continuity: Bedchange "), std::string::npos);
  EXPECT_NE(log.find(", Inflow 116.07 kg, "), std::string::npos) << Tail(dir + "/boogie", 600);
  EXPECT_NE(log.find("Have written con2res file \n"), std::string::npos);
  // Every row of the continuity table balances within 0.01 % of the sediment moved.
  const std::vector<std::vector<double>> rows = TableRows(log, 1);
  for (const std::vector<double>& r : rows) EXPECT_LT(std::fabs(r[7]), 0.01);
  // Tables at steps 1..10, 20, ..., 60: from step 10 to the end the bed takes up or gives
  // less than 1 % of the sand fed in that time, and as much leaves as enters, within 1 %.
  ASSERT_EQ(rows.size(), 15u);
  const std::vector<double>&filled = rows[9], &end = rows.back();
  const double fed = end[0] - filled[0], left = end[1] - filled[1], bed = end[4] - filled[4];
  EXPECT_NEAR(fed, 0.1 * 1000.0 * 0.00073 * 2.65 * 500.0, 1e-3);
  EXPECT_LT(std::fabs(bed), 0.01 * fed) << "bed change " << bed << " kg of " << fed << " kg fed";
  EXPECT_NEAR(left, fed, 0.01 * fed);
  // The volume of the bed change is the bed's mass change at 2.65 t/m3 and solid fraction 0.5,
  // of the same sign, at every table.
  int lines = 0;
  for (size_t at = log.find(". Continuity: Bedchange "); at != std::string::npos;
       at = log.find(". Continuity: Bedchange ", at + 1)) {
    double kg = 0.0, in = 0.0, out = 0.0, m3 = 0.0;
    ASSERT_EQ(std::sscanf(log.c_str() + at, ". Continuity: Bedchange %lf kg, Inflow %lf kg, Outflow %lf kg, Volume bed change %lf m3",
                          &kg, &in, &out, &m3),
              4);
    EXPECT_NEAR(m3 * 2650.0 * 0.5, kg, 0.005 * std::fabs(kg) + 1e-6) << log.substr(at, 160);
    ++lines;
  }
  EXPECT_GE(lines, 10);  // the F 1 J tables of the steps that are not quiet
}

// A sediment run whose flow diverges ends -1 with the solver's lines and a dump of the cell, and
// its last lines said only "Written from morphology due to ErrorBreak 1 in a WaterSolve function".
// Now a sentence after it names the time step, the cell and its column's depth, and how far the
// bed had moved. A reach of 8 x 5 points with a bank, two sands fed, steps of 120 s, and a
// divergence limit of the residual of 1 (F 301), which its flow passes in the first step.
TEST(SedimentRun, DivergedFlowIsNamedAtTheEnd) {
  const std::string koosurf = BankedReachKoosurf();
  const std::string lines = "T fed reach\nG 1 10 7 8 2\nF 314 1 1\nF 237 1 0.03\nF 237 2 0.03\nW 1 50\nF 70 1\n"
                            "S 1 0.0003 0.035\nS 2 0.0001 0.008\nN 0 1 0.5\nN 0 2 0.5\n";
  const std::string flow = CaseWith(lines + "M 1 1 0\nM 1 2 0\nK 1 20\nF 2 YWX\n", {{"koosurf", koosurf}}, "fed-flow");
  ASSERT_EQ(RunBatch(flow), 0) << Tail(flow + "/boogie", 2000);
  const std::string dir =
      CaseWith(lines + "M 1 1 0.0005\nM 1 2 0.0005\nF 37 2\nF 301 1\nF 33 120 20\nF 1 J\nK 1 30\nF 2 YRSX\n",
               {{"koosurf", koosurf}, {"result", ReadFile(flow + "/result.end")}}, "fed-run");
  EXPECT_EQ(RunBatch(dir), ExitStatus(-1));
  const std::string log = ReadFile(dir + "/boogie");
  ASSERT_NE(log.find("Solution diverged after "), std::string::npos) << Tail(dir + "/boogie", 2000);
  const std::string written = "Written from morphology due to ErrorBreak 1 in a WaterSolve function\n";
  const size_t at = log.rfind(written);
  ASSERT_NE(at, std::string::npos);
  const std::string next = log.substr(at + written.size(), log.find('\n', at + written.size()) - at - written.size());
  EXPECT_EQ(next.rfind("Error: the flow of the sediment run diverged in its time step 1 (", 0), 0u) << next;
  EXPECT_NE(next.find(" s, steps of 120 s with 20 inner iterations; largest residual "), std::string::npos) << next;
  EXPECT_NE(next.find(", whose corners stand "), std::string::npos) << next;
  EXPECT_NE(next.find("); the bed had moved by up to 0.0000 m from its start, 0.0000 m at that column. "),
            std::string::npos)
      << next;
  EXPECT_TRUE(EndsWith(next, "is kept by a shorter time step (F 33); a bed that fills its water column stops a run "
                             "this way too"))
      << next;
}

// The side-slope forms of F 78 (2 to 4, 21 to 29, 31 to 39) act in the layered bed of F 37 3
// alone: under F 37 1 and 2 the run is the run without them. It was, without a word; the log
// says so once, naming F 78 and F 37 and what to use, and the bed is the bed without F 78.
TEST(SedimentRun, SideSlopeFormsWithoutLayersAreNamedOnce) {
  const struct {
    const char* options;
    bool named;
  } cases[] = {
      {"F 37 2\nF 255 2\nF 78 2 0.6\n", true},  {"F 37 2\nF 255 2\nF 78 31 0.6\n", true},
      {"F 37 1\nF 255 2\nF 78 22 0.6\n", true}, {"F 37 3\nF 255 1\nF 78 2 0.6\n", false},
      {"F 37 2\nF 255 2\n", false},
  };
  std::string without;
  for (const auto& c : cases) {
    const std::string dir = SedimentCase(std::string(c.options) + "F 33 10 20\nK 1 2\n");
    EXPECT_EQ(RunBatch(dir), 0) << c.options << Tail(dir + "/boogie", 1500);
    const std::string log = ReadFile(dir + "/boogie");
    const std::string head = "Note: F 78 ";
    EXPECT_EQ(Count(log, head), c.named ? 1u : 0u) << c.options << log;
    if (c.named) {
      const size_t at = log.find(head);
      const std::string line = log.substr(at, log.find('\n', at) - at);
      EXPECT_NE(line.find("layered bed of F 37 3"), std::string::npos) << line;
      EXPECT_NE(line.find("use F 37 3 with F 78"), std::string::npos) << line;
    }
    if (std::string(c.options).rfind("F 37 2\nF 255 2\n", 0) == 0) {
      const std::string bed = ReadFile(dir + "/bedres.t");
      if (without.empty()) without = bed;
      EXPECT_EQ(bed, without) << c.options << ": the bed differs from the run without F 78";
    }
  }
}

}  // namespace
