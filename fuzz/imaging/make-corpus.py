#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: one tiny BMP of every variant the decoder accepts,
and one whose pixels run past the file reader's first piece.

Usage: fuzz/imaging/make-corpus.py   (writes fuzz/imaging/corpus/*.bmp)
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def padded(row):
    return row + b"\0" * (-len(row) % 4)


def bitmap(width, height, bit_count, pixels, compression=0, colours_used=0, palette=(),
           masks=(), header_bytes=40):
    """Both headers in little-endian order, then masks, palette and pixels as given."""
    if header_bytes == 12:
        header = struct.pack("<IHHHH", 12, width, height, 1, bit_count)
        table = b"".join(struct.pack("<I", entry)[:3] for entry in palette)
    else:
        header = struct.pack("<IiiHHIIiiII", header_bytes, width, height, 1, bit_count, compression,
                             len(pixels), 2835, 2835, colours_used, 0)
        mask_bytes = b"".join(struct.pack("<I", mask) for mask in masks)
        if header_bytes > 40:
            header = (header + mask_bytes).ljust(header_bytes, b"\0")
        else:
            header += mask_bytes
        table = b"".join(struct.pack("<I", entry) for entry in palette)
    offset = 14 + len(header) + len(table)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + table + pixels


def indices(width, height, bit_count, colours=None):
    """Rows of palette indices below colours, packed at bit_count bits, bottom row first."""
    colours = colours or 1 << bit_count
    rows = b""
    for y in range(height):
        bits = "".join(format((x + y) % colours, "0%db" % bit_count) for x in range(width))
        bits += "0" * (-len(bits) % 8)
        rows += padded(bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8)))
    return rows


def texels(width, height, bytes_per_texel):
    rows = b""
    for y in range(height):
        rows += padded(bytes((37 * x + 91 * y + 13 * c) % 256 for x in range(width)
                             for c in range(bytes_per_texel)))
    return rows


PALETTE = [0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF,
           0x800000, 0x008000, 0x000080, 0x808000, 0x008080, 0x800080, 0x808080, 0xC0C0C0]

# RLE8: runs, a literal, a move, ends of row and the end of the bitmap.
RLE8 = bytes([3, 1, 2, 2, 0, 0, 0, 3, 4, 5, 6, 0, 0, 2, 1, 1, 1, 7, 0, 0, 0, 1])
# RLE4: an alternating run, a literal of three nibbles, ends of row and of the bitmap.
RLE4 = bytes([5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 2, 0x66, 0, 0, 4, 0x70, 0, 1])

SEEDS = {
    "palette-1bit.bmp": bitmap(5, 3, 1, indices(5, 3, 1), palette=PALETTE[:2]),
    "palette-2bit.bmp": bitmap(5, 3, 2, indices(5, 3, 2), palette=PALETTE[:4]),
    "palette-4bit.bmp": bitmap(5, 3, 4, indices(5, 3, 4), palette=PALETTE),
    "palette-8bit-few-colours.bmp": bitmap(5, 3, 8, indices(5, 3, 8, 8), colours_used=8, palette=PALETTE[:8]),
    "palette-8bit-top-down.bmp": bitmap(5, -3, 8, indices(5, 3, 8, 16), colours_used=16, palette=PALETTE),
    "rle8.bmp": bitmap(5, 3, 8, RLE8, compression=1, colours_used=8, palette=PALETTE[:8]),
    "rle4.bmp": bitmap(5, 3, 4, RLE4, compression=2, palette=PALETTE),
    "rgb555.bmp": bitmap(5, 3, 16, texels(5, 3, 2)),
    "rgb565-bit-fields.bmp": bitmap(5, 3, 16, texels(5, 3, 2), compression=3, masks=(0xF800, 0x07E0, 0x001F)),
    "argb1555-v3-header.bmp": bitmap(5, 3, 16, texels(5, 3, 2), compression=3,
                                     masks=(0x7C00, 0x03E0, 0x001F, 0x8000), header_bytes=56),
    "rgb888.bmp": bitmap(5, 3, 24, texels(5, 3, 3)),
    "rgb888-top-down.bmp": bitmap(5, -3, 24, texels(5, 3, 3)),
    "xrgb8888.bmp": bitmap(5, 3, 32, texels(5, 3, 4)),
    "argb8888-v3-header.bmp": bitmap(5, 3, 32, texels(5, 3, 4), compression=3,
                                     masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000), header_bytes=56),
    "xbgr8888-bit-fields.bmp": bitmap(5, 3, 32, texels(5, 3, 4), compression=3, masks=(0xFF, 0xFF00, 0xFF0000)),
    "rgb888-v4-header.bmp": bitmap(5, 3, 24, texels(5, 3, 3), header_bytes=108),
    "argb8888-v5-header.bmp": bitmap(5, 3, 32, texels(5, 3, 4), compression=3,
                                     masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000), header_bytes=124),
    "os2-v2-header.bmp": bitmap(5, 3, 24, texels(5, 3, 3), header_bytes=64),
    "core-header-8bit.bmp": bitmap(5, 3, 8, indices(5, 3, 8), palette=PALETTE * 16, header_bytes=12),
    "core-header-24bit.bmp": bitmap(5, 3, 24, texels(5, 3, 3), header_bytes=12),
    # The file reader takes 64 KiB at a time: rows that run on into the second piece.
    "rgb888-past-first-piece.bmp": bitmap(152, 150, 24, texels(152, 150, 3)),
}

if sys.argv[1:] == ["--help"]:
    print(__doc__.strip())
    sys.exit(0)
if sys.argv[1:]:
    sys.exit("make-corpus.py: takes no arguments (--help says what it does)")
os.makedirs(CORPUS, exist_ok=True)
for name, contents in SEEDS.items():
    with open(os.path.join(CORPUS, name), "wb") as seed:
        seed.write(contents)
