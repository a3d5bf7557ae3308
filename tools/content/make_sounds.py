#!/usr/bin/env python3
"""Writes every sound as Ogg Vorbis: effects, menu sounds, jingles, monster sounds and looping background music.

Sounds are synthesised here (fixed seeds, so every run gives the same samples), written as WAV to a temporary
folder and encoded with oggenc (Debian package vorbis-tools; only this generator needs it). Every sound is
normalised below full scale and faded in and out, so it neither clips nor clicks. Music is rendered as one
exact period (notes that ring past the end wrap round to the start), and its ".cfg" names the loop points
(first and last sample, "start;end;") so it loops without a seam.

Run from the repository root: python3 tools/content/make_sounds.py
"""
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

SFX_RATE = 44100
MUSIC_RATE = 32000
PEAK = 0.79  # about -2 dBFS


# ---------------------------------------------------------------- building blocks
def silence(seconds, rate=SFX_RATE):
    return [0.0] * int(seconds * rate)


def env_adsr(n, rate, a=0.005, d=0.05, s=0.6, r=0.1):
    out = []
    na, nd, nr = max(1, int(a * rate)), max(1, int(d * rate)), max(1, int(r * rate))
    for i in range(n):
        if i < na:
            e = i / na
        elif i < na + nd:
            e = 1.0 - (1.0 - s) * (i - na) / nd
        else:
            e = s
        if i > n - nr:
            e *= max(0.0, (n - i) / nr)
        out.append(e)
    return out


def osc(kind, phase):
    p = phase % 1.0
    if kind == "sine":
        return math.sin(2 * math.pi * p)
    if kind == "tri":
        return 4 * abs(p - 0.5) - 1
    if kind == "saw":
        return 2 * p - 1
    if kind == "square":
        return 1.0 if p < 0.5 else -1.0
    if kind == "pulse":
        return 1.0 if p < 0.25 else -1.0
    raise ValueError(kind)


def tone(freq, seconds, kind="sine", rate=SFX_RATE, slide=None, vibrato=0.0, vib_rate=6.0, env=None, amp=1.0):
    """A tone; freq may glide to slide (exponentially) over its length."""
    n = int(seconds * rate)
    env = env or env_adsr(n, rate)
    out, phase = [], 0.0
    for i in range(n):
        t = i / n
        f = freq * ((slide / freq) ** t if slide else 1.0)
        f *= 1.0 + vibrato * math.sin(2 * math.pi * vib_rate * i / rate)
        phase += f / rate
        out.append(amp * env[i] * osc(kind, phase))
    return out


def noise(seconds, seed, rate=SFX_RATE):
    rnd = random.Random(seed)
    return [rnd.uniform(-1.0, 1.0) for _ in range(int(seconds * rate))]


def lowpass(x, cutoff, rate=SFX_RATE):
    """One-pole low-pass; cutoff may be a function of the position in [0, 1)."""
    out, y, n = [], 0.0, len(x)
    for i, v in enumerate(x):
        c = cutoff(i / n) if callable(cutoff) else cutoff
        a = 1.0 - math.exp(-2 * math.pi * c / rate)
        y += a * (v - y)
        out.append(y)
    return out


def highpass(x, cutoff, rate=SFX_RATE):
    low = lowpass(x, cutoff, rate)
    return [a - b for a, b in zip(x, low)]


def bandpass(x, centre, q, rate=SFX_RATE):
    """A two-pole resonator (state-variable filter); centre may vary with the position."""
    out, low, band, n = [], 0.0, 0.0, len(x)
    for i, v in enumerate(x):
        c = centre(i / n) if callable(centre) else centre
        f = 2 * math.sin(math.pi * min(c, rate / 6) / rate)
        high = v - low - band / q
        band += f * high
        low += f * band
        out.append(band)
    return out


def decay(n, rate, tau):
    return [math.exp(-i / (tau * rate)) for i in range(n)]


def mul(x, e):
    return [a * b for a, b in zip(x, e)]


def mixdown(*tracks, gains=None):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for k, t in enumerate(tracks):
        g = gains[k] if gains else 1.0
        for i, v in enumerate(t):
            out[i] += g * v
    return out


