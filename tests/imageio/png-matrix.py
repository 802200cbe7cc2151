#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
"""Writes a PNG for every kind the format allows, and what pypng decodes from each.

Usage: png-matrix.py OUTDIR

For every colour type, every bit depth allowed for it, palettes with and without tRNS, colour
keys for grey and RGB, interlaced or not, and two sizes (one so narrow that some Adam7 passes are
empty), it writes OUTDIR/NAME.png and OUTDIR/NAME.rgba: pypng's reading of the file as straight
RGBA, four 16-bit big-endian samples a pixel, each scaled exactly from the file's bit depth
(v * 65535 / (2^depth - 1)). It prints one line a file: NAME WIDTH HEIGHT ALPHA, where ALPHA is 1
when the file can hold transparency (an alpha channel or a tRNS chunk).

The pixels are seeded noise with the cases a decoder gets wrong: for colour keys, pixels equal to
the key and pixels one step off it in a single sample (at 16 bits, the same high byte as the key);
for alpha, 0 and the maximum among the other values.
"""

import random
import struct
import sys

import png

SIZES = [(13, 11), (1, 5)]


def pixel_rows(width, height, depth, channels, key, rng):
    """Rows of `channels` samples a pixel; `key` is the colour key's samples (one for grey, three
    for RGB) or None. Alpha, the last of 2 or 4 channels, is often 0 or the maximum."""
    top = (1 << depth) - 1
    rows = []
    for _ in range(height):
        row = []
        for _ in range(width):
            pick = rng.random()
            if key is not None and pick < 0.3:
                pixel = list(key)
            elif key is not None and pick < 0.5:
                pixel = list(key)
                pixel[rng.randrange(len(key))] ^= 1 if depth < 16 else rng.choice([1, 0x80])
            else:
                pixel = [rng.randint(0, top) for _ in range(channels)]
            if channels in (2, 4) and pick > 0.8:
                pixel[-1] = rng.choice([0, top])
            row.extend(pixel)
        rows.append(row)
    return rows


def palette_case(width, height, depth, with_trns, rng):
    entries = min(1 << depth, 200)
    palette = [(rng.randint(0, 255), rng.randint(0, 255), rng.randint(0, 255))
               for _ in range(entries)]
    if with_trns:
        # tRNS covers the first entries only; the rest stay opaque.
        transparent = max(1, entries // 2)
        alphas = [0, 255] + [rng.randint(0, 255) for _ in range(transparent - 2)]
        palette = [p + (alphas[i],) if i < transparent else p for i, p in enumerate(palette)]
    rows = [[rng.randrange(entries) for _ in range(width)] for _ in range(height)]
    return png.Writer(width, height, palette=palette, bitdepth=depth), rows


def cases():
    """(name, bit depth, kind, whether it has tRNS) for every kind, before sizes and interlacing."""
    for depth in (1, 2, 4, 8, 16):
        for keyed in (False, True):
            yield f"grey{depth}{'-key' if keyed else ''}", depth, "grey", keyed
    for depth in (8, 16):
        for keyed in (False, True):
            yield f"rgb{depth}{'-key' if keyed else ''}", depth, "rgb", keyed
        yield f"greyalpha{depth}", depth, "greyalpha", False
        yield f"rgba{depth}", depth, "rgba", False
    for depth in (1, 2, 4, 8):
        for with_trns in (False, True):
            yield f"palette{depth}{'-trns' if with_trns else ''}", depth, "palette", with_trns


def write_case(directory, name, depth, kind, flag, width, height, interlace, rng):
    top = (1 << depth) - 1
    if kind == "palette":
        writer, rows = palette_case(width, height, depth, flag, rng)
    else:
        channels = {"grey": 1, "rgb": 3, "greyalpha": 2, "rgba": 4}[kind]
        key = tuple(rng.randint(0, top) for _ in range(channels)) if flag else None
        rows = pixel_rows(width, height, depth, channels, key, rng)
        writer = png.Writer(width, height, greyscale=kind in ("grey", "greyalpha"),
                            alpha=kind in ("greyalpha", "rgba"), bitdepth=depth,
                            transparent=key[0] if key and channels == 1 else key)
    writer.interlace = interlace
    path = f"{directory}/{name}.png"
    with open(path, "wb") as out:
        writer.write(out, rows)

    # pypng's own reading of what it wrote, as straight RGBA.
    w, h, pixels, info = png.Reader(filename=path).asRGBA()
    scale_top = (1 << info["bitdepth"]) - 1
    samples = [v * 65535 // scale_top for row in pixels for v in row]
    with open(f"{directory}/{name}.rgba", "wb") as out:
        out.write(struct.pack(f">{len(samples)}H", *samples))
    alpha = kind in ("greyalpha", "rgba") or flag
    print(name, w, h, int(alpha))


def main():
    directory = sys.argv[1]
    for name, depth, kind, flag in cases():
        for width, height in SIZES:
            for interlace in (False, True):
                rng = random.Random(f"{name} {width} {height} {interlace}")
                full = f"{name}-{width}x{height}{'-adam7' if interlace else ''}"
                write_case(directory, full, depth, kind, flag, width, height, interlace, rng)


if __name__ == "__main__":
    main()
