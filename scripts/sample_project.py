#!/usr/bin/python3
"""Makes the sample project "Millbrook" from a small geological model.

The model is a site of 1 x 1 km in UTM coordinates (zone 17 north): a
gently sloping ground surface over five units that dip and thin (topsoil,
glacial till, outwash sand, lacustrine clay and limestone bedrock), a
sinuous channel of sand and gravel cut into the till, and a benzene plume
in the outwash sand. 36 boreholes sample it, three of them deviated; eight
are monitoring wells with casing and screen; twelve are logged (gamma and
resistivity, written as LAS files and brought in by the program's own LAS
import); water levels of two dates.

The script writes the project's text files (LAS files and three
datasheets: fracture orientations, water analyses and surface points) and
a command file holding the rows of the database as SQL, then runs OV2006 on
that command file in a temporary home on Qt's offscreen platform, so that
the program makes the database itself. Everything comes from one seeded
generator: the same script gives the same project.

    sample_project.py --program build/bin/OV2006 --out build/bin/Samples
"""
import argparse
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

NAME = "Millbrook"
SEED = 2006
X0, Y0 = 512000.0, 4391000.0  # the site's south-west corner
SIZE = 1000.0

# Stratigraphic units, top down: id, name, pattern, background (0xBBGGRR), density, G-value.
# The G-values are the order of the model: the channel, cut into the top
# of the till, lies between the topsoil and the till.
UNITS = [
    (1, "Topsoil", 14, 0x1F4E79, 1.5, 1),
    (3, "Channel Sand", 3, 0x4080FF, 2.0, 2),
    (2, "Glacial Till", 9, 0xA0A0A0, 2.2, 3),
    (4, "Outwash Sand", 1, 0x80FFFF, 1.9, 4),
    (5, "Lacustrine Clay", 5, 0xC08040, 2.1, 5),
    (6, "Limestone", 12, 0xC0C0C0, 2.6, 6),
]
# Lithology types: id, name, pattern, background, density, G-value.
LITHOLOGIES = [
    (1, "Topsoil", 14, 0x1F4E79, 1.5, 1),
    (2, "Clayey Till", 9, 0xA0A0A0, 2.2, 2),
    (3, "Gravel", 3, 0x4080FF, 2.2, 3),
    (4, "Sand", 1, 0x80FFFF, 1.9, 4),
    (5, "Silty Clay", 5, 0xC08040, 2.1, 5),
    (6, "Limestone", 12, 0xC0C0C0, 2.6, 6),
]
# Gamma (API) and resistivity (ohm m) of each lithology.
LOG_RESPONSE = {1: (60, 30), 2: (85, 40), 3: (35, 300), 4: (40, 150), 5: (110, 12), 6: (20, 800)}
DATES = ["2026-04-15", "2026-09-15"]


class Model:
    """The surfaces of the site as functions of the local coordinates
    (metres from the south-west corner)."""

    def ground(self, u, v):
        return 262.0 - 0.012 * u - 0.006 * v + 1.5 * math.sin(u / 180.0) * math.cos(v / 220.0)

    def till_base(self, u, v):
        # The till thins eastwards from 14 m to about 4 m.
        return self.ground(u, v) - 1.0 - max(4.0, 14.0 - 0.010 * u + 1.2 * math.sin(v / 150.0))

    def sand_base(self, u, v):
        return self.till_base(u, v) - (7.0 + 2.0 * math.cos(u / 300.0) + 0.002 * v)

    def bedrock_top(self, u, v):
        # The clay thins northwards; the bedrock dips east.
        return min(self.sand_base(u, v) - 2.0, 215.0 - 0.020 * u + 2.0 * math.sin((u + v) / 260.0))

    def channel_depth(self, u, v):
        """How deep the channel cuts below the topsoil at (u, v), 0 outside."""
        centre = 500.0 + 150.0 * math.sin(u / 250.0)
        half_width = 70.0
        d = abs(v - centre) / half_width
        return 7.0 * (1.0 - d * d) if d < 1.0 else 0.0

    def water_table(self, u, v, date_index):
        return self.ground(u, v) - 3.0 - 0.004 * u - 0.8 * date_index

    def benzene(self, u, v, z):
        """The plume: µg/L, spreading east from a source near (300, 620)."""
        du, dv = u - 300.0, v - 620.0
        if du < -60:
            spread = math.exp(-((du + 60) / 40.0) ** 2)
        else:
            spread = 1.0
        lateral = math.exp(-(dv / (60.0 + 0.15 * max(du, 0.0))) ** 2)
        along = math.exp(-max(du, 0.0) / 350.0)
        mid = 0.5 * (self.till_base(u, v) + self.sand_base(u, v))
        vertical = math.exp(-((z - mid) / 3.5) ** 2)
        return 1200.0 * spread * lateral * along * vertical


