// F 114 1 adds 9810 z to the cell pressure only where that pressure holds the weight of the
// water (F 181 1 to 3); elsewhere it gives exactly the forces of F 114 5, and "boogie" says so
// once, so that equal results of the two are not taken for a fault.
#include <gtest/gtest.h>

#include <string>

#include "common/batch.h"
#include "common/channel_case.h"

namespace {

struct NoteCase {
  const char* name;
  std::string settings;
  size_t notes;  // times the sentence appears
};

class PressureFormNote : public ::testing::TestWithParam<NoteCase> {};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

const std::string kNote =
    "F 114 1 gives the same pressure forces as F 114 5 here: the cell pressure does not hold the weight of the "
    "water (no F 181 1 to 3), so it is the piezometric head already and no 9810 z is added to it\n";

TEST_P(PressureFormNote, IsWrittenOnlyWhereTheFormsAgree) {
  const NoteCase& p = GetParam();
  const ChannelCase ch = FourByThreeChannel();
  const std::string dir = MakeTempCase(std::string("f114note_") + p.name);
  WriteFile(dir + "/unstruc", ChannelUnstruc(ch));
  WriteFile(dir + "/control", ChannelControl(ch, "F 2 UWX\nK 1 3\n" + p.settings));
  RunBatch(dir);
  EXPECT_EQ(Count(ReadFile(dir + "/boogie"), kNote), p.notes) << ReadFile(dir + "/boogie");
}

INSTANTIATE_TEST_SUITE_P(Flow, PressureFormNote,
                         ::testing::Values(NoteCase{"f114_1", "F 114 1\n", 1},
                                           NoteCase{"f114_1_fast", "F 114 1\nF 170 1\n", 1},
                                           NoteCase{"f114_1_weight", "F 114 1\nF 181 1\n", 0},
                                           NoteCase{"f114_2", "F 114 2\n", 0},
                                           NoteCase{"f114_5", "F 114 5\n", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
