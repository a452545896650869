// The G, K, P, W, Q, H, I, L, M, N and S data sets at the edges of their checks, run by
// korvu-batch: a value just out ends the run with its exit code and the exact message at
// the end of "boogie"; the value just in reads normally.
#include <gtest/gtest.h>

#include <string>

#include "common/batch.h"

namespace {

// n rising levels for G 3 / G 30.
std::string Levels(int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += std::to_string(k) + " ";
  return out + "\n";
}

struct EdgeCase {
  const char* name;
  std::string control;
  int code;              // exit code of the program (0: reads normally)
  std::string log_tail;  // for code != 0: the exact end of "boogie"
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class GkpwEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(GkpwEdge, ExitCodeAndMessage) {
  const EdgeCase& c = GetParam();
  std::string dir;
  ASSERT_EQ(RunControl(c.control, &dir, c.name), ExitStatus(c.code)) << ReadFile(dir + "/boogie");
  std::string log = ReadFile(dir + "/boogie");
  if (c.code != 0) { EXPECT_TRUE(EndsWithRefusal(log, c.log_tail)) << "log:\n" << log; }
}

const char* const kG5 = "Input error for G 5 in control\n";
const char* const kW4 = "Input error for W 4 in control\n";

INSTANTIATE_TEST_SUITE_P(
    G, GkpwEdge,
    ::testing::Values(
        EdgeCase{"g1_in", "G 1 4 4 2 0\n", 0, ""},
        EdgeCase{"g1_i3", "G 1 3 4 5 1\n", 1, "Input error for G 1 in control"},
        EdgeCase{"g1_nospace", "G1 3 4 5 1\n", 1, "Input error for G 1 in control"},
        EdgeCase{"g1_z1", "G 1 4 4 1 1\n", 1, "Input error for G 1 in control"},
        EdgeCase{"g1_sizes51", "G 1 4 4 2 51\n", 1, "Input error for G 1 in control"},
        EdgeCase{"g2_in", "G 2 2 300 2 300\n", 0, ""},
        EdgeCase{"g2_beyond", "G 2 2 301 2 300\n", 1, "Input error for G 2 in control"},
        EdgeCase{"g3_equal", "G 1 4 4 4 1\nG 3 0 0.5 0.5 1\n", 0, ""},
        EdgeCase{"g3_falling", "G 1 4 4 4 1\nG 3 0 0.6 0.5 1\n", 1, "Input error for G 3 in control, j= 3\n"},
        EdgeCase{"g3_missing", "G 1 4 4 4 1\nG 3 0 0.5\n", 1, "Input error for G 3 in control, j= 3\n"},
        // The level table holds 4999 levels: the 5000th is refused before it is stored.
        EdgeCase{"g3_table", "G 1 4 4 5000 1\nG 3 " + Levels(5000), 1, "Input error for G 3 in control, j= 5000\n"},
        EdgeCase{"g30_table", "G 1 4 4 5000 1\nG 30 " + Levels(5000), 1, "Input error for G 30 in control"},
        EdgeCase{"g30_negative", "G 30 -0.1 0 1 2 3 4 5 6 7 8 9\n", 1, "Input error for G 30 in control"},
        EdgeCase{"g4_in", "G 4 304 304 15 0.5\n", 0, ""},
        EdgeCase{"g4_index", "G 4 305 0 0 0.5\n", 1, "Input error for G 4 in control"},
        // The per-size table holds 21 sizes.
        EdgeCase{"g4_sizes21", "G 1 4 4 2 21\nG 4 1 1 1\n", 0, ""},
        EdgeCase{"g4_sizes22", "G 1 4 4 2 22\nG 4 1 1 1\n", 1, "Input error for G 4 in control"},
        EdgeCase{"g5_first", "G 5 -1 2 0 1 0 1\n", 1, std::string(kG5) + "Wrong first indexes"},
        EdgeCase{"g5_second", "G 5 0 305 0 1 0 1\n", 1, std::string(kG5) + "Wrong second indexes"},
        EdgeCase{"g5_match", "G 5 2 1 0 1 0 1\n", 1, std::string(kG5) + "Wrong match beween indexes"},
        EdgeCase{"g5_sizes22", "G 1 4 4 2 22\nG 5 0 1 0 1 0 1\n", 1, kG5},
        EdgeCase{"g6_relax10", "G 6 0 0 0 10 0.01\n", 0, ""},
        EdgeCase{"g6_relax", "G 6 0 0 0 10.5 0.01\n", 1, "Input error for G 6 in control\n"},
        EdgeCase{"g6_cell", "F 65 100 200 100 2 2\nG 6 101 0 0 0.1 0.01\n", 1, "Input error for G 6 in control\n"},
        EdgeCase{"g6_group", "G 6 0 0 10 0.1 0.01\n", 1, "Input error for G 6 in control\n"},
        EdgeCase{"g6_residual", "G 6 0 0 0 0.1 1e7\n", 0, ""},
        EdgeCase{"g62_count", "G 62 0 0 0 0 0.1\n", 1,
                 "Input error for G 62 in control. Have you provided 6 parameters?\n"},
        EdgeCase{"g62_residual", "G 62 0 0 0 0 0.1 100\n", 1,
                 "Input error for one of the values on the G 62 data set in the in control file\n"},
        EdgeCase{"g7_19", Repeat("G 7 0 0 0 0 0 0 0 0 1 1 1 1\n", 19), 0, ""},
        EdgeCase{"g7_20", Repeat("G 7 0 0 0 0 0 0 0 0 1 1 1 1\n", 20), 1,
                 "Input error for G 7 in control\nData sets must not exceed 19\n"},
        EdgeCase{"g9", "G 9 0\n", 1, "Error for G 9 in control"},
        EdgeCase{"g10", "G 10 1 3 2 3 2 3 1.0\n", 1, "Input error for G 10 in control"},
        EdgeCase{"g10_g11_20", Repeat("G 10 2 3 2 3 2 3 1.0\n", 10) + Repeat("G 11 2 3 2 3 2 3 1 2\n", 10), 1,
                 "Input error for G 11 in control\nData sets must not exceed 19\n"},
        EdgeCase{"g12_first", "G 12 10 0.5\n", 1, "Input error for G 12, first parameter, in control"},
        EdgeCase{"g12_conc", "G 12 1 1.5\n", 1, "Input error for G 12, concentration, in control"},
        EdgeCase{"g13_kind", "G 13 5 2 3 2 3 2 3\n", 1, "Input error for G 13 in control"},
        EdgeCase{"g13_499", Repeat("G 13 0 2 3 2 3 2 3\n", 499), 0, ""},
        EdgeCase{"g13_500", Repeat("G 13 0 2 3 2 3 2 3\n", 500), 1,
                 "Input error for G 13 in control\nData sets must not exceed 499\n"},
        EdgeCase{"g14", "G 14 7 2 2 2\n", 1, "Input error for G 14 in control"},
        EdgeCase{"g18_20", Repeat("G 18 0 0 0 0 0 0\n", 20), -2, "Increase array for G 18 and recompile\n"},
        EdgeCase{"g22", "G 22 2 3 2 3 1.0 0.5 1.0\n", 1, "Input error for G 22 in control\n"},
        EdgeCase{"g24_nextline", "G 24 1\nA 0 0\n", 1, "Error in G 24 data set, variable no. 1\n"},
        EdgeCase{"g24_z100", "G 24 1 Z 100 0 0\n", 1,
                 "Error for G 24 data set. The Z variable is only used with slides\n\n"},
        EdgeCase{"g24_z150", "G 24 1 Z 150 0 0\n", 0, ""},
        EdgeCase{"g24_zcode", "G 24 1 Z 99 0 0\n", 1,
                 "Error for G 24 data set. The Z variable needs an extra integer\n\n"},
        EdgeCase{"g24_m", "G 24 1 M 0 0\n", 1, "Error for G 24 data set. The M variable is only used with slides\n\n"},
        EdgeCase{"g24_n", "G 24 1 N 0 0\n", 1,
                 "Error in G 24 data set. The N variable can not be used when the F 37 data set is not 3\n"},
        EdgeCase{"g24_size", "G 24 2 V 0 0 V 0 2\n", 1, "Error in G 24 data set, variable no. 2\n"},
        EdgeCase{"g24_299", "G 24 299\n", 1, "Error in G 24 data set, variable no. 1\n"},
        EdgeCase{"g24_300", "G 24 300\n", 1, "Too many points in G 24 data set\n"},
        EdgeCase{"g24_negative", "G 24 -1\n", 1, "The G 24 data set has to include a positive integer first\n"},
        EdgeCase{"g25", "G 25 3 1 25 2\n", 1, "Error for integer no. 3 on G 25 data set\n"},
        EdgeCase{"g25_count", "G 25 100\n", 1, "Error first integer on G 25 data set\n"},
        EdgeCase{"g26_count", "G 26 91\n", 1, "Error first integer on G 26 data set\n"},
        EdgeCase{"g26_missing", "G 26 2 1\n", 1, "Error after reading 3 integer in the G 26 data set\n"},
        EdgeCase{"g27_nompi", "G 27 1\n", -1,
                 "Error for G 27 data set in control file. The F 308 data set\n"
                 "must be present in the control file and have an integer above 1\n\n"},
        EdgeCase{"g24_z100_slides", "F 236 1 0 0 0.8\nG 24 1 Z 100 0 0\n", 0, ""},
        EdgeCase{"g27_in", "F 308 3\nG 27 5 5 9\n", 0, ""},
        EdgeCase{"g27_order", "F 308 3\nG 27 5 4 9\n", -1,
                 "Error in G 27 data set: integers have to be givein in rising order\n\n"},
        EdgeCase{"g27_count", "F 308 3\nG 27 5 6\n", -1,
                 "Error for G 27 data set: only 3 integers are present.Required number of integers are 3\n\n"},
        EdgeCase{"g28", "G 28 2 3 2 3 1.0 0.5 1.0\n", -1, "Error for G 28 in the control file, 1 occurrence\n"},
        EdgeCase{"g28_count", "G 28 2 3 2 3 1.0 1.0\n", -1, "Error for G 28 in the control file, 1 occurrence\n"},
        EdgeCase{"g28_20", Repeat("G 28 2 3 2 2 1.0 1.0 1.0\n", 20), 0, ""},
        EdgeCase{"g28_21", Repeat("G 28 2 3 2 2 1.0 1.0 1.0\n", 21), -1,
                 "Error for G 28 in the control file, 21 occurrence\n"},
        EdgeCase{"g29", "G 29 1 2 2 3\n", -1, "Error for G 29 in control file\n\n"},
        EdgeCase{"g29_count", "G 29 2 3 2\n", -1, "Error for G 29 in control file\n\n"},
        EdgeCase{"g31_first", "G 31 21 1.0\n", 1, "Input error for G 31 in control - first parameter"},
        EdgeCase{"g31_second", "G 31 2 -1\n", 1, "Input error for G 31 in control - second parameter"},
        EdgeCase{"g40", "G 40 50\n", 1, "Input error for G 40 in control"},
        EdgeCase{"g41", "G 41 0 50\n", 1, "Input error for G 41 in control"},
        EdgeCase{"g41_11", Repeat("G 41 0 1 1.0 2.0\n", 11), 1, "Input error for G 41 in control - too many data sets"},
        EdgeCase{"g42_20", Repeat("G 42 1 2\n", 20), 0, ""},
        EdgeCase{"g42_21", Repeat("G 42 1 2\n", 21), 1, "Too many G 42 data sets\n"},
        EdgeCase{"g50_warns", "G 50 0 1 3 0 0 0 0 0 0 0\n", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    KPW, GkpwEdge,
    ::testing::Values(
        EdgeCase{"k2_in", "K 2 1 0\n", 0, ""},
        EdgeCase{"k2", "K 2 2 1\n", 1, "Input error for K 2 in control"},
        EdgeCase{"k3", "K 3 0.8 0.8 0.8 0.3 0.5 6\n", 1, "Input error for K 3 in control"},
        EdgeCase{"k3_count", "K 3 0.8 0.8\n", 1, "Input error for K 3 in control"},
        EdgeCase{"k4", "K 4 1 1 1 201 1 1\n", 1, "Input error for K 4 in control"},
        EdgeCase{"k5", "K 5 21\n", 1, "Input error for K 5 in control"},
        EdgeCase{"k6", "K 6 0 0 101\n", 1, "Input error for K 6 in control"},
        EdgeCase{"k7_skipped", "K 7 999\nW 3 1\nW 5 1\nP 19 1\nP 1 1\n", 0, ""},
        EdgeCase{"p0", "P 0\n", -1, "Error in boogie file: data set P 0 does not exist\n\n"},
        EdgeCase{"p_negative", "P -3\n", -1, "Error in boogie file: data set P -3 does not exist\n\n"},
        EdgeCase{"p3", "P 3 0 2 2 1\n", 1, "Input error for P 3 in control"},
        EdgeCase{"p3_level", "P 3 1 2 13 1\n", 1, "Input error for P 3 in control"},
        EdgeCase{"p6_in", "P 6 1.0 1.0\n", 0, ""},
        EdgeCase{"p6", "P 6 2.0 1.0\n", 1, "Input error for P 6 in control"},
        EdgeCase{"p12", "P 12 1 51\n", 1, "Error 1 reading P 12 data set\n"},
        EdgeCase{"p13", "P 13 1 2 5 10001\n", 1, "Error 2 reading P 13 data set\n"},
        EdgeCase{"p14", "P 14 -1\n", 1, "Error reading P 14 data set\n"},
        EdgeCase{"p15", "P 15 -1\n", 1, "Error reading P 15 data set\n"},
        EdgeCase{"p16", "P 16 -2 2 1 2\n", 1, "Error reading P 16 data set\n"},
        EdgeCase{"p16_count", "P 16 -1 2 1\n", 1, "Error reading P 16 data set\n"},
        EdgeCase{"p17", "P 17 5 3 1 1 2 1\n", -99, "Error for reading P 17 data set no. 1\n\n"},
        EdgeCase{"p17_step0", "P 17 1 3 0 1 2 1\n", -99, "Error for reading P 17 data set no. 1\n\n"},
        EdgeCase{"p17_100", Repeat("P 17 1 3 1 1 2 1\n", 100), 0, ""},
        EdgeCase{"p17_101", Repeat("P 17 1 3 1 1 2 1\n", 101), -99, "Error for reading P 17 data set no. 101\n\n"},
        EdgeCase{"p18_zero", "P 18 0\n", -99, "Error for P 18 data set in control file\n\n"},
        EdgeCase{"p18_in", "P 18 2 4 297\n", 0, ""},
        EdgeCase{"p18_value", "P 18 2 4 298\n", -99, "Error for number 2 on P 18 data set in control file\n\n"},
        EdgeCase{"p18_room", "P 18 1001\n", -99, "Error for P 18 data set in control file\n\n"},
        EdgeCase{"w1_in", "W 1 50 1 2000\n", 0, ""},
        EdgeCase{"w1_strickler", "W 1 0.5 1 2\n", 1, "Input error for W 1 in control"},
        EdgeCase{"w1_level", "W 1 50 1 10001\n", 1, "Input error for W 1 in control"},
        EdgeCase{"w2_in", "W 2 3 5 5 9\n", 0, ""},
        EdgeCase{"w2", "W 2 3 5 4 9\n", 1, "Input error for W 2 in control"},
        EdgeCase{"w2_room", "W 2 300\n", 1, "Input error for W 2 in control"},
        EdgeCase{"w4_30", Repeat("W 4 1 0 2 1 2 1 2\n", 30), 1, std::string(kW4) + "MWallNo = 30, too large\n"},
        EdgeCase{"w4_dir", "W 4 4 0 2 1 2 1 2\n", 1, std::string(kW4) + "MWall(1).dir = 4\n"},
        EdgeCase{"w4_posneg", "W 4 1 2 2 1 2 1 2\n", 1, std::string(kW4) + "MWall(1).posneg = 2\n"},
        EdgeCase{"w4_a", "W 4 1 0 2 3 2 1 2\n", 1, std::string(kW4) + "A-MWall(1)\n"},
        EdgeCase{"w4_node", "W 4 2 1 301 1 1 1 1\n", 1, std::string(kW4) + "A-MWall(1).node = 301\n"},
        EdgeCase{"w4_b", "W 4 3 0 2 1 301 1 2\n", 1, std::string(kW4) + "B-MWall(1)\n"},
        EdgeCase{"w6", "W 6 301 0\n", 1, "Error for W 6 in control"},
        EdgeCase{"w7_in", "W 7 3 10 10 0.5 1.5\n", 0, ""},
        EdgeCase{"w7", "W 7 4 10 10 0.5 1.5\n", 1, "Integer error, for data set W 7, 1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Letters, GkpwEdge,
    ::testing::Values(
        EdgeCase{"q_noconstituents", "Q 1 0 1.0\n", 1, "Input error for Q 1 in control\n"},
        EdgeCase{"q_code", "Q 10001 0\n", 1, "Input error for Q 10001 in control\n"},
        EdgeCase{"q131_in", "F 50 2\nQ 131 1 1 1.0 2.0 3.0\n", 0, ""},
        EdgeCase{"q131_index", "F 50 2\nQ 131 1 2 1.0 2.0 3.0\n", 1, "Input error for Q 131 1 in control\n"},
        // Code 2 accepts the number of constituents itself.
        EdgeCase{"q2_upto", "F 50 2\nQ 2 1 2 0.5\n", 0, ""},
        EdgeCase{"q2_beyond", "F 50 2\nQ 2 1 3 0.5\n", 1, "Input error for Q 2 1 in control\n"},
        EdgeCase{"q_constituent", "F 50 2\nQ 1 2 0.5\n", 1, "Input error for Q 1 in control\n"},
        EdgeCase{"q500_skipped", "F 50 1\nQ 500 0 1 2 3\n", 0, ""},
        EdgeCase{"q42_count", "F 50 1\nQ 42 0 1 2 3 T\n", 1, "Input error for Q 42 0 in control\n"},
        EdgeCase{"q_name_missing", "F 50 1\nQ 0 0", 1, "Input error for Q 0 0 in control\n"},
        EdgeCase{"q_200", "F 50 1\n" + Repeat("Q 1 0 0.5\n", 200), 0, ""},
        EdgeCase{"q_201", "F 50 1\n" + Repeat("Q 1 0 0.5\n", 201), 1, "Input error for Q 1 0 in control\n"},
        EdgeCase{"s_f260", "G 1 4 4 2 3\nF 260 1\nS 1 0.01 0.1\nS 2 0.02 0.1\n", 0, ""},
        EdgeCase{"h15_refused", "H 15 40\n", 1, "Input error for H 15 in control\n"},
        EdgeCase{"h_21points", "H 3 21\n", 1, "Input error for H 3 in control\nData points must not exceed 20\n"},
        EdgeCase{"h_point", "H 3 1 0.5 2 17\n", 1, "Input error for H 3 in control\n"},
        EdgeCase{"i", "I 2 0.5\n", 1, "Input error for I in control"},
        EdgeCase{"l_7", "L 7 1 2 3 4 5 6 7\n", 0, ""},
        EdgeCase{"l_8", "L 8 1 2 3 4 5 6 7 8\n", 1, "Input error for L in control\n"},
        EdgeCase{"m_in", "M 3 0 10.0\n", 0, ""},
        EdgeCase{"m_group", "M 10 1 1.0\n", 1, "Error for M 10 data set\nFirst integer must be between 1 and 9\n"},
        EdgeCase{"m_size", "M 3 2 1.0\n", 1,
                 "Error for M 3 2 data set\nSecond integer less than zero, or larger than what is given on F 50 "
                 "data set\n"},
        // A record holds the entries 0 to 19.
        EdgeCase{"m_record", "G 1 4 4 2 20\nM 3 20 1.0\n", 1,
                 "Error for M 3 20 data set\nSecond integer less than zero, or larger than what is given on F 50 "
                 "data set\n"},
        EdgeCase{"m_value", "M 3 1 x\n", 1, "Error for M 3 1 data set\n"},
        EdgeCase{"n_size50", "N 0 50 0.1\n", 1, "Input error for N data set in control file, size 50, fraction 0.100000\n"},
        EdgeCase{"n_fraction", "G 1 4 4 2 2\nN 0 2 1.5\n", 1,
                 "Input error for N data set in control file, size 2, fraction 1.500000\n"},
        EdgeCase{"n_distribution20", "N 20 1 1.0\n", 1,
                 "Input error for N data set in control file, size 1, fraction 1.000000\n"},
        EdgeCase{"s_coarsest", "G 1 4 4 2 3\nS 1 0.01 0.1\nS 2 0.02 0.1\n", 1,
                 "Input error for S 2 in control file: The coarsest sediment sizes have to be given first\n"},
        EdgeCase{"s_sizes", "G 1 4 4 2 3\nS 1 0.01 0.1\nS 2 0.002 0.1\nS 3 0.002 0.1\nS 4 0.001 0.1\n", 0, ""},
        EdgeCase{"s_5", "G 1 4 4 2 3\nS 5 0.001 0.1\n", 1, "Input error for S in control: incorrect first integer\n"},
        // With 50 sizes, size 51 has no place in the tables.
        EdgeCase{"s_51", "G 1 4 4 2 50\nS 51 0.001 0.1\n", 1, "Input error for S in control: incorrect first integer\n"},
        EdgeCase{"s_float", "S 1 -0.01 0.1\n", 1, "Input error for S in control in second or third float for i=1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Values that were taken without a word (or gave a wrong reason, or a NaN later in the run):
// each is refused when "control" is read, with the data set's message and the detail line that
// gives the value read and the range, the letters allowed or the rule.
struct DetailCase {
  const char* name;
  std::string control;
  std::string message;  // the end of "boogie" before the detail line
  std::string detail;   // the detail line, whole
};

void PrintTo(const DetailCase& c, std::ostream* os) { *os << c.name; }

class GkpwDetail : public ::testing::TestWithParam<DetailCase> {};

TEST_P(GkpwDetail, RefusedWithValueAndRange) {
  const DetailCase& c = GetParam();
  std::string dir;
  ASSERT_EQ(RunControl(c.control, &dir, c.name), ExitStatus(1)) << ReadFile(dir + "/boogie");
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(EndsWithRefusal(log, c.message)) << "log:\n" << log;
  EXPECT_EQ(RefusalDetail(log), c.detail) << "log:\n" << log;
}

INSTANTIATE_TEST_SUITE_P(
    Refused, GkpwDetail,
    ::testing::Values(
        DetailCase{"m_negative", "G 1 4 4 2 2\nM 1 1 -0.5\n", "Error for M 1 1 data set\n",
                   "M 1 1, concentration: read -0.5, allowed 0 <= value <= 1 (a volume fraction of size s; the upper "
                   "bound is the larger of 1 and 1.5 times F 256)\n"},
        DetailCase{"m_above_one", "G 1 4 4 2 2\nM 1 1 2\n", "Error for M 1 1 data set\n",
                   "M 1 1, concentration: read 2, allowed 0 <= value <= 1 (a volume fraction of size s; the upper "
                   "bound is the larger of 1 and 1.5 times F 256)\n"},
        DetailCase{"s_diameter0", "G 1 4 4 2 2\nS 1 0.002 0.1\nS 2 0 0.040\n",
                   "Input error for S in control in second or third float for i=2\n",
                   "S 2: read diameter 0, allowed 0 < diameter <= 1e+06 (a size of G 1)\n"},
        DetailCase{"h_group20", "H 20 1 2 3\n", "Input error for H 20 in control\n",
                   "H, group: read 20, allowed 0 <= value <= 14\n"},
        DetailCase{"h_count_word", "H 1 x\n", "Input error for H 1 in control\n",
                   "H 1, count: read no number, allowed a number\n"},
        DetailCase{"g42_word", "G 42 1 x\n", "Input error for G 42 in control\n",
                   "G 42, 2nd value: read no number, allowed a number\n"},
        DetailCase{"w6_word", "W 6 x 3\n", "Error for W 6 in control",
                   "W 6, 1st value: read no number, allowed a number\n"},
        DetailCase{"g25_word", "G 25 1 x\n", "Error for integer no. 2 on G 25 data set\n",
                   "G 25, 2nd value: read no number, allowed a number\n"},
        DetailCase{"g24_letter", "G 24 1 Q 1 0\n", "Error in G 24 data set, variable no. 1\n",
                   "G 24, variable 1: read 'Q', rule broken: the letter is one of "
                   "ABCDEFGHIJKLMNOPRUVuWXZabcdefghijklmopqrstvwxyz\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// N for a distribution above 0 writes its "Input error" lines by design and the run goes on:
// the log says so in a warning line of its own.
TEST(GkpwWarning, NDistributionAboveZeroSaysTheRunGoesOn) {
  std::string dir;
  ASSERT_EQ(RunControl("G 1 4 4 2 2\nN 3 1 0.5\nN 0 1 0.5\nN 0 2 0.5\n", &dir, "n_warning"), 0);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Warning: N 3 1 read and not used (only distribution 0 is used); the run goes on\n"),
            std::string::npos)
      << log;
}

}  // namespace