def r2(x):
    return round(x + 0.0, 2)


def boreholes(rng, model):
    """36 boreholes on a jittered 6 x 6 grid: name, easting, northing,
    elevation, total depth, survey (azimuth, inclination) or None, well."""
    holes = []
    n = 0
    for j in range(6):
        for i in range(6):
            n += 1
            u = 80.0 + i * 168.0 + (rng.random() - 0.5) * 70.0
            v = 80.0 + j * 168.0 + (rng.random() - 0.5) * 70.0
            u, v = round(u, 1), round(v, 1)
            z = r2(model.ground(u, v))
            depth = round(z - model.bedrock_top(u, v) + 6.0 + 4.0 * rng.random(), 1)
            survey = None
            if n in (8, 21, 29):
                survey = (round(45.0 + 90.0 * rng.random()), -70.0)
            well = n in (2, 9, 14, 16, 20, 23, 27, 33)
            prefix = "MW" if well else "BH"
            holes.append(dict(id=n, name="%s-%02d" % (prefix, n), u=u, v=v, x=round(X0 + u, 1), y=round(Y0 + v, 1),
                              z=z, td=depth, survey=survey, well=well))
    return holes


def position(hole, depth):
    """The local (u, v, z) of a point down a hole: straight, or along its
    one survey direction."""
    if hole["survey"] is None:
        return hole["u"], hole["v"], hole["z"] - depth
    azimuth, inclination = hole["survey"]
    a, i = math.radians(azimuth), math.radians(-inclination)
    h = depth * math.cos(i)
    return hole["u"] + h * math.sin(a), hole["v"] + h * math.cos(a), hole["z"] - depth * math.sin(i)


def contact_depth(hole, surface):
    """The depth along the hole at which it crosses the surface (bisection;
    the holes start above every surface)."""
    lo, hi = 0.0, hole["td"]
    u, v, z = position(hole, hi)
    if z > surface(u, v):
        return None
    for _ in range(60):
        mid = 0.5 * (lo + hi)
        u, v, z = position(hole, mid)
        if z > surface(u, v):
            lo = mid
        else:
            hi = mid
    return round(hi, 2)


def stratigraphy(hole, model, rng):
    """(unit, top depth, base depth) down the hole."""
    soil = round(0.5 + rng.random(), 2)
    till = contact_depth(hole, model.till_base)
    sand = contact_depth(hole, model.sand_base)
    rock = contact_depth(hole, model.bedrock_top)
    u, v, _ = position(hole, soil)
    channel = model.channel_depth(u, v)
    rows = [(1, 0.0, soil)]
    top = soil
    if channel > 0.5:
        base = round(min(soil + channel, till - 0.5), 2)
        rows.append((3, top, base))
        top = base
    if till - top > 0.2:
        rows.append((2, top, till))
    rows += [(4, till, sand), (5, sand, rock), (6, rock, hole["td"])]
    return [r for r in rows if r[2] - r[1] > 0.01]


