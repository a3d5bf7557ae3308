#!/usr/bin/env python3
"""Writes every sprite (PNG): HUD, menus, buttons, join prompts, level pictures and locks, combo and weapon icons,
onboarding hints, loading screen, power bar, titles, and the three levels' ground images.

Lettering uses the 5 x 7 bitmap font in font5x7.py, scaled by whole numbers so it stays crisp at 1280 x 720.
Run from the repository root: python3 tools/content/make_sprites.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import font5x7
from pnglib import Canvas

UI = "Content/UI_Art/"
INK = (24, 20, 36, 255)
WHITE = (255, 255, 255, 255)
P1 = (40, 200, 190, 255)    # the first player: "Player", teal
P2 = (240, 120, 40, 255)    # the second player: "Player1", orange
GOLD = (255, 206, 60, 255)


def noise(x, y, seed=0):
    h = (x * 73856093) ^ (y * 19349663) ^ (seed * 83492791)
    h = (h ^ (h >> 13)) * 1274126177 & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0


def shade(c, f):
    return tuple(max(0, min(255, int(c[i] * f))) for i in range(3)) + (c[3] if len(c) > 3 else 255,)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3)) + (255,)


def fit_scale(text, width, largest):
    s = largest
    while s > 1 and font5x7.text_width(text, s) > width:
        s -= 1
    return s


# ---------------------------------------------------------------- HUD
HEART = ["..##...##..",
         ".####.####.",
         "###########",
         "###########",
         "###########",
         ".#########.",
         "..#######..",
         "...#####...",
         "....###....",
         ".....#....."]


def heart(c, x0, y0, cell, fill, empty=(60, 50, 70, 255), half=False):
    """An outlined pixel heart; half fills only the left half."""
    rows = HEART
    for r in range(-1, len(rows) + 1):
        for i in range(-1, len(rows[0]) + 1):
            inside = 0 <= r < len(rows) and 0 <= i < len(rows[0]) and rows[r][i] == "#"
            near = any(0 <= r + dr < len(rows) and 0 <= i + di < len(rows[0]) and rows[r + dr][i + di] == "#"
                       for dr in (-1, 0, 1) for di in (-1, 0, 1))
            if inside:
                col = fill if (not half or i <= 5) else empty
                if col == fill and r in (1, 2) and i in (1, 2, 3) and fill != empty:
                    col = shade(fill, 1.6)  # highlight
                c.rect(x0 + i * cell, y0 + r * cell, x0 + (i + 1) * cell, y0 + (r + 1) * cell, col)
            elif near:
                c.rect(x0 + i * cell, y0 + r * cell, x0 + (i + 1) * cell, y0 + (r + 1) * cell, INK)


def hud():
    red = (232, 40, 60, 255)
    for name, fill, half in (("Health_Full.png", red, False), ("Half Hearth.png", red, True),
                             ("Health_Empty.png", (60, 50, 70, 255), False)):
        c = Canvas(52, 48)
        heart(c, 4, 4, 4, fill, half=half)
        c.save(UI + "HUD_Sprites/" + name)
    bar = Canvas(260, 48)
    for k in range(5):
        heart(bar, 4 + k * 52, 4, 4, red)
    bar.save(UI + "HUD_Sprites/Pixel_Heart.png")

    # The recall icon: a circular arrow, light so that the sprite's colour tints it.
    c = Canvas(64, 64)
    c.ring(32, 32, 15, 25, INK, 40, 340)
    c.ring(32, 32, 18, 22, WHITE, 44, 336)
    c.polygon([(46, 6), (58, 24), (38, 24)], INK)
    c.polygon([(47, 10), (54, 21), (41, 21)], WHITE)
    c.disc(32, 32, 6, INK)
    c.disc(32, 32, 4, WHITE)
    c.save(UI + "Recall_Sprites/Recall_Icon.png")

    # The HUD's progress bars (combo, dash): a dark track with a rim, and a light fill of the same size that the
    # sprite's colour tints and the slider cuts to its value.
    c = Canvas(168, 22)
    c.round_rect(0, 0, 168, 22, 7, INK)
    c.round_rect(3, 3, 165, 19, 5, (62, 56, 84, 255))
    c.save(UI + "HUD_Sprites/Bar_Back.png")
    c = Canvas(168, 22)
    c.round_rect(3, 3, 165, 19, 5, (225, 225, 225, 255))
    c.rect(5, 5, 163, 8, WHITE)
    c.save(UI + "HUD_Sprites/Bar_Fill.png")

    # The dash icon: two chevrons with speed lines, light so that the sprite's colour tints it.
    c = Canvas(64, 64)
    c.disc(32, 32, 30, INK)
    c.disc(32, 32, 27, (62, 56, 84, 255))
    for x0 in (27, 41):
        c.polygon([(x0 - 2, 16), (x0 + 10, 32), (x0 - 2, 48), (x0 - 10, 48), (x0 + 2, 32), (x0 - 10, 16)], INK)
        c.polygon([(x0 - 3, 19), (x0 + 7, 32), (x0 - 3, 45), (x0 - 7, 45), (x0 + 3, 32), (x0 - 7, 19)], WHITE)
    for y in (24, 40):
        c.rect(8, y - 1, 15, y + 2, WHITE)
    c.save(UI + "HUD_Sprites/Dash_Icon.png")

    c = Canvas(640, 80)
    c.round_rect(0, 0, 640, 80, 14, (10, 10, 20, 190))
    c.text_centered(320, 40, "PRESS SPACE TO RESTART", 4, WHITE, outline=INK)
    c.save("Content/Sprites/space_to_restart.png")


# ---------------------------------------------------------------- logos and titles
def gradient_text(c, cx, cy, text, scale, top, bottom, outline=INK):
    """Lettering filled with a vertical gradient and a dark outline."""
    w = font5x7.text_width(text, scale)
    x0, y0 = int(cx - w / 2), int(cy - 7 * scale / 2)
    o = max(2, scale // 3)
    for dx in range(-o, o + 1, o):
        for dy in range(-o, o + 2 * o + 1, o):
            c.text(x0 + dx, y0 + dy, text, scale, outline)
    c.text(x0, y0, text, scale, lambda x, y: mix(top, bottom, min(1.0, max(0.0, (y - y0) / (7.0 * scale)))))


def sparkle(c, x, y, r, col):
    c.polygon([(x, y - r), (x + r * 0.25, y - r * 0.25), (x + r, y), (x + r * 0.25, y + r * 0.25), (x, y + r),
               (x - r * 0.25, y + r * 0.25), (x - r, y), (x - r * 0.25, y - r * 0.25)], col)


def logos():
    c = Canvas(768, 200)
    gradient_text(c, 384, 92, "GLIMMERDAX", 12, (255, 240, 150), (255, 140, 40))
    for x, y, r in ((40, 40, 18), (730, 150, 14), (700, 30, 10), (90, 170, 9)):
        sparkle(c, x, y, r, (160, 240, 255, 255))
    c.text_centered(384, 178, "A VOXEL DISC BRAWLER", 3, (190, 230, 255, 255), outline=INK)
    c.save(UI + "Splash/Glimmerdax_Logo.png")
    c = Canvas(512, 128)
    gradient_text(c, 256, 52, "TESSARYN", 8, (200, 240, 255), (80, 140, 230))
    c.text_centered(256, 108, "ENGINE", 4, (200, 210, 230, 255), outline=INK)
    c.save(UI + "Splash/Tessaryn_Logo.png")
    for name, text, top, bottom in (("Paused", "PAUSED", (255, 255, 255), (170, 200, 255)),
                                    ("Game_Over", "GAME OVER", (255, 120, 100), (170, 20, 40)),
                                    ("Victory", "VICTORY!", (255, 250, 170), (255, 170, 40)),
                                    ("Level_Complete", "LEVEL COMPLETE", (200, 255, 190), (40, 180, 90)),
                                    ("Select_Level", "SELECT LEVEL", (255, 255, 255), (150, 220, 255)),
                                    ("Loadout", "CHOOSE YOUR DISC", (255, 255, 255), (150, 220, 255))):
        scale = fit_scale(text, 700, 10)
        c = Canvas(720, 7 * scale + 40)
        gradient_text(c, 360, c.h // 2, text, scale, top, bottom)
        c.save(UI + "Titles/" + name + ".png")


# ---------------------------------------------------------------- buttons
BUTTON_STATES = {
    "Normal": dict(plate=(34, 48, 96, 235), edge=(120, 150, 220, 255), text=WHITE, dy=0),
    "Focused": dict(plate=(50, 90, 170, 245), edge=(130, 240, 255, 255), text=(255, 250, 200, 255), dy=0),
    "Pressed": dict(plate=(24, 36, 80, 255), edge=(250, 210, 80, 255), text=(255, 220, 120, 255), dy=3),
    "Disabled": dict(plate=(50, 50, 58, 200), edge=(90, 90, 100, 255), text=(130, 130, 140, 255), dy=0),
}
BUTTON_LABELS = ["", "Play", "Quit", "Resume", "Main Menu", "Restart", "Back", "Level Select", "Controls"]


def button(label, state):
    s = BUTTON_STATES[state]
    c = Canvas(320, 76)
    dy = s["dy"]
    if state != "Pressed":
        c.round_rect(2, 6, 318, 76, 14, (0, 0, 0, 110))  # drop shadow
    c.round_rect(0, dy, 320, 70 + dy, 14, INK)
    c.round_rect(3, 3 + dy, 317, 67 + dy, 12, s["edge"])
    c.round_rect(7, 7 + dy, 313, 63 + dy, 9, lambda x, y: shade(s["plate"], 1.15 if y < 30 + dy else 1.0))
    if state == "Focused":
        for side in (1, -1):
            x = 22 if side == 1 else 298
            c.polygon([(x, 25 + dy), (x + side * 14, 35 + dy), (x, 45 + dy)], s["edge"])
    if label:
        text = label.upper()
        scale = fit_scale(text, 240, 4)
        c.text_centered(160, 35 + dy, text, scale, s["text"], outline=INK)
    return c


def buttons():
    for label in BUTTON_LABELS:
        name = label.replace(" ", "_") if label else "Button"
        for state in BUTTON_STATES:
            button(label, state).save(UI + "Buttons/%s_%s.png" % (name, state))


# ---------------------------------------------------------------- joining
def badge(c, x, y, r, colour, text):
    c.disc(x, y, r + 3, INK)
    c.disc(x, y, r, colour)
    c.text_centered(x, y, text, 3, WHITE, outline=INK)


def join_prompts():
    for n, colour in ((1, P1), (2, P2)):
        for frame, bright in (("A", 1.0), ("B", 0.55)):
            c = Canvas(400, 104)
            c.round_rect(0, 0, 400, 104, 16, (10, 12, 24, 200))
            badge(c, 52, 52, 34, shade(colour, bright), "P%d" % n)
            c.text(104, 22, "PRESS START", 4, shade(WHITE, 0.6 + 0.4 * bright), outline=INK)
            # The mouse belongs to player 1: a click joins player 1 only, so player 2's prompt names the pad.
            second = "OR CLICK TO JOIN" if n == 1 else "ON A GAME PAD"
            c.text(104, 64, second, 2, shade((200, 220, 255, 255), 0.6 + 0.4 * bright), outline=INK)
            c.save(UI + "Join/P%d_Press_Start_%s.png" % (n, frame))
        c = Canvas(400, 104)
        c.round_rect(0, 0, 400, 104, 16, shade(colour, 0.35))
        c.round_rect(4, 4, 396, 100, 13, (10, 12, 24, 220))
        badge(c, 52, 52, 34, colour, "P%d" % n)
        c.text(110, 34, "READY!", 6, colour, outline=INK)
        # A tick mark.
        c.line(340, 54, 356, 72, 9, INK)
        c.line(356, 72, 384, 30, 9, INK)
        c.line(340, 54, 356, 72, 5, WHITE)
        c.line(356, 72, 384, 30, 5, WHITE)
        c.save(UI + "Join/P%d_Joined.png" % n)


# ---------------------------------------------------------------- levels
LEVELS = [
    dict(name="MEADOW", sky=((120, 190, 255), (220, 240, 255)), ground=[(86, 160, 66), (70, 140, 56), (104, 178, 80)],
         accent=(250, 240, 120), path=(176, 150, 100)),
    dict(name="DUNES", sky=((250, 170, 90), (255, 230, 170)), ground=[(222, 186, 120), (206, 168, 104), (236, 204, 142)],
         accent=(170, 120, 80), path=(150, 110, 80)),
    dict(name="EMBERS", sky=((40, 20, 40), (120, 40, 40)), ground=[(58, 52, 56), (46, 40, 46), (74, 66, 70)],
         accent=(255, 110, 30), path=(255, 170, 50)),
]


def ground_texture(i, lv):
    """A 64 x 64 tile, one pixel per ground voxel: base colours, a winding path or cracks, small details."""
    c = Canvas(64, 64)
    for y in range(64):
        for x in range(64):
            n = noise(x, y, 31 + i)
            col = lv["ground"][0] if n < 0.55 else lv["ground"][1] if n < 0.85 else lv["ground"][2]
            # A path / crack that wraps around the tile in both directions.
            t = (x + 6 * math.sin(2 * math.pi * y / 64.0) + 6 * math.sin(2 * math.pi * y * 2 / 64.0))
            dist = abs(((t - 20) % 64) - 0)
            dist = min(dist, 64 - dist)
            if i == 0 and dist < 3:
                col = lv["path"] if noise(x, y, 5) > 0.15 else shade(lv["path"], 0.85)
            if i == 0 and noise(x, y, 77) > 0.985:
                col = lv["accent"] if noise(x, y, 78) > 0.5 else (240, 110, 160)  # flowers
            if i == 1:
                ripple = math.sin(2 * math.pi * (y * 4 + 2 * math.sin(2 * math.pi * x / 64.0)) / 64.0)
                if ripple > 0.85:
                    col = shade(col, 0.9)
                if noise(x, y, 91) > 0.99:
                    col = lv["accent"]  # pebbles
            if i == 2 and dist < 1.2:
                col = lv["path"] if noise(x, y, 9) > 0.4 else lv["accent"]  # lava crack
            if i == 2 and noise(x, y, 93) > 0.993:
                col = (255, 200, 80)
            c.put(x, y, col + (255,))
    c.save("Content/Textures/Ground_%s.png" % lv["name"].capitalize())


def level_picture(i, lv):
    w, h = 512, 288
    c = Canvas(w, h)
    horizon = 150
    c.rect(0, 0, w, horizon, lambda x, y: mix(lv["sky"][0], lv["sky"][1], y / horizon))
    # Distant hills.
    for x in range(w):
        top = horizon - 30 - 18 * math.sin(x / 53.0 + i) - 10 * math.sin(x / 21.0 + 2 * i)
        c.rect(x, int(top), x + 1, horizon, shade(lv["ground"][1] + (255,), 0.7))
    # Ground with perspective stripes.
    for y in range(horizon, h):
        t = (y - horizon) / (h - horizon)
        for x in range(w):
            band = int((x - w / 2) / (8 + 60 * t)) % 2
            col = lv["ground"][band]
            c.put(x, y, shade(col + (255,), 0.8 + 0.3 * t))
    if i == 0:
        for tx in (60, 130, 400, 460):  # trees
            c.rect(tx - 5, 110, tx + 5, 160, (110, 70, 40, 255))
            c.disc(tx, 100, 30, (60, 140, 60, 255))
            c.disc(tx - 10, 92, 16, (90, 170, 80, 255))
        c.disc(430, 40, 22, (255, 250, 200, 255))
    elif i == 1:
        for px in (90, 380):  # ruined pillars
            c.rect(px - 14, 60, px + 14, 170, (200, 180, 150, 255))
            c.rect(px - 20, 50, px + 20, 64, (180, 160, 130, 255))
            c.rect(px - 6, 60, px - 2, 170, (170, 150, 120, 255))
        c.disc(256, 50, 30, (255, 240, 180, 255))
    else:
        c.polygon([(300, 150), (380, 40), (420, 40), (500, 150)], (50, 36, 40, 255))  # volcano
        c.polygon([(384, 44), (416, 44), (430, 80), (370, 80)], (255, 120, 30, 255))
        for k in range(8):
            c.disc(60 + k * 55, 200 + 20 * math.sin(k), 6 + k % 3, (255, 130, 40, 255))
    # A disc flying over the scene and the level's name.
    c.disc(256, 205, 26, INK)
    c.disc(256, 205, 22, (70, 150, 255, 255))
    c.disc(256, 205, 8, (220, 245, 255, 255))
    c.round_rect(96, 226, 416, 282, 12, (10, 10, 20, 200))
    c.text_centered(256, 254, "%d  %s" % (i + 1, lv["name"]), 4, WHITE, outline=INK)
    # A frame.
    for k in range(6):
        col = INK if k < 2 else GOLD if k < 5 else INK
        c.rect(k, k, w - k, k + 1, col); c.rect(k, h - k - 1, w - k, h - k, col)
        c.rect(k, k, k + 1, h - k, col); c.rect(w - k - 1, k, w - k, h - k, col)
    c.save(UI + "Level_Select/Level_%02d.png" % (i + 1))


def lock_halves():
    """Two iron shutter halves covering a level picture (512 x 288 together), a padlock split between them."""
    w, h = 256, 288
    for side in ("Left", "Right"):
        c = Canvas(w, h)

        def plate(x, y):
            rivet = (x % 64 in (10, 11, 12)) and (y % 48 in (10, 11, 12))
            if rivet:
                return (150, 150, 160, 255)
            return shade((78, 80, 92, 255), 1.0 + 0.12 * (noise(x // 4, y // 4, 3) - 0.5) - (0.15 if y % 48 < 3 else 0))
        c.rect(0, 0, w, h, plate)
        edge_x = w - 8 if side == "Left" else 0
        c.rect(edge_x, 0, edge_x + 8, h, (40, 40, 50, 255))
        # Chains across.
        for k in range(0, w, 24):
            c.ring(k + 12, 144, 6, 10, (180, 170, 120, 255))
        # Half of the padlock at the seam.
        cx = w if side == "Left" else 0
        c.ring(cx, 110, 24, 34, INK, 0, 180)
        c.ring(cx, 110, 27, 31, (200, 200, 210, 255), 0, 180)
        c.round_rect(cx - 46, 112, cx + 46, 196, 10, INK)
        c.round_rect(cx - 42, 116, cx + 42, 192, 8, GOLD)
        c.disc(cx, 146, 10, INK)
        c.rect(cx - 4, 146, cx + 4, 174, INK)
        c.save(UI + "Level_Select/Lock_%s.png" % side)


# ---------------------------------------------------------------- combo and weapons
def combo_icons():
    stages = [((120, 120, 130), (170, 170, 180)), ((40, 80, 170), (140, 190, 255)),
              ((70, 150, 255), (210, 235, 255)), ((110, 200, 255), (255, 255, 255))]
    for k, (base, glow) in enumerate(stages):
        c = Canvas(96, 96)
        if k == 3:
            for a in range(0, 360, 30):
                r = math.radians(a)
                c.line(48 + 30 * math.cos(r), 48 + 30 * math.sin(r), 48 + 46 * math.cos(r), 48 + 46 * math.sin(r),
                       4, glow + (255,))
        c.disc(48, 48, 34 + k, INK)
        c.disc(48, 48, 30 + k, base + (255,))
        c.ring(48, 48, 18, 22 + k, glow + (255,))
        c.text_centered(48, 50, "X%d" % (k + 1), 4, WHITE, outline=INK)
        c.save(UI + "Combo/Combo_%d.png" % k)


def weapon_icons():
    for name in ("Straight", "Sine", "Active"):
        c = Canvas(96, 96)
        c.round_rect(0, 0, 96, 96, 16, INK)
        c.round_rect(4, 4, 92, 92, 13, (36, 50, 96, 255))
        if name == "Straight":
            c.line(14, 62, 70, 62, 6, (140, 190, 255, 255))
            c.polygon([(66, 50), (84, 62), (66, 74)], (140, 190, 255, 255))
        elif name == "Sine":
            pts = [(10 + t, 56 + 16 * math.sin(t / 11.0)) for t in range(0, 72, 2)]
            for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
                c.line(x0, y0, x1, y1, 6, (160, 255, 200, 255))
            c.polygon([(76, 40), (88, 54), (72, 58)], (160, 255, 200, 255))
        else:
            c.polygon([(52, 10), (26, 52), (46, 52), (38, 86), (70, 40), (50, 40), (60, 10)], GOLD)
        c.disc(26 if name != "Active" else 74, 28, 10, INK)
        c.disc(26 if name != "Active" else 74, 28, 7, (70, 150, 255, 255))
        c.text_centered(48, 84, name.upper(), 1 if len(name) > 6 else 2, WHITE)
        c.save(UI + "Weapons/Icon_%s.png" % name)


# ---------------------------------------------------------------- onboarding
def key_cap(c, x, y, label, w=40):
    c.round_rect(x, y + 4, x + w, y + 44, 8, INK)
    c.round_rect(x, y, x + w, y + 40, 8, INK)
    c.round_rect(x + 3, y + 3, x + w - 3, y + 34, 6, (236, 236, 240, 255))
    c.text_centered(x + w / 2, y + 19, label, 3 if len(label) == 1 else 2, INK)


PAD = {"A": (90, 200, 70), "B": (230, 60, 60), "X": (60, 130, 240), "Y": (240, 200, 40)}


def pad_button(c, x, y, label):
    c.disc(x, y, 21, INK)
    c.disc(x, y, 18, PAD[label] + (255,))
    c.text_centered(x + 1, y + 1, label, 3, WHITE, outline=INK)


def pad_tab(c, x, y, label):
    hw = max(24, len(label) * 6 + 10)
    c.round_rect(x - hw, y - 16, x + hw, y + 16, 10, INK)
    c.round_rect(x - hw + 3, y - 13, x + hw - 3, y + 13, 8, (90, 96, 110, 255))
    c.text_centered(x, y, label, 2, WHITE)


def stick(c, x, y, label):
    c.disc(x, y, 22, INK)
    c.disc(x, y, 19, (90, 96, 110, 255))
    c.disc(x, y, 11, (150, 156, 170, 255))
    c.text_centered(x, y, label, 2, WHITE, outline=INK)


def hint_canvas(title, pad=True):
    c = Canvas(520, 168)
    c.round_rect(0, 0, 520, 168, 16, (10, 12, 24, 210))
    c.round_rect(3, 3, 517, 165, 14, (44, 56, 100, 210))
    c.round_rect(6, 6, 514, 162, 12, (14, 16, 30, 230))
    c.text(20, 16, title, 4, GOLD, outline=INK)
    if pad:
        c.text(20, 150, "KEYBOARD", 1, (180, 190, 220, 255))
        c.text(300, 150, "GAMEPAD", 1, (180, 190, 220, 255))
        c.rect(272, 64, 276, 150, (60, 70, 110, 255))
        c.text_centered(274, 52, "OR", 2, (180, 190, 220, 255))
    return c


def hints():
    c = hint_canvas("MOVE")
    key_cap(c, 90, 58, "W"); key_cap(c, 44, 104, "A"); key_cap(c, 90, 104, "S"); key_cap(c, 136, 104, "D")
    stick(c, 330, 104, "L")
    c.text(362, 98, "LEFT STICK", 2, WHITE)
    c.save(UI + "Onboarding/Hint_Move.png")

    c = hint_canvas("AIM")
    for x, y, lab in ((90, 58, "^"), (44, 104, "<"), (90, 104, "v"), (136, 104, ">")):
        key_cap(c, x, y, lab)
        if lab in "^v":
            # Up and down arrows drawn as triangles over the caps.
            c.round_rect(x + 3, y + 3, x + 37, y + 34, 6, (236, 236, 240, 255))
            pts = [(x + 20, y + 9), (x + 30, y + 26), (x + 10, y + 26)] if lab == "^" else \
                  [(x + 10, y + 11), (x + 30, y + 11), (x + 20, y + 28)]
            c.polygon(pts, INK)
    stick(c, 330, 104, "R")
    c.text(362, 98, "RIGHT STICK", 2, WHITE)
    c.save(UI + "Onboarding/Hint_Aim.png")

    for title, key, pad, tab, file in (("THROW", "P", "A", "RT", "Throw"), ("DASH", "O", "X", "LT", "Dash"),
                                       ("RECALL", "I", "Y", "LB", "Recall")):
        c = hint_canvas(title)
        key_cap(c, 110, 80, key)
        pad_button(c, 340, 104, pad)
        c.text_centered(392, 104, "OR", 2, (180, 190, 220, 255))
        pad_tab(c, 450, 104, tab)
        c.save(UI + "Onboarding/Hint_%s.png" % file)

    c = hint_canvas("PAUSE")
    key_cap(c, 98, 80, "ESC", 64)
    pad_tab(c, 390, 104, "START")
    c.save(UI + "Onboarding/Hint_Pause.png")

    c = hint_canvas("CATCH", pad=False)
    c.text(20, 74, "GET CLOSE TO THE DISC", 3, WHITE, outline=INK)
    c.text(20, 108, "DASH INTO IT FOR A", 2, (190, 230, 255, 255), outline=INK)
    c.text(20, 130, "PERFECT CATCH!", 2, GOLD, outline=INK)
    c.disc(440, 96, 30, INK)
    c.disc(440, 96, 26, (70, 150, 255, 255))
    c.disc(440, 96, 9, (220, 245, 255, 255))
    c.save(UI + "Onboarding/Hint_Catch.png")


# ---------------------------------------------------------------- loading, power bar
def loading():
    w, h = 1280, 720
    c = Canvas(w, h)
    bands = [(16, 14, 34), (20, 18, 44), (26, 22, 56), (32, 26, 66)]
    c.rect(0, 0, w, h, lambda x, y: bands[min(3, y * 4 // h)] + (255,))
    for k in range(40):
        sparkle(c, int(noise(k, 1, 7) * w), int(noise(k, 2, 7) * h * 0.7), 3 + int(noise(k, 3, 7) * 6),
                (150, 200, 255, 255))
    # A big disc in the middle.
    c.disc(640, 330, 130, INK)
    c.disc(640, 330, 122, (40, 80, 170, 255))
    c.ring(640, 330, 70, 100, (110, 200, 255, 255))
    c.disc(640, 330, 40, (230, 248, 255, 255))
    gradient_text(c, 640, 560, "LOADING", 10, (255, 255, 255), (150, 210, 255))
    c.text_centered(640, 640, "TIP: CALL YOUR DISC BACK WITH I OR Y", 3, (190, 200, 230, 255), outline=INK)
    c.save(UI + "Loading/Loading_Screen.png")

    c = Canvas(96, 96)
    for k in range(8):
        a = 2 * math.pi * k / 8
        t = k / 7.0
        c.disc(48 + 34 * math.cos(a), 48 - 34 * math.sin(a), 6 + 4 * t, INK)
        c.disc(48 + 34 * math.cos(a), 48 - 34 * math.sin(a), 4 + 4 * t, mix((60, 80, 140), (220, 245, 255), t))
    c.save(UI + "Loading/Loading_Spinner.png")


def power_bars():
    """The load-out power bar, one image per whole power from 0 to 10 ("Power 3.000000.png")."""
    for p in range(0, 11):
        c = Canvas(360, 64)
        c.round_rect(0, 0, 360, 64, 12, INK)
        c.text(12, 8, "POWER", 2, WHITE)
        c.text(300, 8, "%2d" % p, 2, GOLD)
        for k in range(10):
            x = 12 + k * 34
            col = mix((80, 220, 120), (255, 80, 60), k / 9.0) if k < p else (50, 50, 64, 255)
            c.rect(x, 30, x + 30, 54, col)
            c.rect(x, 30, x + 30, 33, shade(col, 1.3))
        c.save("Content/UI/Loadout/Power %f.png" % float(p))


if __name__ == "__main__":
    hud()
    logos()
    buttons()
    join_prompts()
    for i, lv in enumerate(LEVELS):
        ground_texture(i, lv)
        level_picture(i, lv)
    lock_halves()
    combo_icons()
    weapon_icons()
    hints()
    loading()
    power_bars()
