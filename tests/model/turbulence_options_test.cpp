// The named questions about the turbulence model number (F 24) against the model table:
// which numbers solve no k and epsilon, which add no sources to them, which are the wind,
// column, k-omega and algebraic-epsilon models.
#include <gtest/gtest.h>

#include <set>

#include "model/turbulence_options.h"

namespace {

struct Question {
  const char* name;
  bool (*ask)();
  std::set<int> models;  // the numbers 0 to 20 for which the answer is yes
};

TEST(TurbulenceModel, NamedQuestionsAnswerByTheTable) {
  const Question questions[] = {
      {"NoTurbulenceEquations", NoTurbulenceEquations, {4, 5, 6, 7}},
      {"NoTurbulenceSources", NoTurbulenceSources, {2, 3, 4, 5, 6, 7}},
      {"WindModel", WindModel, {5, 7}},
      {"ColumnViscosityModel", ColumnViscosityModel, {8, 9, 10, 11, 12, 13}},
      {"EpsilonPrandtlModel", EpsilonPrandtlModel, {0, 2, 8, 9, 10, 11, 12, 13}},
      {"AlgebraicEpsilonModel", AlgebraicEpsilonModel, {18, 19, 20}},
      {"KOmegaModel", KOmegaModel, {15, 16}},
      {"RngModel", RngModel, {1}},
      {"DirectionalViscosity", DirectionalViscosity, {6}},
  };
  const int kept = TurbulenceModel;
  for (const Question& q : questions)
    for (int model = 0; model <= 20; ++model) {
      TurbulenceModel = model;
      EXPECT_EQ(q.ask(), q.models.count(model) == 1) << q.name << " for F 24 " << model;
    }
  TurbulenceModel = kept;
}

}  // namespace