def at(track, offset_seconds, rate=SFX_RATE):
    return [0.0] * int(offset_seconds * rate) + track


def finish(x, rate, fade_in=0.003, fade_out=0.02):
    """Normalised to PEAK, with short fades at both ends (no click on start or stop)."""
    x = list(x)
    # Remove any offset so the fades end at silence.
    mean = sum(x) / max(1, len(x))
    x = [v - mean for v in x]
    peak = max(1e-9, max(abs(v) for v in x))
    x = [v * PEAK / peak for v in x]
    fi, fo = max(1, int(fade_in * rate)), max(1, int(fade_out * rate))
    for i in range(min(fi, len(x))):
        x[i] *= i / fi
    for i in range(min(fo, len(x))):
        x[len(x) - 1 - i] *= i / fo
    return x


# ---------------------------------------------------------------- effects
def whoosh(seconds, seed, lo, hi):
    n = noise(seconds, seed)
    f = bandpass(n, lambda t: lo + (hi - lo) * math.sin(math.pi * t), 2.5)
    return mul(f, [math.sin(math.pi * i / len(f)) ** 1.5 for i in range(len(f))])


def voice_hit(f0, f1, formants, seconds, seed):
    src = tone(f0, seconds, "saw", slide=f1, vibrato=0.02, vib_rate=18,
               env=env_adsr(int(seconds * SFX_RATE), SFX_RATE, 0.005, 0.08, 0.5, 0.12))
    breath = mul(noise(seconds, seed), [0.15] * int(seconds * SFX_RATE))
    src = mixdown(src, breath)
    return mixdown(*[bandpass(src, f, 6) for f in formants], gains=[1.0, 0.7, 0.4])


def thump(freq, seconds, seed, crunch=0.3):
    n = int(seconds * SFX_RATE)
    body = tone(freq, seconds, "sine", slide=freq * 0.4, env=decay(n, SFX_RATE, seconds / 4))
    hit = mul(lowpass(noise(seconds, seed), 3000), decay(n, SFX_RATE, 0.02))
    return mixdown(body, hit, gains=[1.0, crunch])


def bell(freqs, seconds, tau):
    n = int(seconds * SFX_RATE)
    parts = [tone(f, seconds, "sine", env=decay(n, SFX_RATE, tau / (1 + k * 0.6))) for k, f in enumerate(freqs)]
    return mixdown(*parts, gains=[1.0 / (1 + k) for k in range(len(freqs))])


def explosion(seconds, seed, cutoff, boom):
    n = int(seconds * SFX_RATE)
    rumble = lowpass(lowpass(noise(seconds, seed), lambda t: cutoff * (1 - 0.8 * t) + 80), cutoff)
    rumble = mul(rumble, [math.exp(-i / (0.35 * seconds * SFX_RATE)) for i in range(n)])
    crack = mul(highpass(noise(seconds, seed + 1), 1500), decay(n, SFX_RATE, 0.03))
    low = tone(boom, seconds, "sine", slide=boom * 0.5, env=decay(n, SFX_RATE, 0.25 * seconds))
    return mixdown(rumble, crack, low, gains=[3.0, 0.4, 0.8])


def knock(freqs, seconds, seed):
    n = int(seconds * SFX_RATE)
    click = mul(noise(seconds, seed), decay(n, SFX_RATE, 0.003))
    body = mixdown(*[bandpass(click, f, 30) for f in freqs])
    return mixdown(body, click, gains=[1.0, 0.3])


