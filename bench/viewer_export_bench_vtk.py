"""VTK beside the viewer's picture export: the triangles of the same grid
file (two a cell, Cold to Hot colours over the node values, vertex
normals) rendered off screen into width x height pixels on the same Mesa
driver and read back into memory. Prints the seconds of the first picture
(window, context and geometry upload included, as the export makes its
context each time), of a second picture with everything in place, and
the share of the first picture the surface covers."""
import sys
import time

import numpy
import vtk
from vtk.util.numpy_support import numpy_to_vtk, numpy_to_vtkIdTypeArray, vtk_to_numpy

grid_file, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
values = numpy.loadtxt(grid_file)
x0, y0, nx, ny, dx, dy = values[:6]
nx, ny = int(nx), int(ny)
z = values[6:6 + (nx + 1) * (ny + 1)].reshape(nx + 1, ny + 1)  # column after column
i, j = numpy.meshgrid(numpy.arange(nx + 1), numpy.arange(ny + 1), indexing="ij")
points = vtk.vtkPoints()
points.SetData(numpy_to_vtk(numpy.column_stack([x0 + i.ravel() * dx, y0 + j.ravel() * dy, z.ravel()]), deep=True))
# Two triangles a cell.
ci, cj = numpy.meshgrid(numpy.arange(nx), numpy.arange(ny), indexing="ij")
a = (ci * (ny + 1) + cj).ravel()
b, c, d = a + ny + 1, a + ny + 2, a + 1
tris = numpy.concatenate([numpy.column_stack([a, b, c]), numpy.column_stack([a, c, d])])
cells = numpy.column_stack([numpy.full(len(tris), 3), tris]).ravel().astype(numpy.int64)
polys = vtk.vtkCellArray()
polys.SetCells(len(tris), numpy_to_vtkIdTypeArray(cells, deep=True))
data = vtk.vtkPolyData()
data.SetPoints(points)
data.SetPolys(polys)
data.GetPointData().SetScalars(numpy_to_vtk(z.ravel().copy(), deep=True))
normals = vtk.vtkPolyDataNormals()
normals.SetInputData(data)
normals.SplittingOff()
normals.Update()
ramp = vtk.vtkLookupTable()
ramp.SetHueRange(0.667, 0.0)
ramp.SetRange(float(z.min()), float(z.max()))
ramp.Build()
mapper = vtk.vtkPolyDataMapper()
mapper.SetInputConnection(normals.GetOutputPort())
mapper.SetLookupTable(ramp)
mapper.SetScalarRange(float(z.min()), float(z.max()))
mapper.Update()


def picture(window):
    window.Render()
    grab = vtk.vtkWindowToImageFilter()
    grab.SetInput(window)
    grab.ReadFrontBufferOff()
    grab.Update()
    pixels = vtk_to_numpy(grab.GetOutput().GetPointData().GetScalars())
    assert pixels.shape[0] == width * height, pixels.shape
    return pixels


def covered(pixels):
    """The sampled share of pixels that are not the white background."""
    sample = pixels.reshape(height, width, -1)[::10, ::10, :3]
    return float((sample != 255).any(axis=2).mean())


start = time.perf_counter()
actor = vtk.vtkActor()
actor.SetMapper(mapper)
renderer = vtk.vtkRenderer()
renderer.SetBackground(1, 1, 1)
renderer.AddActor(actor)
renderer.GetActiveCamera().Elevation(-60)
renderer.ResetCamera()
window = vtk.vtkRenderWindow()
window.SetOffScreenRendering(1)
window.SetSize(width, height)
window.AddRenderer(renderer)
pixels = picture(window)
first = time.perf_counter() - start
renderer.GetActiveCamera().Azimuth(1)
start = time.perf_counter()
picture(window)
again = time.perf_counter() - start
print(first, again, covered(pixels))
