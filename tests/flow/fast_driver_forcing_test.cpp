// The fast coupled driver (F 170 1) has no wind stress and no Coriolis term. A case that sets
// them is told so in one line each, and the wind does not count in the residual reference:
// the run converges at the same iteration to the same field as the run without them. (The
// wind once enlarged the reference, so a wind case stopped as "converged" well before the
// same flow without wind, its field that of an unconverged run.)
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

// The log without the lines that name options as not used.
std::string WithoutUnusedLines(const std::string& log) {
  std::string out;
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size() - 1;
    const std::string line = log.substr(at, end - at + 1);
    if (line.find("is not used by this driver") == std::string::npos) out += line;
    at = end + 1;
  }
  return out;
}

std::string RunFast(const std::string& name, const std::string& forcing) {
  ChannelCase c;
  c.nx = 10;
  c.ny = 2;
  c.nz = 5;
  c.dx = c.dy = 1.0;
  c.depth = 0.4;
  c.slope = 0.001;
  c.discharge = 200.0;
  const std::string dir = MakeTempCase(name);
  WriteFile(dir + "/koosurf", ChannelKoosurfText(c));
  WriteFile(dir + "/control", GeneratedChannelControl(c, "F 2 YWX\nK 1 400\nF 170 1\n" + forcing));
  EXPECT_EQ(RunBatch(dir), 0) << name;
  return dir;
}

TEST(FastDriverForcing, WindAndCoriolisAreNamedAndLeaveTheRunAsWithoutThem) {
  const std::string plain = RunFast("fast_plain", "");
  const std::string plain_log = ReadFile(plain + "/boogie");
  ASSERT_NE(plain_log.find("Solution converged"), std::string::npos) << Tail(plain + "/boogie", 1500);
  const std::string plain_result = ReadFile(plain + "/result.end");
  ASSERT_FALSE(plain_result.empty());
  const struct {
    const char* name;
    const char* forcing;
    const char* line;
  } cases[] = {{"fast_wind", "F 52 12 1 0\n", "F 52 (wind) is not used by this driver\n"},
               {"fast_coriolis", "F 51 0.0001\n", "F 51 (Coriolis) is not used by this driver\n"}};
  for (const auto& k : cases) {
    const std::string dir = RunFast(k.name, k.forcing);
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_EQ(Count(log, k.line), 1u) << k.name << "\n" << Tail(dir + "/boogie", 1500);
    // The same residual lines and the same stop, line by line, and the same field.
    EXPECT_TRUE(WithoutUnusedLines(log) == plain_log) << k.name << "\n" << Tail(dir + "/boogie", 600);
    EXPECT_TRUE(ReadFile(dir + "/result.end") == plain_result) << k.name;
  }
}

}  // namespace
