// Where the threads of korvu-batch spend an outer iteration: loaded with LD_PRELOAD (see
// omp_regions.sh), it stands between the program and the OpenMP runtime (GCC's libgomp) and
// counts, per parallel region (its outlined function, the function that opened it and the
// region before it): the calls, the wall time of the calling thread, each thread's busy time
// and its time in barriers, the delay until the last thread started, and the serial time
// between regions. The program ends through _exit, where the counts are written to
// $OMP_REGIONS_OUT. Never part of CI.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <omp.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

#define N 128
static void* fns[N];
static void* callers[N];
static int prevs[N];
static long calls[N], master_barriers[N];
static double wall[N], busy[N], barrier_time[N], start_lag[N];
static double gap[N][N];
static int current = -1, last = N - 1;
static double t_first = 0.0, t_last_end = 0.0;

static int Key(int s) {
  return s >= 0 && s < N - 2 ? (int)(((unsigned long)fns[s] ^ (unsigned long)callers[s]) & 0x7fffffff) : -1;
}
static int Slot(void* fn, void* caller, int prev) {
  for (int i = 0; i < N - 2; i++) {
    if (fns[i] == fn && callers[i] == caller && prevs[i] == prev) return i;
    if (!fns[i]) {
      fns[i] = fn, callers[i] = caller, prevs[i] = prev;
      return i;
    }
  }
  return N - 2;
}
static void Add(double* p, double v) {
  double old = *p, sum;
  do sum = old + v;
  while (!__atomic_compare_exchange(p, &old, &sum, 0, __ATOMIC_RELAXED, __ATOMIC_RELAXED));
}
static void Max(double* p, double v) {
  double old = *p;
  while (v > old && !__atomic_compare_exchange(p, &old, &v, 0, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
  }
}

struct Call {
  void (*fn)(void*);
  void* data;
  double t0, lag;
  int slot;
};
static void Body(void* a) {
  struct Call* c = a;
  const double s = Now();
  Max(&c->lag, s - c->t0);
  c->fn(c->data);
  Add(&busy[c->slot], Now() - s);
}

void GOMP_parallel(void (*fn)(void*), void* data, unsigned threads, unsigned flags) {
  static void (*real)(void (*)(void*), void*, unsigned, unsigned);
  if (!real) real = dlsym(RTLD_NEXT, "GOMP_parallel");
  const double t0 = Now();
  if (t_first == 0.0) t_first = t_last_end = t0;
  const int s = Slot((void*)fn, __builtin_return_address(0), Key(last));
  gap[last][s] += t0 - t_last_end;
  current = s;
  struct Call c = {fn, data, t0, 0.0, s};
  real(Body, &c, threads, flags);
  const double t1 = Now();
  current = -1, last = s, t_last_end = t1;
  calls[s]++, wall[s] += t1 - t0, start_lag[s] += c.lag;
}

void GOMP_barrier(void) {
  static void (*real)(void);
  if (!real) real = dlsym(RTLD_NEXT, "GOMP_barrier");
  const double t0 = Now();
  real();
  const int s = current < 0 ? N - 1 : current;
  if (omp_get_thread_num() == 0) master_barriers[s]++;
  Add(&barrier_time[s], Now() - t0);
}

static int Base(struct dl_phdr_info* i, size_t size, void* d) {
  (void)size;
  if (i->dlpi_name[0]) return 0;
  *(unsigned long*)d = i->dlpi_addr;
  return 1;
}

static void Write(void) {
  const char* out = getenv("OMP_REGIONS_OUT");
  if (t_first == 0.0 || !out) return;
  FILE* f = fopen(out, "w");
  if (!f) return;
  unsigned long base = 0;
  dl_iterate_phdr(Base, &base);
  fprintf(f, "# seconds %.6f threads %d\n", Now() - t_first, omp_get_max_threads());
  for (int i = 0; i < N - 1 && fns[i]; i++) {
    int prev = -1;
    for (int j = 0; j < N - 1 && fns[j]; j++)
      if (prevs[i] == Key(j)) prev = j;
    fprintf(f, "R %d %d %#lx %#lx %ld %.6f %ld %.6f %.6f %.6f\n", i, prev, (unsigned long)fns[i] - base,
            (unsigned long)callers[i] - base, calls[i], wall[i], master_barriers[i], barrier_time[i], busy[i], start_lag[i]);
  }
  for (int i = 0; i < N; i++)
    for (int j = 0; j < N; j++)
      if (gap[i][j] > 0.0) fprintf(f, "G %d %d %.6f\n", i, j, gap[i][j]);
  fclose(f);
}

void _exit(int code) {
  Write();
  void (*real)(int) = dlsym(RTLD_NEXT, "_exit");
  real(code);
  for (;;) {
  }
}
