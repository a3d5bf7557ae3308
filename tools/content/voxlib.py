"""Voxel models in code, written as MagicaVoxel .vox files (version 150: MAIN with SIZE/XYZI pairs and RGBA).

Models are built in the engine's axes: x right, y up, z forward (a character faces +z). The writer turns them
into the file's axes (z up) so that the engine's reader, which mirrors x and the file's y, gives them back
unchanged. Every frame of an animation shares one extent and origin, so frames line up.
"""
import math
import os
import struct


def clamp(v, lo=0, hi=255):
    return max(lo, min(hi, int(round(v))))


def shade(colour, factor):
    """A colour lighter (factor > 1) or darker (factor < 1)."""
    return tuple(clamp(c * factor) for c in colour)


def mix(a, b, t):
    return tuple(clamp(a[i] + (b[i] - a[i]) * t) for i in range(3))


class Model:
    """A sparse voxel canvas: (x, y, z) -> (r, g, b). Later writes replace earlier ones."""

    def __init__(self):
        self.v = {}

    def set(self, x, y, z, c):
        if c is not None:
            self.v[(int(x), int(y), int(z))] = tuple(c[:3])

    def get(self, x, y, z):
        return self.v.get((int(x), int(y), int(z)))

    def erase(self, x, y, z):
        self.v.pop((int(x), int(y), int(z)), None)

    def box(self, x0, y0, z0, x1, y1, z1, c):
        """Inclusive integer box; c is a colour or a function (x, y, z) -> colour or None."""
        for x in range(int(min(x0, x1)), int(max(x0, x1)) + 1):
            for y in range(int(min(y0, y1)), int(max(y0, y1)) + 1):
                for z in range(int(min(z0, z1)), int(max(z0, z1)) + 1):
                    self.set(x, y, z, c(x, y, z) if callable(c) else c)

    def ellipsoid(self, cx, cy, cz, rx, ry, rz, c):
        for x in range(int(math.floor(cx - rx)), int(math.ceil(cx + rx)) + 1):
            for y in range(int(math.floor(cy - ry)), int(math.ceil(cy + ry)) + 1):
                for z in range(int(math.floor(cz - rz)), int(math.ceil(cz + rz)) + 1):
                    dx, dy, dz = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry, (z + 0.5 - cz) / rz
                    d = dx * dx + dy * dy + dz * dz
                    if d <= 1.0:
                        self.set(x, y, z, c(x, y, z, d) if callable(c) else c)

    def cylinder_y(self, cx, cz, r, y0, y1, c):
        """Upright cylinder around (cx, cz) from y0 to y1 inclusive."""
        for x in range(int(math.floor(cx - r)), int(math.ceil(cx + r)) + 1):
            for z in range(int(math.floor(cz - r)), int(math.ceil(cz + r)) + 1):
                dx, dz = x + 0.5 - cx, z + 0.5 - cz
                if dx * dx + dz * dz <= r * r:
                    for y in range(int(y0), int(y1) + 1):
                        self.set(x, y, z, c(x, y, z) if callable(c) else c)

    def part(self, pivot, rot, lo, hi, c):
        """A box [lo, hi) in a part's own axes, turned by the matrix rot about the pivot (both in model axes).
        Every voxel whose centre falls inside is set; c may be a function of the part-local point."""
        corners = []
        for i in range(8):
            p = (lo[0] if i & 1 else hi[0], lo[1] if i & 2 else hi[1], lo[2] if i & 4 else hi[2])
            corners.append(add(pivot, mul(rot, p)))
        mn = [math.floor(min(p[k] for p in corners)) - 1 for k in range(3)]
        mx = [math.ceil(max(p[k] for p in corners)) + 1 for k in range(3)]
        inv = transpose(rot)
        for x in range(mn[0], mx[0] + 1):
            for y in range(mn[1], mx[1] + 1):
                for z in range(mn[2], mx[2] + 1):
                    q = mul(inv, (x + 0.5 - pivot[0], y + 0.5 - pivot[1], z + 0.5 - pivot[2]))
                    if all(lo[k] <= q[k] < hi[k] for k in range(3)):
                        self.set(x, y, z, c(q) if callable(c) else c)

    def copy(self):
        m = Model()
        m.v = dict(self.v)
        return m

    def moved(self, dx, dy, dz):
        m = Model()
        m.v = {(x + dx, y + dy, z + dz): c for (x, y, z), c in self.v.items()}
        return m

    def outline_shade(self):
        """Darkens voxels on the model's lower faces a touch so shapes read under flat light."""
        out = {}
        for (x, y, z), c in self.v.items():
            out[(x, y, z)] = shade(c, 0.86) if (x, y - 1, z) not in self.v and (x, y + 1, z) in self.v else c
        self.v = out


