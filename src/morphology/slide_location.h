// Where the soil of the slide block fails and how deep the slide surface lies: a
// stiffness-weighted plan solve spreads the excess of driving stress over strength to find
// the unstable columns, the slides are labelled, a depth solve lowers the slide surface of
// every slide toward its target depth (method of F 325), and slides that turn out stable are
// removed. Results: Bslidelevel, the lowest level reached (Bslidework1), the labels (Bflag),
// the slots with their data, and the safety factor per grid point in plane 7 of Surfaces.
#pragma once

void ComputeSlideLocation();

// Three forward and backward Gauss-Seidel passes of the plan equations on the bottom cells of
// the columns first..last: values[k] = min((Cas v[k-1] + Can v[k+1] + Cae v[east] + Caw v[west]
// + Csource) / Cap, cap).
void SlideHorizontalSweeps(double* values, int first, int last, double cap);

// 1 once the slide search has run (its first call starts the slide levels at the column tops).
extern int SlideLocationInit;
// Seconds spent in the depth solver, summed over the calls.
extern double SlideSolverTime;
