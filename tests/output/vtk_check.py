"""Reads a legacy VTK file with the VTK library and prints what the reader found.

Usage: vtk_check.py FILE
Prints "points N", "cells N", "dims I J K" (structured grids), one line
"array NAME TUPLES COMPONENTS" per point-data array, one line "cellarray NAME TUPLES
COMPONENTS" per cell-data array, and "message ..." for every error or warning the reader
reported.
"""
import sys

import vtk

log = vtk.vtkStringOutputWindow()
vtk.vtkOutputWindow.SetInstance(log)

name = sys.argv[1]
probe = vtk.vtkDataSetReader()
probe.SetFileName(name)
if probe.IsFileUnstructuredGrid():
    reader = vtk.vtkUnstructuredGridReader()
elif probe.IsFileStructuredGrid():
    reader = vtk.vtkStructuredGridReader()
elif probe.IsFilePolyData():
    reader = vtk.vtkPolyDataReader()
else:
    print("message not an unstructured grid, a structured grid or polygon data")
    sys.exit(0)
reader.SetFileName(name)
reader.ReadAllScalarsOn()
reader.ReadAllVectorsOn()
reader.Update()
data = reader.GetOutput()
print("points", data.GetNumberOfPoints())
print("cells", data.GetNumberOfCells())
if hasattr(data, "GetDimensions"):
    print("dims", *data.GetDimensions())
if data.IsA("vtkUnstructuredGrid") and data.GetNumberOfCells() > 0:
    types = {data.GetCellType(c) for c in range(data.GetNumberOfCells())}
    print("celltypes", *sorted(types))
    bad = 0
    for c in range(data.GetNumberOfCells()):
        cell = data.GetCell(c)
        if cell.GetNumberOfPoints() != 8:
            bad += 1
    print("badcells", bad)
pd = data.GetPointData()
for k in range(pd.GetNumberOfArrays()):
    a = pd.GetArray(k)
    rng = a.GetRange(-1)
    print("array", a.GetName(), a.GetNumberOfTuples(), a.GetNumberOfComponents(),
          "finite" if all(abs(v) < float("inf") for v in rng) else "nonfinite")
cd = data.GetCellData()
for k in range(cd.GetNumberOfArrays()):
    a = cd.GetArray(k)
    rng = a.GetRange(-1)
    print("cellarray", a.GetName(), a.GetNumberOfTuples(), a.GetNumberOfComponents(),
          "finite" if all(abs(v) < float("inf") for v in rng) else "nonfinite")
for line in log.GetOutput().splitlines():
    if line.strip():
        print("message", line.strip())
