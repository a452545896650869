// The named questions about the sediment solution method (F 78), the pressure-correction form
// (F 157), the cell shape (F 235) and the multi-neighbour grid (F 137) against their option tables.
#include <gtest/gtest.h>

#include <set>

#include "model/cell_shape_options.h"
#include "model/correction_options.h"
#include "model/neighbour_options.h"
#include "model/slope_options.h"

namespace {

// The function pointer takes no state, so a question can be a plain function or a lambda without
// captures; either must read its option number from the global that Check sets.
struct Question {
  const char* name;
  bool (*ask)();
  std::set<int> options;  // the numbers 0 to 60 for which the answer is yes
};

// Both ends are included: Range(21, 29) holds nine numbers. A first above last gives an empty set.
std::set<int> Range(int first, int last) {
  std::set<int> s;
  for (int o = first; o <= last; ++o) s.insert(o);
  return s;
}

// The reference must be to the very global the questions read, or each answer would stay the same
// through the sweep. Numbers absent from a set are tested too: they must answer no.
void Check(int& option, const Question* questions, size_t n) {
  const int kept = option;
  for (size_t k = 0; k < n; ++k)
    for (int o = 0; o <= 60; ++o) {
      option = o;
      EXPECT_EQ(questions[k].ask(), questions[k].options.count(o) == 1) << questions[k].name << " for " << o;
    }
  // The global outlives the test, so its earlier value goes back; EXPECT_EQ does not return on a
  // failure, so this line is still reached.
  option = kept;
}

// The sets may overlap: for 2, SideSlopeTransport1, SlopeTermsRawShields, SlopeTermsLimited and
// SideSlopeShieldsFloor all answer yes.
TEST(SlopeTransport, NamedQuestionsAnswerByTheTable) {
  const Question questions[] = {
      {"SideSlopeTransport1", SideSlopeTransport1, {2, 3, 4}},
      {"SideSlopeTransport2Form", SideSlopeTransport2Form, Range(21, 29)},
      {"SideSlopeTransport3Form", SideSlopeTransport3Form, Range(31, 39)},
      {"RefusedSlopeTransport", RefusedSlopeTransport, Range(11, 19)},
      {"SizeSlopeTerms", SizeSlopeTerms, {5, 6, 7, 8, 9}},
      {"SizeSlopeCoefficientsKept", SizeSlopeCoefficientsKept, Range(5, 60)},
      {"SlopeTermsRawShields", SlopeTermsRawShields, Range(0, 6)},
      {"SlopeTermsLimited", SlopeTermsLimited, Range(0, 8)},
      {"SideSlopeShieldsFloor", SideSlopeShieldsFloor, {2, 12, 22, 32}},
      {"SideSlopeShieldsShifted", SideSlopeShieldsShifted, {3, 13, 23, 33}},
  };
  // The count must be taken here, where questions is still an array; inside Check it is only a
  // pointer.
  Check(F78Option, questions, sizeof questions / sizeof *questions);
}

// PressureCorrectionFormIs needs an argument, so lambdas wrap it to fit the pointer type.
TEST(PressureCorrectionForm, NamedQuestionsAnswerByTheTable) {
  const Question questions[] = {
      {"ThinEdgeCellsSkipped", ThinEdgeCellsSkipped, {1, 2}},
      {"EdgeHalved", [] { return PressureCorrectionFormIs(kCorrectionEdgeHalved); }, {50}},
      {"VelocityLimit", [] { return PressureCorrectionFormIs(kCorrectionVelocityLimit); }, {51}},
      {"TopCells", [] { return PressureCorrectionFormIs(kCorrectionTopCells); }, {30}},
      {"ThinFaceSubstitute", [] { return PressureCorrectionFormIs(kCorrectionThinFaceSubstitute); }, {20}},
  };
  Check(F157_1, questions, sizeof questions / sizeof *questions);
}

// At 0 only ShoreCornersPulledInSingleCells answers yes; 29 and 30 separate CellTypeCodes from
// CutCellMarks.
TEST(CellShape, NamedQuestionsAnswerByTheTable) {
  const Question questions[] = {
      {"CellShapeChosen", CellShapeChosen, Range(1, 60)},
      {"TriangleFluxesBlended", TriangleFluxesBlended, Range(8, 23)},
      {"CellShapeFluxCorrections", CellShapeFluxCorrections, Range(9, 60)},
      {"TriangleGeometryChanged", TriangleGeometryChanged, {2, 3, 22}},
      {"ShoreCornersPulledInSingleCells", ShoreCornersPulledInSingleCells, Range(0, 28)},
      {"CutCellMarks", CutCellMarks, Range(1, 28)},
      {"CellTypeCodes", CellTypeCodes, Range(1, 30)},
      {"CellShapeWorksWithThreads", CellShapeWorksWithThreads, {1, 5, 10, 21}},
  };
  Check(F235Option, questions, sizeof questions / sizeof *questions);
}

// Of the 61 numbers tried, only 0 must answer no.
TEST(MultiNeighbour, NamedQuestionAnswersByTheOption) {
  const Question questions[] = {{"MultiNeighbourGrid", MultiNeighbourGrid, Range(1, 60)}};
  Check(F137Option, questions, sizeof questions / sizeof *questions);
}

}  // namespace
