#!/usr/bin/env python3
"""Lays the engine's renders of every model frame out as contact sheets: tools/content/sheets/<group>.png.

Input: the folder the content test wrote with TES_CONTENT_SHEET_DIR set (one PNG per frame and a list per
group, "path;frame;frames;file"). Each model gets a block of its frames under a caption; blocks fill rows.
Usage (make_sheets.sh runs it): python3 tools/content/compose_sheets.py <render folder>
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pnglib
from pnglib import Canvas

MAX_W = 1320
GAP = 10
CAPTION = 16


def blocks(folder, group):
    order, frames = [], {}
    with open(os.path.join(folder, group + ".txt")) as f:
        for line in f:
            path, index, count, file = line.strip().split(";")
            if path not in frames:
                order.append(path)
                frames[path] = (int(count), [])
            frames[path][1].append(pnglib.load(os.path.join(folder, file)))
    return [(p, frames[p][0], frames[p][1]) for p in order]


def sheet(items):
    size = items[0][2][0].w
    rows, row, x = [], [], 0
    for item in items:
        w = len(item[2]) * size
        if row and x + w > MAX_W:
            rows.append(row)
            row, x = [], 0
        row.append(item)
        x += w + GAP
    rows.append(row)
    out = Canvas(MAX_W + 2 * GAP, len(rows) * (size + CAPTION + GAP) + GAP, (24, 24, 30, 255))
    y = GAP
    for r in rows:
        x = GAP
        for path, count, pics in r:
            name = path[len("Content/"):]
            for prefix in ("Character_Models/", "Models/"):
                if name.startswith(prefix):
                    name = name[len(prefix):]
            label = "%s  (%d FRAMES)" % (name, count) if count > 1 else name
            w = len(pics) * size
            out.rect(x, y, x + w, y + CAPTION - 2, (44, 44, 56, 255))
            out.text(x + 3, y + 4, label[:max(1, (w - 4) // 6)], 1, (235, 235, 245, 255))
            for k, pic in enumerate(pics):
                out.blit(pic, x + k * size, y + CAPTION)
            x += w + GAP
        y += size + CAPTION + GAP
    return out


if __name__ == "__main__":
    folder = sys.argv[1]
    os.makedirs("tools/content/sheets", exist_ok=True)
    for group in ("characters", "monsters", "props"):
        sheet(blocks(folder, group)).save("tools/content/sheets/%s.png" % group)
        print("tools/content/sheets/%s.png" % group)
