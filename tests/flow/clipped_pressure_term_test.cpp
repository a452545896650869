// F 113 4 and 7 limit the pressure term of every face flux to 0.2 of the face's own flux; in
// slow water that lets the velocities of neighbouring columns alternate (docs/flow.md). A run
// with either says so once in "boogie", naming the value; the other face-flux forms, which do
// not clip, say nothing. The 4 x 3 channel, 20 outer steps.
#include <gtest/gtest.h>

#include <string>

#include "common/batch.h"
#include "common/channel_case.h"

namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ClippedPressureTerm, IsNamedOnceByTheRunsThatClip) {
  const struct {
    int f113;
    bool note;
  } cases[] = {{0, false}, {3, false}, {4, true}, {6, false}, {7, true}};
  const ChannelCase c = FourByThreeChannel();
  for (const auto& k : cases) {
    const std::string dir = MakeTempCase("f113-" + std::to_string(k.f113));
    WriteFile(dir + "/koosurf", ChannelKoosurfText(c));
    WriteFile(dir + "/control", GeneratedChannelControl(c, "F 2 YWX\nK 1 20\nF 113 " + std::to_string(k.f113) + "\n"));
    ASSERT_EQ(RunBatch(dir), 0) << k.f113 << "\n" << Tail(dir + "/boogie", 1500);
    const std::string log = ReadFile(dir + "/boogie");
    const std::string note = "Note: F 113 " + std::to_string(k.f113) +
                             " limits the pressure term of every face flux to 0.2 of the face's own flux;";
    EXPECT_EQ(Count(log, "limits the pressure term of every face flux"), k.note ? 1u : 0u) << k.f113;
    if (k.note) EXPECT_NE(log.find(note), std::string::npos) << k.f113;
  }
}

}  // namespace