def lithology(strat, rng):
    """Lithology intervals consistent with the units: the channel coarsens
    down into gravel, the till holds a gravel lens in some holes."""
    rows = []
    for unit, top, base in strat:
        if unit == 1:
            rows.append((1, top, base))
        elif unit == 3:
            mid = round(top + 0.6 * (base - top), 2)
            rows += [(4, top, mid), (3, mid, base)]
        elif unit == 2:
            if base - top > 5 and rng.random() < 0.4:
                lens_top = round(top + (base - top) * (0.3 + 0.3 * rng.random()), 2)
                lens_base = round(lens_top + 1.0 + rng.random(), 2)
                rows += [(2, top, lens_top), (3, lens_top, lens_base), (2, lens_base, base)]
            else:
                rows.append((2, top, base))
        elif unit == 4:
            rows.append((4, top, base))
        elif unit == 5:
            rows.append((5, top, base))
        else:
            rows.append((6, top, base))
    return rows


def gauss(rng):
    # Box-Muller from the generator's own uniform numbers, the same on every Python.
    a, b = rng.random(), rng.random()
    return math.sqrt(-2.0 * math.log(1.0 - a)) * math.cos(2.0 * math.pi * b)


def las_file(hole, liths, rng):
    step = 0.25
    lines = ["~VERSION INFORMATION",
             " VERS.                 2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0",
             " WRAP.                 NO  : ONE LINE PER DEPTH STEP",
             "~WELL INFORMATION",
             " STRT.M             0.0000 : START DEPTH",
             " STOP.M          %9.4f : STOP DEPTH" % (math.floor(hole["td"] / step) * step),
             " STEP.M             0.2500 : STEP",
             " NULL.            -999.25  : NULL VALUE",
             " COMP.       MILLBROOK SITE INVESTIGATION : COMPANY",
             " WELL.       %s : WELL" % hole["name"],
             " FLD .       MILLBROOK : FIELD",
             "~CURVE INFORMATION",
             " DEPT.M                    : DEPTH",
             " GR  .API                  : GAMMA RAY",
             " RES .OHMM                 : RESISTIVITY",
             "~A  DEPTH        GR        RES"]
    gr_prev, res_prev = None, None
    d = 0.0
    while d <= hole["td"] + 1e-9:
        lith = next((l for l, top, base in liths if top <= d < base), liths[-1][0])
        gr, res = LOG_RESPONSE[lith]
        gr = gr * (1.0 + 0.06 * gauss(rng))
        res = res * math.exp(0.12 * gauss(rng))
        # A short response smooths the contacts as a tool would.
        gr = gr if gr_prev is None else 0.6 * gr + 0.4 * gr_prev
        res = res if res_prev is None else math.exp(0.6 * math.log(res) + 0.4 * math.log(res_prev))
        gr_prev, res_prev = gr, res
        lines.append("%8.2f %9.2f %10.2f" % (d, gr, res))
        d = round(d + step, 2)
    return "\r\n".join(lines) + "\r\n"


def atd(titles, rows):
    head = ["<HEADER>"]
    for i, t in enumerate(titles, 1):
        head += ["\t<INDEX>", "\t%d" % i, "\t<TITLE>", "\t" + t]
    head.append("</HEADER>")
    return "\r\n".join(head + ["\t".join(str(c) for c in r) for r in rows]) + "\r\n"


