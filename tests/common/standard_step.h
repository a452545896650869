// The backwater curve a surface test measures against.
#pragma once
#include <functional>
#include <map>

// Levels of a standard step of the energy equation (velocity head included, Strickler's
// friction slope the mean of both ends of each step) up from line `from` at depth `depth`, for a
// rectangular channel `width` wide whose wetted perimeter is its bed, with discharge q, lines
// `dx` apart and bed levels bed(i): the level of every line from 1 to `from`.
std::map<int, double> StandardStepLevels(const std::function<double(int)>& bed, double q, double width,
                                         double strickler, double dx, int from, double depth);
