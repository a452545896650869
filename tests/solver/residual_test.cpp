// The residual of the current equation: sums, per-cell fields, reports and the fatal
// "residual not set".
#include "solver/residual.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "box.h"
#include "model/surfaces.h"
#include "solver/chunks.h"

using namespace solver_test;

namespace {

class Residual : public ::testing::Test {
 protected:
  void SetUp() override {
    EnterTempDir("residual");
    DefaultSolverControls();
  }
  SavedState saved_;
};

// Three cells in a row plus a fixed fourth: a_P = 4, a_E = a_W = 1 inside the row,
// values 1, 2, 3, 7 and sources 1, -2, 5, 7e30. Imbalances
//   cell 1: 1 + 2 - 4 = -1, cell 2: -2 + 1 + 3 - 8 = -6, cell 3: 5 + 2 - 12 = -5
// (cell 3 has no east coefficient); cell 4 is fixed and takes no part.
Box Row() {
  Box box(4, 1, 1);
  box.ap = {0, 4, 4, 4, 1e30};
  box.ae = {0, 1, 1, 0, 0};
  box.aw = {0, 0, 1, 1, 0};
  box.src = {0, 1, -2, 5, 7e30};
  box.f = {0, 1, 2, 3, 7};
  box.Aim(false);
  return box;
}

TEST_F(Residual, HandCases) {
  struct Case {
    const char* name;
    int equation, f153, last;
    double reference, net_inflow, expect;
  };
  const Case cases[] = {
      // Fields on: U equation, |-1| + |-6| + |-5| over the reference 4.
      {"field_u", 1, 1, 4, 4.0, 0.0, 12.0 / 4.0},
      // Pressure correction: the mass defects |Csource| of every cell, fixed or not,
      // less the net group inflow.
      {"field_p", 4, 1, 4, 2.0, 1.0, (1 + 2 + 5 + 7e30 - 1.0) / 2.0},
      // Fields off: the pressure correction keeps the net inflow.
      {"report_p", 4, 0, 3, 2.0, 1.0, (1 + 2 + 5) / 2.0},
      {"report_k", 5, 0, 4, 3.0, 0.0, 12.0 / 3.0},
  };
  for (const Case& c : cases) {
    Box box = Row();
    std::vector<double> field(5, -99.0);
    CresU = CresK = Cpres_res = field.data();
    EquationNo = c.equation;
    F153Option = c.f153;
    ReferenceFlux[c.equation] = c.reference;
    NetGroupInflow = c.net_inflow;
    MaxResidual[c.equation] = 0.5;  // added to, not assigned
    ComputeResidual(1, c.last);
    EXPECT_DOUBLE_EQ(MaxResidual[c.equation], 0.5 + c.expect) << c.name;
    if (c.f153 == 1 && c.equation == 1) {
      EXPECT_EQ(field, (std::vector<double>{-99, -0.25, -1.5, -1.25, -99})) << c.name;
    } else if (c.f153 == 1) {
      EXPECT_EQ(field, (std::vector<double>{-99, 1, -2, 5, 7e30})) << c.name;  // the mass defects
    } else {
      EXPECT_EQ(field, std::vector<double>(5, -99.0)) << c.name;  // fields untouched
    }
  }
  EXPECT_EQ(ReadFile("boogie"), "");  // nothing large enough to report
}

TEST_F(Residual, SecondNeighboursAndInterfaceLists) {
  Box box = Row();
  // A second-upwind coefficient of cell 1 towards cell 3: imbalance -1 + 0.5 * 3.
  box.aee[1] = 0.5;
  box.Aim(true);
  EquationScheme[1] = 1;
  ComputeResidual(1, 3);
  EXPECT_DOUBLE_EQ(MaxResidual[1], 0.5 + 6 + 5);
  // Interface lists (fields off): cell 2 lists cells 3 and 4 on its east side with
  // coefficients 2 and 0.5 instead of its single neighbour: -2 + 1 + 6 + 3.5 - 8 = 0.5.
  F153Option = 0;
  EquationScheme[1] = 0;
  F137Option = 1;
  std::vector<int> count_e = {0, 0, 2, 0, 0}, zero(5, 0);
  std::vector<int> first = {0, 3};
  std::vector<int*> list = {nullptr, nullptr, first.data() + 1, nullptr, nullptr};
  std::vector<double> k2 = {2.0, 0.5};
  std::vector<double*> ak = {nullptr, nullptr, k2.data(), nullptr, nullptr};
  Cnbno_e = count_e.data();
  Cnbno_w = Cnbno_s = Cnbno_n = zero.data();
  Cnbcell_e = list.data();
  Cae_k = ak.data();
  InterfaceWidth = 2;
  MaxResidual[1] = 0;
  ComputeResidual(1, 3);
  EXPECT_DOUBLE_EQ(MaxResidual[1], 1 + 0.5 + 5);
  // With the fields on, the lists count too (the cell's single east coefficient is 0 once it
  // has a list, so the plain neighbours would leave its listed ones out): the same sum as
  // with the fields off.
  F153Option = 1;
  MaxResidual[1] = 0;
  ComputeResidual(1, 3);
  EXPECT_DOUBLE_EQ(MaxResidual[1], 1 + 0.5 + 5);
}

TEST_F(Residual, LargeImbalancesAreReported) {
  Box box = Row();
  F153Option = 0;
  box.src[2] = 20000;  // imbalance 20000 + 1 + 3 - 8 = 19996, above 10000
  ComputeResidual(1, 3);
  EXPECT_EQ(ReadFile("boogie"), "Large residual for f(2,1) : 19996, value: 2.000000\n");
  // A small F 38 lowers the threshold to max(F 38 x reference / cells, 0.01).
  std::remove("boogie");
  box.src[2] = -2;
  F38_1 = 5.5;  // threshold 5.5 x 4 / 4 cells with reference 4: only cell 2 (6)
  ReferenceFlux[1] = 4;
  ComputeResidual(1, 3);
  EXPECT_EQ(ReadFile("boogie"), "Large residual for f(2,1) : 6, value: 2.000000\n");
  // Pressure correction: |Csource| against the threshold only (no 10000 test).
  std::remove("boogie");
  EquationNo = 4;
  F38_1 = 1e12;
  box.src = {0, 1, -2e6, 5, 7};
  ComputeResidual(1, 4);
  EXPECT_EQ(ReadFile("boogie"), "");
  F38_1 = 18;  // threshold 18 x 1 / 4 = 4.5 with reference 1: cells 2, 3 and 4
  ReferenceFlux[4] = 1;
  ComputeResidual(1, 4);
  EXPECT_EQ(ReadFile("boogie"),
            "Large residual for f(2,4) : 2e+06, value: 2.000000\n"
            "Large residual for f(3,4) : 5, value: 3.000000\n"
            "Large residual for f(4,4) : 7, value: 7.000000\n");
}

TEST_F(Residual, DebugReportListsTheNeighbourhood) {
  Box box = Row();
  std::vector<int> faces(5, 0);
  std::vector<int> flags(2, 0);
  std::vector<double> zeros(5, 0.0), surface(2, 0.0);
  double* conc_rows[1] = {zeros.data()};
  Csurfw = Csurfe = Csurfn = Csurfs = Csurfb = Csurft = faces.data();
  Fflagflow = flags.data();
  Fareas = Fflux = surface.data();
  Cvolume = Ckdist = Cidist = Cjdist = CinvAp = Cxvel = Cyvel = Czvel = Ckinen = Cepsilon = Cgamma = Cpres =
      zeros.data();
  Cconc = conc_rows;
  F153Option = 0;
  DebugLetter = 'E';
  box.src[2] = 20000;
  ComputeResidual(1, 3);
  const std::string full = ReadFile("boogie");
  const char* lines[] = {"Large residual for f(2,1) : 19996, value: 2.000000\n",
                         "Source, ap, anb = 20000 4 1 1 0 0 0 0\n",
                         "Vol, Ckdist, areas: 0 0 0 0 0 0\n",
                         "InvAp: 0 0 0 0 0 0 0\n",
                         "Fluxes: 0 0 0 0 0 0\n",
                         "X-velocities: 0 0 0 0 0 0 0\n",
                         "Pressure: 0 0 0 0 0 0 0\n",
                         "Eps-data central: 0 0 0 0 0 0 0 0 0 0\n",
                         "Eps-data south: 0 0 0 0 0 0 0 0 0 0\n\n"};
  size_t at = 0;
  for (const char* line : lines) {
    const size_t found = full.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " in\n" << full;
    at = found;
  }
  EXPECT_EQ(full.find("anbb"), std::string::npos);
  EXPECT_EQ(std::count(full.begin(), full.end(), '\n'), 19);
  // The short form of the pressure correction: five values, no pressure line.
  std::remove("boogie");
  EquationNo = 4;
  F38_1 = 0;
  ComputeResidual(2, 2);
  const std::string short_form = ReadFile("boogie");
  EXPECT_NE(short_form.find("InvAp: 0 0 0 0 0\n"), std::string::npos) << short_form;
  EXPECT_EQ(short_form.find("Pressure"), std::string::npos);
  EXPECT_EQ(std::count(short_form.begin(), short_form.end(), '\n'), 18);
}

TEST_F(Residual, ChunkedPressureResidualEqualsTheSerialOne) {
  // The parallel finishing sums the chunk results and takes the net inflow off once.
  Box box(5, 4, 6);
  box.Diffusion();
  std::vector<double> field(121, 0.0);
  Cpres_res = field.data();
  EquationNo = 4;
  ReferenceFlux[4] = 3.0;
  NetGroupInflow = 2.5;
  ComputeResidual(1, 120);
  const double serial = MaxResidual[4];
  MaxResidual[4] = 0;
  double total = 0;
#pragma omp parallel num_threads(3)
  {
    const Share share = DealShare(4, TeamSize(), TeamThread());
    double mine = 0;
    for (int i = share.begin + 1; i <= share.begin + share.count; ++i) {
      int from, to;
      ChunkCells(1, 120, 4, i, &from, &to);
      mine += ComputeChunkResidual(from, to);
    }
    AtomicAddDouble(&total, mine);
  }
  AddChunkedResidual(total);
  EXPECT_NEAR(MaxResidual[4], serial, 1e-12 * std::fabs(serial));
  for (int c = 1; c <= 120; ++c) EXPECT_EQ(field[c], box.src[c]);
}

TEST_F(Residual, NanImbalanceMakesTheSumNan) {
  Box box = Row();
  F153Option = 0;
  box.f[2] = std::numeric_limits<double>::quiet_NaN();
  ComputeResidual(1, 3);
  EXPECT_TRUE(std::isnan(MaxResidual[1]));
  EXPECT_EQ(ReadFile("boogie"), "");  // passes the report tests unreported
}

TEST_F(Residual, FastResidualsOfTheFiveVariables) {
  // Two cells, east-west neighbours with a = 1; reciprocal central coefficient 0.5.
  Box box(2, 1, 1);
  box.ae[1] = 1;
  box.aw[2] = 1;
  std::vector<double> inv[5], val[5], src[5];
  double *inv_rows[5], *val_rows[5], *src_rows[5];
  for (int j = 0; j < 5; ++j) {
    inv[j] = {0, 0.5, 0.5};
    val[j] = {0, 1.0 + j, 2.0};
    src[j] = {0, 0, 1};
    inv_rows[j] = inv[j].data();
    val_rows[j] = val[j].data();
    src_rows[j] = src[j].data();
  }
  inv[4][2] = 1e-15;  // skipped: at most 1e-14
  Cap5 = inv_rows;
  Cf5 = val_rows;
  Csourcem = src_rows;
  std::vector<double> fields[5];
  for (auto& f : fields) f.assign(3, -9.0);
  CresU = fields[0].data();
  CresV = fields[1].data();
  CresW = fields[2].data();
  CresK = fields[3].data();
  CresEps = fields[4].data();
  for (int i = 1; i <= 6; ++i) ReferenceFlux[i] = i;
  MaxResidual[4] = 42;
  ComputeResidualsFast();
  // Variable j: cell 1: (2 - (1 + j) / 0.5) 0.5 = 1 - (1 + j) ... = -j; cell 2: ((1 + j) + 1 - 4) 0.5.
  for (int j = 0; j < 5; ++j) {
    const double d1 = (2.0 - (1.0 + j) / 0.5) * 0.5;
    const double d2 = ((1.0 + j) + 1.0 - 2.0 / 0.5) * 0.5;
    EXPECT_EQ(fields[j][1], d1) << j;
    if (j < 4) {
      EXPECT_EQ(fields[j][2], d2) << j;
    }
  }
  EXPECT_EQ(fields[4][2], -9.0);
  EXPECT_DOUBLE_EQ(MaxResidual[1], (std::fabs(0.0) + std::fabs(-1.0)) / 1);
  EXPECT_DOUBLE_EQ(MaxResidual[6], std::fabs(-4.0) / 6);
  EXPECT_EQ(MaxResidual[4], 42);     // left to the pressure-correction pass
  EXPECT_EQ(val[2][1], 3.0);         // the variables keep their values
}

TEST_F(Residual, HorizontalField) {
  Box box(2, 1, 2);  // two columns of two cells: vertical coefficients must not count
  for (int c = 1; c <= 4; ++c) {
    box.ap[c] = 2;
    box.at[c] = box.ab[c] = 5;
    box.ae[c] = box.e[c] ? 1 : 0;
    box.f[c] = c;
    box.src[c] = 1;
  }
  box.Fix(4, 4.0);
  std::vector<double> field(5, -9.0);
  CresU = field.data();
  ComputeHorizontalResidualField(1, 4);
  // cell 1: 1 + 3 - 2 = 2 -> 1; cell 2: 1 + 4 - 4 = 1 -> 0.5; cells 3: 1 - 6 -> -2.5; 4 fixed -> 0.
  EXPECT_EQ(field, (std::vector<double>{-9, 1, 0.5, -2.5, 0}));
}

using ResidualDeath = Residual;

TEST_F(ResidualDeath, ReferenceNotSetEndsTheRun) {
  Box box = Row();
  // The box has no discharge groups: after the designed lines the log names that cause.
  auto expect_log = [](const std::string& designed) {
    const std::string log = ReadFile("boogie");
    EXPECT_EQ(log.substr(0, designed.size()), designed);
    EXPECT_NE(log.find("Error: no discharge group brings water into the grid (group 1 is not set)", designed.size()),
              std::string::npos)
        << log;
    std::remove("boogie");
  };
  EquationNo = 5;
  ReferenceFlux[5] = 0;
  EXPECT_EXIT(ComputeResidual(1, 3), ::testing::ExitedWithCode(1), "");
  expect_log("Error, residual not set for Equation no. 5\n"
             "This error often occur when inflow discharges are not set.\n\n");
  EXPECT_EXIT(ComputeChunkResidual(1, 3), ::testing::ExitedWithCode(1), "");
  expect_log("Error residual not set for equation 5\n"
             "This error often occurs when the inflow discharge is not set\n"
             "The discharge can be set in the DischargeEditor or on the F 237 data set in the control file\n"
             "Default discharge groups can be set on the F 314 data set in the control file\n\n");
  ReferenceFlux[5] = 1;
  ReferenceFlux[4] = 1e-11;  // checked by the fast residuals although they do not use it
  EXPECT_EXIT(ComputeResidualsFast(), ::testing::ExitedWithCode(1), "");
  expect_log("Error, residual not set for equation no. 4\n");
}

}  // namespace
