// The defaults of every parameter of F 1 to F 299: after an empty "control" each holds the
// value the data-set tables give, and the defaults are assigned at every reading, whatever
// an earlier reading left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/batch.h"
#include "control/f001_299_read.h"
#include "control/kread.h"
#include "control/params.h"
#include "model/runstate.h"

namespace {

// One row of the defaults table. The macros D and Z fill it as an aggregate, so the order of the
// data members (name, get, value, reset) has to match the order inside their braces. The member
// function takes no part in that initialisation.
struct Expected {
  const char* name;
  // Calls the getter afresh, so the same row gives the present value of the parameter at whatever
  // moment it is asked, before or after a second assignment of the defaults.
  double actual() const { return get(); }
  // A plain function pointer is enough because the lambdas in D and Z capture nothing: they name a
  // global parameter directly in their body.
  double (*get)();
  // The expected value as a double, whatever the type of the parameter. Letters are compared by
  // character code and integers of this size convert exactly, so a single comparison serves them
  // all.
  double value;
  bool reset;  // false: no default; the value holds 0 from the program start only
};

// The # turns the argument into text, so a mismatch is reported under the name as written here:
// D(F237Discharge[3], -1) reports "F237Discharge[3]". The casts let one macro take letters,
// integers and floating point numbers.
#define D(var, v) {#var, [] { return static_cast<double>(var); }, static_cast<double>(v), true}
// For a parameter that the defaults do not assign. The expected 0 holds only in a process that has
// read nothing into it, because namespace-scope variables start at zero; after a reading the row
// has to be left out.
#define Z(var) {#var, [] { return static_cast<double>(var); }, 0.0, false}

const std::vector<Expected> kDefaults = {
    D(DebugLetter, 'N'), D(F3_1, 1e-6), D(F4_1, 0.5), D(F4_2, 50), D(F4_3, 0.01), D(F5_1, 1),
    D(F6_1, 0.015), D(F6_2, 1.5), D(F6_3, 0.3), D(F182Option, 0), D(F7CorrectFlag, 0), D(F7PFlag, 0),
    D(F8_1, 0.1), D(F9_1, 1), D(SedimentFormula, 'R'), D(SedimentDensity, 2.65), D(CriticalShields, -0.047),
    D(F12_1, 1), D(F13_1, 0), D(F14_1, 0), D(F15_1, 0), D(Roughness, -2), D(TimeStep, 1e-20), D(F18_1, 0),
    D(F19_1, 0), D(F20_1, 1), D(RhieChowRelax, 1), D(F22_1, 0.35), D(F22_2, 2), D(F23_1, 0), D(F23_2, 0),
    D(TurbulenceModel, 0), D(F25_3, 0.5), D(F25_4, 0.8), D(F25_5, 5), D(SolidFraction, 0.5), D(F27_1, 0),
    D(F28_1, 1), D(F28_2, 2), D(F28_3, 0), D(F28_4, 1), D(F30_1, 0), D(F30_2, 0), D(F30_3, 0), D(F30_4, 0),
    D(F30_5, 0), D(F30_6, 0), D(F31_1, 0.8), D(F31_2, 0.8), D(F32_1, 0), D(NoInnerIter, 1), D(ArtEddyVisc, 0),
    D(F35_1, 0.5), D(FreeSurfaceOption, 0), D(FlagTSC, 0), D(F38_1, 1e12), D(F39_1, 1), D(F40_1, 0),
    Z(F41_1), D(LevelPlaneMode, 0), Z(F42_1), D(F47_1, 0.05), D(F47_2, 1e10), D(ResultFormat, 0),
    D(NoConstituents, 0), D(Coriolis, 0), D(CoriolisOn, 0), D(Wind[0], 0), D(Wind[1], 0), D(Wind[2], 0),
    D(PrintInterval, 100), D(F53_2, 100), D(F53_3, 1), D(TimeoInterval, 1), D(F54_1, 0.002), D(F56_1, 0),
    D(F56_2, 1), D(F58_1, 1), D(F58_2, 0), D(F58_3, 0), D(F58_4, 1), D(F58_5, 0.02), D(F58_6, 2), D(F58_7, 2),
    D(F58_8, 0), D(F58_9, 1), D(F58_10, 0), D(F60_1, 0), D(F60_2, 0), D(NeighbourWeight, 0), D(F62_1, 0),
    D(F63_1, 0), D(GridAlgorithm, 11), D(F64Flag, 0), D(MaxCeller, 50000), D(MaxFlater, 80000),
    D(MaxPoints, 50000), D(F65Limit4, 10000), D(F65Limit5, 1000), D(F66Value, 0), D(F67Option, 0),
    D(Hydrostatic, 0), D(F69_1, 0), D(F69Option2, 0), D(F69_3, 0), D(F69Option4, 0), D(F69_5, 0), D(F69_6, 0),
    D(F69_7, 0), D(F70Option, 0), D(TurbDensFlag, 0), D(MinGamma, 0.001), D(F73Option, 0), D(F74_1, 0),
    Z(F75_1), D(BuoyancyOn, 0), D(F76Value1, 1), D(F76Value2, 1), D(F76_3, 0), D(F77Value1, 1),
    D(F77Value2, 1), D(F78Option, 0), D(F78Value, 0.6), D(F79_1, 0), D(NoSizes, 1), D(F80_2, 0), D(F81_1, 200),
    D(F82_1, -0.5), D(F82_2, 10), D(F82_3, -1.5), D(F82_4, 3.33), D(F82Value5, 1e-6), D(F83_1, 0.053),
    D(F83_2, 2.1), D(F83_3, 0.3), D(F83_4, 1.5), D(F84Option, 0), D(F85_1, 0), D(F86Value, 0.001),
    D(F87Value, 0.6), D(MaxGamma, 1000), D(F89_1, 0.5), D(BedroughFlag, 0), D(iPres, 0), D(jPres, 0),
    D(F92Option, 0), D(F93_1, 1), D(F93Given, 0), D(F94Value1, -0.001), D(F94Value2, 0.01), D(F95_1, 0.5),
    D(F95_2, 0.2), D(F96_1, 0), D(F98_1, 0), D(F99_1, 1),
    // F 100 to F 199
    D(F101Options[0], 0), D(F101Options[1], 0), D(F101Options[2], 0), D(F101Options[3], 0),
    D(F101Options[4], 0), D(F102_1, 0), D(F103_1, 0), D(F104_1, 0), D(SurfaceInterval, 10),
    D(LayerThickness, -1), D(F109Value1, 1.23), D(F109Value2, 0.78), D(F109Value3, 0.2), D(F110_1, 2),
    D(F110_2, 0.01), D(F111Option, 0), D(F112_1, 0), D(F113Option, 0), D(F113OptionRead, 0), D(F114Option, 0),
    D(F115Option, 0), D(F116_1, 0), D(F120_1, 0), D(F121_1, 0), Z(F125_1), D(F126Option, 0), D(F128Option, 0),
    D(F129_1, 0), D(F130_1, 0), D(F130_2, 0), D(F130_3, 0), D(F130_4, 0), D(CohesiveShear[1], 0),
    D(CohesiveShear[20], 0), D(F132Value, 0), D(NoLayers, 2), D(F135Option, 0), D(F136_1, 0),
    D(F137Option, 0), D(F138_1, 1e-20), D(F139_1, 1), D(F139_2, 1), D(F140_1, 0), D(F141_1, 100),
    D(F143Option, 0), D(F144Option, 0), D(F144Value, 0), D(F147_1, 20), D(F147Option2, 2), D(F147_3, 2),
    D(F147_4, 0.2), D(F147_5, 1), D(F147_6, 1), D(F148_1, -0.1), D(F149_1, 1), D(F149_2, 1),
    D(NoGridLevels, 0), D(F153Option, 1), D(F154_1, 0), D(F154_2, 0), D(PauseFlag.load(), 0), D(F157_1, 0),
    D(F159Option1, 1), D(F159Option2, 0), D(F159_3, 0), D(F159_4, 1), D(F159Option5, 0),
    D(F159Option2Read, 0), D(F159Option5Read, 0), D(F160_1, 0), D(F162_1, 0), D(F163_1, 0), D(F164_1, 0),
    D(F165_1, 0), D(F166_1, 0), D(MultigridOption, 0), D(MultigridOptionRead, 0), D(F169_1, 0), D(F169_2, 0),
    D(F170Option, 0), D(F171Option, 0), D(F172_1, 0), D(F172_2, 2), D(F172_3, 2.3333333333333335),
    D(F174Option1, 0), D(F174Option3, 0), D(F174_3, 0.1), D(F175_1, 0.1), D(F176_1, 0), D(F176_2, 0),
    D(F177_1, 0), D(F178_1, 0), D(F179_1, 1), D(F179_2, 0), D(F180_1, 0), D(F181Option, 0), D(F183Option, 0),
    D(F184Option, 0), D(F185_1, 0), D(F185_2, 0.43), D(F186Option, 0), D(F187_1, 0), D(F188_1, 0),
    D(F189Option, 0), Z(F189_2), D(F191_1, 1e-5), D(F192Value, 1), D(F193_1, 1e-8), D(F198_1, 0),
    // F 200 to F 299
    D(F200_1, 0), D(F200_2, 0.0001), D(F200_3, 0.0001), D(F200_4, 0.001), D(F200_5, 0.001),
    D(F201Option1, 1), D(F201Option2, 4), D(F201Option3, 1), D(F202Option, 0), Z(InflowRoughness),
    D(F203_1, 0), D(F204_1, 0), D(F205_1, 0), D(F205_2, 2), D(NoThreads, 0), D(F208Option, 0), D(F209_1, -1),
    D(F210_1, 0), D(F212Option, 0), D(F213_1, 0), Z(F213_2), D(F214_1, 0), Z(F214_2), Z(F214_3), Z(F214_4),
    Z(F214_5), D(F215_1, 0), Z(F215_2), D(F216_1, 0), Z(F216_2), D(F217_1, 0), Z(F217_2), Z(F217_3),
    D(F218_1, -10), D(cellno, 0), D(F219_1, 0), D(F221_1, 0), D(F222_1, 1), D(F223Option, 0),
    D(SurfaceUpdateResidual, 100), D(F225_1, 1), D(F225_2, 0), D(F226_1, 0), D(F229_1, 0), D(F230_1, 0),
    D(F231_1, 0), D(F232_1, 1), D(F232_2, 0), D(F232_3, 0), D(F233Option, 0), D(F234_1, 0), D(F235Option, 0),
    D(SlideOption, 0), Z(F236Value2), Z(SlideCohesion), D(SlideFriction, 0.8), D(F237Discharge[0], -1),
    D(F237Discharge[3], -1), D(F237Discharge[19], -1), D(F238Option, 0), D(F238_2, -20000), D(F239_1, 50),
    D(F239_2, 350), D(F241Option, 0), D(F242_1, 100), D(F244_1, 0.5), D(F244_2, 0.8), D(F245_2, 0),
    D(F245_3, 0), D(F246_1, 0), D(F246_2, 0), D(F246_3, 0), D(F246_4, 100), D(ElasticModulus, 6.5e7),
    D(PoissonRatio, 0.4), D(ElasticModulus2, 6.5e7), D(LameLambda, 0), D(F248_1, 0), D(F249_1, 0),
    D(F250_1, 0), D(F251_1, 0), D(F252_1, 0.9), D(F253_1, 0), D(F254_1, 0.5), D(BedChangeAlgorithm, 0),
    D(F256Value, 0.1), D(F257Option, 0), D(F258Option, 0), D(F259Option, 9), D(F260_1, 0), D(F261Option, 0),
    D(F261_2, 0.5), D(GroundwaterOption, 0), D(F262_2, 5.3e-6), D(F263Value[0], -1), D(F263Value[5], -1),
    D(F263Value[19], -1), D(SolidFractionModel, 0), D(F265_1, 0.5), D(F266_1, 0), D(F266_2, 0.65),
    D(F266_3, 0), D(F267_1, 0), D(F268_1, 0), D(F269_1, 1), D(F269_2, 1), Z(F270_2), D(F271Option, 0),
    D(F272_1, 0), D(F273_1, 0), D(F273_2, 1), D(F274Option, 0), D(F275_1, 1.44), D(F275_2, 1.92), D(F276_1, 1),
    D(F277Option, 0), D(F278_1, 0), D(F279_1, 0), D(F280Option, 0), D(F281_1, 0), D(F281_2, 1), D(F282_1, 0),
    D(F283_1, 0), D(F284_1, 0), D(F285Option, 0), D(F285_2, 0), D(F287Option, 0), D(F287_2, 0.5),
    D(F287_3, 2), D(F289Option1, 0), D(F289Option2, 0), D(F289_3, 0), D(F289Option4, 0), D(F290_1, 0),
    D(F290_2, 0), D(F291_1, 0), D(F291_2, 0), D(F291_3, 0), Z(F292_1), Z(F292Value), D(F293_1, 0),
    D(F294_1, 0), D(F295_1, 1), D(F296_1, 0), D(F297_1, 3), D(F298_1, 0), D(F298_2, 1e20), D(F298_3, 1e20),
    D(F299_1, 0),
};

#undef D
#undef Z

// Writes every mismatch to stderr; the exit code is the number of mismatches (at most 99).
int CountMismatches(bool include_unset) {
  int bad = 0;
  for (const Expected& e : kDefaults) {
    // Skips the rows made by Z when the caller has already read values into those parameters. In
    // the second test F41_1 holds 3 at this point, which is right but differs from the 0 in the
    // table.
    if (!e.reset && !include_unset) continue;
    // No tolerance is wanted, since a default is assigned and not computed by a long formula. A
    // NaN compares unequal to everything and is therefore counted too.
    if (e.actual() != e.value) {
      // 17 significant digits tell any two doubles apart, so two values that differ in the last
      // bit do not print alike. The text goes to stderr, which is unbuffered, and so survives the
      // _exit that follows in the child.
      std::fprintf(stderr, "%s is %.17g, expected %.17g\n", e.name, e.actual(), e.value);
      ++bad;
    }
  }
  // An exit status keeps 8 bits, so 256 mismatches would look like 0 and pass. The cap of 99 also
  // keeps the count apart from 100 and 101 in the second test, 120 for a "control" that cannot be
  // opened and 121 for a failed chdir.
  return bad > 99 ? 99 : bad;
}

// An empty "control" read by the whole reader leaves every parameter at its default and the
// parameters without a default at 0.
TEST(FDefaults, EmptyControl) {
  // The directory and its file are made in the parent; EXPECT_EXIT then runs the reading in a
  // child process. The parameters set there and the changed working directory vanish with the
  // child, so other tests start from untouched globals.
  std::string dir = MakeTempCase("f001-empty");
  WriteFile(dir + "/control", "");
  EXPECT_EXIT(
      {
        if (chdir(dir.c_str()) != 0) _exit(121);
        kread();
        _exit(CountMismatches(true));
      },
      ::testing::ExitedWithCode(0), "");
  // Checked in the parent, whose working directory has not changed, hence the full path. The
  // residual file is created when F 293 is read, so an empty "control" must not leave one behind.
  EXPECT_FALSE(FileExists(dir + "/vostel"));
}

// Reading again starts from the defaults, whatever the first reading set; the parameters
// without a default keep what was read.
TEST(FDefaults, AssignedAtEveryReading) {
  std::string dir = MakeTempCase("f001-again");
  // The values are chosen to differ from the defaults, for example F 16 gives 0.5 against -2, F 33
  // gives 2 and 7 against 1e-20 and 1, and F 297 gives 2 against 3. Some data sets also change
  // parameters of others, such as F 270, which sets F56_1 and F56_2. F 41, F 75, F 270 and F 292
  // fill parameters without a default.
  WriteFile(dir + "/control",
            "F 1 D\nF 5 30\nF 7 BEG\nF 16 0.5\nF 33 2 7\nF 41 3\nF 51 1\nF 63 1\nF 64 5\nF 75 10\n"
            "F 79 3 20\nF 86 0.4\nF 93 2\nF 101 5 6 7 8\nF 113 3\nF 131 4 1.5\nF 156 3\nF 159 2 2 2 2 2\n"
            "F 168 2\nF 174 1 5 0.2\nF 206 1\nF 218 1 9\nF 237 4 10\nF 245 7 1 1\nF 247 1e6 0.1\n"
            "F 263 2 5\nF 270 3 4 5\nF 292 5 3\nF 297 2\n");
  // Exit code 100 guards the test itself: if the first reading stored nothing, the defaults would
  // still be in place and the count below would pass without proving anything. F 41 shows both
  // behaviours at once: LevelPlaneMode goes from 41 back to 0, while F41_1 keeps its 3. Code 101
  // reports that a value without a default was lost, and lower codes are the number of mismatches.
  EXPECT_EXIT(
      {
        if (chdir(dir.c_str()) != 0) _exit(121);
        ReadControlRows();
        if (F41_1 != 3.0 || LevelPlaneMode != 41 || F237Discharge[4] != 10.0 || PauseFlag != 3) _exit(100);
        ApplyControlDefaults();
        if (F41_1 != 3.0 || F292Value != 3.0) _exit(101);  // no default: kept
        _exit(CountMismatches(false));
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