def effects():
    out = {}
    out["Content/SFX/PlayerDash.ogg"] = whoosh(0.35, 1, 400, 3200)
    out["Content/SFX/PlayerMaleHit.ogg"] = mixdown(voice_hit(150, 95, (600, 1000, 2400), 0.32, 2),
                                                   thump(90, 0.2, 3), gains=[1.0, 0.5])
    out["Content/SFX/PlayerFemaleHit.ogg"] = mixdown(voice_hit(330, 230, (850, 1500, 2900), 0.3, 4),
                                                     thump(120, 0.18, 5), gains=[1.0, 0.4])
    recall = []
    for k, f in enumerate((523.25, 659.25, 783.99, 1046.5)):
        recall = mixdown(recall, at(tone(f, 0.3, "tri", vibrato=0.01, env=env_adsr(int(0.3 * SFX_RATE), SFX_RATE,
                                                                                    0.01, 0.1, 0.4, 0.15)), k * 0.09))
    out["Content/SFX/PlayerRecallSound.ogg"] = mixdown(recall, whoosh(0.65, 6, 1500, 5000), gains=[1.0, 0.25])
    out["Content/SFX/PlayerCatch.ogg"] = mixdown(bell((1318.5, 1975.5, 2637.0), 0.35, 0.09), thump(200, 0.08, 7),
                                                 gains=[1.0, 0.3])
    out["Content/SFX/DiscHitEnemy.ogg"] = mixdown(thump(180, 0.25, 8, crunch=0.8),
                                                  mul(bandpass(noise(0.25, 9), 900, 3),
                                                      decay(int(0.25 * SFX_RATE), SFX_RATE, 0.05)), gains=[1.0, 0.7])
    out["Content/SFX/DiscHitProp.ogg"] = knock((620, 930, 1500), 0.22, 10)
    out["Content/SFX/Explosion1.ogg"] = explosion(1.0, 11, 900, 70)
    out["Content/SFX/Explosion2.ogg"] = explosion(1.3, 12, 600, 55)
    out["Content/SFX/Explosion3.ogg"] = explosion(0.8, 13, 1400, 90)
    steps = []
    for k in range(3):
        steps = mixdown(steps, at(knock((300 + 120 * k, 520 + 150 * k), 0.12, 14 + k), 0.14 * k))
    out["Content/SFX/PlayerStairs.ogg"] = steps
    out["Content/SFX/Menu/ButtonNavigation.ogg"] = tone(880, 0.07, "tri", env=env_adsr(int(0.07 * SFX_RATE),
                                                                                       SFX_RATE, 0.002, 0.02, 0.5, 0.03))
    click = mixdown(tone(660, 0.08, "square", env=env_adsr(int(0.08 * SFX_RATE), SFX_RATE, 0.002, 0.02, 0.5, 0.02)),
                    at(tone(990, 0.1, "square", env=env_adsr(int(0.1 * SFX_RATE), SFX_RATE, 0.002, 0.03, 0.5, 0.04)),
                       0.06))
    out["Content/SFX/Menu/ButtonClick.ogg"] = lowpass(click, 5000)
    err = mixdown(tone(150, 0.12, "square"), at(tone(130, 0.16, "square"), 0.15))
    out["Content/SFX/Menu/ButtonError.ogg"] = lowpass(err, 1800)

    # Monsters.
    m = "Content/SFX/Monsters/"
    out[m + "SpiderStep.ogg"] = mixdown(knock((1800, 2600), 0.06, 20), at(knock((2000, 3100), 0.06, 21), 0.05))
    out[m + "SpiderSpit.ogg"] = mixdown(whoosh(0.25, 22, 2000, 6000), bandpass(noise(0.25, 23), 700, 4),
                                        gains=[1.0, 0.3])
    out[m + "LongNeckStretch.ogg"] = mixdown(
        tone(90, 0.8, "saw", slide=60, vibrato=0.05, vib_rate=9), bandpass(noise(0.8, 24), 400, 8), gains=[0.4, 1.0])
    out[m + "LongNeckShriek.ogg"] = mixdown(
        tone(900, 0.6, "saw", slide=1500, vibrato=0.04, vib_rate=11), tone(1350, 0.6, "sine", slide=2100),
        gains=[0.5, 0.5])
    out[m + "LanternHop.ogg"] = mixdown(thump(140, 0.15, 25, crunch=0.2), knock((800, 1200), 0.1, 26),
                                        gains=[1.0, 0.5])
    out[m + "LanternLeap.ogg"] = mixdown(whoosh(0.45, 27, 300, 1800), lowpass(noise(0.45, 28), 400),
                                         gains=[1.0, 0.6])
    out[m + "ImpSwipe.ogg"] = mixdown(whoosh(0.2, 29, 1200, 4500), tone(420, 0.2, "saw", slide=260),
                                      gains=[1.0, 0.25])
    out[m + "GhoulBite.ogg"] = mixdown(voice_hit(110, 70, (500, 900, 2000), 0.35, 30), knock((250, 400), 0.1, 31),
                                       gains=[1.0, 0.8])
    cast = tone(300, 0.5, "sine", slide=1200, vibrato=0.03, vib_rate=14)
    out[m + "CasterCast.ogg"] = mixdown(cast, whoosh(0.5, 32, 800, 4000), gains=[0.8, 0.5])
    return out


