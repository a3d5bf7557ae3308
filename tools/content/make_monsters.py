#!/usr/bin/env python3
"""Writes the monsters: spider, long-necked lady, lantern, ogre, and the imp, ghoul and caster that world files
give the base, horde and range kinds. Animations that should sound name their sounds in a ".cfg" beside them.

Run from the repository root: python3 tools/content/make_monsters.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from voxlib import Model, write, shade, mix, rot_x, rot_y, rot_z, matmul, mul, add
import rig
from rig import Pose, Look

CM = "Content/Character_Models/"
SFX = "Content/SFX/Monsters/"


def silent(n):
    return [""] * n


# ---------------------------------------------------------------- spider
SPIDER_BODY = (74, 40, 96)
SPIDER_DARK = (40, 22, 56)
SPIDER_MARK = (255, 140, 30)
SPIDER_EYE = (255, 40, 40)
SPIDER_FANG = (240, 230, 210)


def spider(lift=None, rear=0.0, abdomen_pulse=0.0, fang_open=0.0, body_y=0.0):
    """lift[i] raises leg i (0..7, left 0-3 front to back, right 4-7); rear pitches the front up (degrees)."""
    m = Model()
    lift = lift or [0.0] * 8
    base_y = 7.0 + body_y
    r_body = rot_x(-rear)
    centre = (0.0, base_y, 0.0)

    def at(p):
        return add(centre, mul(r_body, p))

    # Abdomen: big, raised, behind; with an orange hourglass on its back.
    ac = at((0, 3.5, -7.5))
    ar = 6.5 + abdomen_pulse

    def abdomen(x, y, z, d):
        dx, dy = x + 0.5 - ac[0], y + 0.5 - ac[1]
        if dy > 2.5 and abs(dx) < 2.2 - abs((z + 0.5 - ac[2]) / 3.5) * 1.2 + 0.6 and abs(z + 0.5 - ac[2]) < 4:
            return SPIDER_MARK
        return SPIDER_BODY if d < 0.8 else SPIDER_DARK
    m.ellipsoid(ac[0], ac[1], ac[2], ar * 0.85, ar * 0.9, ar, abdomen)
    # Head-chest.
    hc = at((0, 1.0, 1.5))
    m.ellipsoid(hc[0], hc[1], hc[2], 4.2, 3.4, 4.2, lambda x, y, z, d: SPIDER_BODY if d < 0.7 else SPIDER_DARK)
    # Eyes: two big, four small on the front.
    for ex, ey, big in ((-1.3, 2.0, True), (1.3, 2.0, True), (-2.5, 2.8, False), (2.5, 2.8, False),
                        (-0.6, 3.4, False), (0.6, 3.4, False)):
        p = at((ex, ey, 5.2))
        m.set(round(p[0] - 0.5), round(p[1] - 0.5), round(p[2] - 0.5), SPIDER_EYE)
        if big:
            m.set(round(p[0] - 0.5), round(p[1] - 1.5), round(p[2] - 0.5), (255, 200, 200))
    # Fangs.
    for side in (-1, 1):
        p = at((side * (1.0 + fang_open), -1.5, 5.0))
        m.part(p, matmul(r_body, rot_x(20)), (-0.5, -2.5, -0.5), (0.5, 0.5, 0.5), SPIDER_FANG)
    # Legs: from the chest outward and up to a knee, then down to the ground.
    for i in range(8):
        side = -1 if i < 4 else 1
        k = i % 4
        yaw = [50, 18, -14, -45][k]
        root = at((side * 3.0, 0.5, 3.0 - k * 1.6))
        up = 11.0 if k in (0, 3) else 10.0
        rise = lift[i]
        r_leg = matmul(rot_y(side * (90 - yaw) if side > 0 else -(90 - yaw)), rot_z(0))
        # Upper segment: outward and up.
        dir_out = mul(rot_y(yaw * side if side > 0 else -yaw), (side, 0, 0))
        dir_out = (dir_out[0], 0.0, dir_out[2])
        knee = (root[0] + dir_out[0] * up * 0.75, root[1] + 6.0 + rise * 0.5, root[2] + dir_out[2] * up * 0.75)
        foot = (root[0] + dir_out[0] * up * 1.55, max(0.0, rise), root[2] + dir_out[2] * up * 1.55 + rise * 0.3)
        if rear > 0 and k == 0:
            foot = (foot[0] * 0.8, foot[1] + rear * 0.35, foot[2] + 3)
        segment(m, root, knee, 1.0, SPIDER_BODY, SPIDER_DARK)
        segment(m, knee, foot, 0.8, SPIDER_DARK, SPIDER_MARK)
    return m


def segment(m, a, b, r, colour, band):
    n = int(max(abs(b[0] - a[0]), abs(b[1] - a[1]), abs(b[2] - a[2])) * 2) + 1
    for i in range(n + 1):
        t = i / n
        p = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)
        c = band if 0.45 < t < 0.55 else colour
        m.ellipsoid(p[0], p[1], p[2], r, r, r, c)


def spiders():
    group_a, group_b = (0, 2, 5, 7), (1, 3, 4, 6)
    idle = []
    for f in range(6):
        lift = [0.0] * 8
        lift[(f * 3) % 8] = 1.5  # one leg twitches at a time
        idle.append(spider(lift, abdomen_pulse=0.4 * math.sin(2 * math.pi * f / 6), body_y=0.5 * (f % 2)))
    walk = []
    for f in range(6):
        s = math.sin(2 * math.pi * f / 6)
        lift = [0.0] * 8
        for i in range(8):
            lift[i] = max(0.0, (s if i in group_a else -s)) * 3.0
        walk.append(spider(lift, body_y=abs(s) * 0.8))
    attack = []
    for f, (rear, fang, pulse) in enumerate([(8, 0.0, 0.0), (18, 0.5, 0.5), (26, 1.0, 1.0),
                                             (20, 1.5, 0.3), (10, 1.0, -0.3), (4, 0.2, 0.0)]):
        attack.append(spider(rear=rear, fang_open=fang, abdomen_pulse=pulse))
    write(CM + "Spider/Spider_Idle.anim.vox", idle)
    write(CM + "Spider/Spider_Walk.anim.vox", walk, ["", "", SFX + "SpiderStep.ogg", "", "", SFX + "SpiderStep.ogg"])
    write(CM + "Spider/Spider_Attack.anim.vox", attack, ["", "", SFX + "SpiderSpit.ogg", "", "", ""])
    # The silk shot: a white ball wrapped in turning strands.
    silk = []
    for f in range(4):
        m = Model()
        m.ellipsoid(0, 0, 0, 2.6, 2.6, 2.6, lambda x, y, z, d: (236, 236, 244) if d < 0.6 else (200, 200, 220))
        for i in range(10):
            a = math.radians(f * 22.5 + i * 36)
            m.set(round(3.2 * math.cos(a)), round(3.2 * math.sin(a) * 0.6), round(3.2 * math.sin(a)),
                  (255, 255, 255))
        m.set(0, 0, 3, (180, 255, 200))
        silk.append(m)
    write(CM + "Spider/Spider_Silk_Projectile_Loop.anim.vox", silk)


# ---------------------------------------------------------------- long-necked lady
DRESS = (96, 110, 160)
DRESS_DARK = (60, 66, 110)
LADY_SKIN = (236, 232, 226)
# Dark plum with lighter strands: seen from behind (a monster standing still faces away from the camera) the
# hair must read as hair, not as a black slab.
LADY_HAIR = (70, 44, 84)
LADY_HAIR_STRAND = (104, 70, 118)
LADY_EYE_OPEN = (255, 220, 60)
LADY_MOUTH = (150, 20, 40)


def lady(neck_len=6.0, neck_bend=0.0, head_fwd=0.0, eyes_open=False, sway=0.0, mouth=False, arms=0.0):
    m = Model()
    # Dress: a bell from the ground to the shoulders (y 0..13).
    top = 13
    for y in range(0, top + 1):
        t = y / top
        rx = 5.5 - 3.0 * t + (0.6 if y < 2 else 0)
        rz = 4.5 - 2.3 * t
        off = sway * t * 0.5
        for x in range(-7, 8):
            for z in range(-7, 8):
                dx, dz = (x + 0.5 - off) / rx, (z + 0.5) / rz
                if dx * dx + dz * dz <= 1.0:
                    frill = y < 2 and (x + z) % 3 == 0
                    if frill or y >= top - 1:
                        c = (230, 230, 240)  # lace at the hem and the collar
                    elif y in (8, 9):
                        c = (170, 30, 50)  # a sash
                    else:
                        c = DRESS_DARK if (x + 8) % 3 == 0 else DRESS  # folds
                    m.set(x, y, z, c)
    # Thin arms hanging at the sides, reaching out when attacking.
    for side in (-1, 1):
        sh = (side * 3.2 + sway * 0.5, top - 0.5, 0.0)
        r = matmul(rot_z(side * 12), rot_x(-arms))
        m.part(sh, r, (-0.6, -8, -0.6), (0.6, 0.5, 0.6), lambda q: LADY_SKIN if q[1] < -6 else DRESS_DARK)
    # Neck: a curve up from the shoulders, bending forward towards the head.
    base = (sway * 0.5, top + 0.5, 0.0)
    tip = (sway, top + 0.5 + neck_len, head_fwd)
    ctrl = (sway * 0.7, top + 0.5 + neck_len * 0.6, -neck_bend)
    n = int(neck_len * 2) + 2
    for i in range(n + 1):
        t = i / n
        p = tuple((1 - t) ** 2 * base[k] + 2 * (1 - t) * t * ctrl[k] + t * t * tip[k] for k in range(3))
        m.ellipsoid(p[0], p[1], p[2], 1.1, 1.1, 1.1, LADY_SKIN if i % 5 else shade(LADY_SKIN, 0.9))
    # Head with long black hair falling behind.
    hx, hy, hz = tip
    m.box(round(hx) - 2, round(hy), round(hz) - 2, round(hx) + 2, round(hy) + 4, round(hz) + 2, LADY_SKIN)
    for x in range(round(hx) - 3, round(hx) + 4):
        for y in range(round(hy) - 3, round(hy) + 6):
            for z in range(round(hz) - 3, round(hz) + 2):
                edge = abs(x - round(hx)) == 3 or y == round(hy) + 5 or z == round(hz) - 3
                if edge and not (z > round(hz) - 1 and y < round(hy) + 1):
                    strand = (x - round(hx)) % 2 == 0 and (y + x) % 3 != 0
                    m.set(x, y, z, LADY_HAIR_STRAND if strand else LADY_HAIR)
    ez = round(hz) + 2
    for ex in (-2, -1, 1, 2):
        side = -1 if ex < 0 else 1
        if eyes_open:
            # Wide, glowing eyes.
            m.set(round(hx) + ex, round(hy) + 2, ez, LADY_EYE_OPEN if abs(ex) == 1 else (255, 120, 40))
            m.set(round(hx) + ex, round(hy) + 3, ez, (255, 255, 210) if abs(ex) == 1 else LADY_EYE_OPEN)
        elif abs(ex) == 1 or ex == 2 * side:
            m.set(round(hx) + ex, round(hy) + 2, ez, (70, 50, 60))  # closed lids
    if mouth:
        m.box(round(hx) - 1, round(hy), ez, round(hx) + 1, round(hy) + 1, ez, LADY_MOUTH)
    else:
        m.set(round(hx), round(hy) + 1, ez, (180, 120, 130))
    return m


def ladies():
    closed = [lady(neck_len=6, sway=1.0 * math.sin(2 * math.pi * f / 6), neck_bend=math.sin(2 * math.pi * f / 6))
              for f in range(6)]
    opened = [lady(neck_len=6, eyes_open=True, sway=1.5 * math.sin(2 * math.pi * f / 6),
                   neck_bend=-1 + math.cos(2 * math.pi * f / 6)) for f in range(6)]
    extend = [lady(neck_len=6 + 2.5 * f, eyes_open=f >= 2, neck_bend=f * 0.4, mouth=f >= 4) for f in range(6)]
    attack = [lady(neck_len=16, neck_bend=b, head_fwd=h, eyes_open=True, mouth=f >= 2, arms=a)
              for f, (b, h, a) in enumerate([(2, -2, 10), (5, -5, 20), (7, -7, 35), (1, 6, 60), (-3, 11, 75),
                                            (-1, 7, 50)])]
    write(CM + "Long_Neck_Lady/Long_Neck_Eyes_Closed.anim.vox", closed)
    write(CM + "Long_Neck_Lady/Long_Neck_Eyes_Open.anim.vox", opened)
    write(CM + "Long_Neck_Lady/Long_Neck_Neck_Extend_Up.anim.vox", extend,
          [SFX + "LongNeckStretch.ogg", "", "", "", "", ""])
    write(CM + "Long_Neck_Lady/Long_Neck_Anticipation_Attack.anim.vox", attack,
          ["", "", SFX + "LongNeckShriek.ogg", "", "", ""])


# ---------------------------------------------------------------- lantern
PAPER = (232, 70, 48)
PAPER_LIGHT = (255, 190, 110)
RIB = (110, 36, 30)
CAP = (34, 30, 34)
FLAME = (255, 230, 90)
TONGUE = (255, 110, 150)
WOOD = (170, 120, 70)


def front_paint(m, x, y, colour, depth=0):
    """Recolours the front-most voxel of column (x, y) (or the one depth voxels behind it)."""
    zs = [z for (vx, vy, z) in m.v if vx == x and vy == y]
    if zs:
        m.set(x, y, max(zs) - depth, colour)
        return max(zs) - depth
    return None


def lantern(squash=1.0, lift=0.0, knee=0.0, mouth=0.3, flame=0, lean=0.0):
    m = Model()
    leg_top = 5.0 * (0.7 + 0.3 * (1 - knee)) + lift
    # One leg in a wooden sandal.
    m.box(-3, round(lift), -2, 3, round(lift), 3, WOOD)
    if lift >= 1:
        m.box(-2, round(lift) - 1, -1, 2, round(lift) - 1, 2, shade(WOOD, 0.8))
    m.part((0, lift + 1, 0), rot_x(knee * 30), (-1.1, 0, -1.1), (1.1, leg_top - lift, 1.1), (240, 214, 186))
    body_h = 12.0 * squash
    body_r = 5.8 / math.sqrt(squash)
    y0 = leg_top + 1
    r_body = rot_x(lean)
    # Paper shell with thin ribs, glowing brighter towards the middle.
    for yi in range(0, int(body_h) + 1):
        t = yi / body_h
        r = body_r * (0.7 + 0.3 * math.sin(math.pi * t))
        glow = math.sin(math.pi * t)
        for x in range(-8, 9):
            for z in range(-8, 9):
                d2 = (x + 0.5) ** 2 + (z + 0.5) ** 2
                if d2 <= r * r and d2 > (r - 1.4) ** 2:
                    rib = yi % 4 == 1
                    c = RIB if rib else mix(PAPER, PAPER_LIGHT, 0.45 * glow if (x + yi) % 7 else 0.6 * glow)
                    p = mul(r_body, (x, yi, z))
                    m.set(round(p[0]), round(p[1] + y0), round(p[2]), c)
    # Black caps top and bottom, a wire handle on top.
    for cy in (0, round(body_h)):
        for x in range(-4, 5):
            for z in range(-4, 5):
                if (x + 0.5) ** 2 + (z + 0.5) ** 2 <= 3.6 ** 2:
                    p = mul(r_body, (x, cy, z))
                    m.set(round(p[0]), round(p[1] + y0), round(p[2]), CAP)
    for k in range(-2, 3):
        p = mul(r_body, (k, body_h + 1 + (2 - abs(k)) * 0.7, 0))
        m.set(round(p[0]), round(p[1] + y0), round(p[2]), (120, 110, 100))
    # Face: one big eye with a brow, and a wide mouth showing the flame, its tongue hanging out.
    ey = round(y0 + body_h * 0.68 + lean * 0.05)
    for dx in range(-2, 2):
        for dy in range(-1, 2):
            front_paint(m, dx, ey + dy, (255, 255, 255))
    front_paint(m, 0, ey, (20, 10, 10)); front_paint(m, -1, ey, (20, 10, 10))
    for dx in range(-3, 3):
        front_paint(m, dx, ey + 2 + (1 if dx in (-3, 2) else 0), CAP)
    mh = max(1, round(mouth * 4))
    my = round(y0 + body_h * 0.28)
    for dx in range(-4, 4):
        for dy in range(0, mh + 1):
            edge = dy in (0, mh) or dx in (-4, 3)
            c = (120, 20, 30) if edge else (FLAME if (dx + dy + flame) % 3 else (255, 150, 40))
            front_paint(m, dx, my + dy, c)
    zt = front_paint(m, 0, my, TONGUE)
    if zt is not None and mouth > 0.35:
        for k in range(1, 2 + round(mouth * 2)):
            m.set(0, my - k // 2, zt + k, TONGUE)
            m.set(-1, my - k // 2, zt + k, shade(TONGUE, 0.9))
    return m


def lanterns():
    idle = [lantern(squash=1.0 - 0.04 * (f % 3), mouth=0.55, flame=f) for f in range(6)]
    hop = [(0.8, 0, 1.0), (1.12, 1, 0.2), (1.08, 4, 0.0), (1.0, 5, 0.1), (1.05, 2, 0.3), (0.85, 0, 0.8)]
    walk = [lantern(squash=s, lift=l, knee=k, flame=f, lean=6) for f, (s, l, k) in enumerate(hop)]
    leap = [(0.7, 0, 1.0, 0.4, -10), (0.65, 0, 1.0, 0.6, -14), (1.2, 4, 0.0, 1.0, 10), (1.1, 8, 0.0, 1.2, 22),
            (0.9, 3, 0.3, 1.2, 18), (0.72, 0, 1.0, 0.6, 4)]
    attack = [lantern(squash=s, lift=l, knee=k, mouth=mo, lean=le, flame=f)
              for f, (s, l, k, mo, le) in enumerate(leap)]
    write(CM + "Lantern/Lantern_Idle.anim.vox", idle)
    write(CM + "Lantern/Lantern_Walk.anim.vox", walk, [SFX + "LanternHop.ogg", "", "", "", "", ""])
    write(CM + "Lantern/Lantern_Attack.anim.vox", attack, ["", "", SFX + "LanternLeap.ogg", "", "", ""])


# ---------------------------------------------------------------- humanoid monsters
IMP = Look(skin=(200, 50, 44), hair=(60, 20, 20), top=(80, 40, 30), trim=(220, 170, 40), legs=(120, 36, 32),
           boots=(40, 20, 20), eyes=(255, 230, 60), gloves=(220, 210, 190), hair_style="horns", torso_w=3.2,
           torso_h=5.0, thigh=3.2, shin=2.8, head_w=3.2, head_h=5.5, upper_arm=3.0, forearm=3.4, mouth=(40, 0, 0))
GHOUL = Look(skin=(134, 170, 110), hair=(50, 60, 40), top=(96, 84, 70), trim=(60, 50, 40), legs=(70, 64, 60),
             boots=(50, 44, 40), eyes=(240, 255, 120), hair_style="short", torso_w=3.4, torso_h=6.5, thigh=4.0,
             shin=3.5, head_w=2.8, head_h=5.0, mouth=(60, 30, 30))
CASTER = Look(skin=(150, 130, 210), hair=(70, 30, 110), top=(110, 50, 160), trim=(240, 200, 80), legs=(60, 30, 90),
              boots=(40, 20, 60), eyes=(120, 255, 240), gloves=(70, 30, 110), hair_style="hood", robe=True,
              torso_w=3.2, torso_h=6.5, thigh=4.5, shin=3.5, head_w=2.8, head_h=5.5)
OGRE = Look(skin=(110, 150, 70), hair=(70, 50, 30), top=(140, 100, 60), trim=(90, 60, 30), legs=(110, 150, 70),
            boots=(80, 56, 36), eyes=(255, 240, 90), gloves=(110, 150, 70), hair_style="bald", torso_w=6.0,
            torso_d=4.0, torso_h=9.0, thigh=5.0, shin=4.0, hip_width=4.4, hip_gap=3.0, arm_w=3.6,
            upper_arm=6.0, forearm=6.0, head_w=3.6, head_h=6.0, mouth=(70, 20, 20), open_vest=True)


def staff(orb):
    def add_staff(m, pos, rot):
        for dy in range(-6, 9):
            m.set(round(pos[0]), round(pos[1] + dy), round(pos[2] + 1), (120, 80, 40))
        m.ellipsoid(pos[0], pos[1] + 10, pos[2] + 1.5, orb, orb, orb,
                    lambda x, y, z, d: (230, 255, 255) if d < 0.3 else (90, 230, 220))
    return add_staff


def club(m, pos, rot):
    for i in range(12):
        p = add(pos, mul(rot, (0, -i * 0.2, 0.6 * i)))
        r = 1.0 + i * 0.12
        m.ellipsoid(p[0], p[1], p[2], r, r, r, (130, 90, 50) if i % 4 else (100, 66, 36))


def humanoid_set(name, look, attack_keys, held=None, cfg=None, reach=None):
    """Idle, walk and attack; reach holds both arms forward (a shambling walk)."""
    idle = []
    for f in range(6):
        p = 2 * math.pi * f / 6
        idle.append(rig.build(look, Pose(bob=1 if f in (2, 3) else 0, arm_l=6 * math.sin(p) + 10,
                                         arm_r=-6 * math.sin(p) + 10, head_yaw=10 * math.sin(p),
                                         knee_l=8, knee_r=8), held))
    walk = []
    for f in range(8):
        pose = rig.walk_pose(f, 8, stride=30, arm=28, lean=12)
        pose.extra["hem"] = 1.5 * math.sin(2 * math.pi * f / 8)
        if reach is not None:
            pose.arm_l, pose.arm_r = reach + pose.arm_l * 0.3, reach + pose.arm_r * 0.3
            pose.elbow_l = pose.elbow_r = 5
            pose.head_pitch = 10 + 6 * math.sin(2 * math.pi * f / 8)
        walk.append(rig.build(look, pose, held))
    attack = [rig.build(look, Pose(**k), held) for k in attack_keys]
    base = CM + name + "/" + name
    write(base + "_Idle.anim.vox", idle)
    write(base + "_Walk.anim.vox", walk)
    write(base + "_Attack.anim.vox", attack, cfg)


def humanoids():
    imp_attack = [dict(lean=-5, arm_r=-40, raise_r=40, arm_l=20, twist=20, elbow_r=60),
                  dict(lean=-10, arm_r=-150, raise_r=30, elbow_r=40, twist=30, arm_l=30),
                  dict(lean=20, arm_r=60, raise_r=20, elbow_r=0, twist=-30, leg_l=30, leg_r=-20),
                  dict(lean=25, arm_r=100, raise_r=10, twist=-40, leg_l=35, leg_r=-25, arm_l=-40),
                  dict(lean=10, arm_r=40, twist=-20, leg_l=15, leg_r=-10, arm_l=-20),
                  dict(lean=0, arm_r=10, twist=0)]
    humanoid_set("Imp", IMP, imp_attack, cfg=["", SFX + "ImpSwipe.ogg", "", "", "", ""])
    ghoul_attack = [dict(lean=10, arm_l=80, arm_r=80, elbow_l=0, elbow_r=0, raise_l=5, raise_r=5),
                    dict(lean=-5, arm_l=120, arm_r=120, elbow_l=20, elbow_r=20, head_pitch=-15),
                    dict(lean=30, arm_l=70, arm_r=70, elbow_l=0, elbow_r=0, leg_l=30, leg_r=-25, head_pitch=20),
                    dict(lean=35, arm_l=40, arm_r=40, leg_l=35, leg_r=-30, head_pitch=25),
                    dict(lean=20, arm_l=60, arm_r=60, leg_l=15, leg_r=-10),
                    dict(lean=10, arm_l=80, arm_r=80)]
    humanoid_set("Ghoul", GHOUL, ghoul_attack, cfg=["", "", SFX + "GhoulBite.ogg", "", "", ""], reach=75)
    caster_attack = [dict(arm_r=20, arm_l=20, raise_l=30), dict(arm_r=60, elbow_r=40, arm_l=60, raise_l=40),
                     dict(arm_r=110, elbow_r=30, arm_l=110, raise_l=35, lean=-8),
                     dict(arm_r=140, elbow_r=10, arm_l=130, lean=-12), dict(arm_r=80, elbow_r=0, lean=12, arm_l=60),
                     dict(arm_r=30, arm_l=20)]
    humanoid_set("Caster", CASTER, caster_attack, held=staff(2.0), cfg=["", "", "", SFX + "CasterCast.ogg", "", ""])
    # The caster's shot: a glowing bolt.
    bolt = Model()
    bolt.ellipsoid(0, 0, 0, 2.2, 2.2, 3.2, lambda x, y, z, d: (240, 255, 255) if d < 0.35 else (90, 230, 220))
    for z in range(-6, -2):
        bolt.set(0, 0, z, (60, 160, 200))
    write(CM + "Caster/Caster_Bolt.vox", bolt)
    # The ogre stands in one pose with its club.
    ogre = rig.build(OGRE, Pose(arm_r=30, elbow_r=50, raise_r=15, arm_l=-5, raise_l=15, lean=8, knee_l=10,
                                knee_r=10, bob=1), club)
    # Tusks at the corners of the mouth, pointing up in front of the face.
    mouth = [p for p, c in ogre.v.items() if c == OGRE.mouth]
    if mouth:
        y = max(p[1] for p in mouth)
        z = max(p[2] for p in mouth) + 1
        for x in (min(p[0] for p in mouth), max(p[0] for p in mouth)):
            ogre.set(x, y, z, (250, 246, 226))
            ogre.set(x, y + 1, z, (250, 246, 226))
    # A loincloth hanging from the belt, front and back.
    belt_y = int(OGRE.thigh + OGRE.shin) - 1
    for y in range(belt_y - 4, belt_y):
        for x in range(-2, 3):
            ogre.set(x, y, 4, (150, 60, 40))
            ogre.set(x, y, -4, (150, 60, 40))
    write("Content/Ogre/Ogre.vox", ogre)


if __name__ == "__main__":
    spiders()
    ladies()
    lanterns()
    humanoids()
