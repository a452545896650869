// The copy of the present fields into the previous-step arrays.
#pragma once

#include "model/cells.h"

// The previous-step fields take the present ones in cells first..last: the velocities, the
// pressure, k and epsilon. A field without both arrays is passed over.
inline void SavePreviousFields(int first, int last) {
  double* const pairs[][2] = {{Cxvel_old, Cxvel}, {Cyvel_old, Cyvel},   {Czvel_old, Czvel},
                              {Cpres_old, Cpres}, {Ckinen_old, Ckinen}, {Cepsilon_old, Cepsilon}};
  for (const auto& [old, now] : pairs)
    if (old && now)
      for (int c = first; c <= last; ++c) old[c] = now[c];
}
