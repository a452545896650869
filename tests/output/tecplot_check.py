"""Reads a Tecplot ASCII file with VTK's Tecplot reader and prints what the reader found.

Usage: tecplot_check.py FILE
Prints "blocks N", then per zone "points N", "cells N", "celltypes T ..." (unstructured
zones), "dims I J K" (structured zones) and one line "array NAME TUPLES" per point-data
array, and "message ..." for every error or warning the reader reported.
"""
import sys

import vtk

log = vtk.vtkStringOutputWindow()
vtk.vtkOutputWindow.SetInstance(log)

reader = vtk.vtkTecplotReader()
reader.SetFileName(sys.argv[1])
reader.Update()
out = reader.GetOutput()
print("blocks", out.GetNumberOfBlocks())
for b in range(out.GetNumberOfBlocks()):
    data = out.GetBlock(b)
    if data is None:
        print("message zone", b, "is empty")
        continue
    print("points", data.GetNumberOfPoints())
    print("cells", data.GetNumberOfCells())
    if hasattr(data, "GetDimensions"):
        print("dims", *data.GetDimensions())
    if data.IsA("vtkUnstructuredGrid") and data.GetNumberOfCells() > 0:
        print("celltypes", *sorted({data.GetCellType(c) for c in range(data.GetNumberOfCells())}))
    pd = data.GetPointData()
    for k in range(pd.GetNumberOfArrays()):
        a = pd.GetArray(k)
        print("array", a.GetName().replace(" ", "_"), a.GetNumberOfTuples())
for line in log.GetOutput().splitlines():
    if line.strip():
        print("message", line.strip())
