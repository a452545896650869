// The list data sets of F 300 to F 534 and the checks against other data sets.
#include <gtest/gtest.h>

#include <string>

#include "control/control_table.h"
#include "control/params.h"
#include "f300_534_support.h"

namespace {

// Sediment runs (F 37 3) need the grid algorithm of F 64 and the bed change of F 255.
const char* const kSediment = "F 64 11\nF 255 5\nF 37 3\n";

// Skips a test whose data sets of another range are not handled in this build.
#define NEEDS(number)                                                    \
  if (!FindDataSetRow('F', number)) GTEST_SKIP() << "F " #number " is not handled"

// Reads the log as it stands at the moment of the call, so call it after the reading whose
// messages are wanted.
std::string Log() { return ReadFile("boogie"); }

// 3 goes to element 0, then 250 ends the list. The 7 behind it is not stored, which is why element
// 2 stays 0 and the log counts one integer.
TEST(F329, BadValueEndsTheListAndIsDropped) {
  F300_ACCEPT("F 329 3 250 7\n", "f329");
  EXPECT_EQ(OutputFlags[0], 3);
  EXPECT_EQ(OutputFlags[1], 1);  // keeps its default
  EXPECT_EQ(OutputFlags[2], 0);
  EXPECT_NE(Log().find("Have read 1 integers from the F 329 data set\n"), std::string::npos) << Log();
}

TEST(F329, AtMostTwentyValuesAndTheRestIsText) {
  // Builds the numbers 100 to 124. The first twenty, up to 119, fill the array; the other five are
  // passed over, and the F 303 record after them must still be read.
  std::string control = "F 329";
  for (int k = 0; k < 25; ++k) control += " " + std::to_string(100 + k);
  F300_ACCEPT(control + "\nF 303 4\n", "f329many");
  for (int k = 0; k < 20; ++k) EXPECT_EQ(OutputFlags[k], 100 + k) << k;
  EXPECT_EQ(F303_1, 4);
  EXPECT_NE(Log().find("Have read 20 integers from the F 329 data set\n"), std::string::npos) << Log();
}

// 0 and 199 are accepted, while -1 ends the first list, so the 5 never reaches element 2. In the
// second list the letter F ends the reading but must not be used up, because F 303 2 follows on
// the same line. Element 1 keeps 199, as a new list overwrites only the places it fills.
TEST(F329, EdgesOfTheSwitchNumbersAndALetter) {
  F300_ACCEPT("F 329 0 199 -1 5\nF 329 7 F 303 2\n", "f329edge");
  EXPECT_EQ(OutputFlags[0], 7);  // the second list starts again at element 0
  EXPECT_EQ(OutputFlags[1], 199);
  EXPECT_EQ(OutputFlags[2], 0);
  EXPECT_EQ(F303_1, 2);
  // One search string for both lines also proves that they come in this order with nothing logged
  // between them.
  EXPECT_NE(Log().find("Have read 2 integers from the F 329 data set\n"
                       "Have read 1 integers from the F 329 data set\n"),
            std::string::npos)
      << Log();
}

// The count comes first, then depth and cohesion in turn. The second pair sits on accepted edges:
// depth 0 and cohesion 1e8.
TEST(F330, PairsFromElementZero) {
  F300_ACCEPT("F 330 2 0.5 100 0 1e8\n", "f330");
  EXPECT_EQ(F330Count, 2);
  EXPECT_DOUBLE_EQ(F330Depth[0], 0.5);
  EXPECT_DOUBLE_EQ(F330Cohesion[0], 100);
  EXPECT_DOUBLE_EQ(F330Depth[1], 0);
  EXPECT_DOUBLE_EQ(F330Cohesion[1], 1e8);
}

// Pair i has depth i, so the last of the 99 pairs must land in element 98 with the value 98.
TEST(F330, FullTableIsAccepted) {
  std::string control = "F 330 99";
  for (int i = 0; i < 99; ++i) control += " " + std::to_string(i) + " 1";
  F300_ACCEPT(control + "\n", "f330full");
  EXPECT_EQ(F330Count, 99);
  EXPECT_DOUBLE_EQ(F330Depth[98], 98);
}

TEST(F330, Refusals) {
  const char* first = "Error for F 330 in control - first integer\n";
  F300_REFUSE("F 330 0\n", "c0", 1, first);
  F300_REFUSE("F 330 100 1 1\n", "c100", 1, first);  // beyond the 99 pairs of the lists
  F300_REFUSE("F 330 x\n", "cx", 1, first);
  // The message counts pairs from 0. A cohesion of 1e9, a depth of -1 and a missing number all
  // give the same kind of message for their pair.
  F300_REFUSE("F 330 2 0.5 1e9\n", "p0", 1, "Error for F 330 in control, 0 parameter\n");
  F300_REFUSE("F 330 2 0.5 100 -1 5\n", "p1", 1, "Error for F 330 in control, 1 parameter\n");
  F300_REFUSE("F 330 2 0.5 100 1\n", "p1m", 1, "Error for F 330 in control, 1 parameter\n");
}

TEST(F337, NeedsAnMpiRunBefore) {
  // Expected for all three cases: no F 308, an F 308 of 0, and an F 308 that comes too late. The
  // last one shows that the check is made while F 337 is read, not at the end of the text.
  const char* tail =
      "Error in control file. The F 337 data set can only be used\n"
      "when preceded by an F 308 (MPI) data set\n\n";
  F300_REFUSE("F 337 1 2 3.0\n", "none", -1, tail);
  F300_REFUSE("F 308 0\nF 337 1 2 3.0\n", "zero", -1, tail);
  F300_REFUSE("F 337 1 2 3.0\nF 308 2\n", "later", -1, tail);
}

TEST(F337, RecordsGoIntoTheTable) {
  // Each record gives row, column and value. The records reach the last row 99 and column 9, and a
  // value of 0 is allowed. The check of element [2][1] would catch swapped indices.
  F300_ACCEPT("F 308 2\nF 337 1 2 3.0\nF 337 99 9 4.5\nF 337 0 1 0\nF 337 1 2 6\n", "f337");
  EXPECT_DOUBLE_EQ(F337Table[1][2], 6.0);  // a later record for the same place overwrites
  EXPECT_DOUBLE_EQ(F337Table[99][9], 4.5);
  EXPECT_DOUBLE_EQ(F337Table[0][1], 0.0);
  EXPECT_DOUBLE_EQ(F337Table[2][1], 0.0);
}

TEST(F337, Refusals) {
  F300_REFUSE("F 308 2\nF 337 1 2\n", "count", 1, "Error for F 337 in control: have not read three numbers\n");
  F300_REFUSE("F 308 2\nF 337 1 10 1.0\n", "b10", 1, "Error for F 337 in control: 2nd integer not between 1 and 9\n");
  F300_REFUSE("F 308 2\nF 337 1 0 1.0\n", "b0", 1, "Error for F 337 in control: 2nd integer not between 1 and 9\n");
  // The two numbers in the message are the record's own row and column, here 5 and 3.
  F300_REFUSE("F 308 2\nF 337 5 3 -0.1\n", "q", 1, "Error for F 337, group 5, block 3: discharge is too low\n");
  // Rows outside the table are refused before anything is written.
  F300_REFUSE("F 308 2\nF 337 100 1 1.0\n", "a100", 1, "Error for F 337 in control: 1st integer not between 0 and 99\n");
  F300_REFUSE("F 308 2\nF 337 -1 1 1.0\n", "am1", 1, "Error for F 337 in control: 1st integer not between 0 and 99\n");
}

// Each record sets a single element, and the later one wins: element 3 gets 5, then 7. Element 3
// of the F 318 table stays 0, which shows that the two tables are kept apart.
TEST(F317, RepeatedRecordsFillTheTable) {
  F300_ACCEPT("F 317 3 5\nF 317 4 6\nF 317 3 7\nF 318 98 2\n", "f317");
  EXPECT_EQ(F317Table[3], 7);
  EXPECT_EQ(F317Table[4], 6);
  EXPECT_EQ(F317Table[5], 0);
  EXPECT_EQ(F318Table[98], 2);
  EXPECT_EQ(F318Table[3], 0);
}

TEST(F507, TenFactorsIntoElementsOneToTen) {
  // Eleven numbers are given but ten are taken; the 11 is passed over as text. Element 0 must keep
  // its default of 1.
  F300_ACCEPT("F 507 1 2 3 4 5 6 7 8 9 10 11\nF 303 3\n", "f507");
  EXPECT_DOUBLE_EQ(F507Table[0], 1.0);
  for (int j = 1; j <= 10; ++j) EXPECT_DOUBLE_EQ(F507Table[j], j);
  EXPECT_EQ(F303_1, 3);
}

TEST(F507, MissingFactorNamesItsPosition) {
  // Four factors are present, so the fifth is the one reported: j counts from 1, like the
  // elements.
  F300_REFUSE("F 507 1 2 3 4\nF 303 1\n", "j5", 1, "Error for F 507 in control, j=5\n");
  F300_REFUSE("F 507\n", "j1", 1, "Error for F 507 in control, j=1\n");
}

TEST(F343, AboveTwoOnlyAfterMultigrid) {
  NEEDS(168);
  const char* tail = "Error for F 343 in control\nThis data set must only be used with the F 168 data set\n\n";
  // A value of 3 needs F 168 earlier in the text. Having it later is refused just like not having
  // it at all.
  F300_REFUSE("F 343 3\n", "alone", 1, tail);
  F300_REFUSE("F 343 3\nF 168 1\n", "before", 1, tail);
  F300_ACCEPT("F 168 1\nF 343 3\n", "after");
  EXPECT_EQ(F343Option, 3);
}

TEST(F370, ProfileInsideTheGrid) {
  // The largest fourth number accepted is jnumber minus 2: 298 passes and 299 fails with 300, and
  // 18 passes and 19 fails with the 20 from the G 1 record.
  F300_ACCEPT("F 370 1 1 2 298 1\n", "dflt");  // jnumber 300 by default
  EXPECT_EQ(F370_4, 298);
  F300_ACCEPT("G 1 10 20 11 1\nF 370 1 1 2 18 1\n", "g1");
  EXPECT_EQ(F370_4, 18);
  F300_REFUSE("F 370 1 1 2 299 1\n", "d299", 1, "Error for F 370 in control\n");
  F300_REFUSE("G 1 10 20 11 1\nF 370 1 1 2 19 1\n", "g19", 1, "Error for F 370 in control\n");
  // The third number may not be below the second, here 1 after 2. The next case shows that the
  // fifth number may not be 0.
  F300_REFUSE("F 370 1 2 1 5 1\n", "cb", 1, "Error for F 370 in control\n");
  F300_REFUSE("F 370 1 1 2 5 0\n", "e0", 1, "Error for F 370 in control\n");
  // The lower limit of the fourth number has a message of its own, spelled F370 without the space.
  F300_REFUSE("F 370 1 1 2 1 1\n", "d1", 1, "Error for F370, 4th parameter must be larger than 1\n");
  F300_REFUSE("F 370 1 1 2 5\n", "count", 1, "Error for F 370 in control: have not read 5 integers\n");
}

TEST(F371, FroudeSplitOnlyForOptionsEightToEleven) {
  // 10 and 0.01 are the accepted ends of the range; 10.5 and 0.005 further down fall just outside
  // it.
  F300_ACCEPT("F 371 9 0 0 10\n", "o9");
  EXPECT_DOUBLE_EQ(FroudeSplit, 10.0);
  F300_ACCEPT("F 371 11 0 0 0.01\n", "o11");
  EXPECT_DOUBLE_EQ(FroudeSplit, 0.01);
  // For option 5 the fourth number is not taken: 0.005 would be refused with option 8, yet here
  // the reading succeeds and the default 1.0 stays.
  F300_ACCEPT("F 371 5 1 2 0.005\n", "o5");
  EXPECT_EQ(F371_3, 2);
  EXPECT_DOUBLE_EQ(FroudeSplit, 1.0);
  // With the fourth number missing the variable still holds its default, hence the 1.000000 in the
  // message.
  F300_REFUSE("F 371 9 0 0\n", "none", 1,
              "Error for F 371 in control: Error for fourth parameter: FroudeSplit = 1.000000\n\n");
  F300_REFUSE("F 371 8 0 0 0.005\n", "low", 1,
              "Error for F 371 in control: Error for fourth parameter: FroudeSplit = 0.005000\n\n");
  F300_REFUSE("F 371 10 0 0 10.5\n", "high", 1,
              "Error for F 371 in control: Error for fourth parameter: FroudeSplit = 10.500000\n\n");
  F300_REFUSE("F 371 5 0\n", "count", 1, "Error for F 371 in control: have not read 3 integers\n");
}

TEST(F410, DerivedElasticConstants) {
  // Both constants come to 400000 here: 1e6 / 2.5 and 250000 / 0.625. This case alone could not
  // reveal a swap of the two; the second one, with 1e6 against 0, does.
  F300_ACCEPT("F 410 1e6 0.25 0\n", "f410");
  EXPECT_DOUBLE_EQ(ElasticModulus2, 1e6 / 2.5);                 // E / (2 (1 + nu))
  EXPECT_DOUBLE_EQ(LameLambda, 1e6 * 0.25 / (1.25 * 0.5));      // E nu / ((1 + nu)(1 - 2 nu))
  F300_ACCEPT("F 410 2e6 0 0\n", "nu0");
  EXPECT_DOUBLE_EQ(ElasticModulus2, 1e6);
  EXPECT_DOUBLE_EQ(LameLambda, 0.0);
}

TEST(F411ToF418, UnreadValueKeepsItsDefault) {
  // A missing or unreadable number is not an error for these data sets. The F after 411 must be
  // left for the loop, so that F 303 5 on the same line is still read.
  F300_ACCEPT("F 411 F 303 5\nF 418 x\nF 412\n", "f411");
  EXPECT_DOUBLE_EQ(F411_1, 0.0);
  EXPECT_DOUBLE_EQ(F418_1, 0.2);
  EXPECT_EQ(F412_1, 1);
  EXPECT_EQ(F303_1, 5);
}

TEST(F412, ZeroRefusedAfterTheSlideOption) {
  NEEDS(56);
  // The refusal depends on order: F 412 0 fails once F 56 204 has been read, but the same records
  // pass with F 412 first.
  F300_REFUSE(std::string(kSediment) + "F 56 204 5\nF 412 0\n", "after", 1,
              "The slide will affect more than one layer.\n");
  // One operand has to be a std::string, because two character pointers cannot be joined with +.
  F300_ACCEPT(std::string("F 412 0\n") + kSediment + "F 56 204 5\n", "before");
  EXPECT_EQ(F412_1, 0);
}

TEST(F416, OptionThreeReadsAValue) {
  // Only option 3 takes the second number. With option 4 the value stays at its default of 100.
  F300_ACCEPT("F 416 3 2.5\n", "o3");
  EXPECT_DOUBLE_EQ(F416_2, 2.5);
  F300_ACCEPT("F 416 4 -1\n", "o4");  // the -1 is text to the loop
  EXPECT_EQ(F416_1, 4);
  EXPECT_DOUBLE_EQ(F416_2, 100.0);
  // An option that cannot be read leaves the default 0, whereas a readable -1 is refused below.
  F300_ACCEPT("F 416 x\n", "unread");
  EXPECT_EQ(F416_1, 0);
  F300_REFUSE("F 416 3 x\n", "missing", 1, "Error for F 416 3 in control\n");
  F300_REFUSE("F 416 3 -1\n", "negative", 1, "Error for F 416 3 in control\n");
  F300_REFUSE("F 416 -1\n", "option", 1, "Error for F 416 in control\n");
}

TEST(F428, OnlyWithFreeSurfaceSeven) {
  NEEDS(36);
  F300_ACCEPT("F 36 7\nF 428 0.5\n", "ok");
  EXPECT_DOUBLE_EQ(F428_1, 0.5);
  // F 36 7 has to stand before F 428; with it missing or later in the text the result is the same
  // refusal.
  F300_REFUSE("F 428 0.5\n", "alone", 1, "Error for F 428 in control\n");
  F300_REFUSE("F 428 0.5\nF 36 7\n", "later", 1, "Error for F 428 in control\n");
  F300_REFUSE("F 36 7\nF 428 1.5\n", "range", 1, "Error for F 428 in control\n");
  F300_REFUSE("F 36 7\nF 428\n", "count", 1, "Error for F 428 in control\n");
}

TEST(F451, NeedsLayerOptionAndSedimentRun) {
  NEEDS(37);
  // This text breaks two rules, as it has no sediment run either. The message expected is the one
  // about F 412, so that check must stay ahead of the F 37 one.
  F300_REFUSE("F 412 0\nF 451 1 0.5\n", "f412", 1,
              "Error for combination of F 451 and F 412 in control file.\n"
              "The smoothing will affect more than one layer.\n");
  F300_REFUSE("F 451 1 0.5\n", "f37", 1,
              "The F 451 data set is only used in combination with the F 37 3 data set\n"
              "An alternative is the F 144 data set\n\n");
  // The range is checked before the need for a sediment run, which is missing here too.
  F300_REFUSE("F 451 -1 0.5\n", "range", 1, "Error for F 451 in control\n");
  F300_ACCEPT(std::string(kSediment) + "F 451 1 0.5\n", "ok");
  EXPECT_DOUBLE_EQ(F451_2, 0.5);
}

TEST(F452, RaisesTheOutletLevelOption) {
  // Reading F 452 with 9 as third number lifts an F 353 value of 2 to 5 but leaves 7 alone. The
  // change is made at that moment, so an F 353 record further down sets its own value again.
  F300_ACCEPT("F 353 2\nF 452 0.5 0.5 9\n", "raise");
  EXPECT_EQ(F353_1, 5);
  F300_ACCEPT("F 353 7\nF 452 0.5 0.5 9\n", "keep");
  EXPECT_EQ(F353_1, 7);
  F300_ACCEPT("F 452 0.5 0.5 9\nF 353 2\n", "later");
  EXPECT_EQ(F353_1, 2);
}

TEST(F453, NonZeroOnlyInSedimentRun) {
  NEEDS(37);
  // Zero is accepted without a sediment run; 1 needs F 37 3 to have been read before it.
  F300_ACCEPT("F 453 0\n", "zero");
  F300_REFUSE("F 453 1\n", "alone", 1, "Error for F 453 in control: The option can only be used with F 37 3\n");
  F300_ACCEPT(std::string(kSediment) + "F 453 1\n", "ok");
  EXPECT_EQ(F453_1, 1);
}

TEST(F476, ChoosesTheCoefficient) {
  // Both texts begin with F 476 2 and differ only in the second record. Ending in 1 leaves 0.085,
  // ending in 3 leaves 0.47, which is also the default.
  F300_ACCEPT("F 476 2\nF 476 1\n", "two");
  EXPECT_DOUBLE_EQ(F476Coef, 0.085);
  F300_ACCEPT("F 476 2\nF 476 3\n", "three");
  EXPECT_DOUBLE_EQ(F476Coef, 0.47);
}

TEST(F495, AlwaysRefused) {
  // Even two acceptable numbers end in a refusal. A negative or missing number gets the ordinary
  // message instead, so those checks come first.
  F300_REFUSE("F 495 0 0\n", "valid", 1,
              "F 495 data set is discontinued from 14. nov. 2023 as it will break the ponds algorithm\n\n");
  F300_REFUSE("F 495 -1 0\n", "neg", 1, "Error for F 495 in control\n");
  F300_REFUSE("F 495 0\n", "count", 1, "Error for F 495 in control\n");
}

// A second reading starts again from the defaults: lists, tables and the "given" marks.
TEST(Rereading, ListsAndMarksStartAgain) {
  // Moves lists, tables, marks and derived values away from their defaults, so that the empty
  // second reading has something to reset.
  F300_ACCEPT(
      "F 350 2 1 0 0\nF 363 1 1\nF 364 1 1\nF 368 1 2 3 4 5 6\nF 381 1 2\nF 329 5 6 7\n"
      "F 330 1 1 1\nF 317 5 5\nF 318 6 6\nF 308 2\nF 337 1 1 1\nF 507 2 2 2 2 2 2 2 2 2 2\n"
      "F 476 2\nF 410 1e6 0.25 0\n",
      "first");
  // An assertion that stops the test: if the first reading had set nothing, the checks after the
  // second one would prove nothing.
  ASSERT_EQ(F350Flag, 1);
  F300_ACCEPT("", "second");
  // The marks must fall back to 0 because some of the values behind them do not: F350_1 still
  // holds 2 from the first reading. Only the mark tells whether the current text gave the values.
  EXPECT_EQ(F350Flag, 0);
  EXPECT_EQ(F363Given, 0);
  EXPECT_EQ(F364Given, 0);
  EXPECT_EQ(F368Given, 0);
  EXPECT_EQ(F381Given, 0);
  EXPECT_EQ(OutputFlags[0], 1);
  EXPECT_EQ(OutputFlags[2], 0);
  EXPECT_EQ(F330Count, 0);
  EXPECT_DOUBLE_EQ(F330Depth[0], 0.0);
  EXPECT_EQ(F317Table[5], 0);
  EXPECT_EQ(F318Table[6], 0);
  EXPECT_DOUBLE_EQ(F337Table[1][1], 0.0);
  EXPECT_DOUBLE_EQ(F507Table[3], 1.0);
  EXPECT_DOUBLE_EQ(F476Coef, 0.47);
  // The first reading made this 400000 from F 410, so a derived value has to be reset as well.
  EXPECT_DOUBLE_EQ(ElasticModulus2, 6.5e7);
  // Values without a default of their own keep what the first reading set.
  EXPECT_DOUBLE_EQ(F350_1, 2.0);
  EXPECT_DOUBLE_EQ(F381_2, 2.0);
}

}  // namespace

namespace {

// F 300 to F 534 are all data sets except F 300, F 302, F 307 and F 321, whose values the
// reader's loop skips as text.
TEST(Handled300, EveryNumberButFour) {
  // Of the 235 numbers, 231 must have a row. Comparing the two conditions catches both a missing
  // row and an unexpected one.
  for (int n = 300; n <= 534; ++n) {
    bool skipped = n == 300 || n == 302 || n == 307 || n == 321;
    EXPECT_EQ(FindDataSetRow('F', n) == nullptr, skipped) << "F " << n;
  }
  // The four unhandled numbers come with a plain integer, a negative one, a letter and a large
  // real. None may stop the reading, and F 303 after them must still take effect.
  F300_ACCEPT("F 300 5\nF 302 -1\nF 307 x\nF 321 1e9\nF 303 2\n", "skipped");
  EXPECT_EQ(F303_1, 2);
}

}  // namespace
