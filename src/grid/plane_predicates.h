// Plane geometry tests on plan coordinates: point in triangle, in quadrilateral, in the plan
// of a cell, and the marking of the bed points inside a triangle. "Cross" is the cross
// product of an edge vector with the vector from the edge's start to the point: positive
// when the point lies to the left of the edge.
#pragma once

// 1 when (x, y) lies inside or on the edge of the clockwise triangle 1-2-3, -1 inside or on
// the edge of it counter-clockwise, 0 outside (crosses below 1e-20 count as inside).
int PointInTriangle(double x, double y, double x1, double y1, double x2, double y2, double x3, double y3);

// 1 when (x, y) lies strictly inside the clockwise quadrilateral 1-2-3-4, else 0.
int PointInQuadrilateral(double x, double y, double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4);

// 1 when bed point p lies strictly inside the plan of cell c (its bottom corners
// Cpoint1..Cpoint4, counter-clockwise); 0 on an edge, outside, or for numbers out of range.
int GeodataPointInCell(int p, int c);

// The same test for the position of tracer stone `tracer`.
int TracerInCell(int tracer, int c);

// The triangle of the bed-point marking: corners 1 to 3 in elements 1..3, element 4 repeats
// corner 1 (element 0 unused).
struct Triangle {
  double x[5];
  double y[5];
};
extern Triangle MarkingTriangle;

// 1 when bed point p lies inside or on an edge of the counter-clockwise MarkingTriangle.
int GeodataPointInTriangle(int p);

// Takes the corners (x[k], y[k], k = 0..2) as MarkingTriangle and sets GeoMark to 1 for every
// bed point inside it (points outside keep their mark). Returns -1 and marks nothing when the
// corners run clockwise, else 0.
int MarkGeodataInTriangle(const double x[3], const double y[3]);
