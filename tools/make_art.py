#!/usr/bin/env python3
"""Draws the program's pictures: the About box picture (resources/about.bmp,
64 x 41 pixels, 24 bits), the program icon (resources/icon.png, 256 x 256
with transparency, and the same picture as resources/icon.ico for the Windows
program's file), and the diagrams of the help page (help/*.svg).

Both show what the program makes: a terrain of triangular prisms, the cells
split into two triangles in the checkerboard of the "X style". The terrain is
drawn from above at an angle, each triangle in one flat shade, so the facets
show. Only the standard library is used; the output is the same on every run.

Run from anywhere:  python3 tools/make_art.py
"""

import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


# ---------------------------------------------------------------- terrain ---

def value_noise(x, y, seed):
    """Smooth noise in 0..1 from a hashed lattice."""
    def lattice(ix, iy):
        n = (ix * 374761393 + iy * 668265263 + seed * 2147483647) & 0xFFFFFFFF
        n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
        return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0

    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * sx
    b = lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * sx
    return a + (b - a) * sy


def landscape(u, v):
    """Height 0..1 of the About picture's valley and peaks at (u, v) in 0..1."""
    h = 0.0
    amp, freq = 0.55, 2.2
    for octave in range(4):
        h += amp * value_noise(u * freq, v * freq, 7 + octave)
        amp *= 0.5
        freq *= 2.0
    ridge = math.exp(-((u - 0.30) ** 2 + (v - 0.25) ** 2) / 0.05)
    return min(1.0, max(0.0, 0.15 + 0.7 * h * (0.35 + ridge) + 0.25 * ridge - 0.15 * u))


def hill(u, v):
    """Height 0..1 of the icon's single hill."""
    d = (u - 0.45) ** 2 + (v - 0.40) ** 2
    return 0.12 + 0.88 * math.exp(-d / 0.09) + 0.06 * value_noise(u * 5, v * 5, 3)


def ramp(h):
    """Ground colour for a height 0..1: water, sand, grass, rock, snow."""
    stops = [(0.00, (40, 90, 160)), (0.20, (60, 120, 185)), (0.21, (200, 185, 130)),
             (0.27, (95, 150, 60)), (0.50, (60, 115, 45)), (0.66, (120, 105, 80)),
             (0.80, (150, 140, 130)), (0.86, (240, 240, 245)), (1.00, (255, 255, 255))]
    for (h0, c0), (h1, c1) in zip(stops, stops[1:]):
        if h <= h1:
            t = 0.0 if h1 == h0 else (h - h0) / (h1 - h0)
            return tuple(c0[i] + (c1[i] - c0[i]) * t for i in range(3))
    return stops[-1][1]


# ---------------------------------------------------------------- drawing ---

class Canvas:
    """RGBA samples with painter's-order filling; shrunk by box filtering."""

    def __init__(self, width, height, scale, background=None):
        self.w, self.h, self.s = width * scale, height * scale, scale
        self.out_w, self.out_h = width, height
        self.px = [background(y / self.h) if background else (0, 0, 0, 0)
                   for y in range(self.h) for _ in range(self.w)]

    def triangle(self, a, b, c, colour):
        pts = [(p[0] * self.s, p[1] * self.s) for p in (a, b, c)]
        x0 = max(0, int(math.floor(min(p[0] for p in pts))))
        x1 = min(self.w - 1, int(math.ceil(max(p[0] for p in pts))))
        y0 = max(0, int(math.floor(min(p[1] for p in pts))))
        y1 = min(self.h - 1, int(math.ceil(max(p[1] for p in pts))))
        (ax, ay), (bx, by), (cx, cy) = pts
        area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax)
        if abs(area) < 1e-9:
            return
        rgba = (colour[0], colour[1], colour[2], 255)
        for y in range(y0, y1 + 1):
            py = y + 0.5
            row = y * self.w
            for x in range(x0, x1 + 1):
                px = x + 0.5
                w0 = (bx - px) * (cy - py) - (by - py) * (cx - px)
                w1 = (cx - px) * (ay - py) - (cy - py) * (ax - px)
                w2 = (ax - px) * (by - py) - (ay - py) * (bx - px)
                if (w0 >= 0 and w1 >= 0 and w2 >= 0) or (w0 <= 0 and w1 <= 0 and w2 <= 0):
                    self.px[row + x] = rgba

    def quad(self, a, b, c, d, colour):
        self.triangle(a, b, c, colour)
        self.triangle(a, c, d, colour)

    def shrink(self):
        out = []
        n = self.s * self.s
        for oy in range(self.out_h):
            for ox in range(self.out_w):
                r = g = b = a = 0.0
                for sy in range(self.s):
                    row = (oy * self.s + sy) * self.w + ox * self.s
                    for sx in range(self.s):
                        pr, pg, pb, pa = self.px[row + sx]
                        r += pr * pa
                        g += pg * pa
                        b += pb * pa
                        a += pa
                if a == 0:
                    out.append((0, 0, 0, 0))
                else:
                    out.append((round(r / a), round(g / a), round(b / a), round(a / n)))
        return out


