#!/usr/bin/env python3
"""Writes the characters: the two players' animations, the aim marker and every monster.

Run from the repository root: python3 tools/content/make_characters.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from voxlib import Model, write, shade, mix, rot_x, rot_y, rot_z, matmul, mul, add
import rig
from rig import Pose, Look

PLAYER_DIR = "Content/Character_Models/Player/"

FEMALE = Look(skin=(246, 200, 166), hair=(232, 84, 40), top=(28, 178, 170), trim=(250, 236, 120),
              legs=(70, 62, 128), boots=(60, 40, 34), eyes=(30, 60, 90), gloves=(246, 236, 220),
              hair_style="long", skirt=True, torso_w=3.0, hip_gap=1.6, hip_width=2.6, mouth=(214, 110, 110))
MALE = Look(skin=(214, 156, 112), hair=(60, 40, 30), top=(222, 96, 32), trim=(200, 30, 40),
            legs=(58, 66, 80), boots=(40, 34, 30), eyes=(30, 30, 40), gloves=(90, 70, 50),
            hair_style="headband", torso_w=3.8, torso_d=2.2, arm_w=2.4, hip_gap=2.0, hip_width=3.0,
            thigh=4.4, head_h=6.0)

DISC = (70, 150, 255)
DISC_GLOW = (220, 245, 255)
MALE_DISC = (255, 150, 40)
MALE_DISC_GLOW = (255, 240, 180)


def idle(look, n=6):
    frames = []
    for f in range(n):
        p = 2 * math.pi * f / n
        pose = Pose(bob=1 if f in (2, 3) else 0, arm_l=4 * math.sin(p), arm_r=-4 * math.sin(p),
                    raise_l=8 + 3 * math.sin(p), raise_r=8 + 3 * math.sin(p), head_pitch=4 * math.sin(p),
                    hair_sway=6 * math.sin(p), knee_l=10 if f in (2, 3) else 2, knee_r=10 if f in (2, 3) else 2)
        frames.append(rig.build(look, pose))
    return frames


def walk(look, n=8):
    return [rig.build(look, rig.walk_pose(f, n, stride=38, arm=38, lean=10)) for f in range(n)]


def streak(m, colour, length, y_levels, z_from):
    """Speed lines trailing behind a dashing figure."""
    for i, y in enumerate(y_levels):
        for dz in range(length - (i % 2) * 2):
            c = mix(colour, (255, 255, 255), dz / max(1, length))
            m.set(-3 + 3 * (i % 3), y, z_from - dz, c)


def dash(look, trail, n=6):
    frames = []
    for f in range(n):
        p = 2 * math.pi * f / n
        s = math.sin(p)
        pose = Pose(lean=32 + 4 * s, leg_l=45 * s, leg_r=-45 * s, knee_l=20 + 30 * max(0, -s),
                    knee_r=20 + 30 * max(0, s), arm_l=-70, arm_r=-70, raise_l=18, raise_r=18, elbow_l=5,
                    elbow_r=5, bob=1, head_pitch=-20, hair_sway=40)
        m = rig.build(look, pose)
        streak(m, trail, 6 + 2 * (f % 3), [4 + f % 2, 8, 11 - f % 2], -4)
        frames.append(m)
    return frames


THROW_KEYS = [  # twist, right arm swing, right arm spread, elbow, lean, left arm
    (25, -60, 40, 70, -4, 30),
    (40, -100, 50, 40, -8, 45),
    (10, 40, 60, 10, 6, 10),
    (-25, 90, 70, 0, 14, -20),
    (-30, 70, 40, 20, 12, -30),
    (-10, 20, 20, 20, 4, -5),
]


def throw(look, disc, glow, effect, n=6):
    frames = []
    for f in range(n):
        tw, sw, sp, el, le, al = THROW_KEYS[f]
        pose = Pose(twist=tw, arm_r=sw, raise_r=sp, elbow_r=el, lean=le, arm_l=al, raise_l=20,
                    leg_l=20 if f >= 2 else -10, leg_r=-20 if f >= 2 else 15, knee_l=10, knee_r=15,
                    hair_sway=20 - 8 * f)
        held = rig.disc_in_hand(disc, glow) if f < 2 else None
        m = rig.build(look, pose, held)
        if f >= 2 and f <= 4:
            # The released disc flying forward.
            zc = 6 + 5 * (f - 2)
            for dx in range(-2, 3):
                for dz in range(-2, 3):
                    if dx * dx + dz * dz <= 5:
                        m.set(2 + dx, 11, zc + dz, glow if dx == 0 and dz == 0 else disc)
        if effect and 2 <= f <= 4:
            # A glowing arc along the swing.
            for i in range(14):
                a = math.radians(-90 + i * 12 + 25 * (f - 2))
                c = mix(glow, disc, i / 14.0)
                m.set(round(7 * math.cos(a)), 12 + (i % 3 == 0), round(7 * math.sin(a) + 1), c)
        frames.append(m)
    return frames


def aim_marker():
    """A flat arrow on the ground pointing forward (+z)."""
    m = Model()
    red, light = (255, 60, 40), (255, 200, 120)
    for z in range(0, 9):
        half = 0 if z >= 8 else (4 - (z - 5)) if z >= 5 else 1
        for x in range(-half, half + 1):
            m.set(x, 0, z, red)
            if abs(x) < half or half == 0:
                m.set(x, 1, z, light if x == 0 else red)
    return m


def players():
    write(PLAYER_DIR + "Main_Char_Female_Idle.anim.vox", idle(FEMALE))
    write(PLAYER_DIR + "Main_Char_Female_Walk_FastPaced.anim.vox", walk(FEMALE))
    write(PLAYER_DIR + "Main_Char_Female_Dash.anim.vox", dash(FEMALE, (120, 240, 230)))
    write(PLAYER_DIR + "Main_Char_Female_Throw_w_Effect.anim.vox", throw(FEMALE, DISC, DISC_GLOW, True))
    write(PLAYER_DIR + "Main_Char_Male_Idle.anim.vox", idle(MALE))
    write(PLAYER_DIR + "Main_Char_Male_Walk_FastPaced.anim.vox", walk(MALE))
    write(PLAYER_DIR + "Main_Char_Male_Dash.anim.vox", dash(MALE, (255, 190, 90)))
    write(PLAYER_DIR + "Main_Char_Male_Throw.anim.vox", throw(MALE, MALE_DISC, MALE_DISC_GLOW, False))
    write(PLAYER_DIR + "Aim.vox", aim_marker())


if __name__ == "__main__":
    players()
