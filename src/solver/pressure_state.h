// Values of the SIMPLE pressure step that the water-flow drivers keep and the pressure and
// source routines read, and the relaxed atomic accessors of the parallel correction.
#pragma once

#include <atomic>

// Relaxation factors in use (set by the flow initialisation from K 3; the pressure factor is
// also lowered when a diverging flow field is restarted).
extern double VelocityRelaxation;
extern double PressureRelaxation;
// The solved variable two time steps back (second-order time term of F 208).
extern double* Cf_older;
// Active bed-cell range (column loops of the column corrections); empty while first > last.
extern int FirstBedCell;
extern int LastBedCell;
// Downstream water level of the time series at the current time (0 without a series).
extern double DownstreamLevel;

// Reads and writes of values that other threads of a parallel correction may write at the
// same moment: relaxed atomic access, the same values as plain access.
inline double LoadRelaxed(double* a, int i) {
  return std::atomic_ref<double>(a[i]).load(std::memory_order_relaxed);
}
inline void StoreRelaxed(double* a, int i, double v) {
  std::atomic_ref<double>(a[i]).store(v, std::memory_order_relaxed);
}

// Bottom and top cell of the column of cell c (bounded walks; c itself when it has none).
int ColumnBottomCell(int c);
int ColumnTopCell(int c);