def shade(colour, normal, light):
    lx, ly, lz = light
    nx, ny, nz = normal
    ln = math.sqrt(lx * lx + ly * ly + lz * lz)
    nn = math.sqrt(nx * nx + ny * ny + nz * nz) or 1.0
    lambert = max(0.0, (nx * lx + ny * ly + nz * lz) / (ln * nn))
    f = 0.38 + 0.72 * lambert
    return tuple(min(255, max(0, round(ch * f))) for ch in colour)


def draw_terrain(canvas, cells, height_of, project, relief, water=None, wall=(120, 90, 60)):
    """Cells x cells of X-style split prisms, heights from height_of(u, v)."""
    n = cells
    heights = [[height_of(i / n, j / n) for i in range(n + 1)] for j in range(n + 1)]
    light = (0.7, -0.4, 1.3)

    def point(i, j, z=None):
        h = heights[j][i] if z is None else z
        if water is not None and z is None:
            h = max(h, water)
        return (i / n, j / n, h * relief)

    faces = []  # (depth, points, colour)
    for j in range(n):
        for i in range(n):
            c00, c10 = point(i, j), point(i + 1, j)
            c01, c11 = point(i, j + 1), point(i + 1, j + 1)
            # The checkerboard of the X style: cells where i + j is even are cut
            # from lower right to upper left, the others the other way.
            if (i + j) % 2 == 0:
                tris = [(c10, c00, c01), (c01, c11, c10)]
            else:
                tris = [(c01, c11, c00), (c10, c00, c11)]
            for tri in tris:
                (x0, y0, z0), (x1, y1, z1), (x2, y2, z2) = tri
                ux, uy, uz = x1 - x0, y1 - y0, z1 - z0
                vx, vy, vz = x2 - x0, y2 - y0, z2 - z0
                normal = (uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx)
                if normal[2] < 0:
                    normal = tuple(-c for c in normal)
                mean = (z0 + z1 + z2) / (3 * relief)
                base = ramp(mean)
                if water is not None and mean <= water + 1e-6:
                    normal = (0.0, 0.0, 1.0)
                depth = (x0 + x1 + x2 + y0 + y1 + y2) / 3
                faces.append((depth, tri, shade(base, normal, light)))
    faces.sort(key=lambda f: f[0])
    for _, tri, colour in faces:
        canvas.triangle(*(project(p) for p in tri), colour)

    # The near walls of the outermost prisms: along i = n (facing +x) and j = n (+y).
    for k in range(n):
        for (p, q, normal) in (((n, k), (n, k + 1), (1.0, 0.0, 0.0)),
                               ((k, n), (k + 1, n), (0.0, 1.0, 0.0))):
            top0, top1 = point(*p), point(*q)
            bot0 = (top0[0], top0[1], 0.0)
            bot1 = (top1[0], top1[1], 0.0)
            colour = shade(wall, (normal[0], normal[1], 0.25), light)
            canvas.quad(project(top0), project(top1), project(bot1), project(bot0), colour)


def axonometric(width, height, margin, relief, lift=0.0):
    """Projection of the unit square (and heights up to relief) into the picture."""
    cos30, sin30 = math.cos(math.radians(30)), math.sin(math.radians(30))

    def raw(p):
        x, y, z = p
        return ((x - y) * cos30, (x + y) * sin30 - z)

    corners = [raw((x, y, z)) for x in (0, 1) for y in (0, 1) for z in (0, relief)]
    xs, ys = [c[0] for c in corners], [c[1] for c in corners]
    sx = (width - 2 * margin) / (max(xs) - min(xs))
    sy = (height - 2 * margin) / (max(ys) - min(ys))
    s = min(sx, sy)
    ox = width / 2 - (max(xs) + min(xs)) / 2 * s
    oy = height / 2 - (max(ys) + min(ys)) / 2 * s + lift * height

    def project(p):
        u, v = raw(p)
        return (ox + u * s, oy + v * s)

    return project


# ---------------------------------------------------------------- writing ---