# ---------------------------------------------------------------- music
NOTE = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}


def freq(name):
    """"A4" -> 440 Hz; "C#3" etc."""
    return 440.0 * 2 ** ((NOTE[name[:-1]] + 12 * (int(name[-1]) - 4) - 9) / 12.0)


def add_note(buf, start, f, seconds, kind, amp, rate, a=0.01, r=0.15, vibrato=0.0, tau=None):
    """Adds a note into a circular buffer: samples past the end wrap to the start, so the piece loops."""
    n = int((seconds + r) * rate)
    phase = 0.0
    na = max(1, int(a * rate))
    nh = int(seconds * rate)
    for i in range(n):
        if i < na:
            e = i / na
        elif i < nh:
            e = math.exp(-(i - na) / (tau * rate)) if tau else 1.0
        else:
            e = (math.exp(-(nh - na) / (tau * rate)) if tau else 1.0) * max(0.0, 1.0 - (i - nh) / (r * rate))
        phase += f * (1.0 + vibrato * math.sin(2 * math.pi * 5.0 * i / rate)) / rate
        buf[(start + i) % len(buf)] += amp * e * osc(kind, phase)


def add_drum(buf, start, kind, amp, rate, seed):
    rnd = random.Random(seed)
    if kind == "kick":
        n, phase = int(0.25 * rate), 0.0
        for i in range(n):
            f = 50 + 90 * math.exp(-i / (0.03 * rate))
            phase += f / rate
            buf[(start + i) % len(buf)] += amp * math.exp(-i / (0.09 * rate)) * math.sin(2 * math.pi * phase)
    elif kind == "snare":
        n, y = int(0.18 * rate), 0.0
        for i in range(n):
            v = rnd.uniform(-1, 1)
            y += 0.5 * (v - y)
            buf[(start + i) % len(buf)] += amp * math.exp(-i / (0.05 * rate)) * (0.8 * y + 0.3 * math.sin(
                2 * math.pi * 190 * i / rate))
    elif kind == "hat":
        n, prev = int(0.05 * rate), 0.0
        for i in range(n):
            v = rnd.uniform(-1, 1)
            buf[(start + i) % len(buf)] += amp * math.exp(-i / (0.012 * rate)) * (v - prev)
            prev = v


