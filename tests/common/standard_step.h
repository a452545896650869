// The backwater curve a surface test measures against.
#pragma once
#include <functional>
#include <map>
#include <vector>

// Levels of a standard step of the energy equation (velocity head included, Strickler's
// friction slope the mean of both ends of each step) up from line `from` at depth `depth`, for a
// rectangular channel `width` wide whose wetted perimeter is its bed, with discharge q, lines
// `dx` apart and bed levels bed(i): the level of every line from 1 to `from`.
std::map<int, double> StandardStepLevels(const std::function<double(int)>& bed, double q, double width,
                                         double strickler, double dx, int from, double depth);

// The same step for a channel whose section at line i has the bed levels across(i) at points `dy`
// apart, the water at one level across: the section's conveyance is the sum over the panels
// between neighbouring points of Strickler's a r^(2/3), each with its own wetted area and wetted
// bed length (a bank beside a deeper main channel conveys as its own panel, as a
// three-dimensional flow finds it). Up from line `from` at water level `level`.
std::map<int, double> PanelStepLevels(const std::function<std::vector<double>(int)>& across, double dy, double q,
                                      double strickler, double dx, int from, double level);
