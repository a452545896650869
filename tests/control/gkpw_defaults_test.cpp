// Every parameter of the G, K, P, W and letter data sets after an empty "control": the
// defaults as the data-set descriptions give them (written out here by hand).
#include <gtest/gtest.h>

#include "control/control_table.h"
#include "control/gkpw_case.h"
#include "control/params.h"

using namespace gkpw_test;

namespace {

void CheckDefaults() {
  // G 1, G 3
  Same("inumber", inumber, 300);
  Same("jnumber", jnumber, 300);
  Same("znumber", znumber, 11);
  Same("NoSizes", NoSizes, 1);
  for (int k = 1; k <= 11; ++k) Near("zdistrib", zdistrib[k], 0.1 * (k - 1), 1e-15);
  Near("zdistrib[0]", zdistrib[0], 0.0);
  Near("zdistrib[12]", zdistrib[12], 0.0);
  Same("G3Given", G3Given, 0);
  // G 2, G 4, G 5, G 9, G 29
  for (int v : {G2_1, G2_2, G2_3, G2_4, G4_1, G4_2, G4_3, G5_2, G5_4, G5_6, G9_1, G29_1, G29_2, G29_3, G29_4})
    Same("G 2/4/5/9/29 value", v, 0);
  for (double v : G4Table) Near("G4Table", v, 0.0);
  // G 6 / G 62
  Same("RefCellNo", RefCellNo, 0);
  Same("RefCellNo2", RefCellNo2, 0);
  Same("RefGroup", RefGroup, 0);
  Same("F250_1", F250_1, 0);
  Near("RefRelax", RefRelax, 0.1);
  Near("RefResidual", RefResidual, 0.01);
  // Lists and tables of G
  for (int c : {G7Count, IndexBoxCount, G12Count, NoOutblocks, G14Count, G18Count, G22Count, G28Count, G40Count,
                G41Count, G42Count, G24Count, G25Count, G26Count})
    Same("G list count", c, 0);
  for (int k = 0; k < 100; ++k) Same("G25Flags", G25Flags[k], 0);
  // Every block takes part in the water-level algorithms unless G 26 says otherwise.
  for (int k = 0; k < 100; ++k) Same("G26Flags", G26Flags[k], k >= 1 && k <= 98 ? 1 : 0);
  for (int v : OpenMPOptions) Same("OpenMPOptions", v, 0);
  for (int k = 0; k <= 19; ++k) Near("G31Table", G31Table[k], 1.0);
  // K
  Same("iterGlobalMax", iterGlobalMax, 40000);
  Same("K1Option2", K1Option2, 50000);
  Same("K2_1", K2_1, 0);
  Same("K2Option2", K2Option2, 1);
  const double relax[7] = {0, 0.8, 0.8, 0.8, 0.2, 0.5, 0.5};
  const int sweeps[7] = {0, 1, 1, 1, 5, 1, 1};
  for (int e = 1; e <= 6; ++e) {
    Near("Relaxation", Relaxation[e], relax[e]);
    Same("K4", K4[e], sweeps[e]);
    Same("K5", K5[e], 0);
    Same("EquationScheme", EquationScheme[e], 0);
  }
  for (int e = 7; e <= kMaxEquationNo; ++e) Same("K4 other", K4[e], 1);
  // P
  Near("P2_1", P2_1, 1.0);
  Near("P2_2", P2_2, 1.0);
  Near("P2_3", P2_3, 1.0);
  Near("P2_4", P2_4, 0.0);
  Near("P2_5", P2_5, 0.0);
  Same("P3_1", P3_1, 2);
  Same("P3Option2", P3Option2, 2);
  Same("P3Option3", P3Option3, 2);
  Same("P3_4", P3_4, 1);
  Same("P4Letter", P4Letter, 'g');
  for (int v : {P5_1, P6Given, P8_1, P9Option, P10Option, P11_1, P12_2, P13_2, P15Option, P16_1, P16_2, P16_3,
                P16_4, P17Count, P18Count})
    Same("P value", v, 0);
  Near("P14_1", P14_1, 0.0);
  // W
  Near("Strickler", Strickler, 50.0);
  Near("W1_2", W1_2, 1.0);
  Near("WaterLevel", WaterLevel, 1.0);
  Same("W1ReadFlag", W1ReadFlag, 0);
  for (int c : {W2Count, MWallNo, NoMovePointCount, W7Count}) Same("W list count", c, 0);
  // Letters
  Same("QCount", QCount, 0);
  Same("MCount", MCount, 0);
  for (int n = 0; n < kMRecords; ++n)
    for (int s = 0; s < 20; ++s) {
      Same("MData order", MData[n].order[s], -1);
      Near("MData value", MData[n].value[s], 0.0);
    }
  Same("NCount", NCount, 0);
  for (int s = 0; s < kSizeTable; ++s) {
    Near("SedimentSize", SedimentSize[s], 0.0);
    Near("FallVelocity", FallVelocity[s], 0.0);
    Near("NFractions", NFractions[0][s], 0.0);
  }
  for (double v : ContourLevels) Near("ContourLevels", v, 0.0);
  for (const HGroupRecord& g : HGroup) Same("HGroup count", g.count, 0);
  Same("BRecordIndex", BRecordIndex, -1);
}

TEST(GkpwDefaults, EmptyControlGivesEveryDefault) { EXPECT_CASE("", CheckDefaults()); }

}  // namespace
