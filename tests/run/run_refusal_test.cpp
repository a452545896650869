// Refusals made once the run has started (by the task that computes the flow, the free surface,
// the sediment, the shallow-water equations): each keeps its message as it was and adds one line
// with what was read and the range or rule it broke, in the words the control reader's
// refusals use ("F 33, 2nd value: read 0, allowed value >= 1"), and the exit code stays. Run by
// korvu-batch on the 4 x 3 channel (read as "unstruc" or generated from "koosurf").
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/batch.h"
#include "common/channel_case.h"

namespace {

using Files = std::map<std::string, std::string>;

// One row is one case directory, one run and one refusal. The expected log tail is message +
// detail + a newline, so a row has to split its text exactly at the start of the added line.
struct RunRefusal {
  // Goes to MakeTempCase for the case directory and is what PrintTo shows, so a distinct name per
  // row keeps the directories and failure reports apart.
  const char* name;
  // Empty means that the row brings its own "control" in files, as timei_beside_m does; the test
  // then generates none.
  std::string control;  // the data sets after the channel's G 1 (and groups)
  // The key is the file name inside the case directory. A "koosurf" key also decides which control
  // generator the test uses.
  Files files;          // the case files beside "control"
  // Written as the signed code and passed through ExitStatus before the comparison. On POSIX a
  // parent sees only the low 8 bits of an exit code, so -5 would arrive as 251.
  int code;             // exit code of the run
  // Has to end with its own newline or blank line, because detail is appended directly. Only the
  // tail is needed, since the log is compared from its end.
  std::string message;  // the end of the refusal's own message, as it stood
  // Holds no trailing newline; the test adds it in both comparisons.
  std::string detail;   // the line added after it
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RunRefusal. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const RunRefusal& c, std::ostream* os) { *os << c.name; }

// The 4 x 3 channel as "unstruc", for the tasks U and W.
Files Read() { return {{"unstruc", ChannelUnstruc(FourByThreeChannel())}}; }

// A channel of 6 x 2 columns of 2 m x 1 m generated from "koosurf" (task Y).
ChannelCase TwoAcross() {
  // Starts from the 4 x 3 channel so that everything except the two column counts stays the same.
  ChannelCase c = FourByThreeChannel();
  c.nx = 6;
  // Two columns across is the one width that the F 36 16 rule leaves out: it takes one wet column,
  // or three and more. The expected detail quotes this number as "it holds 2".
  c.ny = 2;
  return c;
}

// The sediment example with group discharges in "timei" beside its M data set.
Files SedimentWithSeries() {
  // The files come from the source tree, and the table below calls this function while GoogleTest
  // registers the tests. They are therefore read before any test runs, even if a filter leaves
  // this row out.
  const std::string src = std::string(KORVU_SOURCE_DIR) + "/cases/sediment_channel/";
  Files f;
  // The example's own "control" is copied too, which is why the row using this set leaves its
  // control text empty.
  for (const char* name : {"unstruc", "result", "bedres", "control"}) f[name] = ReadFile(src + name);
  // The D records make the series compete with the M data set of the copied control; the expected
  // detail names both.
  f["timei"] = "D 0 0.1 0.1 0 0 0 0 0 0 0\nD 1000 0.1 0.1 0 0 0 0 0 0 0\n";
  return f;
}

class RunRefusalDetail : public ::testing::TestWithParam<RunRefusal> {};

// Builds the case directory from the row, runs it, then checks the exit code before the text of
// "boogie".
TEST_P(RunRefusalDetail, MessageThenValueAndRangeOrRule) {
  const RunRefusal& c = GetParam();
  const std::string dir = MakeTempCase(c.name);
  // Written before the control below, so a non-empty control text would replace a "control" entry
  // in files.
  for (const auto& [name, text] : c.files) WriteFile(dir + "/" + name, text);
  if (!c.control.empty()) {
    const bool generated = c.files.count("koosurf") > 0;
    // The generated control always describes TwoAcross(), so a row with "koosurf" has to build
    // that file from the same channel or the two would disagree.
    WriteFile(dir + "/control", generated ? GeneratedChannelControl(TwoAcross(), c.control)
                                          : ChannelControl(FourByThreeChannel(), c.control));
  }
  // Stops here on a wrong exit code, since the log of a run that ended otherwise says nothing
  // about this refusal; the log is printed to show what happened instead.
  ASSERT_EQ(RunBatch(dir, 120), ExitStatus(c.code)) << ReadFile(dir + "/boogie");
  const std::string log = ReadFile(dir + "/boogie");
  // Compares the very end of the log, so any output after the added line fails the row. For f251
  // the log has to close with "(0 to 3)", a newline, "F 251, 1st value: read 5, allowed 0 <= value
  // <= 3" and a newline.
  EXPECT_TRUE(EndsWith(log, c.message + c.detail + "\n")) << "log:\n" << log;
  // The suffix check accepts anything before the message; this one needs the extracted detail to
  // equal the expected line exactly.
  EXPECT_EQ(RefusalDetail(log), c.detail + "\n") << log;
}

// Some details quote values that the row never sets. f36_1_steady gives no F 33, and the refusal
// reports 1e-20, which is below the 1e-08 needed for a time step; likewise F 94 shows -0.001 and F
// 37 shows 0. A change to such a default changes the expected text here. No name generator is
// given, so GoogleTest numbers the tests by position, and inserting a row renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(
    Run, RunRefusalDetail,
    ::testing::Values(
        RunRefusal{"f1_q", "F 2 UW\nF 1 Q\n", Read(), -5, "the grid. It is not used when running the program\n\n",
                   "F 1: read Q, rule broken: letter Q only where the grid is generated, not in a water-flow run"},
        RunRefusal{"f33_no_inner_iterations", "F 2 UW\nF 33 1 0\n", Read(), 1,
                   "so no water flow would be computed; give at least 1\n",
                   "F 33, 2nd value: read 0, allowed value >= 1"},
        RunRefusal{"f37_with_w", "F 2 UW\nF 37 1\n", Read(), -5, "when computing only water flow (F 2 W)\n\n",
                   "F 37: read 1, rule broken: F 37 0 (or no F 37) with task W, the water flow alone"},
        RunRefusal{"f24_19_f328", "F 2 UW\nF 24 19\nF 328 1\n", Read(), -8,
                   "Error in combination of F 24 and F 328 in control file\n\n",
                   "F 24, F 328, F 71: read 19 1 0, rule broken: F 24 19 only with F 71 above 0, whose flow-layer "
                   "depths it takes"},
        RunRefusal{"timei_beside_m", "", SedimentWithSeries(), -6,
                   "which a transient run takes as the series of its sediment inflow: give the concentrations in the "
                   "timei file or the discharges on the F 237 data sets\n",
                   "M: read 1 data set, rule broken: none while the timei file gives the sediment inflow (D records)"},
        RunRefusal{"f251", "F 2 UI\nF 251 5\n", Read(), 1,
                   "Error in control file: F 251 = 5, there is no Shields curve for this value (0 to 3)\n",
                   "F 251, 1st value: read 5, allowed 0 <= value <= 3"},
        RunRefusal{"f476", "F 2 UI\nF 476 4\n", Read(), 1,
                   "Error in control file: F 476 = 4, there is no bed-form height formula for this value (0 to 3)\n",
                   "F 476, 1st value: read 4, allowed 0 <= value <= 3"},
        RunRefusal{"f311_for_task_l", "F 2 UL\n", Read(), 1, "Shallow-Water equations\n\n",
                   "F 311, 1st value: read 0, allowed value > 0"},
        RunRefusal{"f36_21_without_group", "F 2 UW\nF 36 21\nF 91 5 3\n", Read(), 1,
                   "or take F 36 0, 4 or 30 for a steady run\n",
                   "F 36, F 323, G 6: read 21 0 0, rule broken: F 36 21 only with F 323 1 or 2 or a reference group "
                   "(G 6 3rd value above 0)"},
        RunRefusal{"f36_1_steady", "F 2 UW\nF 36 1\n", Read(), 1, "or take F 36 0 for a steady run\n",
                   "F 36, F 33: read 1 1e-20, rule broken: F 36 1 only with a time step (F 33 1st value above 1e-08)"},
        RunRefusal{"f36_16_steady", "F 2 UW\nF 36 16\n", Read(), 1, "or take F 36 0 for a steady run\n",
                   "F 36, F 33: read 16 1e-20, rule broken: F 36 16 only with a time step (F 33 1st value above 1e-08)"},
        RunRefusal{"f36_50", "F 2 UW\nF 36 50\n", Read(), 1, "F 36 5 or F 36 16 for a transient one\n",
                   "F 36: read 50, rule broken: F 36 50 is refused"},
        RunRefusal{"f91_none", "F 2 UW\nF 36 2\n", Read(), 1,
                   "or a reference cell or the outflow group with G 6\n\n",
                   "F 91, G 6: read 0 0 0 0, rule broken: a reference column: F 91 i j above 0, or a G 6 reference "
                   "cell (1st) or group (3rd)"},
        RunRefusal{"f91_in_no_block", "F 2 UW\nF 36 2\nF 91 5 5\n", Read(), 1,
                   "The reference point 5 5 of F 91 lies in no block of the grid\n\n",
                   "F 91: read 5 5, rule broken: a grid point of a block (its columns or its first grid lines)"},
        RunRefusal{"f36_16_two_columns_across", "F 2 YW\nF 36 16\nF 33 0.1 10\nF 91 7 3\n",
                   {{"koosurf", ChannelKoosurfText(TwoAcross())}}, 1, "Give the channel at least three columns across\n",
                   "F 36: read 16, rule broken: F 36 16 only on a block 1 of one wet column across or of three and "
                   "more (it holds 2)"},
        RunRefusal{"f157_51_with_f94_below_0", "F 2 UW\nF 157 51\n", Read(), 1,
                   "Error: F 157 51 needs a first value of F 94 above 0, found -0.001\n",
                   "F 94, 1st value: read -0.001, allowed value > 0 (F 157 51)"},
        RunRefusal{"f157_20_without_f114_20", "F 2 UW\nF 157 20\n", Read(), 1,
                   "Error: F 157 20 needs the substitute neighbours of F 114 20\n",
                   "F 157, F 114: read 20 0, rule broken: F 157 20 only with F 114 20"},
        RunRefusal{"task_s_without_n", "F 2 US\nF 37 1\nF 33 1 5\n", Read(), -8,
                   "fracres file read with the F 2 O option\n\n",
                   "N: read 0 data sets, rule broken: the sizes of the bed from N data sets, a \"fracres\" of task O "
                   "or F 306"},
        RunRefusal{"task_s_without_f37", "F 2 US\nF 33 1 5\nN 0 1 1.0\n", Read(), -9,
                   "in the control file to compute sediment transport\n\n",
                   "F 37, 1st value: read 0, allowed 1 <= value <= 3"},
        RunRefusal{"task_s_without_time_step", "F 2 US\nF 37 1\nN 0 1 1.0\n", Read(), -7, "F 33 data set\n\n",
                   "F 33, 1st value: read 1e-20, allowed value >= 1e-08"},
        RunRefusal{"task_s_f26_0", "F 2 US\nF 37 1\nF 33 1 5\nN 0 1 1.0\nF 26 0\n", Read(), 1,
                   "computation, it is 0.000000\n", "F 26, 1st value: read 0, allowed value > 0"},
        RunRefusal{"task_s_f78_5_without_layers", "F 2 US\nF 37 1\nF 33 1 5\nN 0 1 1.0\nF 78 5 0.6\n", Read(), 1,
                   "layered bed of F 37 3 has; F 37 is 1 here\n\n",
                   "F 78, F 37: read 5 1, rule broken: F 78 5 to 9 only with F 37 3"},
        RunRefusal{"f33_beyond_wave_limit", "F 2 UW\nF 36 16\nF 33 100 10\nF 91 5 3\n", Read(), 1,
                   "give it on the F 33 line\n", "F 33, 1st value: read 100, allowed value <= 0.514 (the wave limit of "
                   "F 36 16)"}));

}  // namespace
