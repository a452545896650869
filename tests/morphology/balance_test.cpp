// The sediment mass balance of a run: in a closed tank of still water every kilogram that
// leaves the water lands on the bed; in a channel with three sizes, inflow minus outflow
// equals the change in suspension plus the change of the bed for every size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "morphology/morphology_fixture.h"

using namespace morphology_test;

namespace {

TEST(SedimentBalance, ClosedTankKeepsItsSediment) {
  ChannelCase tank;
  tank.nx = 3;
  tank.ny = 2;
  tank.nz = 4;
  tank.dx = tank.dy = 0.5;
  tank.depth = 0.4;
  tank.discharge = 0.0;  // no groups: nothing enters or leaves
  const double c0 = 1e-3, volume = 3 * 2 * 0.5 * 0.5 * 0.4;
  const int cells = 3 * 2 * 4;
  const std::string dir =
      CaseWith(ChannelControl(tank, "F 2 UOSX\nK 1 5\nS 1 0.0003 0.01\nN 0 1 1.0\nF 37 2\nF 33 10 20\nF 68 2\n"
                                    "F 1 J\n"),
               {{"unstruc", ChannelUnstruc(tank)}, {"con2res", Con2res(std::vector<double>(cells, c0))}});
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::vector<std::vector<double>> rows = TableRows(ReadFile(dir + "/boogie"), 1);
  ASSERT_EQ(rows.size(), 5u);
  const double mass = c0 * volume * 1000.0 * 2.65;
  double previous = mass;
  for (const std::vector<double>& r : rows) {
    EXPECT_NEAR(r[2] + r[4], mass, 1e-5 * mass) << "suspension " << r[2] << ", bed change " << r[4];
    // Sediment settles: every step leaves less in the water.
    EXPECT_LT(r[2], previous);
    previous = r[2];
  }
}

ChannelCase ThreeSizeChannel() { return SmallChannel(); }

// G 1 with three sizes.
std::string ThreeSizes(const std::string& control) {
  std::string out = control;
  out.replace(out.find(" 1\n", out.find("G 1 ")), 3, " 3\n");
  return out;
}

TEST(SedimentBalance, EverySizeOfAChannelBalances) {
  const std::string sizes = "S 1 0.0004 0.05\nS 2 0.0002 0.02\nS 3 0.0001 0.008\nN 0 1 0.3\nN 0 2 0.4\nN 0 3 0.3\n";
  const ChannelCase c = ThreeSizeChannel();
  static const Files flow = [&] {
    const std::string dir = MakeTempCase("flow3");
    WriteFile(dir + "/unstruc", ChannelUnstruc(c));
    WriteFile(dir + "/control", ThreeSizes(Control(c, "UWX", "K 1 3000\n" + sizes)));
    EXPECT_EQ(RunBatch(dir), 0);
    std::rename((dir + "/result.end").c_str(), (dir + "/result").c_str());
    std::rename((dir + "/bedres.t").c_str(), (dir + "/bedres").c_str());
    return Files{{"unstruc", ReadFile(dir + "/unstruc")}, {"result", ReadFile(dir + "/result")},
                 {"bedres", ReadFile(dir + "/bedres")}};
  }();
  const std::string dir =
      CaseWith(ThreeSizes(Control(c, "URSX",
                                  sizes + "F 37 2\nF 33 10 20\nF 255 2\nK 1 5\nF 1 J\nM 1 1 0.0002\nM 1 2 0.0002\n"
                                          "M 1 3 0.0001\n")),
               flow);
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  for (int s = 1; s <= 3; ++s) {
    const std::vector<std::vector<double>> rows = TableRows(log, s);
    ASSERT_EQ(rows.size(), 5u) << "size " << s;
    for (const std::vector<double>& r : rows) {
      EXPECT_GT(r[0], 0.0) << "size " << s;
      EXPECT_LT(std::fabs(r[7]), 2.0) << "size " << s << ": defect " << r[5] << " kg";
    }
  }
}

}  // namespace
