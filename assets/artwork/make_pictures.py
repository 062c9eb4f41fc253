#!/usr/bin/python3
"""Draws every picture of the desktop mode.

    /usr/bin/python3 assets/artwork/make_pictures.py

writes assets/builtin/ (the pictures compiled into the program) and
assets/themes/<key>/ (theme.cfg and the PNGs the build packs into
gfx/<key>.zip). The output is committed, so the build never runs this.

Each picture is a list of shapes in a 100 x 100 box. A style renders the same
shapes its own way: "classic" (crisp outlines, the built-ins), "handdrawn"
(wobbly double pencil lines, watercolour fills, hatching) and "flat" (white
glyphs on bold colour tiles). Drawing happens at 8x and is box-filtered down,
on premultiplied alpha so edges keep no dark fringe.
"""
import math
import os
import random

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(HERE)
SS = 8  # supersampling factor
ICON_SIZES = (16, 24, 32, 48, 64)
BUTTON_SIZE = 96  # the Convert button is 100 x 100 on screen

# ---------------------------------------------------------------- geometry
# Angles in degrees, clockwise on screen (y grows downwards), 0 = east.


def arc(cx, cy, rx, ry, a0, a1, steps=None):
    if steps is None:
        steps = max(8, int(abs(a1 - a0) / 6))
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def circle(cx, cy, r):
    return arc(cx, cy, r, r, 0, 360)[:-1]


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def rrect(x0, y0, x1, y1, r):
    return (arc(x1 - r, y0 + r, r, r, -90, 0, 6) + arc(x1 - r, y1 - r, r, r, 0, 90, 6) +
            arc(x0 + r, y1 - r, r, r, 90, 180, 6) + arc(x0 + r, y0 + r, r, r, 180, 270, 6))


