#!/usr/bin/env python3
"""Writes the 38 route files of citybus (content/routes/*.json) from the three city layouts, and
the flat test road's file (test_road.json) that every level plays with --test-road.

    tools/make_routes.py [--out content/routes] [--only beijing_04|test_road] [--check]

Each city is a street grid with its landmarks (named after the stations of the city's level
table), one-way streets, a river where the city has one, and motorways out to the far stations.
Every route of the city shares that layout; its driving path is a different walk through the
grid from the pickup bay near the origin to the terminal bay near the destination, stretched by
detours until it is as long as the route's distance column says (a route of D km is D x 200
scene units long: the distance shown is five times the remaining units over 1000).

The output is deterministic: the same script writes the same files. --check writes nothing and
exits 1 when a committed file differs from what the script would write.

World axes: x east, z north, y up; a yaw of 0 faces north (+z), 90 faces east (+x). Traffic keeps
to the right. Streets have two lanes a side: the kerb lane (5.25 from the centre line) is the bus
lane the driving path uses, the inner lane (1.75) carries the AI traffic.
"""

import argparse
import heapq
import json
import math
import os
import random
import sys

FORMAT = "citybus-route"
VERSION = 1

LANE = 3.5
BUS_LANE = 5.25          # centre of the kerb lane, right of the centre line
AI_LANE = 1.75           # centre of the inner lane
STREET_WIDTH = 14.0      # two lanes a side
MOTORWAY_WIDTH = 18.0    # two lanes a side and wide shoulders
JUNCTION_HALF = 7.0      # half the side of a junction box
RIGHT_TURN_RADIUS = 9.0
LEFT_TURN_RADIUS = 10.5   # from the inner lane into the inner lane
LEFT_SHIFT_START = 95.0   # before a left turn the bus moves to the inner lane from this far
LEFT_SHIFT_END = 35.0     # ... to this far before the junction's centre
LEFT_RETURN_START = 25.0  # after it, back to the kerb lane from this far
LEFT_RETURN_END = 80.0    # ... to this far past the centre
BEND_RADIUS = 220.0      # motorway bends
START_STRAIGHT = 300.0   # straight road the bus has ahead of it before the pickup bay
APPROACH_ZONE = 28.0     # "FX_tc_tck_1" this far before the pickup bay
TURN_ZONE = 48.0         # "F_zuo"/"F_you" this far before the junction centre
PAVEMENT = 8.6           # waiting passengers stand this far right of the centre line
RUN_UP_MIN = 310.0       # the bus starts this far before the pickup bay, or up to
RUN_UP_MAX = 345.0       # this far (one station set-up to the next)
STUB_LENGTH = 1300.0     # the access street from a motorway's end to its station
RING_GAP = 500.0         # the ring expressway runs this far outside the grid
RING_CORNER = 400.0      # radius of its corners
SPEED = {"street": 60.0, "avenue": 80.0, "ring": 100.0, "motorway": 100.0}  # km/h
RAMP_EVERY = 4           # a ramp to the ring at every fourth boundary street
SIGNALS_NEAR = 450.0     # junctions this close to a route's path have their signals
CITY_KINDS = ("street", "avenue")  # roads with blocks, bays and crossings

# How a table row's route is picked from the candidates the search finds: the estimate that ranks
# them (seconds), how many candidates are gathered, and the slowest one allowed (minutes). The
# quickest is kept.
PICK_BY_DRIVE_TIME = (lambda route: route.estimate(), 24, 13.0)
PICK_BY_PLAIN_TIME = (lambda route: route.plain_estimate(), 12, 13.5)
# The route files are the game's behaviour contract (the autopilot is tuned on them), so every row
# keeps the pick its route was made with: Beijing's first twelve routes were picked by drive time,
# these rows' routes by the plain estimate. (By drive time Beijing's row 12, 奥体 -> 清华, has no
# route at all: the one it has takes 13.6 minutes by that estimate.) New rows take drive time.
PLAIN_TIME_ROWS = {"beijing": range(12, 14), "guangzhou": range(12), "shanghai": range(12)}


def pick_for(key, row):
    return PICK_BY_PLAIN_TIME if row in PLAIN_TIME_ROWS.get(key, ()) else PICK_BY_DRIVE_TIME


CITY_OFFSET = {"beijing": 0, "guangzhou": 16, "shanghai": 28}
CITY_ROWS = {"beijing": 14, "guangzhou": 12, "shanghai": 12}

# The level tables: (destination, km, passengers, origin) by row.
TABLES = {
    "beijing": [
        ("长安街", 26, 27, "北京西"), ("奥体", 32, 30, "北京西"), ("央视", 36, 31, "北京西"),
        ("清华", 40, 32, "北京西"), ("八达岭长城", 40, 26, "北京西"), ("大兴", 36, 30, "北京西"),
        ("奥体", 17, 27, "长安街"), ("央视", 20, 30, "长安街"), ("清华", 46, 31, "长安街"),
        ("八达岭", 50, 32, "长安街"), ("大兴", 37, 26, "长安街"), ("央视", 36, 30, "奥体"),
        ("清华", 61, 30, "奥体"), ("八达岭", 64, 30, "奥体"),
    ],
    "guangzhou": [
        ("长隆", 26, 27, "广州南站"), ("白云山", 32, 30, "广州南站"), ("中山纪念堂", 36, 31, "广州南站"),
        ("白云机场", 40, 32, "广州南站"), ("黄埔军校", 40, 26, "广州南站"), ("广州塔", 36, 30, "广州南站"),
        ("广州南站", 17, 27, "广州塔"), ("广州南站", 20, 30, "黄埔军校"), ("广州南站", 46, 31, "长隆"),
        ("广州南站", 50, 32, "白云机场"), ("广州南站", 37, 26, "白云山"), ("广州南站", 36, 30, "中山纪念堂"),
    ],
    "shanghai": [
        ("外滩", 26, 27, "虹桥"), ("东方明珠", 32, 30, "虹桥"), ("交通大学", 36, 31, "虹桥"),
        ("四行仓库", 40, 32, "虹桥"), ("保利大剧院", 40, 26, "虹桥"), ("浦东机场", 36, 30, "虹桥"),
        ("虹桥", 17, 27, "外滩"), ("虹桥", 20, 30, "东方明珠"), ("虹桥", 46, 31, "交通大学"),
        ("虹桥", 50, 32, "四行仓库"), ("虹桥", 37, 26, "保利大剧院"), ("虹桥", 36, 30, "浦东机场"),
    ],
}

# ---- the three cities ------------------------------------------------------------------------
#
# xs: the x of the north-south streets (west to east); zs: the z of the east-west streets (south
# to north). Landmarks sit at a grid node (i, j) or at the end of a motorway; "corner" is the
# quadrant of the node the landmark building stands in. One-way streets run along one line in
# one direction over a span of nodes. Motorways leave a grid node on the city's edge and carry
# on through their bend points to the far station.

