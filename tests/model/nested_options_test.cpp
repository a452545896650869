// The named questions about the nested-block coupling number (F 261) against its table: 1 to 9
// couple after the solve, 11 to 19 add terms before it, 10 couples nothing.
#include <gtest/gtest.h>

#include <set>

#include "model/nested_options.h"

namespace {

struct Question {
  const char* name;
  bool (*ask)();
  std::set<int> options;  // the numbers 0 to 25 for which the answer is yes
};

TEST(NestedCoupling, NamedQuestionsAnswerByTheTable) {
  std::set<int> chosen, coupled;
  for (int o = 1; o <= 25; ++o) {
    chosen.insert(o);
    if (o != 10) coupled.insert(o);
  }
  const Question questions[] = {
      {"NestedCouplingChosen", NestedCouplingChosen, chosen},
      {"NestedCellsCoupled", NestedCellsCoupled, coupled},
      {"NestedCoupledAfterSolve", NestedCoupledAfterSolve, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"NestedTermsBeforeSolve", NestedTermsBeforeSolve, {11, 12, 13, 14, 15, 16, 17, 18, 19}},
      {"NestedScaledTerms", NestedScaledTerms, {11, 12, 13, 14, 15}},
      {"NestedVolumeWeightedTerms", NestedVolumeWeightedTerms, {16, 17}},
      {"NestedColumnSolverCoupling", NestedColumnSolverCoupling, {16, 18}},
  };
  const int kept = F261Option;
  for (const Question& q : questions)
    for (int option = 0; option <= 25; ++option) {
      F261Option = option;
      EXPECT_EQ(q.ask(), q.options.count(option) == 1) << q.name << " for F 261 " << option;
    }
  F261Option = kept;
}

}  // namespace
