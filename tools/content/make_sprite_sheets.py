#!/usr/bin/env python3
"""Lays every sprite under Content/ out on contact sheets, one per group, captioned with the file name, over a
checkerboard so transparency shows: tools/content/sheets/sprites_<group>.png.

Run from the repository root: python3 tools/content/make_sprite_sheets.py
"""
import glob
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pnglib
from pnglib import Canvas

GROUPS = [
    ("hud", ["Content/UI_Art/HUD_Sprites/*.png", "Content/UI_Art/Recall_Sprites/*.png", "Content/Sprites/*.png",
             "Content/UI_Art/Combo/*.png", "Content/UI_Art/Weapons/*.png"]),
    ("buttons", ["Content/UI_Art/Buttons/*.png"]),
    ("menus", ["Content/UI_Art/Splash/*.png", "Content/UI_Art/Titles/*.png", "Content/UI_Art/Join/*.png"]),
    ("levels", ["Content/UI_Art/Level_Select/*.png", "Content/Textures/*.png"]),
    ("onboarding", ["Content/UI_Art/Onboarding/*.png", "Content/UI/Loadout/*.png"]),
    ("loading", ["Content/UI_Art/Loading/*.png"]),
]
MAX_W = 1400


def caption(name, width):
    c = Canvas(width, 14, (20, 20, 26, 255))
    c.text(2, 3, name[:max(1, width // 6)], 1, (230, 230, 240, 255))
    return c


def sheet(files):
    cells = []
    for path in files:
        img = pnglib.load(path)
        scale = 4 if img.w <= 64 else 2 if img.w <= 160 else 1  # tiny images enlarged, nearest neighbour
        if img.w > 700:
            img = shrink(img, 2)
            scale = 1
        cells.append((os.path.relpath(path, "Content"), img, scale))
    rows, row, x = [], [], 0
    for cell in cells:
        w = max(cell[1].w * cell[2], 110) + 12
        if row and x + w > MAX_W:
            rows.append(row)
            row, x = [], 0
        row.append(cell)
        x += w
    if row:
        rows.append(row)
    height = sum(max(c[1].h * c[2] for c in r) + 30 for r in rows) + 8
    out = Canvas(MAX_W, height, (30, 30, 36, 255))
    y = 8
    for r in rows:
        x = 8
        rh = max(c[1].h * c[2] for c in r)
        for name, img, scale in r:
            w = img.w * scale
            out.rect(x, y, x + w, y + img.h * scale,
                     lambda px, py: (90, 90, 100, 255) if ((px // 8) + (py // 8)) % 2 else (60, 60, 70, 255))
            out.blit(img, x, y, scale)
            out.blit(caption(name, max(w, 110)), x, y + rh + 2)
            x += max(w, 110) + 12
        y += rh + 30
    return out


def shrink(img, k):
    out = Canvas(img.w // k, img.h // k)
    for y in range(out.h):
        for x in range(out.w):
            out.px[y * out.w + x] = list(img.get(x * k, y * k))
    return out


if __name__ == "__main__":
    os.makedirs("tools/content/sheets", exist_ok=True)
    for group, patterns in GROUPS:
        files = sorted(f for p in patterns for f in glob.glob(p))
        sheet(files).save("tools/content/sheets/sprites_%s.png" % group)
        print(group, len(files))
