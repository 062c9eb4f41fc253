"""Writes the console bench's PCX pictures into a folder.

    /usr/bin/python3 bench/make_pictures.py FOLDER

photo24    24-bit 4000 x 3000, gradients with noise as scans give: few runs in
           the noisy plane
drawing24  24-bit 4000 x 3000, flat shapes and lines: long runs
photo8     8-bit 4000 x 3000, the photo reduced to 256 dithered colours
ega4       1 bit x 4 planes 4000 x 3000, 16-colour shapes with a dithered band
drawing8   8-bit 640 x 480, 256 colours of smooth gradients

Pillow writes all but the 4-plane picture, which it cannot; that one is
written here (RLE, runs within a plane line, as the usual writers do).
"""
import random
import re
import struct
import sys

from PIL import Image, ImageDraw

W, H = 4000, 3000


def photo24():
    r = Image.linear_gradient("L").resize((W, H))
    g = Image.effect_noise((W, H), 48)
    b = Image.radial_gradient("L").resize((W, H))
    return Image.merge("RGB", (r, g, b))


def drawing24():
    rng = random.Random(14)
    im = Image.new("RGB", (W, H), (250, 248, 240))
    d = ImageDraw.Draw(im)
    for _ in range(160):
        colour = tuple(rng.randrange(256) for _ in range(3))
        x0, y0 = rng.randrange(W), rng.randrange(H)
        x1, y1 = x0 + rng.randrange(80, 1200), y0 + rng.randrange(80, 900)
        shape = rng.randrange(3)
        if shape == 0:
            d.rectangle((x0, y0, x1, y1), fill=colour, outline=(0, 0, 0), width=4)
        elif shape == 1:
            d.ellipse((x0, y0, x1, y1), fill=colour, outline=(20, 20, 20), width=3)
        else:
            d.line((x0, y0, x1, y1), fill=colour, width=rng.randrange(2, 30))
    return im


def ega4():
    rng = random.Random(4)
    im = Image.new("P", (W, H), 1)
    d = ImageDraw.Draw(im)
    for _ in range(220):
        x0, y0 = rng.randrange(W), rng.randrange(H)
        x1, y1 = x0 + rng.randrange(40, 900), y0 + rng.randrange(40, 700)
        if rng.randrange(2):
            d.rectangle((x0, y0, x1, y1), fill=rng.randrange(16), outline=0, width=2)
        else:
            d.ellipse((x0, y0, x1, y1), fill=rng.randrange(16), outline=15, width=2)
    # A dithered band, as 16-colour renderings of photos have.
    band = Image.linear_gradient("L").resize((W, H // 5)).convert("RGB")
    palette = Image.new("P", (1, 1))
    palette.putpalette(EGA_PALETTE * 16)
    im.paste(band.quantize(palette=palette, dither=Image.Dither.FLOYDSTEINBERG), (0, 2 * H // 5))
    return im


EGA_PALETTE = [
    0x00, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0x00, 0xAA, 0xAA,
    0xAA, 0x00, 0x00, 0xAA, 0x00, 0xAA, 0xAA, 0x55, 0x00, 0xAA, 0xAA, 0xAA,
    0x55, 0x55, 0x55, 0x55, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0x55, 0xFF, 0xFF,
    0xFF, 0x55, 0x55, 0xFF, 0x55, 0xFF, 0xFF, 0xFF, 0x55, 0xFF, 0xFF, 0xFF,
]

RUNS = re.compile(rb"(.)\1{0,62}", re.S)


def rle_line(line, out):
    for m in RUNS.finditer(line):
        n = m.end() - m.start()
        v = line[m.start()]
        if n > 1 or v >= 0xC0:
            out.append(0xC0 | n)
        out.append(v)


def save_planar(im, path):
    """1 bit x 4 planes, RLE; plane p holds bit p of each palette index."""
    w, h = im.size
    indices = Image.frombytes("L", im.size, im.tobytes())
    planes = [indices.point(lambda v, p=p: 255 if (v >> p) & 1 else 0)
              .convert("1", dither=Image.Dither.NONE).tobytes() for p in range(4)]
    stride = (w + 7) // 8
    header = bytearray(128)
    struct.pack_into("<BBBBHHHHHH", header, 0, 0x0A, 5, 1, 1, 0, 0, w - 1, h - 1, 96, 96)
    header[16:64] = bytes(EGA_PALETTE)
    struct.pack_into("<BBHH", header, 64, 0, 4, stride, 1)
    data = bytearray(header)
    for y in range(h):
        for plane in planes:
            rle_line(plane[y * stride:(y + 1) * stride], data)
    with open(path, "wb") as f:
        f.write(data)


def main():
    folder = sys.argv[1]
    photo = photo24()
    photo.save(folder + "/photo24.pcx")
    drawing24().save(folder + "/drawing24.pcx")
    photo.quantize(256).save(folder + "/photo8.pcx")
    save_planar(ega4(), folder + "/ega4.pcx")
    small = Image.merge("RGB", (Image.linear_gradient("L").resize((640, 480)),
                                Image.radial_gradient("L").resize((640, 480)),
                                Image.linear_gradient("L").rotate(90).resize((640, 480))))
    small.quantize(256).save(folder + "/drawing8.pcx")


if __name__ == "__main__":
    main()