def fracture_sheet(rng):
    """Outcrop readings of two joint sets and bedding: right-hand-rule
    strike and dip, whole degrees."""
    rows = []
    sets = [("J1", 35, 78, 8), ("J2", 125, 84, 7), ("S0", 280, 12, 5)]
    for n in range(120):
        name, strike, dip, spread = sets[0] if n % 5 < 2 else sets[1] if n % 5 < 4 else sets[2]
        s = (strike + spread * gauss(rng)) % 360
        d = min(89.0, max(1.0, dip + 0.6 * spread * gauss(rng)))
        rows.append(("ST-%03d" % (n // 4 + 1), int(round(s)) % 360, int(round(d)), name))
    return atd(["Station", "Strike", "Dip", "Set"], rows)


def water_sheet(rng, holes):
    """Major ions (mg/L) of the monitoring wells' water: a calcium
    bicarbonate water from the limestone, sodium chloride near the road
    salt in the north-east."""
    rows = []
    symbols = ["1/1/Blue", "2/1/Red"]
    for h in holes:
        if not h["well"]:
            continue
        for k, date in enumerate(DATES):
            salt = max(0.0, (h["u"] + h["v"] - 900.0) / 1100.0)
            na = 12 + 180 * salt + 4 * rng.random()
            k_ = 2 + 2 * rng.random()
            ca = 95 - 30 * salt + 8 * rng.random()
            mg = 24 + 4 * rng.random()
            cl = 18 + 290 * salt + 6 * rng.random()
            hco3 = 320 - 90 * salt + 15 * rng.random()
            co3 = 0
            so4 = 40 + 10 * rng.random()
            rows.append(("%s %s" % (h["name"], date), symbols[k], int(round(na)), int(round(k_)), int(round(ca)),
                         int(round(mg)), int(round(cl)), int(round(hco3)), co3, int(round(so4))))
    return atd(["Sample", "Symbol", "Na", "K", "Ca", "Mg", "Cl", "HCO3", "CO3", "SO4"], rows)


def surface_sheet(rng, model):
    """A levelling survey of the ground: 240 points, elevations in whole
    centimetres written as metres times 100."""
    rows = []
    for n in range(240):
        u, v = SIZE * rng.random(), SIZE * rng.random()
        rows.append(("P%03d" % (n + 1), int(round(X0 + u)), int(round(Y0 + v)), int(round(model.ground(u, v)))))
    return atd(["Point", "Easting", "Northing", "Elevation"], rows)


def sql_values(rows):
    def text(v):
        if v is None:
            return "NULL"
        if isinstance(v, str):
            return "'" + v.replace("'", "''") + "'"
        return repr(v)
    return ",\n ".join("(" + ", ".join(text(v) for v in r) + ")" for r in rows)


def coordinate_updates(holes):
    """The computed coordinates of every down-hole row, as the program's
    own recomputation gives them for a straight hole, and the holes'
    recomputation flags cleared: the project opens with nothing left to
    compute, so that looking at it changes nothing."""
    lines = []
    for h in holes:
        if h["survey"] is None:
            kx, ky, kz = 0.0, 0.0, 1.0
        else:
            a, i = math.radians(h["survey"][0]), math.radians(-h["survey"][1])
            kx, ky, kz = math.cos(i) * math.sin(a), math.cos(i) * math.cos(a), math.sin(i)
        at = lambda d: "%r + %s * %r, %r + %s * %r, %r - %s * %r" % (h["x"], d, kx, h["y"], d, ky, h["z"], d, kz)
        for table in ("Stratigraphy", "Lithology", "WellConstruction", "Interval", "Aquifer"):
            x1, y1, z1 = at("Depth1").split(", ")
            x2, y2, z2 = at("Depth2").split(", ")
            lines.append("UPDATE %s SET X1 = %s, Y1 = %s, Z1 = %s, X2 = %s, Y2 = %s, Z2 = %s WHERE BhId = %d;"
                         % (table, x1, y1, z1, x2, y2, z2, h["id"]))
        x, y, z = at("Depth").split(", ")
        lines.append("UPDATE Point SET X = %s, Y = %s, Z = %s WHERE BhId = %d;" % (x, y, z, h["id"]))
    lines.append("UPDATE Location SET NeedXYZCalc = 0;")
    # The Z range of the project: the models span the holes, from below the
    # deepest to above the highest collar, every 2.5 m.
    for item, value in (("Zmin", 190.0), ("Zmax", 265.0), ("Zspacing", 2.5), ("Znodes", 31)):
        text = str(value) if item == "Znodes" else dimension_text(value)
        lines.append("UPDATE ProjectInfo SET Value = '%s' WHERE Item = '%s' AND Category = 'Dimensions';" % (text, item))
    return lines


def dimension_text(value):
    """A real as the project stores its dimensions: " 1.95000000000000E+0002"."""
    mantissa, exponent = ("%.14E" % value).split("E")
    return " %sE%s%04d" % (mantissa, exponent[0], abs(int(exponent)))


def command_file(project, holes, model, rng, las_folder):
    strat_rows, lith_rows, well_rows, idata_rows, water_rows, survey_rows = [], [], [], [], [], []
    logged = [h for h in holes if h["id"] % 3 == 1]
    for h in holes:
        strat = stratigraphy(h, model, rng)
        liths = lithology(strat, rng)
        h["strat"], h["liths"] = strat, liths
        strat_rows += [(h["id"], unit, top, base) for unit, top, base in strat]
        lith_rows += [(h["id"], lith, top, base) for lith, top, base in liths]
        if h["survey"]:
            survey_rows.append((h["id"], 0.0, float(h["survey"][0]), h["survey"][1]))
        sand = next(r for r in strat if r[0] == 4)
        if h["well"]:
            screen_top = round(sand[1] + 0.5, 2)
            screen_base = round(sand[2] - 0.5, 2)
            well_rows += [(h["id"], 1, 0.0, screen_top, 0.05, 0.1), (h["id"], 2, screen_top, screen_base, 0.05, 0.1)]
        # Benzene every 2 m through the outwash sand of every other hole.
        if h["id"] % 2 == 0 or h["well"]:
            d = math.ceil(sand[1] / 2.0) * 2.0
            while d + 2.0 <= sand[2]:
                u, v, z = position(h, d + 1.0)
                c = model.benzene(u, v, z)
                idata_rows.append((h["id"], 1, d, d + 2.0, r2(max(c, 0.5))))
                d += 2.0
        for k, date in enumerate(DATES):
            if h["well"] or h["id"] % 4 == 0:
                water = round(h["z"] - model.water_table(h["u"], h["v"], k), 2)
                water_rows.append((h["id"], date, water, sand[2]))
    for h in logged:
        with open(os.path.join(las_folder, h["name"] + ".las"), "w", newline="") as f:
            f.write(las_file(h, h["liths"], rng))

    types = lambda rows: [(i, n, p, 1.0, 1, bg, 0, 100, dens, g, 1) for i, n, p, bg, dens, g in rows]
    lines = [
        "PROJECT: " + project,
        "DIMENSIONS: %g %g 25 %g %g 25" % (X0, X0 + SIZE, Y0, Y0 + SIZE),
        "SQL:",
        "INSERT INTO StratType (StratTypeId, Name, PatternTypeId, PatternSize, PatternThick, Background, "
        "Foreground, FillPercent, Density, [G-Value], ShowInLegend) VALUES\n " + sql_values(types(UNITS)) + ";",
        "INSERT INTO LithType (LithTypeId, Name, PatternTypeId, PatternSize, PatternThick, Background, "
        "Foreground, FillPercent, Density, [G-Value], ShowInLegend) VALUES\n " + sql_values(types(LITHOLOGIES)) + ";",
        "INSERT INTO WellConstructionType (WellConstTypeId, Name, PatternTypeId, Background, Foreground, [G-Value], "
        "ShowInLegend) VALUES (1, 'Casing', 0, 16777215, 0, 1, 1), (2, 'Screen', 2, 12632256, 0, 2, 1);",
        "INSERT INTO IntervalType (IntervalTypeId, Name, Units, RangeChecking, DetectionLimit) VALUES "
        "(1, 'Benzene', 'ug/L', 0, 0.5);",
        "INSERT INTO PointType (PointTypeId, Name, Units, RangeChecking) VALUES "
        "(1, 'GR', 'API', 0), (2, 'RES', 'ohm m', 0);",
        "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, NeedXYZCalc, "
        "Orientation) VALUES\n " + sql_values(
            [(h["id"], h["name"], h["x"], h["y"], h["z"], h["td"], 1, 1, 2 if h["survey"] else 1)
             for h in holes]) + ";",
        "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES\n " + sql_values(survey_rows) + ";",
        "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES\n " + sql_values(strat_rows) + ";",
        "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES\n " + sql_values(lith_rows) + ";",
        "INSERT INTO WellConstruction (BhId, WellConstTypeId, Depth1, Depth2, Diameter1, Diameter2) VALUES\n "
        + sql_values(well_rows) + ";",
        "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES\n " + sql_values(idata_rows) + ";",
        "INSERT INTO Aquifer (BhId, Date, Depth1, Depth2) VALUES\n " + sql_values(water_rows) + ";",
        # A located line from west to east through the channel, so that the
        # first section or fence from the menus shows the site (and the map
        # opens with it) before the user has picked a line of his own.
        "INSERT INTO Section (X, Y) VALUES (%g, %g), (%g, %g);" % (X0, Y0 + SIZE / 2, X0 + SIZE, Y0 + SIZE / 2),
        "INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (%g, %g, %g, %g);" % (X0, Y0 + SIZE / 2, X0 + SIZE, Y0 + SIZE / 2),
        "SQL-END",
        # A unit a hole does not hold gets a layer of no thickness at its
        # place, so that the model pinches it out between the holes.
        "EXECUTE: STRAT_FILL",
        "DEFINE: LAS_BIMPORT DATA_FOLDER " + las_folder,
        "DEFINE: LAS_BIMPORT LINK_NAME T",
        "DEFINE: LAS_BIMPORT ADD_WELLS F",
        "DEFINE: LAS_BIMPORT CURVE GR",
        "EXECUTE: LAS_BULK_IMP",
        "DEFINE: LAS_BIMPORT CURVE RES",
        "EXECUTE: LAS_BULK_IMP",
        "SQL:",
    ] + coordinate_updates(holes) + [
        "SQL-END",
        "HALT:",
    ]
    return "\n".join(lines) + "\n"


def run_program(program, kcl, home):
    env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="offscreen", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("XDG_DOCUMENTS_DIR", None)
    env["XDG_CONFIG_HOME"] = os.path.join(home, ".config")
    env["XDG_RUNTIME_DIR"] = os.path.join(home, "runtime")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    done = subprocess.run([program, kcl, "/HIDE"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=600)
    log = os.path.join(home, "Documents", "Orvane2006", "System", "OV2006_Log.txt")
    text = open(log, encoding="utf-8", errors="replace").read() if os.path.exists(log) else ""
    return done.returncode, done.stdout.decode("utf-8", "replace"), text


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True, help="the OV2006 executable")
    parser.add_argument("--out", required=True, help="the Samples folder to put the project in")
    args = parser.parse_args()
    rng = random.Random(SEED)
    model = Model()
    holes = boreholes(rng, model)
    os.makedirs(args.out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="ov_sample_project.")
    try:
        home = os.path.join(work, "home")
        stage = os.path.join(work, "stage", NAME)
        las_folder = os.path.join(stage, "LAS")
        os.makedirs(las_folder)
        os.makedirs(home)
        with open(os.path.join(stage, "fractures.atd"), "w", newline="") as f:
            f.write(fracture_sheet(rng))
        with open(os.path.join(stage, "water_analyses.atd"), "w", newline="") as f:
            f.write(water_sheet(rng, holes))
        with open(os.path.join(stage, "surface_points.atd"), "w", newline="") as f:
            f.write(surface_sheet(rng, model))
        kcl = os.path.join(work, "make_sample.kcl")
        with open(kcl, "w", newline="") as f:
            f.write(command_file(stage, holes, model, rng, las_folder).replace("\n", "\r\n"))
        rc, out, log = run_program(args.program, kcl, home)
        failed = rc != 0 or "Error" in log or not os.path.exists(os.path.join(stage, NAME + ".sqlite"))
        if failed:
            sys.stderr.write("The sample project could not be made (status %d).\n%s\n%s\n" % (rc, out, log))
            return 1
        # The fill's report of the layers it added is not part of the project.
        os.remove(os.path.join(stage, "Untitled.txt"))
        target = os.path.join(args.out, NAME)
        if os.path.exists(target):
            shutil.rmtree(target)
        shutil.move(stage, target)
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
