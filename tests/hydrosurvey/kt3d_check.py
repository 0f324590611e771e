"""An independent solution of the kriging and tracking that KT3D_L1_APP
does in a folder: the same parameter file, points and variogram, solved
node by node with numpy's dense solver in plain coordinates; each step of
ptrack.out is compared with a midpoint step along this solution's own
gradient. Prints the largest differences as "name value" lines."""
import math
import sys

import numpy as np

folder = sys.argv[1].rstrip("/") + "/"


def entries(path):
    lines = open(path, newline="").read().splitlines()
    start = next(k for k, line in enumerate(lines) if line.startswith("START OF PARAMETERS"))
    return [line.split("\\")[0].split() for line in lines[start + 1:]]


e = entries(folder + "KT3D.par")
nx, xmn, xsiz = int(e[9][0]), float(e[9][1]), float(e[9][2])
ny, ymn, ysiz = int(e[10][0]), float(e[10][1]), float(e[10][2])
ktype = int(e[17][0])
assert ktype == 1, "the check solves ordinary kriging only"
drift = [int(v) for v in e[18][:10]]
nst, nugget = int(e[22][0]), float(e[22][1])
structures = [(int(e[23 + 2 * s][0]), float(e[23 + 2 * s][1]), float(e[23 + 2 * s][2]),
               float(e[24 + 2 * s][0]), float(e[24 + 2 * s][1])) for s in range(nst)]
tracking = e[23 + 2 * nst]
iback, transmissivity, porosity, step = int(tracking[0]), float(tracking[2]), float(tracking[3]), float(tracking[4])

dat = open(folder + "KT3D.dat").read().splitlines()
ncol = int(dat[1].split()[0])
data = np.array([[float(v) for v in line.split()[:3]] for line in dat[2 + ncol:] if line.strip()])
q_lines = open(folder + "Q.dat").read().splitlines()
wells = np.array([[float(v) for v in line.split()[:3]] for line in q_lines[1:1 + int(q_lines[0])]])


def cov(dx, dy):
    dx, dy = np.asarray(dx, float), np.asarray(dy, float)
    c = np.where(dx * dx + dy * dy == 0, nugget, 0.0)
    for kind, cc, az, amax, amin in structures:
        a = math.radians(az)
        h = np.hypot((dx * math.sin(a) + dy * math.cos(a)) / amax, (dx * math.cos(a) - dy * math.sin(a)) / amin)
        if kind == 1:
            g = np.where(h < 1, 1.5 * h - 0.5 * h ** 3, 1.0)
        elif kind == 2:
            g = 1 - np.exp(-3 * h)
        else:
            g = 1 - np.exp(-3 * h * h)
        c = c + cc * (1 - g)
    return c


def drifts(x, y):
    if ktype == 0:
        return []
    f = [1.0]
    for flag, value in zip((drift[0], drift[1], drift[3], drift[4], drift[6]), (x, y, x * x, y * y, x * y)):
        if flag == 1:
            f.append(value)
    if drift[9] == 1 and len(wells) and np.any(wells[:, 2] != 0):
        f.append(sum(w[2] * math.log(max(math.hypot(x - w[0], y - w[1]), 1e-300)) for w in wells))
    return f


n = len(data)
m = len(drifts(data[0, 0], data[0, 1]))
A = np.zeros((n + m, n + m))
A[:n, :n] = cov(data[:, 0:1] - data[:, 0], data[:, 1:2] - data[:, 1])
for i in range(n):
    f = drifts(data[i, 0], data[i, 1])
    A[i, n:] = f
    A[n:, i] = f
c0 = nugget + sum(s[1] for s in structures)


def krige(x, y):
    rhs = np.concatenate([cov(data[:, 0] - x, data[:, 1] - y), drifts(x, y)])
    w = np.linalg.solve(A, rhs)
    return w[:n] @ data[:, 2], c0 - w @ rhs


dual = np.linalg.solve(A, np.concatenate([data[:, 2], np.zeros(m)]))


def level(x, y):
    return dual[:n] @ cov(x - data[:, 0], y - data[:, 1]) + np.dot(dual[n:], drifts(x, y))


def gradient(x, y, d=1e-3):
    return np.array([(level(x + d, y) - level(x - d, y)) / (2 * d), (level(x, y + d) - level(x, y - d)) / (2 * d)])


out = open(folder + "kt3d.out").read().splitlines()[4:]
worst_value = worst_variance = 0.0
for j in range(ny):
    for i in range(nx):
        value, variance = krige(xmn + i * xsiz, ymn + j * ysiz)
        got = [float(v) for v in out[j * nx + i].split()[:2]]
        worst_value = max(worst_value, abs(got[0] - value))
        worst_variance = max(worst_variance, abs(got[1] - max(variance, 0.0)))
print("nodes", len(out))
print("value", worst_value)
print("variance", worst_variance)

points = [[float(v) for v in line.split()[:3]] for line in open(folder + "ptrack.out").read().splitlines() if line.strip()]
sign = -1 if iback == 2 else 1
worst_length = worst_direction = worst_time = 0.0
steps = tracks = 0
for a, b in zip(points, points[1:]):
    if b[2] <= a[2]:
        tracks += 1
        continue
    g = gradient(a[0], a[1])
    mid = np.array(a[:2]) + 0.5 * step * sign * g / np.linalg.norm(g)
    g = gradient(*mid)
    move = np.array(b[:2]) - np.array(a[:2])
    worst_length = max(worst_length, abs(np.linalg.norm(move) - step) / step)
    worst_direction = max(worst_direction, 1 - move @ (sign * g) / (np.linalg.norm(move) * np.linalg.norm(g)))
    dt = step / (transmissivity / porosity * np.linalg.norm(g))
    worst_time = max(worst_time, abs((b[2] - a[2]) - dt) / dt)
    steps += 1
print("tracks", tracks + 1 if points else 0)
print("steps", steps)
print("length", worst_length)
print("direction", worst_direction)
print("time", worst_time)