def write_bmp24(path, width, height, pixels):
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for y in range(height - 1, -1, -1):  # bottom row first
        row = bytearray()
        for x in range(width):
            r, g, b = pixels[y * width + x][:3]
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        body += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def write_png(path, width, height, pixels):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixels[y * width + x])

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def about_picture():
    w, h = 64, 41

    def sky(t):
        top, bottom = (96, 150, 215), (205, 225, 240)
        return tuple(round(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)

    canvas = Canvas(w, h, 4, sky)
    relief = 0.42
    project = axonometric(w, h, -3.5, relief, lift=0.06)
    draw_terrain(canvas, 22, landscape, project, relief, water=0.20)
    return w, h, canvas.shrink()


def icon():
    size = 256
    canvas = Canvas(size, size, 3)
    relief = 0.55
    project = axonometric(size, size, 10, relief)
    draw_terrain(canvas, 7, hill, project, relief)
    return size, size, canvas.shrink()


# ---------------------------------------------------------- help diagrams ---

SVG_BRUSH1, SVG_BRUSH2 = "#8cc36a", "#5e9a48"


def svg_style(kind_of, cols=4, rows=3, cell=44, pad=14):
    """Cells seen from above, bottom row of the picture at the bottom. kind_of(i, j)
    gives "\\" or "/" for cell (i, j), i from the left, j from the bottom."""
    w, h = cols * cell + 2 * pad, rows * cell + 2 * pad + 12
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
           f'viewBox="0 0 {w} {h}" font-family="sans-serif" font-size="10">',
           f'<rect width="{w}" height="{h}" fill="#ffffff"/>']
    for j in range(rows):
        for i in range(cols):
            x0, x1 = pad + i * cell, pad + (i + 1) * cell
            y0, y1 = pad + (rows - j) * cell, pad + (rows - j - 1) * cell  # y0: lower edge
            c00, c10, c01, c11 = (x0, y0), (x1, y0), (x0, y1), (x1, y1)
            if kind_of(i, j) == "\\":
                tris = [(c10, c00, c01), (c01, c11, c10)]
            else:
                tris = [(c01, c11, c00), (c10, c00, c11)]
            for tri, fill in zip(tris, (SVG_BRUSH1, SVG_BRUSH2)):
                pts = " ".join(f"{x},{y}" for x, y in tri)
                out.append(f'<polygon points="{pts}" fill="{fill}" stroke="#2d4a22" '
                           f'stroke-width="1.5" stroke-linejoin="round"/>')
    out.append(f'<text x="{pad}" y="{h - 6}" fill="#555">cell (0, 0)</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def svg_grid(width=9, height=7, g=4, px=22, pad=16):
    """The pixels of a small image, the samples every g pixels and the cells between."""
    w, h = width * px + 2 * pad, height * px + 2 * pad + 16
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
           f'viewBox="0 0 {w} {h}" font-family="sans-serif" font-size="10">',
           f'<rect width="{w}" height="{h}" fill="#ffffff"/>']
    for r in range(height):
        for c in range(width):
            x, y = pad + c * px, pad + (height - 1 - r) * px
            sampled = c % g == 0 and r % g == 0
            fill = "#f2c14e" if sampled else "#e8e8e8"
            out.append(f'<rect x="{x}" y="{y}" width="{px}" height="{px}" fill="{fill}" '
                       f'stroke="#bbbbbb"/>')
    cols = [c for c in range(0, width, g)]
    rows = [r for r in range(0, height, g)]
    centre = lambda c, r: (pad + c * px + px / 2, pad + (height - 1 - r) * px + px / 2)
    for r0, r1 in zip(rows, rows[1:]):
        for c0, c1 in zip(cols, cols[1:]):
            (xa, ya), (xb, yb) = centre(c0, r0), centre(c1, r1)
            out.append(f'<rect x="{xa}" y="{yb}" width="{xb - xa}" height="{ya - yb}" '
                       f'fill="{SVG_BRUSH1}" fill-opacity="0.55" stroke="#2d4a22" stroke-width="2"/>')
    for c in cols:
        for r in rows:
            x, y = centre(c, r)
            out.append(f'<circle cx="{x}" cy="{y}" r="4" fill="#b5471b"/>')
    out.append(f'<text x="{pad}" y="{h - 6}" fill="#555">{width} x {height} pixels, '
               f'grid size {g}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def write_ico(path, png_path):
    """An icon file holding one 256 x 256 PNG, as Windows has read them since
    Vista: the icon directory, its one entry (0 stands for 256), the PNG."""
    with open(png_path, "rb") as f:
        png = f.read()
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(png), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + png)


def write_text(path, text):
    with open(path, "w", newline="\n") as f:
        f.write(text)


def main():
    res = os.path.join(ROOT, "resources")
    w, h, px = about_picture()
    write_bmp24(os.path.join(res, "about.bmp"), w, h, px)
    w, h, px = icon()
    write_png(os.path.join(res, "icon.png"), w, h, px)
    write_ico(os.path.join(res, "icon.ico"), os.path.join(res, "icon.png"))

    help_dir = os.path.join(ROOT, "help")
    write_text(os.path.join(help_dir, "style-backslash.svg"), svg_style(lambda i, j: "\\"))
    write_text(os.path.join(help_dir, "style-slash.svg"), svg_style(lambda i, j: "/"))
    write_text(os.path.join(help_dir, "style-x.svg"),
               svg_style(lambda i, j: "\\" if (i + j) % 2 == 0 else "/"))
    write_text(os.path.join(help_dir, "grid.svg"), svg_grid())


if __name__ == "__main__":
    main()