# Rotation matrices (row-major 3x3), angles in degrees.
def rot_x(a):
    a = math.radians(a)
    c, s = math.cos(a), math.sin(a)
    return ((1, 0, 0), (0, c, -s), (0, s, c))


def rot_y(a):
    a = math.radians(a)
    c, s = math.cos(a), math.sin(a)
    return ((c, 0, s), (0, 1, 0), (-s, 0, c))


def rot_z(a):
    a = math.radians(a)
    c, s = math.cos(a), math.sin(a)
    return ((c, -s, 0), (s, c, 0), (0, 0, 1))


def matmul(a, b):
    return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)) for i in range(3))


def mul(m, p):
    return tuple(m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] for i in range(3))


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def transpose(m):
    return tuple(tuple(m[j][i] for j in range(3)) for i in range(3))


IDENTITY = ((1, 0, 0), (0, 1, 0), (0, 0, 1))


def _chunk(cid, content=b"", children=b""):
    return cid + struct.pack("<ii", len(content), len(children)) + content + children


def encode(frames):
    """The bytes of a .vox file holding one model per frame, with a palette of the colours used."""
    if not frames or any(not f.v for f in frames):
        raise ValueError("every frame needs voxels")
    xs = [p[0] for f in frames for p in f.v]
    ys = [p[1] for f in frames for p in f.v]
    zs = [p[2] for f in frames for p in f.v]
    x0, y0, z0 = min(xs), min(ys), min(zs)
    sx, sy, sz = max(xs) - x0 + 1, max(ys) - y0 + 1, max(zs) - z0 + 1
    if max(sx, sy, sz) > 256:
        raise ValueError("a model is larger than 256 voxels")
    colours = sorted({c for f in frames for c in f.v.values()})
    if len(colours) > 255:
        raise ValueError("more than 255 colours: %d" % len(colours))
    index = {c: i + 1 for i, c in enumerate(colours)}
    body = b""
    for f in frames:
        records = []
        # File axes: x mirrored, y = mirrored forward axis, z = up.
        for (x, y, z), c in sorted(f.v.items()):
            fx, fy, fz = sx - 1 - (x - x0), sz - 1 - (z - z0), y - y0
            records.append((fx, fy, fz, index[c]))
        records.sort(key=lambda r: (r[2], r[1], r[0]))
        xyzi = struct.pack("<i", len(records)) + b"".join(struct.pack("<BBBB", *r) for r in records)
        body += _chunk(b"SIZE", struct.pack("<iii", sx, sz, sy)) + _chunk(b"XYZI", xyzi)
    entries = [(c[0], c[1], c[2], 255) for c in colours] + [(0, 0, 0, 0)] * (256 - len(colours))
    body += _chunk(b"RGBA", b"".join(struct.pack("<BBBB", *e) for e in entries))
    return b"VOX " + struct.pack("<i", 150) + _chunk(b"MAIN", children=body)


def write(path, frames, sounds=None):
    """Writes frames (a Model or a list) to path; sounds, one entry per frame ("" for none), go to path.cfg."""
    if isinstance(frames, Model):
        frames = [frames]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(encode(frames))
    if sounds:
        with open(path + ".cfg", "w") as out:
            out.write("".join(s + ";" for s in sounds))
