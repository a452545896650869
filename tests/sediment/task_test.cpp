// Task letter I on a converged channel flow read back from its restart files ("F 2 URIMX"):
// the trace lines, the bed concentrations against van Rijn's formula in process and in the
// ParaView plan file, the fraction checks of a restart bed, and the copy into the previous
// time step's concentrations of a transient sediment case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/channel_case.h"
#include "run/tasks.h"
#include "grid/grid_fixture.h"
#include "sediment/critical_shear.h"
#include "sediment/sediment_fixture.h"

using namespace sediment_test;

namespace {

constexpr double kD = 0.0003;

ChannelCase SmallChannel() {
  ChannelCase c;
  c.nx = 8;
  c.ny = 2;
  c.nz = 4;
  c.dx = 0.5;
  c.dy = 0.5;
  c.depth = 0.4;
  c.discharge = 200.0;
  return c;
}

// G 1 holds two levels more than the cells of a column: the restart reader regenerates the
// grid from the column levels and keeps the number of cells.
std::string Control(const std::string& letters, const std::string& extra) {
  const ChannelCase c = SmallChannel();
  char g1[80];
  std::snprintf(g1, sizeof g1, "G 1 %d %d %d 1\n", ChannelInumber(c), ChannelJnumber(c), c.nz + 2);
  return "T channel\n" + std::string(g1) + "F 2 " + letters + "\nF 70 1\nK 1 3000\nW 1 50\nS 1 0.0003 0.03\nN 0 1 1.0\n" + extra;
}

// The converged flow with its restart files renamed for reading, once per test program.
const std::string& ConvergedChannel() {
  static std::string dir;
  if (dir.empty()) {
    dir = MakeTempCase("channel");
    WriteFile(dir + "/unstruc", ChannelUnstruc(SmallChannel()));
    WriteFile(dir + "/control", Control("UWX", ""));
    if (RunBatch(dir) != 0 || ReadFile(dir + "/boogie").find("Solution converged") == std::string::npos ||
        std::rename((dir + "/result.end").c_str(), (dir + "/result").c_str()) != 0 ||
        std::rename((dir + "/bedres.t").c_str(), (dir + "/bedres").c_str()) != 0)
      ADD_FAILURE() << "the channel flow did not converge: " << Tail(dir + "/boogie", 2000);
  }
  return dir;
}

std::map<std::string, std::string> RestartFiles() {
  const std::string& from = ConvergedChannel();
  return {{"unstruc", ReadFile(from + "/unstruc")}, {"result", ReadFile(from + "/result")}, {"bedres", ReadFile(from + "/bedres")}};
}

std::string CaseWith(const std::string& control, const std::map<std::string, std::string>& files) {
  const std::string dir = MakeTempCase("task_i");
  WriteFile(dir + "/control", control);
  for (const auto& [name, text] : files) WriteFile(dir + "/" + name, text);
  return dir;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Van Rijn's reference concentration of the bottom cell c: 0.015 D T^1.5 / (a D*^0.3) with
// tau = 300 k, a = half the cell height and tau_c from the Shields curve.
double VanRijn(int c) {
  const double tau = 300.0 * Ckinen[c];
  const double tau_c = ShieldsParameter(0, std::sqrt(0.001 * tau) * kD / 1e-6) * kGp * 9810.0 * kD + 1e-20;
  if (tau - tau_c <= 1e-6) return 0.0;
  const double T = (tau - tau_c) / tau_c;
  return 0.015 * kD * std::pow(T, 1.5) / (Ckdist[c] * std::pow(Dstar(kD), 0.3));
}

// The values of one scalar of a legacy VTK file.
std::vector<double> VtkScalars(const std::string& text, const std::string& name, int count) {
  std::vector<double> v;
  const size_t at = text.find("SCALARS " + name + " float\nLOOKUP_TABLE default\n");
  if (at == std::string::npos) return v;
  std::istringstream in(text.substr(text.find("default\n", at) + 8));
  double x;
  while (static_cast<int>(v.size()) < count && in >> x) v.push_back(x);
  return v;
}

class TaskI : public GridCase {};

TEST_F(TaskI, ReferenceConcentrationsOfAConvergedFlow) {
  const std::string dir = CaseWith(Control("URIMX", "F 521 1\nG 24 1 O 0 1\nF 329 0 0 0 0 0 0 1\n"), RestartFiles());
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_EQ(Count(log, "Start concRijn\n"), 1u);
  EXPECT_EQ(Count(log, "End concRijn\n"), 1u);
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;

  // The same state in process: grid, restart, task I.
  Load(Control("URX", ""), RestartFiles());
  ASSERT_EQ(RunTaskLetter('U', 1), 0);
  ASSERT_EQ(RunTaskLetter('R', 1), 0);
  ASSERT_EQ(RunTaskLetter('I', 1), 0);
  const ChannelCase ch = SmallChannel();
  ASSERT_EQ(NoBedCells, ch.nx * ch.ny);
  int moving = 0;
  for (int b = 1; b <= NoBedCells; ++b) {
    const double expected = VanRijn(Bcellb[b]);
    EXPECT_NEAR(Bconc[1][b], expected, 1e-6 * expected) << "bed cell " << b;
    if (expected > 0.0) ++moving;
  }
  EXPECT_GT(moving, NoBedCells / 2);

  // The plan file shows the concentration of column (col(ii), col(jj)) at point (ii, jj).
  const BlockRecord& r = BlockTable[1];
  const int NI = r.iend - r.istart + 3, NJ = r.jend - r.jstart + 3;
  const std::vector<double> file =
      VtkScalars(ReadFile(dir + "/pav2_00000.vtk"), "Potential_sediment_concentration_1", NI * NJ);
  ASSERT_EQ(static_cast<int>(file.size()), NI * NJ);
  auto col = [](int ii, int first, int last) { return ii < first ? first : (ii > last ? last : ii); };
  int n = 0;
  for (int jj = r.jstart - 1; jj <= r.jend + 1; ++jj)
    for (int ii = r.istart - 1; ii <= r.iend + 1; ++ii, ++n) {
      const int b = BedCellOf[col(ii, r.istart, r.iend)][col(jj, r.jstart, r.jend)];
      const double expected = VanRijn(Bcellb[b]);
      EXPECT_NEAR(file[n], expected, 1e-5 * expected) << "point " << ii << " " << jj;
    }
}

// A restart bed whose surface layer of bed cell 1 holds half the material it should: the
// designed lines in "boogie", and the run goes on to its normal end.
TEST_F(TaskI, FractionSumOfARestartBedIsReported) {
  auto files = RestartFiles();
  std::string& bed = files["bedres"];
  const size_t line = bed.find("\n1 1 ", bed.find("\n", bed.find("K ")) + 1);
  ASSERT_NE(line, std::string::npos);
  const size_t end = bed.find('\n', line + 1);
  std::istringstream in(bed.substr(line + 1, end - line - 1));
  std::vector<std::string> v;
  for (std::string x; in >> x;) v.push_back(x);
  ASSERT_EQ(v.size(), 9u);
  v[5] = "0.1";
  v[6] = "0.5";
  std::string edited;
  for (const std::string& x : v) edited += x + " ";
  bed.replace(line + 1, end - line - 1, edited);
  const std::string dir = CaseWith(Control("URIX", ""), files);
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Error 2 in concRijn. Fractions do not sum up to unity but to 0.500000\n"), std::string::npos) << log;
  EXPECT_NE(log.find("At iteration 0, bed cell 1, cell no 1, 2d cell no (2,2)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("BSedDistrib[1], size[1] = 0.500000 0.100000 1.000000 0.000000\n"), std::string::npos) << log;
}

// Task I in a transient sediment case starts the next step from the present concentrations.
TEST(TaskIInProcess, TransientCaseKeepsThePresentConcentrations) {
  BoxSpec spec;
  spec.nx = 3;
  MakeBed(spec, {{kD, 0.03, 1.0}});
  ASSERT_NE(Cconc_old, nullptr);
  for (int c = 1; c <= NoCells; ++c) {
    Cconc[1][c] = 0.001 * c;
    Cconc_old[1][c] = -1.0;
  }
  FlagTSC = 0;
  RunTaskLetter('I', 1);
  EXPECT_EQ(Cconc_old[1][2], -1.0);
  FlagTSC = 1;
  RunTaskLetter('I', 1);
  for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(Cconc_old[1][c], 0.001 * c);
}

}  // namespace