def star(cx, cy, r_out, r_in, points=5):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(-90 + i * 180 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def gear(cx, cy, r_out, r_in, teeth):
    pts = []
    step = 360 / teeth
    for i in range(teeth):
        a = i * step
        for da, r in ((-0.30, r_in), (-0.17, r_out), (0.17, r_out), (0.30, r_in)):
            t = math.radians(a + da * step)
            pts.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return pts


def arrow_right(x0, x1, y, shaft, head, head_len):
    """A horizontal arrow from x0 to the tip at x1 (x1 < x0 points left)."""
    d = 1 if x1 > x0 else -1
    xb = x1 - d * head_len
    return [(x0, y - shaft), (xb, y - shaft), (xb, y - head), (x1, y), (xb, y + head), (xb, y + shaft),
            (x0, y + shaft)]


def curved_arrow(cx, cy, r, thick, a0, a1, head):
    """An arc band from a0 to a1 ending in an arrowhead that points onwards."""
    outer = arc(cx, cy, r + thick / 2, r + thick / 2, a0, a1)
    inner = arc(cx, cy, r - thick / 2, r - thick / 2, a1, a0)
    d = 1 if a1 > a0 else -1
    tip_a = math.radians(a1 + d * 38)
    base = math.radians(a1)
    tip = (cx + r * math.cos(tip_a), cy + r * math.sin(tip_a))
    wing_out = (cx + (r + head) * math.cos(base), cy + (r + head) * math.sin(base))
    wing_in = (cx + (r - head) * math.cos(base), cy + (r - head) * math.sin(base))
    return outer + [wing_out, tip, wing_in] + inner


def folder_back(x0, y0, x1, y1):
    tab = x0 + (x1 - x0) * 0.38
    return [(x0, y0 + 6), (x0 + 4, y0), (tab - 2, y0), (tab + 6, y0 + 8), (x1, y0 + 8), (x1, y1), (x0, y1)]


def folder_front(x0, y0, x1, y1):
    return [(x0 + 8, y0 + 18), (x1 + 4, y0 + 18), (x1 - 4, y1), (x0, y1)]


# ---------------------------------------------------------------- shapes
# A shape: pts, closed, fill (palette role or None), outline (bool), line
# width for open paths (in box units), flat role ("main" white, "detail" cut
# in the tile colour, "shade" a darker tile colour, "accent" yellow, "skip"),
# the smallest size that shows it and whether hand-drawn fills are hatched.


def shape(pts, fill=None, outline=True, flat="main", min_size=0, hatch=True):
    return dict(pts=pts, closed=True, fill=fill, outline=outline, flat=flat, min_size=min_size, hatch=hatch)


def path(pts, width, colour="ink", flat="detail", min_size=0, closed=False):
    return dict(pts=pts, closed=closed, fill=None, line=width, colour=colour, flat=flat, min_size=min_size)


def icon_new():
    return [
        shape([(22, 6), (62, 6), (82, 26), (82, 94), (22, 94)], "paper"),
        shape([(62, 6), (62, 26), (82, 26)], "paper_shade", flat="detail"),
        path([(32, 44), (72, 44)], 6),
        path([(32, 60), (72, 60)], 6),
        path([(32, 76), (60, 76)], 6, min_size=24),
        shape(star(22, 20, 17, 7, 4), "yellow", flat="accent", min_size=32),
    ]


def icon_add():
    a, b = 38, 62
    return [shape([(a, 10), (b, 10), (b, a), (90, a), (90, b), (b, b), (b, 90), (a, 90), (a, b), (10, b),
                   (10, a), (a, a)], "green")]


def icon_outfolder():
    return [
        shape(folder_back(8, 16, 88, 86), "folder_dark"),
        shape(folder_front(6, 26, 92, 86), "folder"),
    ]


def icon_favfolder():
    return icon_outfolder() + [shape(star(68, 66, 30, 13), "yellow", flat="accent")]


def icon_outformat():
    return [
        shape(rect(8, 14, 82, 78), "sky"),
        shape([(8, 78), (8, 64), (30, 40), (48, 58), (58, 48), (82, 72), (82, 78)], "green", outline=False,
              flat="detail"),
        shape(circle(60, 30, 8), "yellow", outline=False, flat="detail"),
        shape(rect(8, 14, 82, 78), None, flat="skip"),
        shape(gear(74, 74, 22, 16, 8), "steel", flat="accent", min_size=24),
        shape(circle(74, 74, 7), "paper", flat="detail", min_size=24),
    ]


def icon_exit():
    return [
        shape(rect(20, 8, 62, 92), "door_frame", flat="main"),
        shape([(20, 8), (48, 16), (48, 98), (20, 92)], "wood", flat="shade"),
        shape(circle(42, 54, 4), "yellow", outline=False, flat="main", min_size=24),
        shape(arrow_right(54, 96, 50, 7, 18, 20), "red", flat="accent"),
    ]


def icon_convert():
    return [
        shape(arrow_right(8, 90, 30, 9, 22, 26), "blue"),
        shape(arrow_right(92, 10, 70, 9, 22, 26), "orange"),
    ]


def icon_customconverter():
    return [
        shape([(58, 66), (66, 58), (94, 86), (86, 94)], "handle"),
        shape(circle(40, 40, 32), "steel"),
        shape(circle(40, 40, 22), "glass", flat="detail"),
        path(arc(40, 40, 14, 14, 200, 260), 5, colour="white", flat="skip", min_size=32),
    ]


def icon_preferences():
    return [shape(gear(50, 50, 46, 34, 8), "steel"), shape(circle(50, 50, 14), "paper", flat="detail")]


def icon_help():
    return [
        shape(circle(50, 50, 44), "blue_light", flat="skip"),
        path(arc(50, 38, 15, 15, 190, 360) + arc(50, 38, 15, 15, 0, 80, 5)[1:] + [(50, 60)], 12, colour="mark",
             flat="main"),
        shape(circle(50, 76, 7), "mark", outline=False),
    ]


def icon_about():
    return [
        shape(circle(50, 50, 44), "blue_light", flat="skip"),
        shape(circle(50, 27, 8), "mark", outline=False),
        path([(50, 44), (50, 76)], 14, colour="mark", flat="main"),
    ]


def icon_email():
    return [
        shape(rect(6, 20, 94, 80), "paper"),
        path([(6, 20), (50, 56), (94, 20)], 6, flat="detail"),
        path([(6, 80), (38, 48)], 5, flat="detail", min_size=32),
        path([(94, 80), (62, 48)], 5, flat="detail", min_size=32),
    ]


def icon_web():
    return [
        shape(circle(50, 50, 44), "sky"),
        path(arc(50, 50, 18, 44, 0, 360), 5, flat="detail", closed=True),
        path([(50, 6), (50, 94)], 5, flat="detail"),
        path([(6, 50), (94, 50)], 5, flat="detail"),
        path(arc(50, -10, 60, 32, 55, 125), 4, flat="detail", min_size=24),
        path(arc(50, 110, 60, 32, 235, 305), 4, flat="detail", min_size=24),
    ]


def icon_updates():
    return [
        shape(curved_arrow(50, 50, 34, 14, 200, 330, 18), "green"),
        shape(curved_arrow(50, 50, 34, 14, 20, 150, 18), "green"),
    ]


def button_convert():
    return [
        shape(circle(50, 50, 47), "badge", flat="skip", hatch=False),
        shape(arrow_right(14, 88, 36, 8, 19, 22), "blue"),
        shape(arrow_right(86, 12, 64, 8, 19, 22), "orange"),
    ]


ICONS = {
    "New": icon_new, "Add": icon_add, "OutFolder": icon_outfolder, "OutFormat": icon_outformat,
    "FavFolder": icon_favfolder, "Exit": icon_exit, "Convert": icon_convert,
    "CustomConverter": icon_customconverter, "Preferences": icon_preferences, "Help": icon_help,
    "Email": icon_email, "Web": icon_web, "Updates": icon_updates, "About": icon_about,
}

# ---------------------------------------------------------------- styles

CLASSIC = dict(
    ink=(40, 44, 56), mark=(255, 255, 255), white=(255, 255, 255),
    paper=(252, 252, 250), paper_shade=(208, 214, 224), folder=(250, 196, 72), folder_dark=(214, 150, 40),
    green=(72, 176, 80), blue=(56, 126, 214), blue_light=(56, 126, 214), orange=(240, 140, 40),
    red=(214, 64, 56), yellow=(255, 210, 40), sky=(170, 214, 245), steel=(160, 170, 184), glass=(214, 236, 252),
    handle=(96, 70, 52), door_frame=(90, 72, 60), wood=(196, 132, 74), badge=(232, 240, 250),
)

HANDDRAWN = dict(
    ink=(43, 45, 66), mark=(43, 45, 66), white=(255, 255, 255),
    paper=(253, 250, 238), paper_shade=(232, 224, 200), folder=(246, 205, 120), folder_dark=(226, 172, 84),
    green=(140, 200, 120), blue=(130, 176, 226), blue_light=(200, 224, 246), orange=(246, 176, 110),
    red=(230, 120, 110), yellow=(255, 222, 110), sky=(196, 228, 246), steel=(196, 202, 212),
    glass=(226, 242, 252), handle=(150, 112, 86), door_frame=(170, 140, 118), wood=(214, 164, 112),
    badge=(250, 244, 226),
)

FLAT_TILES = {
    "New": (41, 128, 230), "Add": (39, 174, 96), "OutFolder": (243, 156, 18), "OutFormat": (142, 68, 173),
    "FavFolder": (231, 76, 94), "Exit": (192, 57, 43), "Convert": (22, 160, 133),
    "CustomConverter": (52, 73, 94), "Preferences": (99, 110, 114), "Help": (47, 128, 237),
    "Email": (230, 126, 34), "Web": (0, 151, 167), "Updates": (46, 204, 113), "About": (84, 109, 229),
}
FLAT_ACCENT = (255, 214, 64)


def darker(c, f=0.72):
    return tuple(int(v * f) for v in c)


class Canvas:
    def __init__(self, size):
        self.size = size
        self.scale = size * SS / 100.0
        self.image = Image.new("RGBA", (size * SS, size * SS), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.image)

    def px(self, pts, dx=0.0, dy=0.0):
        return [((x + dx) * self.scale, (y + dy) * self.scale) for x, y in pts]

    def poly(self, pts, colour):
        self.draw.polygon(pts, fill=colour)

    def line(self, pts, colour, width, closed=False):
        if closed:
            pts = pts + pts[:1]
        w = max(1, int(round(width)))
        self.draw.line(pts, fill=colour, width=w, joint="curve")
        r = width / 2
        for x, y in (pts[0], pts[-1]):  # round caps
            self.draw.ellipse((x - r, y - r, x + r, y + r), fill=colour)

    def finish(self):
        small = self.image.convert("RGBa").reduce(SS)
        return small.convert("RGBA")


def resample(pts, closed, spacing):
    """Points every `spacing` units along the path, for wobbling."""
    src = pts + pts[:1] if closed else pts
    out = [src[0]]
    for (x0, y0), (x1, y1) in zip(src, src[1:]):
        n = max(1, int(math.hypot(x1 - x0, y1 - y0) / spacing))
        out += [(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n) for i in range(1, n + 1)]
    return out[:-1] if closed else out


def wobble(pts, closed, amp, rng, spacing=3.0):
    """Shifts points by a smooth random wave: the hand's tremor."""
    pts = resample(pts, closed, spacing)
    f1, f2 = rng.uniform(0.08, 0.14), rng.uniform(0.25, 0.4)
    p1, p2 = rng.uniform(0, 6.3), rng.uniform(0, 6.3)
    out, t = [], 0.0
    for i, (x, y) in enumerate(pts):
        if i:
            t += math.hypot(x - pts[i - 1][0], y - pts[i - 1][1])
        n = amp * (0.7 * math.sin(t * f1 + p1) + 0.3 * math.sin(t * f2 + p2))
        m = amp * (0.7 * math.cos(t * f1 * 1.3 + p2) + 0.3 * math.sin(t * f2 * 0.7 + p1))
        out.append((x + n, y + m))
    return out


def overshoot(pts, amount):
    """Open strokes run a little past their ends, as pencil lines do."""
    if len(pts) < 2:
        return pts
    def ext(a, b):
        d = math.hypot(a[0] - b[0], a[1] - b[1]) or 1
        return (a[0] + (a[0] - b[0]) / d * amount, a[1] + (a[1] - b[1]) / d * amount)
    return [ext(pts[0], pts[1])] + pts[1:-1] + [ext(pts[-1], pts[-2])]


def hatch(canvas, pts, colour):
    """Diagonal hatching clipped to a shape."""
    w, h = canvas.image.size
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).polygon(pts, fill=255)
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    gap = canvas.scale * 9
    lw = max(1, int(canvas.scale * 1.1))
    x = -h
    while x < w:
        d.line([(x, h), (x + h, 0)], fill=colour + (110,), width=lw)
        x += gap
    alpha = Image.composite(layer.getchannel("A"), Image.new("L", (w, h), 0), mask)
    layer.putalpha(alpha)
    canvas.image.alpha_composite(layer)


