"""VTK beside the viewer benchmark: the same zigzag triangle strip of
columns x columns vertices drawn off screen into 800 x 600 pixels on the
same Mesa driver; prints the mean seconds per frame of the timed frames
(after one untimed first frame that uploads the geometry)."""
import math
import sys
import time

import vtk
from vtk.util.numpy_support import numpy_to_vtk
import numpy

columns = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
frames = int(sys.argv[2]) if len(sys.argv) > 2 else 5

x = numpy.repeat(numpy.arange(columns) * 2.0 / columns - 1, 2)
xs, zs = [], []
for row in range(columns // 2):
    xs.append(x)
    zs.append(numpy.tile([(2 * row) * 2.0 / columns - 1, (2 * row + 1) * 2.0 / columns - 1], columns))
xs = numpy.concatenate(xs)
zs = numpy.concatenate(zs)
ys = 0.1 * numpy.sin(5 * xs) * numpy.cos(5 * zs)
points = vtk.vtkPoints()
points.SetData(numpy_to_vtk(numpy.column_stack([xs, ys, zs]), deep=True))
strip = vtk.vtkCellArray()
ids = vtk.vtkIdList()
ids.SetNumberOfIds(len(xs))
for i in range(len(xs)):
    ids.SetId(i, i)
strip.InsertNextCell(ids)
data = vtk.vtkPolyData()
data.SetPoints(points)
data.SetStrips(strip)
normals = vtk.vtkPolyDataNormals()
normals.SetInputData(data)
mapper = vtk.vtkPolyDataMapper()
mapper.SetInputConnection(normals.GetOutputPort())
actor = vtk.vtkActor()
actor.SetMapper(mapper)
actor.GetProperty().SetColor(0.2, 0.6, 0.9)
renderer = vtk.vtkRenderer()
renderer.AddActor(actor)
window = vtk.vtkRenderWindow()
window.SetOffScreenRendering(1)
window.SetSize(800, 600)
window.AddRenderer(renderer)
window.Render()
start = time.perf_counter()
for i in range(frames):
    # Turn the view a little so that every frame is drawn again.
    renderer.GetActiveCamera().Azimuth(1)
    window.Render()
print((time.perf_counter() - start) / frames)
