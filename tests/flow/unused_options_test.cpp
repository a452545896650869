// Options that the chosen water-flow driver does not apply are named once in "boogie", so a
// case whose vegetation, drag or baroclinic force a driver leaves out does not pass for one
// that has them; options the driver applies are not named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/batch.h"
#include "common/channel_case.h"

namespace {

struct UnusedCase {
  const char* name;
  std::string settings;                // driver choice and the options the case sets
  std::vector<std::string> unused;     // named once
  std::vector<std::string> used;       // not named
};

class UnusedOptions : public ::testing::TestWithParam<UnusedCase> {};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

const std::string kVegetation = "F 115 1\n", kAreaDrag = "G 22 2 3 2 3 0.0 1.0 0.1\n", kLayerDrag = "F 189 1 0.1\n",
                  kFaceLoss = "F 341 1\n", kSectionU = "F 413 2\n", kBaroclinic = "F 67 1\n";

TEST_P(UnusedOptions, AreNamedOnceInTheLog) {
  const UnusedCase& p = GetParam();
  const ChannelCase ch = FourByThreeChannel();
  const std::string dir = MakeTempCase(std::string("unused_") + p.name);
  WriteFile(dir + "/unstruc", ChannelUnstruc(ch));
  WriteFile(dir + "/vegdata", "");
  WriteFile(dir + "/control", ChannelControl(ch, "F 2 UWX\nK 1 3\n" + p.settings));
  RunBatch(dir);
  const std::string log = ReadFile(dir + "/boogie");
  for (const std::string& o : p.unused) EXPECT_EQ(Count(log, o + " is not used by this driver\n"), 1u) << o << "\n" << log;
  for (const std::string& o : p.used) EXPECT_EQ(Count(log, o + " is not used by this driver"), 0u) << o;
}

INSTANTIATE_TEST_SUITE_P(
    Flow, UnusedOptions,
    ::testing::Values(
        UnusedCase{"fast", "F 170 1\n" + kVegetation + kAreaDrag + kLayerDrag + kBaroclinic,
                   {"F 115 (vegetation)", "G 22 (area drag)", "F 189 (roughness-layer drag)", "F 67 1 (baroclinic force)"},
                   {}},
        UnusedCase{"default", kAreaDrag + kFaceLoss + kLayerDrag + kSectionU + kVegetation,
                   {"G 22 (area drag)", "F 341 (shallow-face loss)"},
                   {"F 189 (roughness-layer drag)", "F 413 2 (section discharge in the U equation)", "F 115 (vegetation)"}},
        UnusedCase{"new", "F 328 1\n" + kLayerDrag + kSectionU + kAreaDrag + kFaceLoss,
                   {"F 189 (roughness-layer drag)", "F 413 2 (section discharge in the U equation)"},
                   {"G 22 (area drag)", "F 341 (shallow-face loss)"}},
        UnusedCase{"levels", "F 152 1\n" + kAreaDrag + kLayerDrag, {"G 22 (area drag)"}, {"F 189 (roughness-layer drag)"}},
        UnusedCase{"depth_averaged", "F 68 1\n" + kAreaDrag + kFaceLoss + kLayerDrag + kVegetation,
                   {"G 22 (area drag)", "F 341 (shallow-face loss)", "F 189 (roughness-layer drag)", "F 115 (vegetation)"},
                   {"F 68 (depth-averaged driver)"}},
        // A driver data set that another driver's data set takes the place of: F 328 1 runs before
        // F 170 and F 68, F 170 before F 68. F 170 with F 328 1 and F 36 11 ran as F 328 without a word.
        UnusedCase{"new_before_fast", "F 328 1\nF 170 1\nF 68 3\nF 36 11\nF 33 0.5 5\n",
                   {"F 170 (fast coupled driver)", "F 68 (depth-averaged driver)"},
                   {"F 36 (free surface)"}},
        UnusedCase{"fast_before_depth_averaged", "F 170 1\nF 68 1\n", {"F 68 (depth-averaged driver)"},
                   {"F 170 (fast coupled driver)"}},
        UnusedCase{"levels_before_depth_averaged", "F 152 1\nF 68 3\n", {"F 68 (depth-averaged driver)"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