CITIES = {
    "beijing": {
        "name": "北京",
        "xs": [-3000, -2400, -1850, -1250, -650, 0, 650, 1250, 1900, 2500, 3100],
        "zs": [-3000, -2350, -1800, -1250, -650, 0, 600, 1250, 1850, 2500, 3100],
        "xnames": ["西四环路", "西三环路", "西二环路", "西单北大街", "府右街", "天安门中轴", "王府井大街",
                   "东单北大街", "东二环路", "东三环路", "东四环路"],
        "znames": ["南四环路", "南三环路", "南二环路", "广安门大街", "前门大街", "长安街", "平安大街",
                   "北二环路", "北三环路", "北四环路", "北五环路"],
        "oneway": [("x", 7, 2, 9, -1), ("z", 7, 1, 9, +1)],
        "ring": "六环路",
        "avenues": [("x", 2), ("x", 8), ("z", 2), ("z", 8), ("z", 5)],
        "landmarks": {
            "长安街": {"node": (5, 5), "corner": (1, 1), "style": "gate_tower"},
            "北京西": {"node": (1, 4), "corner": (-1, 1), "style": "station"},
            "央视": {"node": (9, 5), "corner": (1, 1), "style": "loop_tower"},
            "奥体": {"node": (5, 9), "corner": (-1, 1), "style": "bowl"},
            "清华": {"node": (1, 8), "corner": (1, 1), "style": "campus", "gated": True},
            "八达岭": {"motorway": "G6", "corner": (1, 1), "style": "wall_gate",
                      "names": ["八达岭长城", "八达岭"]},
            "大兴": {"motorway": "京开", "corner": (1, -1), "style": "airport"},
        },
        "motorways": {
            "G6": {"from": ("W", 5), "name": "京藏高速",
                   "points": [(-4100, 0), (-5300, 1000), (-6400, 2700), (-7000, 4300)], "toll_at": 420},
            "京开": {"from": ("S", 5), "name": "京开高速",
                     "points": [(0, -4100), (300, -5000)], "toll_at": 380},
        },
        "crossings": [((5, 6), 0.5, "x"), ((9, 5), 0.35, "z"), ((3, 8), 0.6, "x")],
        "river": None,
        "changcheng": "八达岭",
        "colours": {"ground": [0.42, 0.46, 0.36], "building": [0.72, 0.62, 0.52]},
    },
    "guangzhou": {
        "name": "广州",
        "xs": [-3000, -2350, -1800, -1250, -650, 0, 650, 1250, 1850, 2500, 3100],
        "zs": [-3000, -2400, -1800, -1250, -650, 0, 650, 1250, 1900, 2500, 3100],
        "xnames": ["广佛路", "环市西路", "人民路", "解放路", "起义路", "中轴路", "越秀路", "东风路",
                   "天河路", "中山大道", "黄埔大道"],
        "znames": ["南沙快速", "迎宾路", "番禺大道", "新港路", "滨江路", "沿江路", "中山路", "环市路",
                   "广园路", "白云大道", "机场路"],
        "oneway": [("x", 3, 1, 8, +1), ("z", 2, 2, 9, -1)],
        "ring": "环城高速",
        "avenues": [("x", 2), ("x", 8), ("z", 7), ("z", 2), ("x", 5)],
        "landmarks": {
            "广州南站": {"node": (5, 1), "corner": (-1, -1), "style": "station"},
            "长隆": {"node": (7, 2), "corner": (1, -1), "style": "park"},
            "白云山": {"node": (6, 9), "corner": (1, 1), "style": "mountain"},
            "中山纪念堂": {"node": (5, 6), "corner": (-1, 1), "style": "hall"},
            "白云机场": {"motorway": "机场高速", "corner": (1, 1), "style": "airport"},
            "黄埔军校": {"node": (9, 3), "corner": (1, -1), "style": "campus", "gated": True},
            "广州塔": {"node": (6, 4), "corner": (1, -1), "style": "tower"},
        },
        "motorways": {
            "机场高速": {"from": ("N", 5), "name": "机场高速",
                        "points": [(0, 4200), (-500, 4900)], "toll_at": 400},
        },
        "crossings": [((5, 6), 0.55, "z"), ((6, 4), 0.5, "x"), ((7, 2), 0.5, "z")],
        "river": {"axis": "z", "at": -325, "width": 160, "name": "珠江"},
        "changcheng": None,
        "colours": {"ground": [0.40, 0.50, 0.36], "building": [0.78, 0.74, 0.66]},
    },
    "shanghai": {
        "name": "上海",
        "xs": [-3000, -2400, -1850, -1250, -650, 0, 650, 1250, 1900, 2500, 3100],
        "zs": [-3000, -2400, -1850, -1250, -650, 0, 650, 1250, 1850, 2450, 3100],
        "xnames": ["外环西", "虹许路", "中环西", "凯旋路", "华山路", "成都北路", "西藏中路", "中山东一路",
                   "陆家嘴环路", "浦东大道", "外环东"],
        "znames": ["外环南", "龙华路", "中山南路", "肇嘉浜路", "淮海中路", "延安东路", "南京东路",
                   "北京东路", "海宁路", "中环北", "外环北"],
        "oneway": [("x", 6, 2, 9, -1), ("z", 3, 1, 7, +1)],
        "ring": "外环高速",
        "avenues": [("x", 2), ("x", 8), ("z", 2), ("z", 8), ("z", 5)],
        "landmarks": {
            "虹桥": {"node": (3, 5), "corner": (-1, -1), "style": "station"},
            "外滩": {"node": (7, 5), "corner": (1, 1), "style": "bund"},
            "东方明珠": {"node": (8, 5), "corner": (1, 1), "style": "pearl_tower"},
            "交通大学": {"node": (4, 3), "corner": (-1, -1), "style": "campus", "gated": True},
            "四行仓库": {"node": (6, 7), "corner": (-1, 1), "style": "warehouse"},
            "保利大剧院": {"motorway": "嘉闵高架", "corner": (1, 1), "style": "theatre"},
            "浦东机场": {"motorway": "迎宾高速", "corner": (1, -1), "style": "airport"},
        },
        "motorways": {
            "嘉闵高架": {"from": ("W", 5), "name": "嘉闵高架",
                        "points": [(-4100, 0), (-4900, 1200), (-5300, 3300), (-5400, 3700)], "toll_at": 380},
            "迎宾高速": {"from": ("E", 5), "name": "迎宾高速",
                        "points": [(4200, 0), (5100, -400)], "toll_at": 400},
        },
        "crossings": [((7, 5), 0.5, "z"), ((6, 7), 0.5, "x"), ((4, 3), 0.55, "z")],
        "river": {"axis": "x", "at": 1575, "width": 180, "name": "黄浦江"},
        "changcheng": None,
        "colours": {"ground": [0.40, 0.47, 0.38], "building": [0.70, 0.70, 0.74]},
    },
}

# ---- small vector helpers (2D in the ground plane: (x, z)) ------------------------------------


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def mul(a, s):
    return (a[0] * s, a[1] * s)


def length(a):
    return math.hypot(a[0], a[1])


def norm(a):
    n = length(a)
    return (a[0] / n, a[1] / n)


def right_of(h):
    """The right-hand side of heading h."""
    return (h[1], -h[0])


def cross(a, b):
    """Positive when b turns right of a (x east, z north)."""
    return a[1] * b[0] - a[0] * b[1]


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1]


def yaw_of(h):
    return math.degrees(math.atan2(h[0], h[1])) % 360.0


def r2(v):
    return round(v, 2)


def p3(p, y=0.0):
    return [r2(p[0]), r2(y), r2(p[1])]


def pose(p, h, y=0.0):
    return {"pos": p3(p, y), "yaw": r2(yaw_of(h))}


def polyline_length(pts):
    return sum(length(sub(pts[i + 1], pts[i])) for i in range(len(pts) - 1))


def point_along(pts, d):
    """The point and heading at distance d along a polyline."""
    for i in range(len(pts) - 1):
        seg = length(sub(pts[i + 1], pts[i]))
        if d <= seg or i == len(pts) - 2:
            h = norm(sub(pts[i + 1], pts[i]))
            return add(pts[i], mul(h, min(d, seg))), h
        d -= seg
    raise ValueError("empty polyline")


def fillet(a, corner, b, radius, step_deg=10.0):
    """Points of the arc of `radius` that rounds the corner a-corner-b (tangent in and out)."""
    hin = norm(sub(corner, a))
    hout = norm(sub(b, corner))
    turn = math.acos(max(-1.0, min(1.0, dot(hin, hout))))
    if turn < 1e-3:
        return [corner]
    tangent = radius * math.tan(turn / 2.0)
    t_in = sub(corner, mul(hin, tangent))
    t_out = add(corner, mul(hout, tangent))
    side = 1.0 if cross(hin, hout) > 0 else -1.0  # right turn: the centre lies to the right
    centre = add(t_in, mul(right_of(hin), side * radius))
    a0 = math.atan2(t_in[0] - centre[0], t_in[1] - centre[1])
    steps = max(2, int(math.ceil(math.degrees(turn) / step_deg)))
    pts = []
    for k in range(steps + 1):
        ang = a0 + side * turn * k / steps
        pts.append((centre[0] + radius * math.sin(ang), centre[1] + radius * math.cos(ang)))
    return pts


def offset_polyline(pts, by):
    """The polyline moved `by` to the right of its direction (mitred at the bends)."""
    out = []
    for i, p in enumerate(pts):
        if i == 0:
            d = norm(sub(pts[1], pts[0]))
            out.append(add(p, mul(right_of(d), by)))
        elif i == len(pts) - 1:
            d = norm(sub(pts[-1], pts[-2]))
            out.append(add(p, mul(right_of(d), by)))
        else:
            d1 = norm(sub(p, pts[i - 1]))
            d2 = norm(sub(pts[i + 1], p))
            m = norm(add(d1, d2))
            r = right_of(m)
            scale = 1.0 / max(0.3, dot(r, right_of(d1)))
            out.append(add(p, mul(r, by * scale)))
    return out


