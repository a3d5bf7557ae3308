"""A posable humanoid rig: legs, torso, head and arms as turned boxes, for the players and the humanoid monsters.

A Look says how a figure is built (sizes, colours, extras); a Pose says how it stands (angles in degrees).
Feet rest on y = 0 at rest; the figure faces +z and is centred on x = 0, z = 0.
"""
from dataclasses import dataclass, field
import math

from voxlib import Model, rot_x, rot_y, rot_z, matmul, mul, add, IDENTITY, shade


@dataclass
class Pose:
    lean: float = 0.0          # torso pitch, positive leans forward
    twist: float = 0.0         # torso yaw
    bob: int = 0               # torso drop in voxels (knees take it)
    hip_y: float = 0.0         # whole body lift (a hop)
    leg_l: float = 0.0         # thigh swing, positive forward
    leg_r: float = 0.0
    knee_l: float = 0.0        # shin bend backwards
    knee_r: float = 0.0
    arm_l: float = 0.0         # upper arm swing, positive forward
    arm_r: float = 0.0
    raise_l: float = 8.0       # upper arm spread outward
    raise_r: float = 8.0
    elbow_l: float = 10.0      # forearm bend forward
    elbow_r: float = 10.0
    head_pitch: float = 0.0
    head_yaw: float = 0.0
    hair_sway: float = 0.0
    extra: dict = field(default_factory=dict)


@dataclass
class Look:
    skin: tuple
    hair: tuple
    top: tuple
    trim: tuple
    legs: tuple
    boots: tuple
    eyes: tuple = (24, 20, 30)
    gloves: tuple = None
    hip_width: float = 3.0      # leg thickness
    hip_gap: float = 1.9        # hip joint distance from the middle
    thigh: float = 4.0
    shin: float = 3.5
    torso_w: float = 3.5        # half width
    torso_d: float = 2.0        # half depth
    torso_h: float = 7.0
    arm_w: float = 2.0
    upper_arm: float = 3.5
    forearm: float = 3.5
    head_w: float = 3.0         # half size of the head box
    head_h: float = 6.0
    hair_style: str = "short"   # short, long, bald, hood, horns
    skirt: bool = False
    robe: bool = False          # a robe that hides the legs
    mouth: tuple = None
    open_vest: bool = False     # the front of the torso shows skin (a belly)


def _leg_colour(look, length, boot_rows):
    def colour(q):
        if q[1] < -length + boot_rows:
            return look.boots
        return look.legs
    return colour