def outline_width(style, size):
    if style == "classic":
        return max(1.0, size * 0.035) * SS
    return max(1.1, size * 0.042) * SS


def render_outlined(shapes, size, style, palette, seed):
    """Classic and hand-drawn: filled shapes with dark outlines."""
    c = Canvas(size)
    rng = random.Random(seed)
    sketch = style == "handdrawn"
    ow = outline_width(style, size)
    base_amp = 2.2 if sketch else 0.0  # box units, so the tremor grows with the picture
    for s in shapes:
        if size < s["min_size"]:
            continue
        pts = s["pts"]
        # Small shapes tremble less, or a gear's hole turns into a blot.
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        amp = base_amp * min(1.0, max(max(xs) - min(xs), max(ys) - min(ys)) / 50.0)
        if "line" in s:
            colour = palette[s["colour"]]
            width = max(s["line"] * c.scale, ow * 0.9)
            if sketch:
                p = overshoot(wobble(pts, s["closed"], amp * 0.45, rng), 1.0)
                c.line(c.px(p), colour, width * 0.9, s["closed"])
            else:
                c.line(c.px(pts), colour, width, s["closed"])
            continue
        if s["fill"]:
            fill = palette[s["fill"]]
            if sketch:
                # The wash is laid a touch off the line, as by a quick brush.
                off = 0.9 if size >= 32 else 0.0
                wash = c.px(wobble(pts, True, amp * 1.2, rng), off, off * 0.6)
                c.poly(wash, fill)
                if size >= 48 and s["hatch"]:
                    hatch(c, wash, darker(fill, 0.6))
            else:
                c.poly(c.px(pts), fill)
        if s["outline"]:
            if sketch:
                c.line(c.px(wobble(pts, True, amp, rng)), palette["ink"], ow, True)
                if size >= 32:
                    c.line(c.px(wobble(pts, True, amp * 1.3, rng)), palette["ink"] + (150,), ow * 0.55, True)
            else:
                c.line(c.px(pts), palette["ink"], ow, True)
    return c.finish()


