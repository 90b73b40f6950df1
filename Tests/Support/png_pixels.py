"""Pixels of the program's snapshots for the picture tests: read_png reads an 8-bit RGB or RGBA PNG
with the standard library only; draw_list_texts reads the text lines of a --draw-list file."""
import re
import struct
import sys
import zlib


def read_png(path, last_row=None):
    """(width, height, step, rows): rows[y] holds step bytes a pixel, red first. With last_row only
    the rows up to it are decoded (each row's filter reads the row above, so a top band is cheap)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path} is no PNG")
    at, chunks, header = 8, b"", None
    while at + 8 <= len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            chunks += body
    if header is None:
        sys.exit(f"{path} has no header")
    width, height, depth, colour = header
    if depth != 8 or colour not in (2, 6):
        sys.exit(f"{path}: only 8-bit RGB or RGBA pictures are read")
    step = 4 if colour == 6 else 3
    stride = width * step
    raw = zlib.decompress(chunks)
    if len(raw) < height * (stride + 1):
        sys.exit(f"{path} is cut short")
    rows, previous, at = [], bytearray(stride), 0
    decoded = height if last_row is None else min(height, last_row + 1)
    for _ in range(decoded):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, step, rows


def draw_list_texts(path):
    """The texts of a draw list in paint order: (x, y, slot, colour AARRGGBB, text) each."""
    texts = []
    for line in open(path, encoding="utf-8"):
        match = re.match(r"^text \S+ \S+ (\S+) (\S+) (\S+) ([0-9A-F]{8}) (.*)$", line.rstrip("\n"))
        if match:
            slot = int(match.group(3)) if match.group(3) != "-" else -1
            texts.append((float(match.group(1)), float(match.group(2)), slot, match.group(4), match.group(5)))
    return texts
