"""A quick look at voxel models without the engine: an isometric, flat-shaded picture of each frame.
Used while authoring; the committed contact sheets come from the engine (see README.md)."""
import sys

from pnglib import Canvas


def render(model, px=4):
    vox = model.v
    xs = [p[0] for p in vox]; ys = [p[1] for p in vox]; zs = [p[2] for p in vox]
    # Screen: u = x - z, v = -(y) + (x + z)/2 (2:1 isometric); draw back to front.
    def proj(x, y, z):
        return (x + z) * px, (-(y) * 2 + (z - x)) * px // 2 * 1
    pts = [proj(x, y, z) for (x, y, z) in vox]
    umin = min(p[0] for p in pts) - 2 * px; umax = max(p[0] for p in pts) + 3 * px
    vmin = min(p[1] for p in pts) - 3 * px; vmax = max(p[1] for p in pts) + 3 * px
    c = Canvas(umax - umin, vmax - vmin, (40, 44, 52, 255))
    for (x, y, z) in sorted(vox, key=lambda p: (p[0] + p[2], p[1])):
        col = vox[(x, y, z)]
        u, v = proj(x, y, z)
        u -= umin; v -= vmin
        top = tuple(min(255, int(k * 1.1)) for k in col)
        left = tuple(int(k * 0.8) for k in col)
        right = tuple(int(k * 0.62) for k in col)
        c.polygon([(u, v), (u + px, v - px // 2), (u + 2 * px, v), (u + px, v + px // 2)], top)
        c.polygon([(u, v), (u + px, v + px // 2), (u + px, v + px // 2 + 2 * px), (u, v + 2 * px)], left)
        c.polygon([(u + px, v + px // 2), (u + 2 * px, v), (u + 2 * px, v + 2 * px), (u + px, v + px // 2 + 2 * px)], right)
    return c


def strip(frames, px=4):
    pics = [render(f, px) for f in frames]
    w = sum(p.w for p in pics) + 4 * (len(pics) - 1)
    h = max(p.h for p in pics)
    out = Canvas(w, h, (20, 20, 24, 255))
    x = 0
    for p in pics:
        out.blit(p, x, h - p.h)
        x += p.w + 4
    return out
