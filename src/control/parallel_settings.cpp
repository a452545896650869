/*
 * Hands the control file's thread count to OpenMP for the calling thread.
 */
#include "control/parallel_settings.h"

#include <omp.h>

#include "control/params.h"

void ApplyParallelSettings() {
  omp_set_dynamic(0);
  omp_set_num_threads(NoThreads > 0 ? NoThreads : 1);
}
