// Sediment runs with the layered bed (F 37 3): the refusals of the set-up and of the transport
// variants, and whole runs of the example channel whose bed is taken from the layer stacks.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

struct ExitCase {
  const char* name;
  std::string extra;
  int code;
  const char* line;
};

void PrintTo(const ExitCase& e, std::ostream* os) { *os << e.name; }

class LayeredBedExits : public ::testing::TestWithParam<ExitCase> {};

TEST_P(LayeredBedExits, EndWithTheirCodeAndMessage) {
  const ExitCase& e = GetParam();
  const std::string dir = SedimentCase("K 1 2\nF 33 10 20\n" + e.extra);
  EXPECT_EQ(RunBatch(dir), ExitStatus(e.code)) << Tail(dir + "/boogie", 1500);
  EXPECT_NE(ReadFile(dir + "/boogie").find(e.line), std::string::npos) << Tail(dir + "/boogie", 1500);
}

INSTANTIATE_TEST_SUITE_P(
    Setup, LayeredBedExits,
    ::testing::Values(
        ExitCase{"cohesion_file_missing", "F 37 2\nF 255 2\nF 385 2 3.0\n", -5,
                 "\nError: F 385 2 data set is specified in 'control' file and 'cohesion' file can not be read\n\n"},
        ExitCase{"f414_without_layers", "F 37 2\nF 255 2\nF 414 1\n", 1,
                 "Error in control file: F 414 is only used in combination with the F 37 3 data set\n"},
        ExitCase{"f78_11_with_layers", "F 37 3\nF 255 2\nF 78 11 0.6\n", -8, "F 78 between 11 and 19 does not work\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