def song(bpm, bars, chords, scale_notes, lead_kind, bass_kind, pad_kind, drums, seed, rate=MUSIC_RATE,
         arp=True, lead_density=0.6, lead_octave=5, total=None):
    """One exact period of music; total fixes its length in samples (the tempo follows)."""
    beat = 60.0 / bpm if total is None else total / (bars * 4.0 * rate)
    total = int(round(bars * 4 * beat * rate)) if total is None else total
    buf = [0.0] * total
    rnd = random.Random(seed)
    step = lambda b: int(round(b * beat * rate))
    for bar in range(bars):
        root, quality = chords[bar % len(chords)]
        third = 3 if quality == "m" else 4
        tones = [root, root + third, root + 7]
        base = 12 * 3 + tones[0]
        # Pad: the chord held for the bar.
        for t in tones:
            add_note(buf, step(bar * 4), 440 * 2 ** ((48 + t - 57) / 12.0), 4 * beat, pad_kind, 0.05, rate,
                     a=0.3, r=0.4, vibrato=0.003)
        # Bass: root on beats, fifth on the off-beats.
        for b in range(4):
            note = base if b % 2 == 0 else base + 7
            add_note(buf, step(bar * 4 + b), 440 * 2 ** ((note - 57) / 12.0), beat * 0.8, bass_kind, 0.16, rate,
                     a=0.005, r=0.05, tau=0.4)
        # Arpeggio in eighths.
        if arp:
            for k in range(8):
                t = tones[[0, 1, 2, 1, 0, 2, 1, 2][k]] + 12 * 5
                add_note(buf, step(bar * 4 + k * 0.5), 440 * 2 ** ((t - 57) / 12.0), beat * 0.4, "tri", 0.05, rate,
                         a=0.003, r=0.08, tau=0.15)
        # Lead: a melody drawn from the scale, favouring chord tones, in a fixed random walk.
        pos = 0.0
        idx = scale_notes.index(tones[0] % 12) if tones[0] % 12 in scale_notes else 0
        while pos < 4:
            length = rnd.choice([0.5, 0.5, 1.0, 1.0, 1.5, 2.0])
            length = min(length, 4 - pos)
            if rnd.random() < lead_density:
                idx = max(0, min(len(scale_notes) * 2 - 1, idx + rnd.choice([-2, -1, -1, 1, 1, 2, 0])))
                t = scale_notes[idx % len(scale_notes)] + 12 * (lead_octave + idx // len(scale_notes))
                add_note(buf, step(bar * 4 + pos), 440 * 2 ** ((t - 57) / 12.0), length * beat * 0.9, lead_kind,
                         0.09, rate, a=0.01, r=0.12, vibrato=0.006)
            pos += length
        # Drums.
        for b in range(4):
            if "kick" in drums and (b in (0, 2) or (drums.get("kick") == "four")):
                add_drum(buf, step(bar * 4 + b), "kick", 0.5, rate, seed + bar * 8 + b)
            if "snare" in drums and b in (1, 3):
                add_drum(buf, step(bar * 4 + b), "snare", 0.3, rate, seed + 100 + bar * 8 + b)
            if "hat" in drums:
                for h in (0.0, 0.5):
                    add_drum(buf, step(bar * 4 + b + h), "hat", 0.18 if h else 0.12, rate, seed + 200 + bar * 8 + b)
    return buf


def music():
    out = {}
    major = [0, 2, 4, 5, 7, 9, 11]
    minor = [0, 2, 3, 5, 7, 8, 10]
    hijaz = [0, 1, 4, 5, 7, 8, 10]
    out["Content/Audio/BGM/Menu_BGM.ogg"] = song(
        92, 8, [(0, ""), (9, "m"), (5, ""), (7, "")], major, "sine", "tri", "tri", {"hat": 1}, 101, lead_density=0.5)
    out["Content/Audio/BGM/Level_01_BGM.ogg"] = song(
        124, 8, [(7, ""), (4, "m"), (0, ""), (2, "")], [(n + 7) % 12 for n in major], "pulse", "square", "tri",
        {"kick": 1, "snare": 1, "hat": 1}, 202, lead_density=0.75)
    out["Content/Audio/BGM/Level_02_BGM.ogg"] = song(
        108, 8, [(4, ""), (5, ""), (4, ""), (2, "m")], [(n + 4) % 12 for n in hijaz], "saw", "tri", "sine",
        {"kick": 1, "hat": 1}, 303, lead_density=0.65, lead_octave=4)
    out["Content/Audio/BGM/Level_03_BGM.ogg"] = song(
        144, 8, [(9, "m"), (5, ""), (7, ""), (4, "")], [(n + 9) % 12 for n in minor], "square", "saw", "saw",
        {"kick": "four", "snare": 1, "hat": 1}, 404, lead_density=0.85, lead_octave=4)
    return out


# The game plays the win music with the loop points 342089 and 1753286 (samples at 44.1 kHz, the end included):
# a fanfare first, then a loop of exactly the samples between them.
WIN_RATE = 44100
WIN_LOOP = (342089, 1753286)


def jingles():
    out = {}
    rate = WIN_RATE
    intro_len = WIN_LOOP[0]
    period = WIN_LOOP[1] - WIN_LOOP[0] + 1
    intro = [0.0] * intro_len
    # Fanfare: a rising call, a held chord and a sparkle, all ringing out before the loop begins.
    for k, (n, length) in enumerate([("G4", 0.22), ("C5", 0.22), ("E5", 0.22), ("G5", 0.6), ("E5", 0.22),
                                     ("G5", 0.22), ("C6", 1.4)]):
        add_note(intro, int((0.1 + [0, 0.25, 0.5, 0.75, 1.5, 1.75, 2.0][k]) * rate), freq(n), length, "pulse",
                 0.18, rate, r=0.25)
    for n in ("C4", "E4", "G4", "C5"):
        add_note(intro, int(2.0 * rate), freq(n), 3.2, "tri", 0.1, rate, a=0.05, r=1.2, vibrato=0.004)
    for k, n in enumerate(("G5", "A5", "B5", "C6", "D6", "E6")):
        add_note(intro, int((2.2 + k * 0.1) * rate), freq(n), 0.1, "sine", 0.1, rate, r=0.15)
    for b in range(8):
        add_drum(intro, int((4.0 + b * 0.4) * rate), "kick" if b % 2 == 0 else "snare", 0.35, rate, 900 + b)
    major = [0, 2, 4, 5, 7, 9, 11]
    loop = song(120, 16, [(0, ""), (5, ""), (7, ""), (0, ""), (9, "m"), (5, ""), (2, "m"), (7, "")], major,
                "pulse", "tri", "tri", {"kick": 1, "snare": 1, "hat": 1}, 505, rate=rate, lead_density=0.7,
                total=period)
    peak = max(max(abs(v) for v in intro), max(abs(v) for v in loop))
    # After the loop end the loop's own start follows, fading out, for a player that does not loop.
    tail = [v * (1.0 - i / (rate // 2)) for i, v in enumerate(loop[:rate // 2])]
    win = [v / peak * PEAK for v in intro + loop + tail]
    out["Content/Audio/BGM/win.ogg"] = (win, rate)
    # The lose music loops as a whole: a slow, falling minor theme.
    lose = song(76, 8, [(9, "m"), (5, ""), (4, ""), (9, "m"), (2, "m"), (9, "m"), (4, ""), (4, "")],
                [(n + 9) % 12 for n in [0, 2, 3, 5, 7, 8, 10]], "tri", "sine", "sine", {}, 606, lead_density=0.45,
                lead_octave=4)
    out["Content/Audio/BGM/lose.ogg"] = (lowpass(lose, 2500, MUSIC_RATE), MUSIC_RATE)
    return out


# ---------------------------------------------------------------- encoding
def write_wav(path, samples, rate):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767)) for v in samples))