def smooth_polyline(points, radius, spacing=60.0):
    """A centre line through the control points with every bend rounded (for motorways)."""
    if len(points) < 3:
        return list(points)
    out = [points[0]]
    for i in range(1, len(points) - 1):
        a, c, b = points[i - 1], points[i], points[i + 1]
        arc = fillet(a, c, b, radius, step_deg=4.0)
        out.extend(arc)
    out.append(points[-1])
    # Split the long straights so that lanes follow the ground plan closely.
    dense = [out[0]]
    for i in range(1, len(out)):
        a, b = dense[-1], out[i]
        seg = length(sub(b, a))
        n = int(seg // spacing)
        for k in range(1, n):
            dense.append(add(a, mul(sub(b, a), k / n)))
        dense.append(b)
    return dense


# ---- the city graph --------------------------------------------------------------------------


class Edge:
    """A block of road between two nodes. `points` run from a to b along the centre line."""

    def __init__(self, eid, a, b, points, kind, road, oneway):
        self.id = eid
        self.a = a
        self.b = b
        self.points = points
        self.kind = kind          # "street", "avenue", "ring" or "motorway"
        self.road = road          # the road's name
        self.oneway = oneway      # None, or the node the lawful direction leads to
        self.length = polyline_length(points)

    def other(self, n):
        return self.b if n == self.a else self.a

    def allowed(self, frm):
        return self.oneway is None or self.oneway == self.other(frm)

    def points_from(self, frm):
        return self.points if frm == self.a else list(reversed(self.points))


class City:
    def __init__(self, key):
        spec = CITIES[key]
        self.key = key
        self.spec = spec
        self.xs = spec["xs"]
        self.zs = spec["zs"]
        self.nodes = {}          # id -> (x, z)
        self.edges = []
        self.adj = {}            # id -> [edge]
        self.roads = []          # (name, kind, width, oneway, centre points)
        self.landmark_nodes = {}
        self.landmark_stub = {}  # motorway landmarks: the stub's end beyond the terminal node
        self.dead_ends = set()   # motorway terminals and their access streets' ends
        self._build()

    def node_pos(self, n):
        return self.nodes[n]

    def _add_edge(self, a, b, points, kind, road, oneway=None):
        e = Edge(len(self.edges), a, b, points, kind, road, oneway)
        self.edges.append(e)
        self.adj.setdefault(a, []).append(e)
        self.adj.setdefault(b, []).append(e)
        return e

    def _oneway_dir(self, axis, line, k0, k1):
        for (ax, ln, lo, hi, sign) in self.spec["oneway"]:
            if ax == axis and ln == line and lo <= min(k0, k1) and max(k0, k1) <= hi:
                return sign
        return None

    def _build(self):
        nx, nz = len(self.xs), len(self.zs)
        for i in range(nx):
            for j in range(nz):
                self.nodes[(i, j)] = (float(self.xs[i]), float(self.zs[j]))
        # North-south streets (x lines) and east-west streets (z lines), block by block.
        for i in range(nx):
            name = self.spec["xnames"][i]
            for j in range(nz - 1):
                a, b = (i, j), (i, j + 1)
                sign = self._oneway_dir("x", i, j, j + 1)
                oneway = None if sign is None else (b if sign > 0 else a)
                self._add_edge(a, b, [self.nodes[a], self.nodes[b]], self._kind("x", i), name, oneway)
            self.roads.append(self._line_road("x", i, name))
        for j in range(nz):
            name = self.spec["znames"][j]
            for i in range(nx - 1):
                a, b = (i, j), (i + 1, j)
                sign = self._oneway_dir("z", j, i, i + 1)
                oneway = None if sign is None else (b if sign > 0 else a)
                self._add_edge(a, b, [self.nodes[a], self.nodes[b]], self._kind("z", j), name, oneway)
            self.roads.append(self._line_road("z", j, name))
        self._build_ring()
        # Motorways: from their ring junction out to the far station, then the access street.
        for mkey, m in self.spec["motorways"].items():
            start = ("R",) + tuple(m["from"])
            ctrl = [self.nodes[start]] + [tuple(map(float, p)) for p in m["points"]]
            centre = smooth_polyline(ctrl, BEND_RADIUS)
            end_id = ("M", mkey)
            self.nodes[end_id] = centre[-1]
            self.dead_ends.add(end_id)
            self._add_edge(start, end_id, centre, "motorway", m["name"])
            self.roads.append({"name": m["name"], "kind": "motorway", "width": MOTORWAY_WIDTH, "points": centre})
            # The access street beyond the terminal node carries the bay.
            h = norm(sub(centre[-1], centre[-2]))
            stub_end = add(centre[-1], mul(h, STUB_LENGTH))
            stub_id = ("S", mkey)
            self.nodes[stub_id] = stub_end
            self.dead_ends.add(stub_id)
            self._add_edge(end_id, stub_id, [centre[-1], stub_end], "street", m["name"] + "出口")
            self.roads.append({"name": m["name"] + "出口", "kind": "street", "width": STREET_WIDTH,
                               "points": [centre[-1], stub_end]})
        for lname, lm in self.spec["landmarks"].items():
            if "node" in lm:
                self.landmark_nodes[lname] = tuple(lm["node"])
            else:
                self.landmark_nodes[lname] = ("M", lm["motorway"])
                self.landmark_stub[lname] = ("S", lm["motorway"])
            for alias in lm.get("names", []):
                self.landmark_nodes[alias] = self.landmark_nodes[lname]
                if lname in self.landmark_stub:
                    self.landmark_stub[alias] = self.landmark_stub[lname]

    def _build_ring(self):
        """The ring expressway around the grid, joined to every other boundary street by a ramp;
        no signals along it but at its junctions with the ramps."""
        x0, x1 = self.xs[0] - RING_GAP, self.xs[-1] + RING_GAP
        z0, z1 = self.zs[0] - RING_GAP, self.zs[-1] + RING_GAP
        corners = {"SW": (x0, z0), "SE": (x1, z0), "NE": (x1, z1), "NW": (x0, z1)}
        order = []  # ring stations counter-clockwise: nodes and corners
        order.append(("corner", "SW"))
        for i in range(1, len(self.xs) - 1, RAMP_EVERY):
            order.append(("node", ("R", "S", i), (float(self.xs[i]), z0), (i, 0)))
        order.append(("corner", "SE"))
        for j in range(1, len(self.zs) - 1, RAMP_EVERY):
            order.append(("node", ("R", "E", j), (x1, float(self.zs[j])), (len(self.xs) - 1, j)))
        order.append(("corner", "NE"))
        for i in reversed(range(1, len(self.xs) - 1, RAMP_EVERY)):
            order.append(("node", ("R", "N", i), (float(self.xs[i]), z1), (i, len(self.zs) - 1)))
        order.append(("corner", "NW"))
        for j in reversed(range(1, len(self.zs) - 1, RAMP_EVERY)):
            order.append(("node", ("R", "W", j), (x0, float(self.zs[j])), (0, j)))
        nodes = [o for o in order if o[0] == "node"]
        for _, nid, pos, grid in nodes:
            self.nodes[nid] = pos
            g = self.nodes[grid]
            self._add_edge(grid, nid, [g, pos], "street", "匝道")
            self.roads.append({"name": "匝道", "kind": "street", "width": STREET_WIDTH, "points": [g, pos]})
        # Edges between consecutive ring nodes, round the corners where they turn.
        loop = []
        n = len(order)
        start = next(k for k, o in enumerate(order) if o[0] == "node")
        k = start
        while True:
            a = order[k]
            pts = [a[2]]
            k2 = (k + 1) % n
            while order[k2][0] == "corner":
                c = corners[order[k2][1]]
                nxt = order[(k2 + 1) % n]
                nxt_pos = nxt[2] if nxt[0] == "node" else corners[nxt[1]]
                pts.extend(fillet(pts[-1], c, nxt_pos, RING_CORNER, step_deg=6.0))
                k2 = (k2 + 1) % n
            b = order[k2]
            pts.append(b[2])
            self._add_edge(a[1], b[1], dedupe(pts), "ring", self.spec["ring"])
            loop.extend(dedupe(pts)[:-1])
            k = k2
            if k == start:
                break
        loop.append(loop[0])
        self.roads.append({"name": self.spec["ring"], "kind": "ring", "width": MOTORWAY_WIDTH, "points": loop})

    def _kind(self, axis, k):
        """Arterials ("avenue") are streets with a higher speed limit."""
        return "avenue" if (axis, k) in self.spec["avenues"] else "street"

    def _line_road(self, axis, k, name):
        if axis == "x":
            pts = [(float(self.xs[k]), float(self.zs[0])), (float(self.xs[k]), float(self.zs[-1]))]
            spans = [(lo, hi, s) for (ax, ln, lo, hi, s) in self.spec["oneway"] if ax == "x" and ln == k]
        else:
            pts = [(float(self.xs[0]), float(self.zs[k])), (float(self.xs[-1]), float(self.zs[k]))]
            spans = [(lo, hi, s) for (ax, ln, lo, hi, s) in self.spec["oneway"] if ax == "z" and ln == k]
        return {"name": name, "kind": self._kind(axis, k), "width": STREET_WIDTH, "points": pts,
                "oneWaySpans": spans}

    def landmark(self, name):
        for lname, lm in self.spec["landmarks"].items():
            if lname == name or name in lm.get("names", []):
                return lname, lm
        raise KeyError(name)


def dijkstra_to(city, goal):
    """Shortest lawful distances from every node to `goal`."""
    best = {goal: 0.0}
    heap = [(0.0, 0, goal)]
    tick = 1
    while heap:
        d, _, n = heapq.heappop(heap)
        if d > best.get(n, math.inf):
            continue
        for e in city.adj.get(n, []):
            m = e.other(n)
            if not e.allowed(m):  # lawful from m to n
                continue
            nd = d + e.length
            if nd < best.get(m, math.inf):
                best[m] = nd
                heapq.heappush(heap, (nd, tick, m))
                tick += 1
    return {(m, goal): d for m, d in best.items()}


# ---- routes through the city -----------------------------------------------------------------


def heading_into(edge, frm):
    pts = edge.points_from(frm)
    return norm(sub(pts[-1], pts[-2]))


def heading_out_of(edge, frm):
    pts = edge.points_from(frm)
    return norm(sub(pts[1], pts[0]))


def turn_kind(hin, hout):
    c = cross(hin, hout)
    d = dot(hin, hout)
    ang = math.degrees(math.atan2(abs(c), d))
    if ang < 20.0:
        return "straight"
    if ang > 150.0:
        return "uturn"
    return "right" if c > 0 else "left"


def line_intersection(p1, d1, p2, d2):
    den = d1[0] * d2[1] - d1[1] * d2[0]
    if abs(den) < 1e-9:
        return None
    t = ((p2[0] - p1[0]) * d2[1] - (p2[1] - p1[1]) * d2[0]) / den
    return add(p1, mul(d1, t))


def lane_points(edge, frm):
    return offset_polyline(edge.points_from(frm), BUS_LANE)


class Route:
    """One route: the edge sequence from the start block to the end block, with the bays."""

    def __init__(self, city, steps, d1, d2):
        self.city = city
        self.steps = steps  # [(edge, from_node)], first the start block, last the end block
        self.d1 = d1
        self.d2 = d2

    def estimate(self):
        """Seconds a careful driver needs: the roads near their speed; at a signal a short wait
        on a north-south road and a longer one on an east-west road (its junctions start red when
        a bus comes near); a slow-down at each turn, and a long wait at a left turn across
        oncoming traffic; and the stops (boarding, bays, service stops)."""
        t = 60.0
        last = len(self.steps) - 1
        for k, (e, _) in enumerate(self.steps):
            used = self.d1 if k == 0 else (self.d2 if k == last else e.length)
            t += used / (SPEED[e.kind] * 0.95 / 3.6)
        kinds = self.joint_kinds()
        for k in range(len(self.steps) - 1):
            ein, fin = self.steps[k]
            n = self.steps[k + 1][1]
            if len(self.city.adj.get(n, [])) >= 3:
                h = heading_into(ein, fin)
                t += 9.0 if abs(h[0]) > abs(h[1]) else 2.0
            if kinds[k] == "right":
                t += 4.0
            elif kinds[k] == "left":
                t += 5.0
                hin = heading_into(ein, fin)
                for o in self.city.adj.get(n, []):
                    if o.id != ein.id and turn_kind(hin, heading_out_of(o, n)) == "straight" and o.allowed(o.other(n)):
                        t += 40.0 if o.kind in ("ring", "motorway") else 20.0
        return t

    def plain_estimate(self):
        """The plainer estimate some rows' routes were picked by: the roads at nine tenths of their
        speed, seven seconds at every signal and five at every turn, and the stops."""
        t = 50.0
        last = len(self.steps) - 1
        for k, (e, _) in enumerate(self.steps):
            used = self.d1 if k == 0 else (self.d2 if k == last else e.length)
            t += used / (SPEED[e.kind] * 0.9 / 3.6)
        signals = sum(1 for n in self.nodes() if len(self.city.adj.get(n, [])) >= 3)
        turns = sum(1 for t_ in self.turns if t_[1] in ("left", "right"))
        return t + signals * 7.0 + turns * 5.0

    def nodes(self):
        return [self.steps[0][0].other(self.steps[0][1])] + [e.other(f) for e, f in self.steps[1:]]

    def joint_kinds(self):
        kinds = []
        for k in range(len(self.steps) - 1):
            ein, fin = self.steps[k]
            eout, fout = self.steps[k + 1]
            kinds.append(turn_kind(heading_into(ein, fin), heading_out_of(eout, fout)))
        return kinds

    def lateral(self, k, d, length_, kinds):
        """How far right of the centre line the bus drives at distance d along step k: the kerb
        lane, but the inner lane around a left turn, so that it turns from the lane the straight
        traffic beside it does not use."""
        off = BUS_LANE
        if k < len(kinds) and kinds[k] == "left":
            start = LEFT_SHIFT_START if k > 0 else min(LEFT_SHIFT_START, self.d1 - 12.0)
            end = min(LEFT_SHIFT_END, start - 25.0)
            x = length_ - d
            if x <= end:
                off = min(off, AI_LANE)
            elif x < start:
                off = min(off, AI_LANE + (BUS_LANE - AI_LANE) * smooth((x - end) / (start - end)))
        if k > 0 and kinds[k - 1] == "left":
            if d <= LEFT_RETURN_START:
                off = min(off, AI_LANE)
            elif d < LEFT_RETURN_END:
                off = min(off, AI_LANE + (BUS_LANE - AI_LANE) * smooth(
                    (d - LEFT_RETURN_START) / (LEFT_RETURN_END - LEFT_RETURN_START)))
        return off

    def edge_samples(self, k, kinds):
        """(distance, point) along step k in the lane the bus keeps, densely where it changes lane."""
        e, frm = self.steps[k]
        pts = e.points_from(frm)
        cum = cumulative(pts)
        total = cum[-1]
        ds = set(cum)
        windows = []
        if k < len(kinds) and kinds[k] == "left":
            windows.append((total - LEFT_SHIFT_START - 5.0, total))
        if k > 0 and kinds[k - 1] == "left":
            windows.append((0.0, LEFT_RETURN_END + 5.0))
        for lo, hi in windows:
            d = max(0.0, lo)
            while d < min(total, hi):
                ds.add(d)
                d += 4.0
        out = []
        for d in sorted(ds):
            i = 0
            while i < len(pts) - 2 and cum[i + 1] <= d:
                i += 1
            seg = norm(sub(pts[i + 1], pts[i]))
            r = right_of(seg)
            if 0 < i and abs(d - cum[i]) < 1e-6:  # at a bend: between its two segments
                r = right_of(norm(add(seg, norm(sub(pts[i], pts[i - 1])))))
            t = (d - cum[i]) / max(cum[i + 1] - cum[i], 1e-9)
            c = add(pts[i], mul(sub(pts[i + 1], pts[i]), t))
            out.append((d, add(c, mul(r, self.lateral(k, d, total, kinds)))))
        return out

    def build(self):
        """The driving path (bay to bay) and what lies along it."""
        kinds = self.joint_kinds()
        n = len(self.steps)
        samples = [self.edge_samples(k, kinds) for k in range(n)]
        # The arcs at the turning joints, and how far each touching step's samples reach.
        keep_to = [e.length for e, _ in self.steps]
        keep_from = [0.0] * n
        arcs = [None] * (n - 1)
        for k in range(n - 1):
            if kinds[k] == "straight":
                continue
            ein, fin = self.steps[k]
            eout, fout = self.steps[k + 1]
            a_pt = samples[k][-1][1]
            b_pt = samples[k + 1][0][1]
            hin = norm(sub(a_pt, samples[k][-2][1]))
            hout = norm(sub(samples[k + 1][1][1], b_pt))
            corner = line_intersection(a_pt, hin, b_pt, hout)
            radius = RIGHT_TURN_RADIUS if kinds[k] == "right" else LEFT_TURN_RADIUS
            arc = fillet(sub(corner, mul(hin, 40.0)), corner, add(corner, mul(hout, 40.0)), radius)
            arcs[k] = arc
            keep_to[k] = ein.length + dot(sub(arc[0], a_pt), hin) - 0.01
            keep_from[k + 1] = dot(sub(arc[-1], b_pt), hout) + 0.01
        pts = []
        self.turns = []       # (node, kind, index in pts of the arc's first point)
        self.node_marks = []  # (node, index in pts where it is passed)
        first_edge = self.steps[0][0]
        bay_d = first_edge.length - self.d1
        for k in range(n):
            lo = max(keep_from[k], bay_d if k == 0 else -1.0)
            hi = min(keep_to[k], self.d2 if k == n - 1 else math.inf)
            for d, p in samples[k]:
                if lo < d < hi:
                    pts.append(p)
            if k == 0:
                e, frm = self.steps[0]
                pts.insert(0, self.point_at(0, bay_d, kinds))
                h = norm(sub(samples[0][-1][1], samples[0][-2][1]))
                self.bay, self.bay_heading = pts[0], h
            if k == n - 1:
                end = self.point_at(n - 1, self.d2, kinds)
                e, frm = self.steps[-1]
                self.end_heading = norm(sub(samples[-1][1][1], samples[-1][0][1]))
                self.end_bay = end
                pts.append(end)
            if k < n - 1:
                node = self.steps[k + 1][1]
                self.node_marks.append((node, len(pts)))
                if arcs[k]:
                    self.turns.append((node, kinds[k], arcs[k][0]))
                    pts.extend(arcs[k])
                else:
                    self.turns.append((node, kinds[k], None))
        self.path = dedupe(pts)
        return self.path

    def point_at(self, k, d, kinds):
        e, frm = self.steps[k]
        pts = e.points_from(frm)
        cum = cumulative(pts)
        i = 0
        while i < len(pts) - 2 and cum[i + 1] <= d:
            i += 1
        seg = norm(sub(pts[i + 1], pts[i]))
        t = (d - cum[i]) / max(cum[i + 1] - cum[i], 1e-9)
        c = add(pts[i], mul(sub(pts[i + 1], pts[i]), t))
        return add(c, mul(right_of(seg), self.lateral(k, d, cum[-1], kinds)))


def smooth(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3.0 - 2.0 * t)


def dedupe(pts, tol=0.5):
    out = [pts[0]]
    for p in pts[1:]:
        if length(sub(p, out[-1])) > tol:
            out.append(p)
    return out


def find_route(city, origin, destination, target, rng, pick, attempts=600):
    """A trail from the origin's bay to the destination's bay `target` units long, the quickest of
    the candidates by `pick` (see PICK_BY_DRIVE_TIME).

    The pickup bay lies on a block that leads into the origin's node, far enough from the block's
    start for the straight run-up. The terminal bay lies on a block at the destination's node:
    either just past the node (the trail ends at the node) or just before it (the trail ends at
    the block's far node and drives the block towards the station)."""
    o = city.landmark_nodes[origin]
    dnode = city.landmark_nodes[destination]
    if origin in city.landmark_stub:
        stub = city.landmark_stub[origin]
        starts = [(e, stub) for e in city.adj[o] if e.other(o) == stub]
    else:
        starts = [(e, e.other(o)) for e in city.adj[o] if e.kind in CITY_KINDS and e.allowed(e.other(o))
                  and e.length >= 540 and not isinstance(e.other(o)[0], str)]
    ends = []  # (trail goal, end edge, its from-node, d2 range along the edge)
    if destination in city.landmark_stub:
        stub = city.landmark_stub[destination]
        for e in city.adj[dnode]:
            if e.other(dnode) == stub:
                ends.append((dnode, e, dnode, (100.0, e.length - 90.0)))
    else:
        for e in city.adj[dnode]:
            q = e.other(dnode)
            if e.kind not in CITY_KINDS or isinstance(q[0], str) or e.length < 400:
                continue
            if e.allowed(dnode):
                ends.append((dnode, e, dnode, (100.0, e.length - 90.0)))
            if e.allowed(q):
                ends.append((q, e, q, (100.0, e.length - 110.0)))

    rank, candidates, max_minutes = pick
    found = []
    for attempt in range(attempts):
        start, p = rng.choice(starts)
        goal, end, end_from, (d2_lo, d2_hi) = rng.choice(ends)
        if goal == o:
            continue
        d1_lo, d1_hi = 70.0, start.length - RUN_UP_MAX - 40.0
        if d1_hi < d1_lo:
            continue
        lo = target - d1_hi - d2_hi + 10.0
        hi = target - d1_lo - d2_lo + 10.0
        used = {start.id, end.id}
        cache = all_pairs(city)
        trail = search_trail(city, o, goal, start, end, lo, hi, used, cache, rng, tries=60,
                             final_goal=dnode)
        if trail is None:
            continue
        steps = [(start, p)] + trail + [(end, end_from)]
        route = Route(city, steps, d1_lo, d2_lo)
        route.build()
        base = polyline_length(route.path) - d1_lo - d2_lo
        need = target - base
        # Share what is left between the two bays; the terminal takes what the start cannot.
        d1 = min(d1_hi, max(d1_lo, d1_lo + (need - d1_lo - d2_lo) * 0.3))
        d2 = need - d1
        if d2 < d2_lo:
            d1 = max(d1_lo, need - d2_lo)
            d2 = need - d1
        if d2 > d2_hi:
            d1 = min(d1_hi, need - d2_hi)
            d2 = need - d1
        if not (d1_lo <= d1 <= d1_hi and d2_lo <= d2 <= d2_hi):
            continue
        route = Route(city, steps, d1, d2)
        route.build()
        if abs(polyline_length(route.path) - target) > 1.0:
            continue
        if rank(route) > max_minutes * 60.0:
            continue
        found.append(route)
        if len(found) >= candidates:
            break
    if found:
        # The quickest of the candidates: long routes take the ring and the motorways.
        return min(found, key=rank)
    raise RuntimeError(f"{city.key}: no route {origin} -> {destination} of {target} units")


TURN_COST = {"straight": 0.0, "right": 60.0, "left": 400.0}  # a left turn waits for the oncoming traffic
SIGNAL_COST = 110.0
LEFT_UNOPPOSED = 80.0      # a left turn with no oncoming traffic (the stem of a T, a one-way street)
LEFT_OPPOSED_FAST = 3000.0  # a left turn across the ring's or a motorway's oncoming traffic


def leg(city, n0, came_edge, came_node, goal, used, rng, end=None, final_goal=None):
    """The cheapest lawful way from n0 (reached along came_edge from came_node) to goal that uses
    no edge in `used` and makes no U-turn; turns cost a little, so the bus keeps straight when it
    can, and a random jitter makes every route its own. None when there is no way."""
    final_goal = final_goal if final_goal is not None else goal
    start = (came_edge.id, n0)
    best = {start: 0.0}
    prev = {}
    heap = [(0.0, 0, start, came_edge, came_node)]
    tick = 1
    jitter = {}
    found = None
    while heap:
        cost, _, state, e_in, from_node = heapq.heappop(heap)
        if cost > best.get(state, math.inf):
            continue
        n = state[1]
        if n == goal and state != start:
            if end is None or turn_kind(heading_into(e_in, from_node), heading_out_of(end, goal)) != "uturn":
                found = state
                break
        hin = heading_into(e_in, from_node)
        for e in city.adj.get(n, []):
            if e.id in used or not e.allowed(n):
                continue
            m = e.other(n)
            if m in city.dead_ends and m != final_goal:
                continue  # a motorway only towards its own terminal
            kind = turn_kind(hin, heading_out_of(e, n))
            if kind == "uturn":
                continue
            if e.id not in jitter:
                jitter[e.id] = rng.uniform(0.9, 1.25)
            # Cost in units of street driving: faster roads count less, signals and turns more,
            # and a left turn across oncoming traffic most (the faster that traffic, the more).
            turn = TURN_COST[kind]
            if kind == "left":
                turn = LEFT_UNOPPOSED
                for o in city.adj.get(n, []):
                    if o.id != e_in.id and turn_kind(hin, heading_out_of(o, n)) == "straight" and o.allowed(o.other(n)):
                        turn = LEFT_OPPOSED_FAST if o.kind in ("ring", "motorway") else TURN_COST["left"]
            nc = cost + e.length * (SPEED["street"] / SPEED[e.kind]) * jitter[e.id] + turn
            if len(city.adj.get(m, [])) >= 3:
                nc += SIGNAL_COST
            st = (e.id, m)
            if nc < best.get(st, math.inf):
                best[st] = nc
                prev[st] = (state, e, n)
                heapq.heappush(heap, (nc, tick, st, e, n))
                tick += 1
    if found is None:
        return None
    steps = []
    st = found
    while st != start:
        pst, e, n = prev[st]
        steps.append((e, n))
        st = pst
    steps.reverse()
    # A way that crosses itself is fine; one that drives a block twice is not.
    ids = [e.id for e, _ in steps]
    if len(set(ids)) != len(ids):
        return None
    return steps


def all_pairs(city):
    """Shortest lawful distances between all nodes (ignoring turns), cached on the city."""
    if not hasattr(city, "_apsp"):
        table = {}
        for goal in city.nodes:
            table.update(dijkstra_to(city, goal))
        city._apsp = table
    return city._apsp


def search_trail(city, o, d, start, end, lo, hi, used, cache, rng, tries=400, final_goal=None):
    """A trail o -> d with nominal length in [lo, hi]: the cheapest way through up to three
    waypoints, chosen so that the detour lands near the window, tried until one fits."""
    sp = all_pairs(city)
    grid = [n for n in city.nodes if n not in city.dead_ends and n not in (o, d)]

    def dist(a, b):
        return sp.get((a, b), math.inf)

    mid = (lo + hi) / 2.0
    for attempt in range(tries):
        waypoints = []
        if dist(o, d) < lo:
            # Waypoints whose shortest detour comes close to the window; the real legs run a
            # little longer, since they avoid the blocks already driven and the U-turns.
            count = 1 if rng.random() < 0.5 else rng.choice((2, 3))
            for _ in range(200):
                ws = rng.sample(grid, count)
                chain = [o] + ws + [d]
                nominal = sum(dist(chain[k], chain[k + 1]) for k in range(len(chain) - 1))
                if lo - 400.0 <= nominal <= hi:
                    waypoints = ws
                    break
            if not waypoints:
                continue
        taken = set(used)
        steps = []
        here, came, came_from = o, start, start.other(o)
        ok = True
        for goal in waypoints + [d]:
            part_steps = leg(city, here, came, came_from, goal, taken, rng,
                             end=end if goal == d else None,
                             final_goal=final_goal if final_goal is not None else d)
            if part_steps is None:
                ok = False
                break
            for e, n in part_steps:
                taken.add(e.id)
            steps.extend(part_steps)
            came, came_from = part_steps[-1]
            here = goal
        if not ok:
            continue
        total = sum(e.length for e, _ in steps)
        if lo <= total <= hi:
            return steps
    return None


# ---- what lies along a route -----------------------------------------------------------------


def cumulative(pts):
    out = [0.0]
    for i in range(1, len(pts)):
        out.append(out[-1] + length(sub(pts[i], pts[i - 1])))
    return out


def side_name(h):
    """The arm of a junction a heading points along, in the junction's frame (yaw 0)."""
    if abs(h[0]) > abs(h[1]):
        return "+x" if h[0] > 0 else "-x"
    return "+z" if h[1] > 0 else "-z"


def junctions_of(city):
    out = []
    for n, pos in sorted(city.nodes.items(), key=lambda t: str(t[0])):
        if n in city.dead_ends:
            continue
        arms = []
        for e in city.adj[n]:
            h = heading_out_of(e, n)
            m = e.other(n)
            arms.append({"side": side_name(h),
                         "in": e.allowed(m),     # traffic comes in along this arm
                         "out": e.allowed(n),    # traffic leaves along it
                         "width": STREET_WIDTH if e.kind in CITY_KINDS else MOTORWAY_WIDTH})
        if len(arms) < 3:
            continue  # a corner of the grid: a bend, no signals
        arms.sort(key=lambda a: ["+x", "-x", "+z", "-z"].index(a["side"]))
        name = "J_" + "_".join(str(v) for v in n)
        out.append({"name": name, "pos": p3(pos), "yaw": 0.0, "size": 2 * JUNCTION_HALF,
                    "lights": True, "arms": arms})
    return out


def lanes_of(city):
    """The AI traffic's lanes: the inner lane of each direction, split where one-way spans begin."""
    lanes = []

    def two_way(pts, speed, name):
        lanes.append({"name": name + ">", "speed": speed, "points": [p3(p) for p in offset_polyline(pts, AI_LANE)]})
        back = list(reversed(pts))
        lanes.append({"name": name + "<", "speed": speed, "points": [p3(p) for p in offset_polyline(back, AI_LANE)]})

    def one_way(pts, speed, name):
        for k, by in enumerate((AI_LANE, -AI_LANE)):
            lanes.append({"name": f"{name}>{k}", "speed": speed, "points": [p3(p) for p in offset_polyline(pts, by)]})

    for road in city.roads:
        speed = SPEED[road["kind"]]
        pts = road["points"]
        spans = road.get("oneWaySpans", [])
        if not spans:
            two_way(pts, speed, road["name"])
            continue
        # A grid line: split at the span's ends.
        axis_x = abs(pts[1][0] - pts[0][0]) < 1e-6  # a north-south street
        coords = city.zs if axis_x else city.xs
        fixed = pts[0][0] if axis_x else pts[0][1]

        def at(c):
            return (fixed, float(c)) if axis_x else (float(c), fixed)
        lo, hi, sign = spans[0]
        pieces = []
        if lo > 0:
            pieces.append(("two", 0, lo))
        pieces.append(("one", lo, hi))
        if hi < len(coords) - 1:
            pieces.append(("two", hi, len(coords) - 1))
        for kind, a, b in pieces:
            seg = [at(coords[a]), at(coords[b])]
            if kind == "two":
                two_way(seg, speed, f"{road['name']}{a}")
            else:
                one_way(seg if sign > 0 else list(reversed(seg)), speed, f"{road['name']}{a}")
    return lanes


def wrong_way_pairs(city):
    """Wrong-way checks of the shared layout: mid-block on one-way streets, and along both
    carriageways of every motorway."""
    out = []
    for e in city.edges:
        if e.kind in CITY_KINDS and e.oneway is not None:
            frm = e.other(e.oneway)
            pts = e.points_from(frm)
            mid, h = point_along(pts, e.length * 0.5)
            out.append({"kind": "wrongWay", "pos": p3(mid), "yaw": r2(yaw_of(h)), "size": [STREET_WIDTH, 4.0, 6.0]})
        elif e.kind in ("motorway", "ring"):
            for frm in (e.a, e.b):
                pts = e.points_from(frm)
                d = 900.0
                while d < e.length - 300.0:
                    p, h = point_along(pts, d)
                    c = add(p, mul(right_of(h), MOTORWAY_WIDTH / 4.0))
                    out.append({"kind": "wrongWay", "pos": p3(c), "yaw": r2(yaw_of(h)),
                                "size": [MOTORWAY_WIDTH / 2.0, 4.0, 6.0]})
                    d += 900.0
    return out


def tolls(city):
    out = []
    for mkey, m in city.spec["motorways"].items():
        e = next(x for x in city.edges if x.kind == "motorway" and x.road == m["name"])
        g = e.a  # the city end
        pts = e.points_from(g)
        for frm, d in ((g, m["toll_at"]), (e.b, e.length - m["toll_at"] - 40.0)):
            ptsf = e.points_from(frm)
            p, h = point_along(ptsf, d)
            c = add(p, mul(right_of(h), MOTORWAY_WIDTH / 4.0))
            out.append({"kind": "toll", "pos": p3(c), "yaw": r2(yaw_of(h)), "size": [MOTORWAY_WIDTH / 2.0, 5.0, 8.0]})
    return out


def crossings(city):
    out = []
    for (node, frac, axis) in city.spec["crossings"]:
        a = tuple(node)
        b = (a[0] + 1, a[1]) if axis == "x" else (a[0], a[1] + 1)
        e = next(x for x in city.adj[a] if x.other(a) == b)
        p, h = point_along(e.points_from(a), e.length * frac)
        out.append({"kind": "stop", "pos": p3(p), "yaw": r2(yaw_of(h)), "size": [STREET_WIDTH, 4.0, 5.0]})
    return out


def along_path(path, cum, d):
    for i in range(len(path) - 1):
        if cum[i + 1] >= d:
            seg = cum[i + 1] - cum[i]
            t = 0.0 if seg <= 0 else (d - cum[i]) / seg
            h = norm(sub(path[i + 1], path[i]))
            return add(path[i], mul(sub(path[i + 1], path[i]), t)), h
    return path[-1], norm(sub(path[-1], path[-2]))


def straight_spans(path, cum, keep_clear):
    """Stretches of the path that run straight, away from the points in `keep_clear` (distances
    along the path that must be left alone)."""
    spans = []
    i = 0
    while i < len(path) - 1:
        j = i
        h = norm(sub(path[i + 1], path[i]))
        while j < len(path) - 1 and dot(norm(sub(path[j + 1], path[j])), h) > 0.999:
            j += 1
        spans.append((cum[i], cum[j]))
        i = max(j, i + 1)
    return spans


def service_zones(route, path, cum, avoid, rng):
    """Gas station, rest area and repair station on straight stretches spread over the route."""
    total = cum[-1]
    spans = straight_spans(path, cum, avoid)
    kinds = ["gas", "rest", "repair"]
    rng.shuffle(kinds)
    out = []
    taken = list(avoid)
    for kind, frac in zip(kinds, (0.3, 0.52, 0.74)):
        want = total * frac
        best = None
        for (a, b) in spans:
            lo, hi = a + 90.0, b - 90.0
            if hi <= lo:
                continue
            d = min(max(want, lo), hi)
            # Step away from anything else placed on the road.
            for _ in range(40):
                if all(abs(d - t) > 45.0 for t in taken):
                    break
                d += 50.0
            if d > hi or any(abs(d - t) <= 45.0 for t in taken):
                continue
            if best is None or abs(d - want) < abs(best - want):
                best = d
        if best is None:
            raise RuntimeError("no room for a " + kind)
        taken.append(best)
        p, h = along_path(path, cum, best)
        out.append({"kind": kind, "pos": p3(p), "yaw": r2(yaw_of(h)), "size": [6.0, 4.0, 6.0], "at": best})
    return out


def project_on_path(path, cum, p):
    """Distance along the path of the nearest point, and how far p lies from the path."""
    best = (math.inf, 0.0)
    for i in range(len(path) - 1):
        a, b = path[i], path[i + 1]
        ab = sub(b, a)
        seg = length(ab)
        if seg < 1e-9:
            continue
        t = max(0.0, min(1.0, dot(sub(p, a), ab) / (seg * seg)))
        q = add(a, mul(ab, t))
        off = length(sub(p, q))
        if off < best[0]:
            best = (off, cum[i] + t * seg)
    return best[1], best[0]


# ---- scenery ---------------------------------------------------------------------------------


def part(shape, pos, size, colour):
    return {"shape": shape, "pos": [r2(v) for v in pos], "size": [r2(v) for v in size],
            "colour": [round(c, 3) for c in colour]}


STONE = (0.82, 0.80, 0.74)
RED = (0.70, 0.16, 0.12)
GOLD = (0.86, 0.66, 0.20)
GLASS = (0.45, 0.58, 0.70)
STEEL = (0.62, 0.64, 0.68)
GREEN = (0.28, 0.46, 0.26)
WHITE = (0.92, 0.92, 0.90)
BRICK = (0.60, 0.38, 0.28)


def landmark_parts(style):
    """Simple shapes that make each landmark recognisable from the road."""
    if style == "gate_tower":  # a red gate tower on a stone terrace with golden roofs
        return [part("box", (0, 5, 0), (70, 10, 30), STONE), part("box", (0, 17, 0), (56, 14, 22), RED),
                part("box", (0, 26, 0), (64, 4, 28), GOLD), part("box", (0, 31, 0), (46, 6, 18), GOLD)]
    if style == "station":  # a long hall with a clock tower at each end
        return [part("box", (0, 9, 0), (90, 18, 36), STONE), part("box", (-36, 22, 0), (12, 26, 12), BRICK),
                part("box", (36, 22, 0), (12, 26, 12), BRICK), part("box", (0, 20, 0), (40, 6, 30), GLASS)]
    if style == "loop_tower":  # two leaning towers joined at the top
        return [part("box", (-14, 40, 0), (16, 80, 16), GLASS), part("box", (14, 40, 0), (16, 80, 16), GLASS),
                part("box", (0, 84, 0), (44, 12, 16), STEEL), part("box", (0, 6, 0), (44, 12, 16), STEEL)]
    if style == "bowl":  # the stadium's woven bowl
        return [part("cylinder", (0, 12, 0), (80, 24, 80), STEEL), part("cylinder", (0, 24.5, 0), (60, 1, 60), GREEN)]
    if style == "campus":  # a white gate building and a lawn
        return [part("box", (0, 0.2, 0), (70, 0.4, 60), GREEN), part("box", (0, 8, -20), (40, 16, 10), WHITE),
                part("box", (0, 18, -20), (16, 4, 10), WHITE), part("box", (20, 14, 15), (24, 28, 20), BRICK)]
    if style == "wall_gate":  # a fortress gate of the Great Wall
        return [part("box", (0, 10, 0), (60, 20, 20), STONE), part("box", (0, 24, 0), (30, 8, 14), BRICK),
                part("box", (-40, 7, 0), (30, 14, 8), STONE), part("box", (40, 7, 0), (30, 14, 8), STONE)]
    if style == "airport":  # a terminal roof and a control tower
        return [part("box", (0, 8, 0), (110, 16, 50), GLASS), part("box", (0, 17, 0), (120, 2, 60), STEEL),
                part("cylinder", (60, 25, 30), (6, 50, 6), WHITE), part("cylinder", (60, 52, 30), (14, 6, 14), GLASS)]
    if style == "park":  # a theme park: a big wheel and a roller coaster hill
        return [part("cylinder", (0, 30, 0), (56, 56, 3), WHITE), part("box", (0, 14, 0), (6, 28, 6), STEEL),
                part("box", (30, 8, 20), (40, 16, 6), RED), part("box", (0, 0.2, 0), (80, 0.4, 70), GREEN)]
    if style == "mountain":  # a green hill with a pavilion on top
        return [part("sphere", (0, 0, 0), (90, 80, 90), GREEN), part("box", (0, 42, 0), (10, 6, 10), RED)]
    if style == "hall":  # a blue-roofed octagonal hall
        return [part("cylinder", (0, 10, 0), (50, 20, 50), WHITE), part("cylinder", (0, 24, 0), (56, 8, 56), GLASS),
                part("cylinder", (0, 32, 0), (20, 10, 20), GLASS)]
    if style == "tower":  # the slim waisted tower
        return [part("cylinder", (0, 60, 0), (22, 120, 22), STEEL), part("cylinder", (0, 125, 0), (8, 30, 8), WHITE),
                part("cylinder", (0, 10, 0), (40, 20, 40), GLASS)]
    if style == "bund":  # a row of stone buildings along the river
        return [part("box", (-30, 14, 0), (26, 28, 30), STONE), part("box", (0, 18, 0), (30, 36, 30), STONE),
                part("box", (30, 12, 0), (26, 24, 30), STONE), part("box", (0, 40, 0), (10, 8, 10), GREEN)]
    if style == "pearl_tower":  # columns with two pink spheres
        return [part("cylinder", (0, 60, 0), (10, 120, 10), STEEL), part("sphere", (0, 30, 0), (30, 30, 30), RED),
                part("sphere", (0, 90, 0), (20, 20, 20), RED), part("cylinder", (0, 130, 0), (3, 30, 3), WHITE)]
    if style == "warehouse":  # a brick warehouse on the creek
        return [part("box", (0, 12, 0), (70, 24, 40), BRICK), part("box", (0, 26, 0), (20, 4, 40), STONE)]
    if style == "theatre":  # a cube with round holes, beside a lake
        return [part("box", (0, 20, 0), (50, 40, 50), GLASS), part("cylinder", (0, 20, 0), (20, 52, 20), WHITE),
                part("box", (0, 0.1, 50), (80, 0.2, 30), (0.25, 0.45, 0.65))]
    raise KeyError(style)


def scenery_of(city, route_names, rng):
    """Buildings in every block, the landmarks, the river and the hills of the shared layout."""
    spec = city.spec
    out = []
    footprints = []  # (x0, z0, x1, z1) kept free of blocks of flats

    for lname, lm in spec["landmarks"].items():
        name = route_names.get(lname, lname)
        cx, cz = lm["corner"]
        if "node" in lm:
            n = city.nodes[tuple(lm["node"])]
            pos = (n[0] + cx * 70.0, n[1] + cz * 70.0)
            yaw = 0.0
        else:
            m = city.nodes[("M", lm["motorway"])]
            s = city.nodes[("S", lm["motorway"])]
            h = norm(sub(s, m))
            pos = add(add(m, mul(h, STUB_LENGTH / 2.0)), mul(right_of(h), cx * 85.0))
            yaw = yaw_of(h)
        out.append({"kind": "landmark", "name": name, "pos": p3(pos), "yaw": r2(yaw), "parts": landmark_parts(lm["style"])})
        footprints.append((pos[0] - 70, pos[1] - 70, pos[0] + 70, pos[1] + 70))

    river = spec["river"]
    if river:
        lo_x, hi_x = city.xs[0] - 300.0, city.xs[-1] + 300.0
        lo_z, hi_z = city.zs[0] - 300.0, city.zs[-1] + 300.0
        if river["axis"] == "z":  # flows west to east at z = at
            pos = ((lo_x + hi_x) / 2, river["at"])
            size = (hi_x - lo_x, 0.1, river["width"])
            footprints.append((lo_x, river["at"] - river["width"] / 2 - 20, hi_x, river["at"] + river["width"] / 2 + 20))
        else:  # flows south to north at x = at
            pos = (river["at"], (lo_z + hi_z) / 2)
            size = (river["width"], 0.1, hi_z - lo_z)
            footprints.append((river["at"] - river["width"] / 2 - 20, lo_z, river["at"] + river["width"] / 2 + 20, hi_z))
        out.append({"kind": "water", "name": river["name"], "pos": p3(pos, 0.02), "yaw": 0.0,
                    "parts": [part("box", (0, 0, 0), size, (0.22, 0.42, 0.60))]})

    def free(x0, z0, x1, z1):
        return all(x1 < f[0] or x0 > f[2] or z1 < f[1] or z0 > f[3] for f in footprints)

    base = spec["colours"]["building"]
    for i in range(len(city.xs) - 1):
        for j in range(len(city.zs) - 1):
            x0, x1 = city.xs[i] + 30.0, city.xs[i + 1] - 30.0
            z0, z1 = city.zs[j] + 30.0, city.zs[j + 1] - 30.0
            for qx in range(2):
                for qz in range(2):
                    if rng.random() < 0.25:
                        continue
                    w = rng.uniform(50.0, 140.0)
                    l = rng.uniform(50.0, 140.0)
                    h = rng.uniform(12.0, 28.0) * (2.2 if abs(city.xs[i]) + abs(city.zs[j]) < 2600 else 1.0)
                    bx = (x0 + w / 2 + 6) if qx == 0 else (x1 - w / 2 - 6)
                    bz = (z0 + l / 2 + 6) if qz == 0 else (z1 - l / 2 - 6)
                    if not free(bx - w / 2, bz - l / 2, bx + w / 2, bz + l / 2):
                        continue
                    shade = rng.uniform(0.8, 1.1)
                    colour = tuple(min(1.0, c * shade) for c in base)
                    out.append({"kind": "building", "name": f"building_{i}_{j}_{qx}{qz}", "pos": p3((bx, bz)),
                                "yaw": 0.0, "parts": [part("box", (0, h / 2, 0), (w, h, l), colour)]})

    # Hills along the motorways out of town.
    for mkey, m in spec["motorways"].items():
        e = next(x for x in city.edges if x.kind == "motorway" and x.road == m["name"])
        for k, frac in enumerate((0.35, 0.6, 0.85)):
            p, h = point_along(e.points, e.length * frac)
            for side in (-1, 1):
                r = rng.uniform(120.0, 200.0)
                c = add(p, mul(right_of(h), side * (r * 1.5 + rng.uniform(40.0, 120.0))))
                out.append({"kind": "hill", "name": f"hill_{mkey}_{k}_{side}", "pos": p3(c), "yaw": 0.0,
                            "parts": [part("sphere", (0, 0, 0), (r * 2, r * 0.8, r * 2), (0.36, 0.44, 0.30))]})
    return out


def changcheng(city):
    """The Great Wall on the ridges beyond Badaling: shown once the bus comes near."""
    m = city.nodes[("M", city.spec["landmarks"]["八达岭"]["motorway"])]
    s = city.nodes[("S", city.spec["landmarks"]["八达岭"]["motorway"])]
    h = norm(sub(s, m))
    r = right_of(h)
    origin = add(m, mul(h, 900.0))
    parts = []
    prev = None
    for k in range(24):
        # A zig-zag ridge line across the view, rising and falling.
        along = (k - 12) * 90.0
        wiggle = 160.0 * math.sin(k * 0.7)
        p = add(add(origin, mul(r, along)), mul(h, wiggle))
        y = 60.0 + 45.0 * math.sin(k * 0.45)
        if prev is not None:
            mid = mul(add(p, prev[0]), 0.5)
            seg = length(sub(p, prev[0]))
            yaw = yaw_of(norm(sub(p, prev[0])))
            parts.append({"shape": "box", "pos": [r2(mid[0] - origin[0]), r2((y + prev[1]) / 2), r2(mid[1] - origin[1])],
                          "size": [6.0, 9.0, r2(seg)], "colour": list(STONE), "yaw": r2(yaw)})
        if k % 4 == 0:
            parts.append({"shape": "box", "pos": [r2(p[0] - origin[0]), r2(y + 4), r2(p[1] - origin[1])],
                          "size": [12.0, 18.0, 12.0], "colour": list(BRICK)})
        prev = (p, y)
    return {"kind": "changcheng", "name": "Changcheng", "pos": p3(origin), "yaw": 0.0, "parts": parts}


# ---- one route file --------------------------------------------------------------------------


def setups_for(route, build_index, figures):
    """Station set-ups: start pose, marker anchors, bus pose, waiting passengers. The level picks
    set-up 0 for level 1, 1 to 3 at random for levels 2 to 6 and set-up k for level k >= 7."""
    count = max(4, build_index + 1)
    h = route.bay_heading
    r = right_of(h)
    left = (-h[0], -h[1])
    face_road = yaw_of((-r[0], -r[1]))
    out = []
    for k in range(count):
        back = RUN_UP_MIN + (k * 13) % int(RUN_UP_MAX - RUN_UP_MIN)  # straight road to the bay
        start = sub(route.bay, mul(h, back))
        mark = add(route.bay, mul(r, 2.4))
        waiting = []
        for f in range(figures):
            row = f % 2
            along = -6.0 + (12.0 * (f // 2) / max(1, (figures - 1) // 2)) + ((k % 3) - 1) * 0.8
            spot = add(add(route.bay, mul(h, along)), mul(r, (PAVEMENT - BUS_LANE) + row * 1.4))
            waiting.append({"pos": p3(spot), "yaw": r2(face_road)})
        out.append({"start": pose(start, h), "bus": pose(start, h, 0.05), "marks": [pose(mark, h)], "waiting": waiting})
    return out


def compose(city, row, rng_seed):
    key = city.key
    dest, km, passengers, origin = TABLES[key][row]
    build_index = CITY_OFFSET[key] + row + 1
    target = km * 200.0
    rng = random.Random(rng_seed)
    route = find_route(city, origin, dest, target, rng, pick_for(key, row))
    estimate = route.estimate()
    path = route.path
    cum = cumulative(path)

    zones = []
    # Turn announcements before every turn, on the path where the bus will be.
    for node, kind, arc_start in route.turns:
        if kind not in ("left", "right"):
            continue
        start_d, _ = project_on_path(path, cum, arc_start)
        p, h = along_path(path, cum, start_d - (TURN_ZONE - 10.0))
        zones.append({"kind": "turnLeft" if kind == "left" else "turnRight", "pos": p3(p), "yaw": r2(yaw_of(h)),
                      "size": [6.0, 4.0, 6.0]})
    zones.extend(wrong_way_pairs(city))
    zones.extend(tolls(city))
    zones.extend(crossings(city))

    # Keep the service stops clear of junctions, bays and the other zones on the path.
    keep = [0.0, cum[-1]]
    for z in zones:
        d, off = project_on_path(path, cum, (z["pos"][0], z["pos"][2]))
        if off < 12.0:
            keep.append(d)
    junction_pts = [city.nodes[n] for n in city.nodes if isinstance(n[0], int)]
    for q in junction_pts:
        d, off = project_on_path(path, cum, q)
        if off < 20.0:
            keep.extend([d - 60.0, d, d + 60.0])
    services = service_zones(route, path, cum, keep, rng)
    for s in services:
        s.pop("at")
    zones.extend(services)

    names = {}
    lname_o, lm_o = city.landmark(origin)
    lname_d, lm_d = city.landmark(dest)
    names[lname_o] = origin
    names[lname_d] = dest

    # Campus gates on the blocks by a gated station.
    if lm_d.get("gated"):
        p, h = point_along(route.steps[-1][0].points_from(route.steps[-1][1]), 45.0)
        zones.append({"kind": "door", "pos": p3(p), "yaw": r2(yaw_of(h)), "size": [STREET_WIDTH, 6.0, 4.0]})
    if lm_o.get("gated"):
        first, frm = route.steps[0]
        pts = first.points_from(frm)
        p, h = point_along(pts, first.length - route.d1 - 150.0)
        zones.append({"kind": "door", "pos": p3(p), "yaw": r2(yaw_of(h)), "size": [STREET_WIDTH, 6.0, 4.0]})

    scenery = scenery_of(city, names, random.Random(hash_key(key)))
    badaling = dest in ("八达岭", "八达岭长城")
    if badaling:
        scenery.append(changcheng(city))
        # The wall comes into view on the last stretch of the motorway.
        d = cum[-1] - 1500.0
        p, h = along_path(path, cum, d)
        zones.append({"kind": "changcheng", "pos": p3(p), "yaw": r2(yaw_of(h)), "size": [10.0, 8.0, 6.0]})

    figures = (passengers + 3) // 4
    r_end = right_of(route.end_heading)
    people_end = []
    for k in range(4):
        spot = add(add(route.end_bay, mul(route.end_heading, -4.5 + 3.0 * k)), mul(r_end, PAVEMENT - BUS_LANE + 1.0))
        people_end.append({"pos": p3(spot), "yaw": r2(yaw_of(route.end_heading))})

    # Signals where the route can see them; the city's far crossings are plain ones, and so is a
    # street joining an expressway (the ring roads are grade-separated: no signals on them).
    junctions = junctions_of(city)
    for j in junctions:
        _, off = project_on_path(path, cum, (j["pos"][0], j["pos"][2]))
        expressway_arms = sum(1 for a in j["arms"] if a["width"] >= MOTORWAY_WIDTH)
        j["lights"] = off < SIGNALS_NEAR and expressway_arms < 2

    xs = [p[0] for p in city.nodes.values()]
    zs = [p[1] for p in city.nodes.values()]
    doc = {
        "format": FORMAT,
        "version": VERSION,
        "buildIndex": build_index,
        "city": key,
        "cityName": city.spec["name"],
        "row": row,
        "origin": origin,
        "destination": dest,
        "km": km,
        "passengers": figures,
        "ground": {"min": [r2(min(xs) - 600), r2(min(zs) - 600)], "max": [r2(max(xs) + 600), r2(max(zs) + 600)],
                   "colour": city.spec["colours"]["ground"]},
        "stopBay": {"pos": p3(route.bay), "yaw": r2(yaw_of(route.bay_heading)), "approach": APPROACH_ZONE},
        "endBay": {"pos": p3(route.end_bay), "yaw": r2(yaw_of(route.end_heading)), "peopleEnd": people_end},
        "setups": setups_for(route, build_index, figures),
        "path": [p3(p) for p in path],
        "roads": [{"name": rd["name"], "kind": rd["kind"], "width": rd["width"],
                   "points": [p3(p) for p in rd["points"]]} for rd in city.roads],
        "oneWay": [{"road": e.road, "from": p3(e.points_from(e.other(e.oneway))[0]),
                    "to": p3(e.points_from(e.other(e.oneway))[-1])}
                   for e in city.edges if e.oneway is not None],
        "junctions": junctions,
        "lanes": lanes_of(city),
        "zones": zones,
        "scenery": scenery,
    }
    return doc, estimate


def hash_key(text):
    h = 0
    for ch in text:
        h = (h * 131 + ord(ch)) % 2147483647
    return h


def dump(doc):
    """JSON with one list element per line, so that a change shows as a readable diff."""
    lines = ["{"]
    keys = list(doc.keys())
    for k, key in enumerate(keys):
        v = doc[key]
        tail = "," if k + 1 < len(keys) else ""
        if isinstance(v, list) and v and isinstance(v[0], (dict, list)):
            lines.append(f"  {json.dumps(key)}: [")
            for i, item in enumerate(v):
                sep = "," if i + 1 < len(v) else ""
                lines.append("    " + json.dumps(item, ensure_ascii=False, separators=(",", ":")) + sep)
            lines.append("  ]" + tail)
        else:
            lines.append(f"  {json.dumps(key)}: " + json.dumps(v, ensure_ascii=False, separators=(",", ":")) + tail)
    lines.append("}")
    return "\n".join(lines) + "\n"


TEST_ROAD_FILE = "test_road.json"


def compose_test_road():
    """The flat test road every level plays with --test-road: one straight road north from the
    start pose at z 0, the pickup bay at z 400, a gas station, a rest area and a repair station
    at z 600, 750 and 900, a toll barrier at z 1050 and the terminal bay at z 1200. Passengers
    wait on the left pavement. Its traffic keeps to a side road at x 40, clear of the zones."""
    road, pavement = [0.25, 0.26, 0.28], [0.6, 0.6, 0.58]
    length, width, side_x = 1300.0, 14.0, 40.0
    mid = length / 2 - 50.0

    def pose(x, z, yaw=0.0, y=0.0):
        return {"pos": [x, y, z], "yaw": yaw}

    def piece(name, x, y, size, colour, material, solid):
        return {"name": name, "shape": "box", "pos": [x, y, mid], "yaw": 0.0, "size": size, "colour": colour,
                "material": material, "solid": solid}

    setup = {"start": pose(0.0, 0.0), "bus": pose(0.0, 0.0, y=0.05), "marks": [pose(-5.0, 400.0)],
             "waiting": [pose(-7.0, 395.5 + 3.0 * i, 90.0) for i in range(4)]}
    lanes = []
    for sign, mark in ((1, ">"), (-1, "<")):
        for k in range(2):
            x = side_x + sign * LANE * (k + 0.5)
            ends = [[x, 0.0, -50.0], [x, 0.0, length - 50.0]]
            lanes.append({"name": f"TrafficRoad{mark}{k}", "speed": 50.0, "points": ends if sign > 0 else ends[::-1]})

    def zone(kind, z, depth, name=None):
        out = {"kind": kind, "pos": [0.0, 0.0, z], "yaw": 0.0, "size": [width, 4.0, depth]}
        if name:
            out["name"] = name
        return out

    return {
        "format": FORMAT,
        "version": VERSION,
        "anyLevel": True,
        "cityName": "测试道路",
        "origin": "起点",
        "destination": "终点",
        "km": 6,
        "passengers": 4,
        "stopBay": {"pos": [0.0, 0.0, 400.0], "yaw": 0.0, "approach": 30.0, "shelter": -9.0},
        "endBay": {"pos": [0.0, 0.0, 1200.0], "yaw": 0.0,
                   "peopleEnd": [pose(-7.0, 1194.0 + 3.0 * i) for i in range(4)], "shelter": -9.0},
        "setups": [setup] * 4,
        "path": [[0.0, 0.0, z] for z in (0.0, 400.0, 800.0, 1200.0)],
        "roads": [],
        "oneWay": [],
        "junctions": [],
        "lanes": lanes,
        "zones": [zone("gas", 600.0, 6.0), zone("rest", 750.0, 6.0), zone("repair", 900.0, 6.0),
                  zone("toll", 1050.0, 8.0, "TollBarrier")],
        "scenery": [],
        "pieces": [piece("Road", 0.0, -0.5, [width, 1.0, length], road, "road", True),
                   piece("PavementLeft", -(width / 2 + 3.0), -0.35, [6.0, 1.0, length], pavement, "pavement", True),
                   piece("PavementRight", width / 2 + 3.0, -0.35, [6.0, 1.0, length], pavement, "pavement", True),
                   piece("TrafficRoad", side_x, -0.5, [width, 1.0, length], road, "road", False)],
    }


def file_name(key, row):
    return f"{key}_{row:02d}.json"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "routes"))
    ap.add_argument("--only", help="one route, e.g. beijing_04")
    ap.add_argument("--check", action="store_true", help="compare with the files on disk, write nothing")
    args = ap.parse_args()
    out = os.path.normpath(args.out)
    stale = []
    for key in ("beijing", "guangzhou", "shanghai"):
        city = City(key)
        for row in range(CITY_ROWS[key]):
            name = file_name(key, row)
            if args.only and name != args.only + ".json":
                continue
            doc, estimate = compose(city, row, hash_key(name))
            text = dump(doc)
            path = os.path.join(out, name)
            if args.check:
                try:
                    with open(path, encoding="utf-8") as f:
                        if f.read() != text:
                            stale.append(name)
                except FileNotFoundError:
                    stale.append(name)
                continue
            os.makedirs(out, exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            length_units = polyline_length([(p[0], p[2]) for p in doc["path"]])
            print(f"{name}: {doc['origin']} -> {doc['destination']}  {doc['km']} km  path {length_units:.0f} units"
                  f"  {len(doc['path'])} points  {len(doc['setups'])} set-ups  ~{estimate / 60:.1f} min")
    if not args.only or args.only + ".json" == TEST_ROAD_FILE:
        text = dump(compose_test_road())
        path = os.path.join(out, TEST_ROAD_FILE)
        if args.check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(TEST_ROAD_FILE)
            except FileNotFoundError:
                stale.append(TEST_ROAD_FILE)
        else:
            os.makedirs(out, exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            print(f"{TEST_ROAD_FILE}: the flat test road of every level")
    if args.check:
        if stale:
            print("out of date: " + ", ".join(stale))
            return 1
        print("all route files are up to date")
    return 0


if __name__ == "__main__":
    sys.exit(main())