def render_flat(shapes, size, tile, tile_shape=True):
    """Flat: the shapes in white on a colour tile, details cut in the tile colour."""
    c = Canvas(size)
    if tile_shape:
        c.poly(c.px(rrect(1, 1, 99, 99, 22)), tile)
    glyph = 0.66
    def place(pts):
        return c.px([(50 + (x - 50) * glyph, 50 + (y - 50) * glyph) for x, y in pts])
    colours = {"main": (255, 255, 255), "detail": tile, "shade": darker(tile, 0.7), "accent": FLAT_ACCENT}
    for s in shapes:
        if size < s["min_size"] or s["flat"] == "skip":
            continue
        colour = colours[s["flat"]]
        if "line" in s:
            c.line(place(s["pts"]), colour, max(s["line"] * c.scale * glyph * 1.1, 1.2 * SS), s["closed"])
        elif s["fill"] or s["outline"]:
            c.poly(place(s["pts"]), colour)
    return c.finish()


def render(name, shapes, size, style):
    seed = hash_name(name) * 131 + size
    if style == "flat":
        return render_flat(shapes, size, FLAT_TILES.get(name, FLAT_TILES["Convert"]))
    return render_outlined(shapes, size, style, CLASSIC if style == "classic" else HANDDRAWN, seed)


