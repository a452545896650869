// Detached worker threads: the small layer the run start and the window commands use.
#pragma once

using ThreadEntry = void (*)(void* arg);

// Starts fn(arg) on a new detached thread (stack size 0 = the default). The thread
// applies the parallel-loop settings of F 206 before it runs fn. Returns false when
// the thread could not be started.
bool BeginThread(ThreadEntry fn, unsigned stack_size, void* arg);
