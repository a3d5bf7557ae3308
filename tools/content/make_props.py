#!/usr/bin/env python3
"""Writes the props, pickups, projectiles, the portal and the spawner.

Run from the repository root: python3 tools/content/make_props.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from voxlib import Model, write, shade, mix

M = "Content/Models/"


def noise(x, y, z, seed=0):
    """A fixed pseudo-random value in [0, 1) for a cell (keeps the output the same on every run)."""
    h = (x * 73856093) ^ (y * 19349663) ^ (z * 83492791) ^ (seed * 2654435761)
    h = (h ^ (h >> 13)) * 1274126177 & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0


def speckle(base, x, y, z, amount=0.12, seed=0):
    return shade(base, 1.0 - amount + 2 * amount * noise(x, y, z, seed))


# ---------------------------------------------------------------- breakable props
def crate(n=10, wood=(176, 112, 56), frame=(110, 64, 30)):
    m = Model()

    def colour(x, y, z):
        edges = (x in (0, n - 1)) + (y in (0, n - 1)) + (z in (0, n - 1))
        if edges >= 2:
            return frame
        # A diagonal brace on each side face.
        on_face = (x in (0, n - 1)) or (z in (0, n - 1))
        if on_face and ((x in (0, n - 1) and abs(y - z) <= 0) or (z in (0, n - 1) and abs(y - x) <= 0)):
            return frame
        plank = (y // 3) % 2
        return speckle(shade(wood, 1.0 if plank else 0.9), x, y, z, 0.06)
    m.box(0, 0, 0, n - 1, n - 1, n - 1, colour)
    return m


def metal_crate(n=10):
    m = Model()
    steel, dark, stripe = (130, 140, 150), (70, 76, 86), (240, 190, 40)

    def colour(x, y, z):
        edges = (x in (0, n - 1)) + (y in (0, n - 1)) + (z in (0, n - 1))
        if edges >= 2:
            return dark
        if y in (3, 6) and (x in (0, n - 1) or z in (0, n - 1)):
            return stripe if (x + z) % 2 else (30, 30, 30)
        return speckle(steel, x, y, z, 0.05, 3)
    m.box(0, 0, 0, n - 1, n - 1, n - 1, colour)
    return m


def barrel():
    m = Model()
    wood, band = (150, 92, 48), (80, 80, 90)
    for y in range(0, 13):
        r = 4.0 + 0.9 * math.sin(math.pi * y / 12.0)
        for x in range(-6, 7):
            for z in range(-6, 7):
                d = (x + 0.5) ** 2 + (z + 0.5) ** 2
                if d <= r * r:
                    if y in (0, 12) and d < (r - 1.0) ** 2:
                        c = shade(wood, 0.8)  # lids
                    elif y in (1, 2, 10, 11) and d > (r - 1.2) ** 2:
                        c = band
                    else:
                        stave = int((math.atan2(z + 0.5, x + 0.5) + math.pi) / (2 * math.pi) * 14) % 2
                        c = speckle(shade(wood, 1.0 if stave else 0.88), x, y, z, 0.05, 5)
                    m.set(x, y, z, c)
    # A red explosive mark on one side.
    for y in range(5, 8):
        for x in range(-1, 2):
            m.set(x, y, 4 + (1 if y == 6 else 0) if False else 4, (200, 30, 30))
    return m


def pillar(h=24):
    m = Model()
    stone = (170, 164, 150)

    def colour(x, y, z):
        c = speckle(stone, x, y, z, 0.1, 7)
        if y % 6 == 0:
            c = shade(c, 0.85)  # block joints
        return c
    m.box(-4, 0, -4, 4, 1, 4, colour)          # base
    m.box(-3, 2, -3, 3, h - 3, 3, colour)       # shaft
    m.box(-4, h - 2, -4, 4, h - 1, 4, colour)   # capital
    # Fluting: grooves on each face.
    for y in range(3, h - 3):
        for k in (-2, 0, 2):
            for (x, z) in ((k, 3), (k, -3), (3, k), (-3, k)):
                m.set(x, y, z, shade(stone, 0.75))
    # A crack.
    for i, y in enumerate(range(8, 15)):
        m.set(-3, y, (i % 3) - 1, (90, 86, 80))
    return m


def rock(seed, rx, ry, rz, base=(120, 116, 110)):
    m = Model()
    for x in range(-int(rx) - 1, int(rx) + 2):
        for y in range(0, int(ry * 2) + 1):
            for z in range(-int(rz) - 1, int(rz) + 2):
                dx, dy, dz = (x + 0.5) / rx, (y + 0.5 - ry * 0.8) / ry, (z + 0.5) / rz
                bump = 0.25 * noise(x // 2, y // 2, z // 2, seed)
                if dx * dx + dy * dy + dz * dz <= 1.0 + bump and y >= 0:
                    c = speckle(base, x, y, z, 0.12, seed)
                    if y > ry * 1.3 and noise(x, y, z, seed + 1) < 0.35:
                        c = (92, 140, 70)  # moss on top
                    m.set(x, y, z, c)
    return m


def stone_block():
    """The 15 x 15 x 15 box prefab's model, exactly that size."""
    m = Model()

    def colour(x, y, z):
        c = speckle((150, 140, 128), x, y, z, 0.08, 11)
        if x in (0, 14) or y in (0, 14) or z in (0, 14):
            if (x in (0, 14)) + (y in (0, 14)) + (z in (0, 14)) >= 2:
                return shade(c, 0.7)
            if y % 5 == 0 or ((x + z + (y // 5) * 3) % 7 == 0):
                return shade(c, 0.82)  # brick joints
        return c
    m.box(0, 0, 0, 14, 14, 14, colour)
    return m


def props():
    write(M + "Props/Crate_Wood.vox", crate())
    write(M + "Props/Crate_Metal.vox", metal_crate())
    write(M + "Props/Barrel.vox", barrel())
    write(M + "Props/Pillar.vox", pillar())
    write(M + "Props/Rock_Large.vox", rock(1, 7, 5, 6))
    write(M + "Props/Rock_Small.vox", rock(2, 4, 3, 3.5, (130, 120, 108)))
    write(M + "Props/15x15x15.vox", stone_block())
    write(M + "Props/key.vox", key())
    write(M + "Props/door.vox", door())


def key():
    m = Model()
    gold, dark = (255, 200, 40), (190, 130, 20)
    # Ring.
    for x in range(-3, 4):
        for y in range(-3, 4):
            d = math.hypot(x, y)
            if 1.6 <= d <= 3.4:
                m.set(x, y + 10, 0, gold if d < 2.8 else dark)
                m.set(x, y + 10, 1, gold)
    # Shaft and teeth.
    m.box(0, 0, 0, 1, 6, 1, gold)
    m.box(2, 0, 0, 3, 1, 1, dark)
    m.box(2, 3, 0, 3, 4, 1, dark)
    m.set(0, 10, 0, (255, 250, 200))
    return m


def door():
    m = Model()
    wood, iron = (120, 70, 36), (60, 60, 70)

    def colour(x, y, z):
        if x in (0, 15) or y == 23:
            return shade(wood, 0.7)
        if y in (4, 18):
            return iron
        if z == 3 and y == 11 and x in (12, 13):
            return (230, 190, 60)  # handle
        plank = (x // 4) % 2
        return speckle(shade(wood, 1.0 if plank else 0.88), x, y, z, 0.05, 13)
    m.box(0, 0, 0, 15, 23, 2, colour)
    m.box(12, 10, 3, 13, 11, 3, (230, 190, 60))
    # Rivets on the bands.
    for x in range(2, 15, 3):
        m.set(x, 4, 3, (140, 140, 150))
        m.set(x, 18, 3, (140, 140, 150))
    return m


# ---------------------------------------------------------------- pickups
def pedestal(m, colour):
    for x in range(-4, 5):
        for z in range(-4, 5):
            if x * x + z * z <= 16:
                m.set(x, 0, z, shade(colour, 0.6) if x * x + z * z > 9 else shade(colour, 0.85))


def heart(m, y0, c, light):
    rows = [".##.##.", "#######", "#######", ".#####.", "..###..", "...#..."]
    for r, row in enumerate(rows):
        for i, ch in enumerate(row):
            if ch == "#":
                for z in range(-1, 2):
                    m.set(i - 3, y0 + len(rows) - r, z, light if (r == 1 and i in (1, 2)) else c)


def pickups():
    m = Model()
    pedestal(m, (230, 60, 70))
    heart(m, 2, (230, 40, 60), (255, 190, 200))
    write(M + "Pickups/health_pickup.vox", m)

    m = Model()
    pedestal(m, (120, 200, 255))
    # An ice crystal: a tall octahedron.
    for y in range(0, 11):
        r = 3.2 * (1 - abs(y - 4) / 6.0) if y <= 4 else 3.2 * (1 - (y - 4) / 6.5)
        for x in range(-4, 5):
            for z in range(-4, 5):
                if abs(x) + abs(z) <= r:
                    m.set(x, y + 2, z, (220, 245, 255) if abs(x) + abs(z) < r - 1.5 else (110, 200, 250))
    write(M + "Pickups/freeze_pickup.vox", m)

    m = Model()
    pedestal(m, (190, 90, 230))
    # Two overlapping cubes: one solid, one its echo.
    m.box(-3, 2, -3, 1, 6, 1, (190, 90, 230))
    m.box(0, 5, 0, 3, 8, 3, (240, 180, 255))
    m.box(1, 6, 1, 2, 7, 2, (255, 255, 255))
    write(M + "Pickups/duplicator_pickup.vox", m)

    m = Model()
    pedestal(m, (240, 160, 60))
    # A small stack of bricks.
    for y in range(2, 8):
        for x in range(-3, 4):
            for z in range(-2, 3):
                joint = y % 2 == 1 or (x + (y // 2) * 2) % 4 == 0
                m.set(x, y, z, (200, 90, 50) if not joint else (230, 210, 190))
    write(M + "Pickups/build_pickup.vox", m)

    # The power-up: a lightning bolt over a glowing base.
    m = Model()
    pedestal(m, (255, 220, 60))
    bolt = ["...####", "..####.", ".####..", "######.", "..####.", ".####..", "####...", "##....."]
    for r, row in enumerate(bolt):
        for i, ch in enumerate(row):
            if ch == "#":
                for z in range(0, 2):
                    m.set(i - 3, 2 + len(bolt) - r, z, (255, 240, 120) if z == 1 else (255, 190, 30))
    write("Content/powerup.vox", m)

    # The build block a player places.
    m = Model()
    m.box(0, 0, 0, 7, 7, 7, lambda x, y, z: (230, 210, 190) if (y % 4 == 3 or (x + (y // 4) * 4) % 8 == 0
                                                                or (z + (y // 4) * 4) % 8 == 0)
          else speckle((196, 88, 52), x, y, z, 0.08, 17))
    write(M + "build.vox", m)


# ---------------------------------------------------------------- projectiles
def disc(stage, base, glow):
    """The thrown disc at a combo stage: larger, brighter and more elaborate with every stage."""
    m = Model()
    r = 4.0 + stage * 0.6
    bright = 0.75 + 0.1 * stage
    for x in range(-7, 8):
        for z in range(-7, 8):
            d = math.hypot(x + 0.5, z + 0.5)
            if d <= r:
                if d < 1.5:
                    c = glow
                elif d > r - 1.1:
                    c = shade(base, bright * 0.8)  # rim
                else:
                    c = shade(base, bright)
                m.set(x, 0, z, c)
                if (d < r - 1.2 and stage >= 2) or d < 2.2:
                    m.set(x, 1, z, mix(shade(base, bright), glow, 0.3) if d > 1.5 else glow)
            # Spikes around the rim from stage 3, a bright ring at stage 4.
            if stage >= 3 and r < d <= r + 1.5 and (int((math.atan2(z + 0.5, x + 0.5) + math.pi) * 8 / math.pi)) % 2 == 0:
                m.set(x, 0, z, glow if stage == 4 else shade(base, 1.1))
    if stage == 4:
        for i in range(24):
            a = 2 * math.pi * i / 24
            m.set(round((r + 2.2) * math.cos(a) - 0.5), 0, round((r + 2.2) * math.sin(a) - 0.5), (255, 255, 255))
    # A notch so the spin reads.
    m.set(0, 0, round(r) - 1, (20, 30, 60))
    return m


def projectiles():
    stages = [((40, 80, 170), (140, 190, 255)), ((50, 110, 220), (170, 215, 255)),
              ((70, 150, 255), (210, 235, 255)), ((110, 200, 255), (255, 255, 255))]
    for i, (base, glow) in enumerate(stages):
        write(M + "Projectiles/Weapon_Blue_Version_%d.vox" % (i + 1), disc(i + 1, base, glow))
    write(M + "Projectiles/Main_Character_Weapon_Male.vox", disc(2, (230, 110, 30), (255, 230, 160)))
    bomb = Model()
    bomb.ellipsoid(0, 4, 0, 4.2, 4.2, 4.2, lambda x, y, z, d: (70, 70, 80) if d > 0.5 else (40, 40, 48))
    bomb.set(-2, 6, 3, (200, 200, 220))
    bomb.box(-1, 8, -1, 0, 8, 0, (120, 110, 100))
    bomb.set(0, 9, 0, (150, 120, 80))
    bomb.set(1, 10, 0, (150, 120, 80))
    bomb.set(1, 11, 0, (255, 200, 40))
    bomb.set(2, 11, 0, (255, 120, 30))
    write(M + "Projectiles/Bomb.vox", bomb)


# ---------------------------------------------------------------- portal and spawner
def portal():
    frames = []
    for f in range(8):
        m = Model()
        for x in range(-9, 10):
            for y in range(0, 21):
                dx, dy = x, y - 10
                d = math.hypot(dx, dy)
                if d <= 9.5:
                    a = math.atan2(dy, dx)
                    if d > 8.0:
                        c = (70, 60, 90) if (int(a * 6) % 2) else (110, 100, 130)  # stone ring
                        for z in (-1, 0, 1):
                            m.set(x, y, z, c)
                    else:
                        swirl = (a * 3 + d * 0.6 - f * math.pi / 4) % (2 * math.pi)
                        t = 0.5 + 0.5 * math.cos(swirl)
                        c = mix((60, 20, 140), (120, 230, 255), t * (1 - d / 9))
                        if d < 1.5:
                            c = (255, 255, 255)
                        m.set(x, y, 0, c)
        frames.append(m)
    write(M + "Portals/Portal.anim.vox", frames)


def spawner():
    """A summoning altar: a dark stone base with a glowing rune ring and crystal."""
    frames = []
    for f in range(4):
        m = Model()
        for x in range(-7, 8):
            for z in range(-7, 8):
                d = math.hypot(x + 0.5, z + 0.5)
                if d <= 7.2:
                    m.set(x, 0, z, speckle((60, 56, 66), x, 0, z, 0.1, 19))
                    if d <= 6.0:
                        m.set(x, 1, z, speckle((76, 70, 84), x, 1, z, 0.1, 23))
                    if 4.2 <= d <= 5.2 and (int((math.atan2(z, x) + math.pi) * 12 / math.pi) + f) % 3:
                        m.set(x, 2, z, mix((150, 40, 220), (255, 120, 255), f / 3.0))
        for y in range(2, 11):
            r = 1.8 * (1 - abs(y - 5) / 6.0)
            for x in range(-2, 3):
                for z in range(-2, 3):
                    if abs(x + 0.5 - 0.5) + abs(z) <= r + 0.5:
                        m.set(x, y + (1 if f in (1, 2) else 0), z, (255, 150, 255) if abs(x) + abs(z) < r - 0.5
                              else (180, 60, 230))
        frames.append(m)
    write(M + "Spawner/Spawner.anim.vox", frames)


if __name__ == "__main__":
    props()
    pickups()
    projectiles()
    portal()
    spawner()