def hash_name(name):
    return sum(ord(ch) * (i + 1) for i, ch in enumerate(name))


# ---------------------------------------------------------------- outputs


def about_banner():
    w, h = 360, 40
    img = Image.new("RGBA", (w * SS, h * SS))
    d = ImageDraw.Draw(img)
    top, bottom = (24, 58, 110), (20, 120, 140)
    for x in range(w * SS):  # left-to-right blend
        t = x / (w * SS - 1)
        d.line([(x, 0), (x, h * SS)], fill=tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))
    # Faint diagonal strokes, like the nib marks of a vellum sheet.
    marks = Image.new("RGBA", img.size, (0, 0, 0, 0))
    m = ImageDraw.Draw(marks)
    for x in range(-h * SS, w * SS, 22 * SS):
        m.line([(x, h * SS), (x + h * SS, 0)], fill=(255, 255, 255, 14), width=6 * SS)
    img.alpha_composite(marks)
    banner = img.reduce(SS)
    # The picture card at the left, drawn as the classic OutFormat icon.
    card = render("OutFormat", icon_outformat(), 32, "classic")
    banner.alpha_composite(card, (6, 4))
    font = ImageFont.truetype("/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", 21)
    d = ImageDraw.Draw(banner)
    d.text((47, 21), "Vellumark PCX to BMP", font=font, fill=(0, 0, 0, 90), anchor="lm")
    d.text((46, 20), "Vellumark PCX to BMP", font=font, fill=(255, 255, 255), anchor="lm")
    return banner


def file_base(name):
    return name.lower()


def write_builtins():
    out = os.path.join(ASSETS, "builtin")
    os.makedirs(out, exist_ok=True)
    for name, make in ICONS.items():
        render(name, make(), 16, "classic").save(os.path.join(out, file_base(name) + ".png"), optimize=True)
    render("Convert", button_convert(), 64, "classic").save(os.path.join(out, "button_convert.png"), optimize=True)
    about_banner().save(os.path.join(out, "about_banner.png"), optimize=True)


THEMES = {
    "handdrawn": ("Hand-drawn", "handdrawn"),
    "flat": ("Flat colours", "flat"),
}


def write_theme(key, display, style):
    out = os.path.join(ASSETS, "themes", key)
    os.makedirs(out, exist_ok=True)
    for f in os.listdir(out):
        if f.endswith(".png"):
            os.remove(os.path.join(out, f))
    lines = ["[Theme]", "Name = " + display, "", "[Buttons]", "Convert = button_convert.png", "", "[Icons]"]
    for name, make in ICONS.items():
        base = file_base(name)
        lines.append("%s = %s" % (name, base))
        for size in ICON_SIZES:
            render(name, make(), size, style).save(os.path.join(out, "%s_%d.png" % (base, size)), optimize=True)
    if style == "flat":
        button = render_flat(button_convert(), BUTTON_SIZE, FLAT_TILES["Convert"])
    else:
        button = render("Convert", button_convert(), BUTTON_SIZE, style)
    button.save(os.path.join(out, "button_convert.png"), optimize=True)
    # theme.cfg is CR LF text, as the reader expects.
    with open(os.path.join(out, "theme.cfg"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


def main():
    write_builtins()
    for key, (display, style) in THEMES.items():
        write_theme(key, display, style)


if __name__ == "__main__":
    main()
