"""PNG images in code: an RGBA canvas with a few drawing operations, and a PNG writer and reader."""
import math
import os
import struct
import zlib

import font5x7


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def get(self, x, y):
        return tuple(self.px[y * self.w + x])

    def put(self, x, y, c):
        """Blends c (r, g, b[, a]) over the pixel."""
        if not (0 <= x < self.w and 0 <= y < self.h):
            return
        a = c[3] if len(c) > 3 else 255
        if a <= 0:
            return
        p = self.px[y * self.w + x]
        if a >= 255 or p[3] == 0:
            p[0], p[1], p[2], p[3] = c[0], c[1], c[2], max(a, p[3]) if p[3] else a
            return
        fa = a / 255.0
        out_a = fa + p[3] / 255.0 * (1 - fa)
        for i in range(3):
            p[i] = int(round((c[i] * fa + p[i] * (p[3] / 255.0) * (1 - fa)) / out_a))
        p[3] = int(round(out_a * 255))

    def rect(self, x0, y0, x1, y1, c):
        """Fills [x0, x1) x [y0, y1); c may be a function (x, y) -> colour."""
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            for x in range(max(0, int(x0)), min(self.w, int(x1))):
                self.put(x, y, c(x, y) if callable(c) else c)

    def round_rect(self, x0, y0, x1, y1, r, c):
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            for x in range(max(0, int(x0)), min(self.w, int(x1))):
                cx = min(max(x + 0.5, x0 + r), x1 - r)
                cy = min(max(y + 0.5, y0 + r), y1 - r)
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, c(x, y) if callable(c) else c)

    def disc(self, cx, cy, r, c):
        for y in range(max(0, int(cy - r - 1)), min(self.h, int(cy + r + 2))):
            for x in range(max(0, int(cx - r - 1)), min(self.w, int(cx + r + 2))):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, c(x, y) if callable(c) else c)

    def ring(self, cx, cy, r0, r1, c, a0=0.0, a1=360.0):
        """An annulus between radii r0 and r1, optionally only between angles a0..a1 (degrees, 0 = right,
        counter-clockwise on screen)."""
        for y in range(max(0, int(cy - r1 - 1)), min(self.h, int(cy + r1 + 2))):
            for x in range(max(0, int(cx - r1 - 1)), min(self.w, int(cx + r1 + 2))):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if r0 <= d <= r1:
                    a = math.degrees(math.atan2(cy - (y + 0.5), x + 0.5 - cx)) % 360.0
                    if (a0 <= a <= a1) if a0 <= a1 else (a >= a0 or a <= a1):
                        self.put(x, y, c(x, y) if callable(c) else c)

    def polygon(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            yc = y + 0.5
            xs = []
            for i in range(len(pts)):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(max(0, int(math.ceil(xs[i] - 0.5))), min(self.w, int(math.floor(xs[i + 1] - 0.5)) + 1)):
                    self.put(x, y, c(x, y) if callable(c) else c)

    def line(self, x0, y0, x1, y1, width, c):
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(n + 1):
            t = i / n
            self.disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2.0, c)

    def text(self, x, y, s, scale, c, shadow=None, outline=None, spacing=1):
        """Bitmap lettering with its top-left corner at (x, y); outline draws a 1-cell border in scale units."""
        def draw(ox, oy, colour):
            cx = x + ox
            for ch in s:
                rows = font5x7.glyph(ch)
                for gy, row in enumerate(rows):
                    for gx, bit in enumerate(row):
                        if bit == "#":
                            self.rect(cx + gx * scale, oy + y + gy * scale, cx + (gx + 1) * scale,
                                      oy + y + (gy + 1) * scale, colour)
                cx += (5 + spacing) * scale
        if outline:
            o = max(1, scale // 2)
            for dx, dy in ((-o, 0), (o, 0), (0, -o), (0, o), (-o, -o), (o, o), (-o, o), (o, -o)):
                draw(dx, dy, outline)
        if shadow:
            draw(max(1, scale // 2), max(1, scale // 2) + (scale // 2 if outline else 0), shadow)
        draw(0, 0, c)

    def text_centered(self, cx, cy, s, scale, c, **kw):
        w = font5x7.text_width(s, scale, kw.get("spacing", 1))
        self.text(int(cx - w / 2), int(cy - 7 * scale / 2), s, scale, c, **kw)

    def blit(self, other, ox, oy, scale=1):
        for y in range(other.h * scale):
            for x in range(other.w * scale):
                self.put(ox + x, oy + y, other.get(x // scale, y // scale))

    def flipped(self):
        out = Canvas(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                out.px[y * self.w + x] = list(self.get(self.w - 1 - x, y))
        return out

    def encode(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                raw.extend(bytes(max(0, min(255, int(v))) for v in self.px[y * self.w + x]))

        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))

    def save(self, path):
        os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
        with open(path, "wb") as out:
            out.write(self.encode())


def load(path):
    """Reads an 8-bit RGB or RGBA, non-interlaced PNG (what these tools and the engine's read-back write)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, w, h, ctype = 8, b"", 0, 0, 6
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        tag = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + n]
        if tag == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            if depth != 8 or ctype not in (2, 6):
                raise ValueError("unsupported PNG: " + path)
        elif tag == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 4 if ctype == 6 else 3
    raw = zlib.decompress(idat)
    stride = w * bpp
    out = Canvas(w, h)
    prev = bytearray(stride)
    i = 0
    for y in range(h):
        ft = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if ft == 1:
                line[x] = (line[x] + a) & 255
            elif ft == 2:
                line[x] = (line[x] + b) & 255
            elif ft == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif ft == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        for x in range(w):
            px = line[x * bpp:(x + 1) * bpp]
            out.px[y * w + x] = [px[0], px[1], px[2], px[3] if bpp == 4 else 255]
        prev = line
    return out