def build(look, pose, held=None):
    """The figure as a Model. held(model, hand_pos, hand_rot) may add what the right hand holds."""
    m = Model()
    leg_len = look.thigh + look.shin
    hip = (0.0, leg_len + pose.hip_y, 0.0)
    hw = look.hip_width / 2.0

    # Legs: thigh from the hip joint, shin from the knee; the bob bends the knees and lowers the hip.
    if not look.robe:
        for side, swing, knee in ((-1, pose.leg_l, pose.knee_l), (1, pose.leg_r, pose.knee_r)):
            joint = (side * look.hip_gap, hip[1] - pose.bob, 0.0)
            r_thigh = rot_x(-swing)
            m.part(joint, r_thigh, (-hw, -look.thigh - 0.3, -hw), (hw, 0.5, hw), look.legs)
            knee_pos = add(joint, mul(r_thigh, (0, -look.thigh, 0)))
            r_shin = matmul(r_thigh, rot_x(knee))
            m.part(knee_pos, r_shin, (-hw, -look.shin, -hw), (hw, 0.3, hw), _leg_colour(look, look.shin, 1.6))
            # Boot toe pointing forward.
            m.part(knee_pos, r_shin, (-hw, -look.shin, hw - 0.01), (hw, -look.shin + 1.4, hw + 1.2), look.boots)

    # Torso.
    r_torso = matmul(rot_y(pose.twist), rot_x(pose.lean))
    base = (0.0, hip[1] - pose.bob, 0.0)
    tw, td, th = look.torso_w, look.torso_d, look.torso_h

    def torso_colour(q):
        if q[1] < 1.0:
            return look.trim  # belt
        if look.open_vest and q[2] > 0 and abs(q[0]) < tw * 0.55:
            return shade(look.skin, 1.08) if q[1] < th * 0.6 else look.skin
        if q[1] > th - 1.2 and abs(q[0]) < 1.6 and q[2] > 0:
            return look.skin  # collar opening
        if abs(q[0]) < 0.8 and q[2] > td - 0.6 and q[1] > 1.0:
            return shade(look.top, 1.18)  # a stripe down the front
        return look.top
    m.part(base, r_torso, (-tw, 0, -td), (tw, th, td), torso_colour)
    if look.skirt:
        def skirt_colour(q):
            return look.trim if q[1] < -2.3 else shade(look.top, 0.85)
        m.part(base, r_torso, (-tw - 0.7, -3.2, -td - 0.7), (tw + 0.7, 1.0, td + 0.7), skirt_colour)
    if look.robe:
        # A long robe widening to the ground.
        for y in range(0, int(base[1]) + 1):
            t = 1.0 - y / max(1.0, base[1])
            rx, rz = tw + 0.3 + 1.8 * t, td + 0.3 + 1.6 * t
            sway = pose.extra.get("hem", 0.0) * t
            for x in range(int(-rx - 1), int(rx + 2)):
                for z in range(int(-rz - 1), int(rz + 2)):
                    dx, dz = (x + 0.5) / rx, (z + 0.5 - sway) / rz
                    if dx * dx + dz * dz <= 1.0:
                        m.set(x, y, z, look.trim if y < 1 else shade(look.top, 0.9 if (x + z) % 4 else 0.8))

    # Head.
    neck = add(base, mul(r_torso, (0, th, 0)))
    r_head = matmul(r_torso, matmul(rot_y(pose.head_yaw), rot_x(pose.head_pitch)))
    hwid, hh = look.head_w, look.head_h

    def head_colour(q):
        x, y, z = q
        front = z > hwid - 1.0
        # Eyes: two dark cells on the face, one row of brow above.
        if front and 2.0 <= y < 3.2 and 0.6 <= abs(x) < 2.0:
            return pose.extra.get("eye_colour", look.eyes)
        if look.mouth and front and 0.8 <= y < 1.6 and abs(x) < 1.2:
            return look.mouth
        if look.hair_style == "short" and (y > hh - 1.6 or (z < -hwid + 1.2 and y > 1.5)
                                           or (abs(x) > hwid - 0.9 and y > 3.2)):
            return look.hair
        if look.hair_style == "long" and (y > hh - 1.4 or z < -hwid + 1.5
                                          or (abs(x) > hwid - 0.9 and y > 1.0 and z < 1.5)):
            return look.hair
        if look.hair_style == "hood" and (y > hh - 1.4 or z < -hwid + 1.6 or abs(x) > hwid - 0.9):
            return look.hair
        if look.hair_style == "headband" and 3.6 <= y < 4.6:
            return look.trim
        if look.hair_style == "headband" and (y > hh - 1.4 or z < -hwid + 1.2):
            return look.hair
        return look.skin
    m.part(neck, r_head, (-hwid, 0.3, -hwid), (hwid, hh + 0.3, hwid), head_colour)
    if look.hair_style == "headband":
        # The band's knot and tails at the back.
        m.part(neck, r_head, (-1.0, 3.0, -hwid - 1.0), (1.0, 4.6, -hwid), look.trim)
        m.part(neck, matmul(r_head, rot_x(30 + pose.hair_sway)), (0.0, 1.0, -hwid - 1.0),
               (1.0, 4.0, -hwid), look.trim)
    if look.hair_style == "long":
        # A ponytail swinging from the back of the head.
        tail = add(neck, mul(r_head, (0, hh - 1.0, -hwid)))
        r_tail = matmul(r_head, rot_x(25 + pose.hair_sway))
        m.part(tail, r_tail, (-1.2, -7.0, -2.2), (1.2, 0.5, 0.2), shade(look.hair, 0.92))
        m.part(tail, r_tail, (-1.5, -2.0, -2.4), (1.5, -1.0, 0.3), look.trim)  # hair tie
    if look.hair_style == "horns":
        for side in (-1, 1):
            root = add(neck, mul(r_head, (side * (hwid - 0.8), hh, 0.5)))
            m.part(root, matmul(r_head, rot_z(-side * 25)), (-0.7, -0.5, -0.7), (0.7, 2.6, 0.7), (236, 222, 190))
            m.part(root, matmul(r_head, rot_z(-side * 50)), (-0.5, 2.0, -0.5), (0.5, 3.6, 0.5), (250, 244, 226))
    if look.hair_style == "hood":
        m.part(neck, r_head, (-hwid - 0.6, hh - 0.6, -hwid - 0.6), (hwid + 0.6, hh + 1.2, hwid - 0.4), look.hair)
        m.part(neck, matmul(r_head, rot_x(-35)), (-1.0, hh, -hwid - 1.5), (1.0, hh + 2.5, -hwid + 0.5), look.hair)

    # Arms: upper arm from the shoulder, forearm from the elbow, a hand at the end.
    hand_right = None
    for side, swing, spread, elbow in ((-1, pose.arm_l, pose.raise_l, pose.elbow_l),
                                      (1, pose.arm_r, pose.raise_r, pose.elbow_r)):
        shoulder = add(base, mul(r_torso, (side * (tw + look.arm_w / 2.0), th - 0.8, 0)))
        r_upper = matmul(r_torso, matmul(rot_z(side * spread), rot_x(-swing)))
        a = look.arm_w / 2.0
        m.part(shoulder, r_upper, (-a, -look.upper_arm, -a), (a, 0.8, a), look.top)
        elbow_pos = add(shoulder, mul(r_upper, (0, -look.upper_arm, 0)))
        r_fore = matmul(r_upper, rot_x(-elbow))
        m.part(elbow_pos, r_fore, (-a, -look.forearm + 1.0, -a), (a, 0.4, a),
               look.gloves if look.gloves else look.skin)
        m.part(elbow_pos, r_fore, (-a, -look.forearm, -a), (a, -look.forearm + 1.0, a), look.gloves or look.skin)
        if side == 1:
            hand_right = (add(elbow_pos, mul(r_fore, (0, -look.forearm + 0.5, 0))), r_fore)
    if held and hand_right:
        held(m, hand_right[0], hand_right[1])
    return m


def disc_in_hand(colour, glow):
    """A small disc held flat in the hand."""
    def add_disc(m, pos, rot):
        for dx in range(-2, 3):
            for dz in range(-2, 3):
                if dx * dx + dz * dz <= 5:
                    c = glow if dx == 0 and dz == 0 else colour
                    m.set(round(pos[0] + dx), round(pos[1] - 0.5), round(pos[2] + dz), c)
    return add_disc


def walk_pose(f, n, stride=35.0, arm=32.0, lean=8.0):
    p = 2.0 * math.pi * f / n
    s = math.sin(p)
    return Pose(lean=lean, leg_l=stride * s, leg_r=-stride * s,
                knee_l=max(0.0, -s) * 45.0 + 5, knee_r=max(0.0, s) * 45.0 + 5,
                arm_l=-arm * s, arm_r=arm * s, elbow_l=20 + 15 * max(0, -s), elbow_r=20 + 15 * max(0, s),
                bob=1 if abs(s) > 0.5 else 0, hair_sway=-12 * abs(math.cos(p)) + 6,
                twist=6 * s)
