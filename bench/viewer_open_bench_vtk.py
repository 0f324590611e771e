"""VTK beside the viewer's scene opening: reads the same triangles from an
ASCII XML PolyData file (vtkXMLPolyDataReader) and prints the seconds the
read took."""
import sys
import time

import vtk

reader = vtk.vtkXMLPolyDataReader()
reader.SetFileName(sys.argv[1])
start = time.perf_counter()
reader.Update()
elapsed = time.perf_counter() - start
if reader.GetOutput().GetNumberOfPolys() != int(sys.argv[2]):
    sys.exit("read %d triangles" % reader.GetOutput().GetNumberOfPolys())
print(elapsed)