def encode(path, samples, rate, quality, tmp):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    wav = os.path.join(tmp, "sound.wav")
    write_wav(wav, samples, rate)
    # A fixed stream serial number keeps the output the same on every run.
    subprocess.run(["oggenc", "-Q", "-q", str(quality), "--serial", "7", "-o", path, wav], check=True)


def normalise_loop(x):
    """Music: scaled to PEAK with no fades; the buffer is one exact period."""
    mean = sum(x) / len(x)
    x = [v - mean for v in x]
    peak = max(abs(v) for v in x)
    return [v * PEAK / peak for v in x]


def main():
    if not shutil.which("oggenc"):
        sys.exit("oggenc is missing: apt-get install vorbis-tools")
    tmp = tempfile.mkdtemp()
    try:
        for path, samples in sorted(effects().items()):
            encode(path, finish(samples, SFX_RATE), SFX_RATE, 4, tmp)
        for path, (samples, rate) in sorted(jingles().items()):
            encode(path, normalise_loop(samples) if "lose" in path else samples, rate, 1, tmp)
        for path, samples in sorted(music().items()):
            encode(path, normalise_loop(samples), MUSIC_RATE, 1, tmp)
            with open(path + ".cfg", "w") as cfg:
                cfg.write("0;%d;" % (len(samples) - 1))
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
