// The restart tests' channel: 12 x 6 grid points 10 m by 2 m apart, a bed falling 1 cm a line, a
// bank rising 0.4 m and 1.2 m on its last two lines across and a pool 0.3 m deep beside the
// first bank, lines i 5 to 7.
#pragma once

constexpr int kNi = 12, kNj = 6;

inline double Bed(int i, int j) {
  double b = 10.0 - (i - 1) * 0.01;
  if (j == 5) b += 0.4;
  if (j == 6) b += 1.2;
  if (i >= 5 && i <= 7 && (j == 2 || j == 3)) b -= 0.3;
  return b;
}
