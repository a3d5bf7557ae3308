#!/usr/bin/env python3
"""Writes the first world's models as MagicaVoxel files (version 150: MAIN with SIZE/XYZI pairs and a palette).

Run from the repository root: python3 tools/content/make_first_models.py. The render tests open both files.
  Crate.vox        a static 4 x 4 x 4 crate, warm wood colours with a darker frame
  Spinner.anim.vox a 4-frame animation: a 3 x 5 x 3 totem whose bright band climbs one cell per frame
"""
import struct


def chunk(cid, content=b"", children=b""):
    return cid + struct.pack("<ii", len(content), len(children)) + content + children


def model(size, voxels):
    sx, sy, sz = size
    xyzi = struct.pack("<i", len(voxels)) + b"".join(struct.pack("<BBBB", x, y, z, i) for x, y, z, i in voxels)
    return chunk(b"SIZE", struct.pack("<iii", sx, sy, sz)) + chunk(b"XYZI", xyzi)


def palette(colours):
    # Entry k of the chunk is palette index k + 1; colours are (r, g, b, a).
    entries = list(colours) + [(0, 0, 0, 255)] * (256 - len(colours))
    return chunk(b"RGBA", b"".join(struct.pack("<BBBB", *c) for c in entries))


def vox(models, colours):
    children = b"".join(models) + palette(colours)
    return b"VOX " + struct.pack("<i", 150) + chunk(b"MAIN", children=children)


COLOURS = [
    (176, 112, 56, 255),   # 1 wood
    (110, 64, 30, 255),    # 2 dark wood frame
    (60, 150, 220, 255),   # 3 totem blue
    (250, 210, 60, 255),   # 4 bright band
]


def crate():
    voxels = []
    for x in range(4):
        for y in range(4):
            for z in range(4):  # file axes: z is up
                edges = (x in (0, 3)) + (y in (0, 3)) + (z in (0, 3))
                voxels.append((x, y, z, 2 if edges >= 2 else 1))
    return [model((4, 4, 4), voxels)]


def spinner():
    frames = []
    for f in range(4):
        voxels = []
        for x in range(3):
            for y in range(3):
                for z in range(5):
                    band = z == f + 1
                    voxels.append((x, y, z, 4 if band else 3))
        frames.append(model((3, 3, 5), voxels))
    return frames


if __name__ == "__main__":
    with open("Content/Models/Crate.vox", "wb") as out:
        out.write(vox(crate(), COLOURS))
    with open("Content/Models/Spinner.anim.vox", "wb") as out:
        out.write(vox(spinner(), COLOURS))
