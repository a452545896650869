// The straight rectangular channel with a rigid lid that the water-flow driver tests compute:
// its geometry, the converged fields taken from the model, and the checks of a wide channel
// on a rough bed (flux balance, log law, Strickler friction slope).
#pragma once

#include <string>
#include <vector>

#include "common/channel_case.h"

struct ChannelGeometry {
  int nx, ny, nz;
  double dx, dy, depth, q;  // cell sizes and depth (m), discharge (m3/s)
  double strickler;         // W 1
  int from_column, to_column;  // developed part, behind the inlet and ahead of the outlet
  double Width() const { return ny * dy; }
  double MeanVelocity() const { return q / (Width() * depth); }
  ChannelCase Case() const;
  // Cell of column (ci, cj) (0-based from the upstream south corner), layer k (1 = bed cell).
  int CellAt(int ci, int cj, int k) const { return (cj * nx + ci) * nz + k; }
};

// 40 m x 4 m x 0.4 m in 80 x 8 x 10 cells, 0.8 m3/s, Strickler 50; developed part columns 40..71.
ChannelGeometry StandardChannel();
// The same channel in 40 x 4 x 10 cells (1 m x 1 m columns); developed part columns 20..35.
ChannelGeometry CoarseChannel();

struct ChannelSolution {
  std::vector<double> u, v, w, p, k, eps;
  std::vector<double> section_flux;  // kg/s through the east faces of column line ci
  int iterations = 0;
};

// The fields of the model after a run.
ChannelSolution TakeChannel(const ChannelGeometry& g);

// Least-squares slope of the section-mean pressure over the developed part (Pa/m, positive
// when the pressure falls downstream).
double PressureSlope(const ChannelGeometry& g, const ChannelSolution& s);
// rho g S with S from the Strickler formula U = kst R^(2/3) S^(1/2).
double StricklerGradient(const ChannelGeometry& g, double R);

// The converged wide channel against the flux balance, the log law of a rough bed and the
// Strickler friction slope; `label` names the run in the printed figures. `mean_law` is the
// tolerance of the depth-mean velocity over u* against the law 2.5 ln(11 h / ks).
void ExpectRoughBedChannel(const ChannelGeometry& g, const ChannelSolution& s, const char* label,
                           double mean_law = 0.05);

// The developed flow of a wide channel on a rough bed by the standard k-epsilon model alone,
// worked out apart from the flow drivers: one vertical of nz equal cells between the bed and a
// frictionless lid, driven by the kinematic pressure gradient `gradient` (m/s2). The bed cell
// takes the rough wall law (u / u* = 2.5 ln(30 y / ks) at its centre, its k balanced between
// the wall stress's production and the wall dissipation, epsilon fixed at
// C_mu^0.75 k^1.5 / (0.4 y)); the faces take the mean of their two cells' eddy viscosity, the
// velocity gradient of a cell the difference of its face values (the lid's the top cell's own).
struct ColumnProfile {
  std::vector<double> u, k, eps;  // per cell from the bed up (index 0 = bed cell)
};
ColumnProfile KEpsilonColumn(int nz, double depth, double ks, double gradient);

// The section-mean profile of the developed part against KEpsilonColumn driven by the run's
// own pressure slope: the same model on the same vertical cells must give the same velocity,
// k and epsilon in every layer.
void ExpectKEpsilonColumn(const ChannelGeometry& g, const ChannelSolution& s, const char* label);
