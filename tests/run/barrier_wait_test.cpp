// The wait at the solver's barriers chosen from the machine's load at the start: a short spin
// only where the threads find idle cores, sleep at once on a shared machine.
#include <gtest/gtest.h>

#include "run/threads.h"

namespace {

struct Machine {
  int cores;
  double load;
  int runnable;
  BarrierWaitKind expected;
};

class BarrierWaitChoice : public ::testing::TestWithParam<Machine> {};

TEST_P(BarrierWaitChoice, SpinsOnlyOnAnIdleMachine) {
  const Machine m = GetParam();
  EXPECT_EQ(BarrierWait(m.cores, m.load, m.runnable), m.expected)
      << m.cores << " cores, load " << m.load << ", " << m.runnable << " runnable";
}

INSTANTIATE_TEST_SUITE_P(
    Run, BarrierWaitChoice,
    ::testing::Values(Machine{8, 0.1, 0, BarrierWaitKind::kShortSpin},   // idle
                      Machine{8, 3.9, 2, BarrierWaitKind::kShortSpin},   // a quarter busy now
                      Machine{8, 4.0, 0, BarrierWaitKind::kPassive},     // busy on average
                      Machine{8, 0.5, 3, BarrierWaitKind::kPassive},     // busy now (loaders)
                      Machine{8, 20.0, 12, BarrierWaitKind::kPassive},   // shared machine
                      Machine{1, 0.0, 0, BarrierWaitKind::kShortSpin},   // one core, idle
                      Machine{0, 0.0, 0, BarrierWaitKind::kShortSpin},   // cores unknown: one
                      Machine{8, -1.0, 0, BarrierWaitKind::kPassive},    // unreadable load
                      Machine{8, 0.0, -1, BarrierWaitKind::kPassive}));  // unreadable count

}  // namespace
