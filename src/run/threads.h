// Detached worker threads: the small layer the run start and the window commands use.
#pragma once

using ThreadEntry = void (*)(void* arg);

// Starts fn(arg) on a new detached thread (stack size 0 = the default). The thread
// applies the parallel-loop settings of F 206 before it runs fn. Returns false when
// the thread could not be started.
bool BeginThread(ThreadEntry fn, unsigned stack_size, void* arg);

// The solver's threads meet at a barrier after every sweep. The OpenMP runtime lets a
// thread that arrives early spin for a long while before it sleeps: on an idle machine
// that saves the wake-up, on a shared one the spinning threads hold the cores that the
// threads they wait for need, and a run on N threads becomes slower than a serial one.
// Unless the user chose a wait policy himself (OMP_WAIT_POLICY or GOMP_SPINCOUNT), this
// starts the program again with the wait that suits the machine as it is at the start
// (BarrierWait). The runtime reads its settings once, when the program loads, so they
// cannot be changed later. Returns only when nothing had to change or the new start failed.
void LimitBarrierSpinning(char** argv);

// The wait at the solver's barriers for a machine with `cores` cores, a one-minute load
// average `load` and `runnable` other tasks ready to run at this moment: a short spin
// (kShortSpin passes, some tens of microseconds, then sleep) when at most a quarter of the
// cores are taken now and the load average is below half of them; otherwise sleep at once
// (passive). The short spin saves the wake-up of the sleeping threads, which on an idle
// machine costs as much as the sweeps of a 100 000-cell grid between two barriers.
enum class BarrierWaitKind { kShortSpin, kPassive };
constexpr int kShortSpin = 20000;
BarrierWaitKind BarrierWait(int cores, double load, int runnable);
