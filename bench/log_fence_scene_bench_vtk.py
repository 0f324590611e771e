"""VTK beside the LOG_FENCE scene benchmark: every CYLINDER of the scene
(two VERTEX_3D ends, a RADIUS and a COLOR) becomes a line segment with
its radius and colour; vtkTubeFilter makes the tubes with the viewer's
eight sides, capped, and vtkXMLPolyDataWriter writes them as binary,
zlib-compressed polydata. Prints the seconds of the tubes and the write
(not the reading of the scene), the cylinder count and the file's bytes."""
import os
import sys
import time
import xml.etree.ElementTree as ElementTree

import numpy
import vtk
from vtk.util.numpy_support import numpy_to_vtk, numpy_to_vtkIdTypeArray

scene, output = sys.argv[1], sys.argv[2]
ends, radii, colours = [], [], []
for element in ElementTree.parse(scene).iter("CYLINDER"):
    vertices = element.findall("VERTEX_3D")
    colour = element.find("COLOR")
    for v in vertices:
        ends.append((float(v.find("X").text), float(v.find("Y").text), float(v.find("Z").text)))
    radii.append(float(element.find("RADIUS").text))
    colours.append((int(colour.get("Red")), int(colour.get("Green")), int(colour.get("Blue"))))

start = time.perf_counter()
points = vtk.vtkPoints()
points.SetData(numpy_to_vtk(numpy.array(ends, dtype=numpy.float64), deep=True))
count = len(radii)
connectivity = numpy.column_stack([numpy.full(count, 2), 2 * numpy.arange(count), 2 * numpy.arange(count) + 1])
lines = vtk.vtkCellArray()
lines.SetCells(count, numpy_to_vtkIdTypeArray(connectivity.astype(numpy.int64).ravel(), deep=True))
radius = numpy_to_vtk(numpy.repeat(numpy.array(radii, dtype=numpy.float64), 2), deep=True)
radius.SetName("radius")
colour = numpy_to_vtk(numpy.array(colours, dtype=numpy.uint8), deep=True, array_type=vtk.VTK_UNSIGNED_CHAR)
colour.SetName("colour")
data = vtk.vtkPolyData()
data.SetPoints(points)
data.SetLines(lines)
data.GetPointData().SetScalars(radius)
data.GetCellData().AddArray(colour)
tubes = vtk.vtkTubeFilter()
tubes.SetInputData(data)
tubes.SetNumberOfSides(8)
tubes.CappingOn()
tubes.SetVaryRadiusToVaryRadiusByAbsoluteScalar()
writer = vtk.vtkXMLPolyDataWriter()
writer.SetInputConnection(tubes.GetOutputPort())
writer.SetFileName(output)
writer.SetDataModeToBinary()
writer.SetCompressorTypeToZLib()
if not writer.Write():
    sys.exit("the .vtp was not written")
seconds = time.perf_counter() - start
print(seconds, len(radii), os.path.getsize(output))
