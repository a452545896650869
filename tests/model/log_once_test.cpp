// The notes "boogie" gives once: once in each log. A log started afresh (each reading of
// "control" truncates it) says them again, so that a fresh log never lacks a note only because
// an earlier log of the same process had it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/batch.h"
#include "model/log.h"

namespace {

TEST(LogOnce, OncePerLogAndAgainInTheNextLog) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string dir = MakeTempCase("log-once");
  ASSERT_EQ(chdir(dir.c_str()), 0);
  const char* const note = "Note: the bed keeps its slope\n";
  // Two logs one after the other, as two cases read in one process: each says the note once,
  // whatever the other said; a second key is its own note.
  for (int log = 1; log <= 2; ++log) {
    ASSERT_TRUE(LogTruncate());
    LogOnce("test-note", "%s", note);
    LogOnce("test-note", "%s", note);
    LogOnce("test-other-note", "Note: %d\n", log);
    LogOnce("test-other-note", "Note: %d\n", log);
    EXPECT_EQ(ReadFile("boogie"), std::string(note) + "Note: " + std::to_string(log) + "\n") << "log " << log;
  }
  ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
