// What the G, K, P, W and letter data sets store: values, records, counts and warnings.
#include <gtest/gtest.h>

#include <cstring>

#include "control/control_table.h"
#include "control/gkpw_case.h"
#include "control/params.h"

using namespace gkpw_test;

namespace {

// A plain, case-sensitive substring search, so a warning can be checked without fixing the log
// text around it. An empty part would be found in any string and prove nothing.
bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// With znumber 4, the four G 3 values fill elements 1 to 4, and element 0 copies the 0.2. The
// second case expects 0.0 and 0 where the first left 0.2 and 1, so it also fails if state leaks
// from one case to the next.
TEST(GkpwValues, GridAndLevels) {
  EXPECT_CASE("G 1 4 5 4 0\nG 3 0.2 0.5 0.5 1\n", {
    Same("inumber", inumber, 4);
    Same("jnumber", jnumber, 5);
    Same("znumber", znumber, 4);
    Same("NoSizes", NoSizes, 0);
    // G 3 sets element 0 to its first value and marks the distribution as given.
    Near("zdistrib[0]", zdistrib[0], 0.2);
    Near("zdistrib[1]", zdistrib[1], 0.2);
    Near("zdistrib[4]", zdistrib[4], 1.0);
    Same("G3Given", G3Given, 1);
  });
  // G 30 neither sets element 0 nor the mark.
  EXPECT_CASE("G 1 4 5 3 0\nG 30 0.1 0.2 0.3\n", {
    Near("zdistrib[0]", zdistrib[0], 0.0);
    Near("zdistrib[3]", zdistrib[3], 0.3);
    Same("G3Given", G3Given, 0);
  });
}

// The letter of the next data set ends a short list: G 1 stops after 10 because F follows. The 1,
// 5 and 300 are defaults, so changing those defaults means changing this test.
TEST(GkpwValues, PartlyReadDataSetsKeepTheRest) {
  // K 4 with two values: the others keep their defaults; a G 1 value left out keeps its default.
  EXPECT_CASE("K 4 3 4\nG 1 10\nF 20 1\n", {
    Same("K4[1]", K4[1], 3);
    Same("K4[2]", K4[2], 4);
    Same("K4[3]", K4[3], 1);
    Same("K4[4]", K4[4], 5);
    Same("inumber", inumber, 10);
    Same("jnumber", jnumber, 300);
  });
}

// The fourth value lands in F250_1, a variable named after another data set, so a change to either
// reader can affect the other.
TEST(GkpwValues, ReferenceCellAndSharedParameters) {
  EXPECT_CASE("G 62 12 13 2 4 0.5 2.5\n", {
    Same("RefCellNo", RefCellNo, 12);
    Same("RefCellNo2", RefCellNo2, 13);
    Same("RefGroup", RefGroup, 2);
    Same("F250_1", F250_1, 4);
    Near("RefRelax", RefRelax, 0.5);
    Near("RefResidual", RefResidual, 2.5);
  });
}

// G 10 and G 11 append to one array counted from 1, so G 10 is record 1 and G 11 record 2. G 10
// gives a single real, 1.5, and its value2 of 2.0 is not taken from the input; G 11 gives both
// reals, the second being 3.5.
TEST(GkpwValues, GridRecordsAppend) {
  EXPECT_CASE(
      "G 1 10 10 5 1\nG 10 2 3 2 3 2 3 1.5\nG 11 4 5 4 5 4 5 2.5 3.5\nG 13 1 2 3 4 5 2 3\n"
      "G 22 2 3 4 5 1.0 2.0 0.5\nG 28 2 3 4 4 1.0 2.0 3.0\nW 6 7 8\nW 7 3 9 10 0.5 1.5\n",
      {
        Same("IndexBoxCount", IndexBoxCount, 2);
        Near("G 10 value2", IndexBoxRecords[1].value2, 2.0);
        Near("G 11 value2", IndexBoxRecords[2].value2, 3.5);
        Same("NoOutblocks", NoOutblocks, 1);
        Same("G 13 kind", G13Records[1].kind, 1);
        Same("G 13 k2", G13Records[1].k2, 3);
        Same("G22Count", G22Count, 1);
        Near("G 22 value3", G22Records[1].value3, 0.5);
        // G 28 fills the record at the count, from 0.
        Same("G28Count", G28Count, 1);
        Near("G 28 r3", G28Records[0].r3, 3.0);
        Same("W 6 count", NoMovePointCount, 1);
        Same("W 6 i", NoMovePointsI[1], 7);
        Same("W 6 j", NoMovePointsJ[1], 8);
        // W 7: the type stands first in the file.
        Same("W 7 type", W7Records[1].type, 3);
        Same("W 7 i", W7Records[1].i, 9);
        Same("W 7 j", W7Records[1].j, 10);
        Near("W 7 value2", W7Records[1].value2, 1.5);
      });
}

// Z takes one more integer than the other letters, before the level: "Z 150 1 1" gives zcode 150,
// level 1, size 1. G24Items counts from 0, G25Flags from 1.
TEST(GkpwValues, OutputItems) {
  EXPECT_CASE("G 24 3 V 2 0 Z 150 1 1 k 0 0\nG 25 2 3 4\nG 26 1 10\n", {
    Same("G24Count", G24Count, 3);
    Same("letter 1", G24Items[0].letter, 'V');
    Same("level 1", G24Items[0].level, 2);
    Same("letter 2", G24Items[1].letter, 'Z');
    Same("zcode 2", G24Items[1].zcode, 150);
    Same("size 2", G24Items[1].size, 1);
    Same("letter 3", G24Items[2].letter, 'k');
    Same("G25Count", G25Count, 2);
    Same("G25Flags[2]", G25Flags[2], 4);
    Same("G26Flags[1]", G26Flags[1], 10);
  });
}

// The warning numbers the integers from 0, so "no. 2" is the third value, 3. Reading goes on after
// it, as the tenth value at index 9 shows.
TEST(GkpwValues, G50WarnsAndKeepsTheValue) {
  EXPECT_CASE("G 50 0 1 3 0 0 0 0 0 0 1\n", {
    Same("OpenMPOptions[2]", OpenMPOptions[2], 3);
    Same("OpenMPOptions[9]", OpenMPOptions[9], 1);
    Holds("warning", Contains(LogText(), "Error for G 50 data set in control file\nInteger no. 2 = 3\n"));
  });
}

// P 17 has i step 1 and j step 2, so swapping the two would show. P 18 and W 2 give their count
// first and store from index 1. The repeated 5 in W 2 is accepted, since a line may equal the one
// before it.
TEST(GkpwValues, PAndWValues) {
  EXPECT_CASE("P 4 x\nP 6 1.0 1.0\nP 17 1 3 1 2 4 2\nP 18 2 4 5\nW 1 40 2 3.5\nW 2 3 5 5 9\n", {
    Same("P4Letter", P4Letter, 'x');
    Same("P6Given", P6Given, 1);
    Same("P17Count", P17Count, 1);
    Same("P 17 jstep", P17Records[1].jstep, 2);
    Same("P18Count", P18Count, 2);
    Same("P18List[2]", P18List[2], 5);
    Near("Strickler", Strickler, 40.0);
    Near("WaterLevel", WaterLevel, 3.5);
    Same("W1ReadFlag", W1ReadFlag, 1);
    Same("W2Count", W2Count, 3);
    Same("W2List[3]", W2List[3], 9);
  });
}

// An order of -1 means no value was given, because 0 is a valid order. The fractions of
// distribution 0 add up to 1 (0.25 + 0.75). MCount and NCount count data sets, not groups or
// distributions.
TEST(GkpwValues, InflowConcentrationsFractionsAndSizes) {
  EXPECT_CASE("G 1 4 4 2 2\nM 3 0 10.0\nM 2 1 0.5\nN 0 1 0.25\nN 0 2 0.75\nN 1 2 0.5\nS 1 0.01 0.1\nS 2 0.01 0.05\n",
              {
                Near("M value", MData[3].value[0], 10.0);
                Same("M order 1", MData[3].order[0], 0);
                Same("M order 2", MData[2].order[1], 1);
                Same("M order not given", MData[3].order[1], -1);
                Same("MCount", MCount, 2);
                Near("N 0 2", NFractions[0][2], 0.75);
                // Distribution 1 only warns; it is stored and counted.
                Near("N 1 2", NFractions[1][2], 0.5);
                Same("NCount", NCount, 3);
                Holds("N warning", Contains(LogText(), "one grain size distribution for the N data sets, and it has "
                                                       "number 0.\n"));
                Near("S 2 diameter", SedimentSize[2], 0.01);
                Near("S 2 fall velocity", FallVelocity[2], 0.05);
              });
}

TEST(GkpwValues, ContourLevelsPointGroupsAndSizeValues) {
  EXPECT_CASE("L 3 1.5 2.5 3.5\nH 2 2 0.5 1 16 0.7 2 3\nI 1 0.5\n", {
    Near("ContourLevels[2]", ContourLevels[2], 3.5);
    Same("HGroup count", HGroup[2].count, 2);
    Same("HGroup second", HGroup[2].second[1], 16);
    Near("HGroup value", HGroup[2].value[2], 0.7);
    Near("ITable[1]", ITable[1], 0.5);
    Holds("I warning", Contains(LogText(), "Use the timei file or the M data set instead\n\n"));
  });
}

// F 50 comes first because it sets how many constituents the Q lines may name; 2 allows 0 and 1.
// The 50 letters must stay more than kQNameLength for the cut to be tested.
TEST(GkpwValues, WaterQualityRecordsAndNames) {
  EXPECT_CASE("F 50 2\nQ 0 1 Oxygen\nQ 131 1 1 1.0 2.0 3.0\nQ 500 0 7 8\nQ 0 0 " + std::string(50, 'x') + "\n", {
    Same("QNames[1]", std::string(QNames[1]), "Oxygen");
    // A word longer than a name holds is cut to the name's length.
    Same("QNames[0]", std::string(QNames[0]), std::string(kQNameLength, 'x'));
    // Code 0 adds no record; an unknown code is skipped.
    Same("QCount", QCount, 1);
    Same("Q s", QList[0].s, 1);
    Same("Q n", QList[0].n, 131);
    Same("Q integer", QList[0].ivalue[0], 1);
    Near("Q third real", QList[0].rvalue[2], 3.0);
  });
}

// The sentence has the capitals Q, M, L, I, S, H and N, each followed by a letter. The G 1 after
// it must still be read, which shows that none of them swallowed the input or stopped the run.
TEST(GkpwValues, LettersWithoutNumberStartNothing) {
  // Capitals of the letters inside words are not data sets when no number follows.
  EXPECT_CASE("Quiet Mill at Lake Inn, Sandy Hill, North\nG 1 5 5 3 1\n", {
    Same("inumber", inumber, 5);
    Same("MCount", MCount, 0);
    Same("NCount", NCount, 0);
  });
}

}  // namespace
