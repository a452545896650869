// Every parameter of F 300 to F 534 after an empty "control": the defaults of the data sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/params.h"
#include "f300_534_support.h"

namespace {

// Checks which values the control reader leaves in the global parameters when the control text is
// empty. Two tables pair a global's address with its name and a number: one for globals the reader
// must reset, one for globals it must leave alone. The test fills both groups and the array
// parameters with marker values, runs the reader, then compares. The markers must be in place
// before the reading, or a default that was never assigned could pass because the global already
// held it. The globals are shared by the whole process, so the check for zero at program start
// also relies on nothing earlier having written them.
struct Default {
  // Spelling of the variable, made by the macros, so a failed check inside a loop tells which
  // parameter it was.
  const char* name;
  // Exactly one of i and d is set. Set and Get test i alone, so an entry with both null would end
  // in a null dereference of d.
  int* i;
  double* d;
  // Kept as double for int parameters too; the whole numbers used here, up to 1000000, are exact
  // in a double.
  double value;
};

// Taking &var as int* makes the compiler check the type: a double parameter listed with DI does
// not build. An int given for v must be a constant, since the braces refuse a narrowing conversion
// from an int variable.
#define DI(var, v) Default{#var, &var, nullptr, v}
#define DR(var, v) Default{#var, nullptr, &var, v}

// The defaults as the data sets define them.
const std::vector<Default>& Defaults() {
  // Built on the first call and then shared. The entries hold addresses, not copies, so the same
  // table serves for writing the markers and for reading the results.
  static const std::vector<Default> table = {
      DR(F301_1, 1e10), DI(F303_1, 0), DI(F304_1, 0), DI(F305_1, 0), DI(F306Option, 0), DI(MPIBlocks, 0),
      DI(F309_1, 0), DI(F310_1, 0), DI(F311Option, 0), DI(F312_1, 0), DI(F313_1, 0),
      DI(DischargeGroupOption, 0), DI(F314Option2, 0), DI(F315_1, 0), DI(F316Option, 0), DI(F319_1, 0),
      DI(F320_1, 0), DI(F322_1, 0), DI(F322_2, 0), DI(F323_1, 0), DI(F324_1, 0), DI(F325Option, 0),
      DR(F326_1, 1.0), DI(F326_2, 0), DI(F327_1, 0), DI(F328Option, 0), DI(F330Count, 0), DI(F331_1, 2),
      DR(F332_1, 1.0), DI(F333_1, 0), DR(F334Value1, 1.0), DR(F334_2, 0.2), DR(MaxTime, 1e50), DI(F336_1, 0),
      DR(F338_1, 1000.0), DI(F339Option, 0), DI(F340_1, 0), DI(F342_1, 1), DI(F343Option, 0), DI(F344_1, 0),
      DR(F345_1, 1e-5), DI(F346_1, 0), DI(F347_1, 0), DI(F348Option, 0), DI(F349_1, 0), DI(F350Flag, 0),
      DI(F351Option, 0), DR(F351Value, 1.0), DI(F352_1, 0), DI(F352_2, 0), DI(F353_1, 1), DI(F354_1, 0),
      DI(F354_2, 0), DI(F355Option, 0), DR(F355Value, 0.5), DI(F356_1, 0), DI(F357_1, 0), DR(F357_2, 1e30),
      DI(F358Option1, 0), DI(F358Option2, 0), DI(F358Option3, 0), DI(F358Option4, 0), DR(F358_5, 0.0),
      DR(F358_6, 0.0), DR(F359_1, 0.0), DR(F359_2, 0.001), DI(F360Option, 0), DR(F360_2, 1.1), DI(F361_1, 0),
      DR(F361_2, 0.0), DI(F362Option, 0), DR(F363_1, 1.0), DR(F363_2, 1.0), DI(F363Given, 0), DR(F364_1, 0.0),
      DR(F364_2, 0.0), DI(F364Given, 0), DI(F365_1, 0), DI(F366_1, 0), DR(F367_1, -1.0), DI(F368_1, 2),
      DR(F368_2, 0.001), DR(F368_3, 0.1), DR(F368_4, 0.2), DR(F368_5, 0.3), DI(F368_6, 4), DI(F368Given, 0),
      DI(F369Option, 0), DI(F370_1, 0), DI(F370_2, 0), DI(F370_3, 0), DI(F370_4, 0), DI(F370_5, 0),
      DI(F371Option, 0), DI(F371_2, 0), DI(F371_3, 0), DR(FroudeSplit, 1.0), DI(F372Option, 0),
      DI(F373Option, 0), DI(F374_1, 1), DR(F376_1, 0.0), DR(F376_2, 0.0), DI(F377Option, 0), DI(F378_1, 0),
      DI(F379_1, 0), DR(F379_2, 5.0), DR(F379_3, 0.001), DI(F380_1, 0), DI(F381Given, 0), DI(F382Option, 0),
      DI(F383_1, 0), DR(F384_1, -1e20), DR(F384_2, -1e20), DI(CohesionOption, 0), DR(F385_2, 0.0),
      DI(Flag, 0), DI(MaxNo, 0), DR(F387_1, -1.0), DR(F388Value, 1.0), DI(AlldataInterval, 1000000),
      DI(F390_1, 0), DI(F391_1, 0), DI(F392_1, 0), DI(F393_1, 0), DI(F394Option, 0), DI(F395Option, 0),
      DI(F396_1, 0), DI(F397_1, 0), DI(F397_2, 0), DR(F397_3, 0.1), DR(F397_4, 0.1), DR(F398_1, 3.0),
      DI(F399_1, 0),
      DI(F400_1, 0), DI(F401_1, 0), DR(F402_1, 0.0), DI(F403_1, 1), DR(F403Value, 0.02), DI(F404Option, 0),
      DR(F404_2, 0.1), DI(F405_1, 0), DR(F406_1, 0.0), DI(F407_1, 0), DI(F408_1, 0), DI(F409_1, 0),
      DR(F409_2, 0.0), DR(ElasticModulus, 6.5e7), DR(PoissonRatio, 0.4), DI(F410_3, 0),
      DR(ElasticModulus2, 6.5e7), DR(F411_1, 0.0), DI(F412_1, 1), DI(F413Option, 0), DI(F414Option, 0),
      DI(F415_1, 0), DI(F416_1, 0), DR(F416_2, 100.0), DI(F417Option, 0), DR(F418_1, 0.2), DI(F419_1, 0),
      DR(F420_1, -1.0), DR(F421_1, -100.0), DI(F422_1, 0), DI(F423_1, 0), DI(F424_1, 0), DI(F425Option, 0),
      DI(F426_1, 0), DI(F427_1, 0), DR(F428_1, -1.0), DI(F429_1, 0), DI(F430_1, 0), DI(F431_1, 0),
      DR(F431_2, 0.0), DI(F432Option, 0), DI(F433Option, 0), DR(F433_2, 0.3), DI(F434_1, 0), DI(F435_1, 0),
      DI(F436_1, 0), DI(F437Option, 0), DI(F438_1, 0), DI(F439Option, 0), DR(F440_1, 0.0), DI(F441_1, 1),
      DR(F442_1, 0.25), DI(F443Option, 0), DI(F444_1, 0), DR(F445_1, 1.0), DI(F446_1, 1), DI(F447_1, 0),
      DI(F448Option, 0), DI(F449_1, 0), DI(F449_2, 0), DI(F450_1, 0), DR(F450_2, 0.0), DI(F451_1, 0),
      DR(F451_2, 0.0), DR(F452_1, 0.5), DR(F452_2, 0.5), DI(F452Option3, 9), DI(F453_1, 0), DI(F454_1, 1),
      DI(F455_1, 0), DI(F456_1, 0), DR(F457_1, 1.0), DI(F458_1, 0), DI(F459_1, 0), DI(F460_1, 0),
      DR(F461_1, 0.0), DI(F462_1, 0), DI(F463_1, 0), DI(F464Option, 0), DI(F465_1, 200), DI(F465_2, 200),
      DR(F466_1, 0.0), DI(F467_1, 1), DI(F468_1, 100), DR(F58_6, 2.0), DI(F470_1, 0), DI(F471_1, 0),
      DI(F472_1, 0), DI(F473_1, 0), DI(F474_1, 0), DI(F475_1, 0), DI(F476_1, 0), DR(F476Coef, 0.47),
      DI(F477_1, 0), DI(F478_1, 0), DR(F479_1, 0.05), DI(F480_1, 0), DI(F481_1, 0), DI(F482_1, 0),
      DI(F483_1, 0), DI(F484_1, 0), DI(F485_1, 0), DI(F486_1, 0), DI(F487_1, 1), DI(F488Option, 0),
      DI(F489_1, 0), DI(F490_1, 1), DR(F490_2, 0.2), DR(F491_1, 0.01), DI(F492_1, 0), DI(F493_1, 0),
      DI(F494_1, 0), DI(F495_1, 0), DR(F495_2, 0.0), DI(F496_1, 0), DI(F497_1, 0), DI(F498_1, 0),
      DI(F499Option, 0), DR(F500_1, 0.05), DR(F501Value, 10.0), DI(F502_1, 0), DI(F503_1, 0), DR(F504_1, 0.6),
      DR(F505_1, 0.015), DI(F506_1, 1), DI(F508_1, 0), DR(F509_1, 1.0), DR(F510_1, 1.0), DR(F511_1, 1.0),
      DR(F512_1, 0.0), DR(F512_2, 0.0), DR(F513_1, 0.0), DI(F514_1, 0), DR(F514_2, 0.0), DR(F514_3, 1.0),
      DR(F515_1, 0.0), DI(F516_1, 1), DI(F516_2, 1), DI(F516_3, 1), DI(F517_1, 0), DI(F518_1, 0),
      DI(F519_1, 0), DI(F520_1, 3), DI(DebugTrace, 0), DI(F522Option1, 0), DI(F523_1, 0), DI(F524Option, 0),
      DR(F525_1, 1.0), DI(F526Option, 0), DR(F527_1, 1.0), DI(F528_1, 0), DI(F529_1, 0), DI(F530_1, 0),
      DR(F531_1, 0.0), DI(F532_1, 0), DR(F532_2, 0.0), DR(F532_3, 0.0), DI(F533_1, 1), DR(F534_1, -0.33),
  };
  return table;
}

// Values the reader gives no default of its own: they start at 0 and keep what they hold.
const std::vector<Default>& NoDefaults() {
  // The number column is not used for these entries: the test compares them with 0 before the
  // reading and with the marker after it. A parameter that gains a default in the reader has to
  // move to the other table.
  static const std::vector<Default> table = {
      DI(F341_1, 0), DR(F350_1, 0), DR(F350_2, 0), DR(F350_3, 0), DR(F350_4, 0), DR(F381_1, 0),
      DR(F381_2, 0), DR(F395_2, 0), DR(F395_3, 0), DI(F522Option2, 0),
  };
  return table;
}

// The cast cuts off any fraction for int parameters, so a marker should be a whole number that
// fits an int.
void Set(const Default& d, double v) {
  if (d.i)
    *d.i = static_cast<int>(v);
  else
    *d.d = v;
}

// The conditional widens an int to double, so one comparison serves both kinds.
double Get(const Default& d) { return d.i ? *d.i : *d.d; }

TEST(Defaults300, EmptyControlGivesEveryDefault) {
  // Has to come before the loops below, which overwrite these globals.
  for (const Default& d : NoDefaults()) EXPECT_EQ(Get(d), 0.0) << d.name << " at program start";
  // Every value first holds something else, so the reader must assign each default.
  for (const Default& d : Defaults()) Set(d, 4321);
  // Here the marker proves the opposite: it must survive the reading.
  for (const Default& d : NoDefaults()) Set(d, 4321);
  // 7 differs from the 0 and 1 expected in the arrays, so any element the reader misses shows up.
  // The loops bind by reference to write into the arrays themselves.
  for (int& v : OutputFlags) v = 7;
  for (int& v : F317Table) v = 7;
  for (int& v : F318Table) v = 7;
  for (double& v : F330Depth) v = 7;
  for (double& v : F330Cohesion) v = 7;
  for (auto& row : F337Table)
    for (double& v : row) v = 7;
  for (double& v : F507Table) v = 7;

  // With no data set in the text, any change to the markers comes from the reader's own defaults.
  F300_ACCEPT("", "defaults");

  for (const Default& d : Defaults()) EXPECT_DOUBLE_EQ(Get(d), d.value) << d.name;
  // Exact comparison is right here: 4321 has no rounding in either type and must come back
  // untouched.
  for (const Default& d : NoDefaults()) EXPECT_EQ(Get(d), 4321.0) << d.name << " has no default";
  // The first two switches default to 1 and the rest to 0.
  for (size_t k = 0; k < std::size(OutputFlags); ++k) EXPECT_EQ(OutputFlags[k], k < 2 ? 1 : 0) << k;
  for (int v : F317Table) EXPECT_EQ(v, 0);
  for (int v : F318Table) EXPECT_EQ(v, 0);
  for (double v : F330Depth) EXPECT_EQ(v, 0.0);
  for (double v : F330Cohesion) EXPECT_EQ(v, 0.0);
  for (auto& row : F337Table)
    for (double v : row) EXPECT_EQ(v, 0.0);
  // These are factors, so the neutral default is 1, and it covers element 0 too, which an F 507
  // record does not fill.
  for (double v : F507Table) EXPECT_EQ(v, 1.0);
}

}  // namespace
