// Rigid-lid flow on the grids of the column algorithms (the mended ones, F 64 4, 7, 9, 10, 14
// and 15, the others of one cell per side, F 64 0, 1, 2, 3, 5, 6, 12 and F 488 1, 2, and the
// multi-neighbour generator F 137 1, whose shallow top cells face several deeper cells), on the
// uneven beds that carry water from end to end (the meander with dry banks, the island, the bed
// step, the unequal section; the reservoir ends at a dry dam crest): wherever the default
// algorithm's flow converges, theirs converges too, and every cross-section carries the inflow
// discharge within 0.1 %.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

#include "common/channel_case.h"
#include "common/uneven_beds.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "gridgen_fixture.h"
#include "model/runstate.h"

namespace {

// Largest |section discharge / inflow discharge - 1| over the sections between the inflow and
// outflow lines (the east faces of every cell of the columns of one i; the face fluxes are mass
// fluxes, 1000 kg per m3).
double WorstSectionDischarge(double discharge) {
  const BlockRecord& b = BlockTable[1];
  const double inflow = 1000.0 * discharge;
  double worst = 0.0;
  for (int i = b.istart; i < b.iend; ++i) {
    double q = 0.0;
    for (int j = b.jstart; j <= b.jend; ++j)
      for (int c = static_cast<int>(zval[i][j][0]), n = 0; c > 0 && n <= znumber + 2; c = Ccellt[c], ++n)
        if (Csurfe[c] > 0) q += Fflux[Csurfe[c]];
    worst = std::max(worst, std::fabs(q / inflow - 1.0));
  }
  return worst;
}

struct FlowCase {
  int bed;           // index in FiveUnevenBeds()
  double discharge;  // m3/s, F 237 of both groups
};
const FlowCase kBeds[] = {{0, 4.0}, {1, 4.0}, {3, 1.0}, {4, 3.0}};

class UnevenFlow : public GridgenCase, public ::testing::WithParamInterface<std::tuple<int, const char*>> {};

TEST_P(UnevenFlow, ConvergesAndCarriesTheDischarge) {
  const FlowCase& f = kBeds[std::get<0>(GetParam())];
  const char* option = std::get<1>(GetParam());
  const UnevenBed bed = FiveUnevenBeds()[f.bed];
  char groups[120];
  std::snprintf(groups, sizeof groups, "F 314 1 1\nF 237 1 %g\nF 237 2 %g\nK 1 4000\nF 2 YW\n", f.discharge,
                f.discharge);
  Load(GridDataSets(bed, 8) + "F 65 3000 8000 6000 100 100\n" + option + groups, bed.koosurf);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ReadKoosurf();
    Unstructure();
    metric();
    BedMake();
    RunSteadyFlowFromRest();
    char text[120];
    std::snprintf(text, sizeof text, "%.3e\n", WorstSectionDischarge(f.discharge));
    WriteFile("discharge", text);
    std::fflush(nullptr);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(dir_ + "/boogie", 1500);
  EXPECT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 1500);
  const double worst = std::stod(ReadFile(dir_ + "/discharge"));
  std::printf("%s %.*s: worst section discharge %.2e\n", bed.name, static_cast<int>(std::string(option).size() - 1),
              option, worst);
  EXPECT_LT(worst, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(MendedAlgorithms, UnevenFlow,
                         ::testing::Combine(::testing::Range(0, 4),
                                            ::testing::Values("F 64 11\n", "F 64 4\n", "F 64 7\n", "F 64 9\n",
                                                              "F 64 10\n", "F 64 14\n", "F 64 15\n", "F 64 0\n",
                                                              "F 64 1\n", "F 64 2\n", "F 64 3\n", "F 64 5\n",
                                                              "F 64 6\n", "F 64 12\n", "F 488 1\n", "F 488 2\n",
                                                              "F 137 1\n")));

}  // namespace
