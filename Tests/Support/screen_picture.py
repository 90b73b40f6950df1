"""Imported by the program tests that read a snapshot next to its frame's draw list: the PNG's
pixels (standard library only), an uncompressed 32-bit DDS picture's alpha, and the draw list's
masks, quads and texts, and the `view` trace line a picture was drawn from."""
import re
import struct
import zlib

FRAME_SECONDS = 1.0 / 60.0   # a headless run's frame


def traced_view(fields):
    """A `--trace-units` line's `view` as (frame, its twelve figures), its fields split; None for another line."""
    if len(fields) == 14 and fields[0] == "view":
        return round(float(fields[1]) / FRAME_SECONDS), tuple(map(float, fields[2:]))
    return None


def picture_view(views, path):
    """A `NAME.FRAME.png` picture's frame and the view traced at it, or up to two frames off (the trace's
    time and the frame count round apart); None for the view where none was traced."""
    frame = int(path.rsplit(".", 2)[-2])
    return frame, next((views[f] for f in (frame, frame + 1, frame - 1, frame + 2, frame - 2) if f in views), None)


def read_png(path, last_row=None):
    """(width, height, step, rows): rows[y] holds step bytes a pixel, red first. With last_row only
    the rows up to it are decoded (each row's filter reads the row above, so a top band is cheap)."""
    return png_rows(open(path, "rb").read(), path, last_row)


def png_rows(data, path, last_row=None):
    """read_png's answer for the bytes DATA of the PNG file PATH; ValueError for what no 8-bit RGB
    or RGBA PNG holds."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: no PNG")
    at, chunks, header = 8, b"", None
    while at + 8 <= len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR" and len(body) >= 10:
            header = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            chunks += body
    if header is None:
        raise ValueError(f"{path}: no header")
    width, height, depth, colour = header
    if depth != 8 or colour not in (2, 6):
        raise ValueError(f"{path}: 8-bit RGB or RGBA only")
    step = 4 if colour == 6 else 3
    stride = width * step
    try:
        raw = zlib.decompress(chunks)
    except zlib.error as error:
        raise ValueError(f"{path}: {error}")
    if len(raw) < height * (stride + 1):
        raise ValueError(f"{path}: cut short")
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


class Picture:
    """An 8-bit RGB or RGBA PNG: pixel(x, y) is (r, g, b); width and height in pixels."""

    def __init__(self, path):
        self.width, self.height, self.step, self.rows = read_png(path)

    def pixel(self, x, y):
        at = x * self.step
        return tuple(self.rows[y][at:at + 3])


def changed(a, b, threshold=24):
    """The pixels (x, y) whose colour moved by more than rounding (the three channels' summed
    difference above threshold) between two pictures of the same size."""
    first, second = Picture(a), Picture(b)
    if (first.width, first.height) != (second.width, second.height):
        raise ValueError(f"{a} and {b} differ in size")
    found = []
    for y in range(first.height):
        for x in range(first.width):
            pa, pb = first.pixel(x, y), second.pixel(x, y)
            if sum(abs(pa[k] - pb[k]) for k in range(3)) > threshold:
                found.append((x, y))
    return found


def dds_alpha(path):
    """(width, height, alpha rows) of an uncompressed 32-bit DDS picture, rows top first."""
    data = open(path, "rb").read()
    if data[:4] != b"DDS ":
        raise ValueError(f"{path}: no DDS")
    height, width = struct.unpack("<II", data[12:20])
    bits = struct.unpack("<I", data[88:92])[0]
    if bits != 32:
        raise ValueError(f"{path}: 32-bit pixels only")
    body = data[128:128 + width * height * 4]
    return width, height, [[body[(y * width + x) * 4 + 3] for x in range(width)] for y in range(height)]


class DrawList:
    """A frame's draw list in paint order: masks and quads as dicts of their place and look, texts
    with their place, font slot, colour and text."""

    def __init__(self, path):
        self.items = []
        for number, line in enumerate(open(path, encoding="utf-8")):
            line = line.rstrip("\n")
            mask = re.match(r"^mask (\S+) (\S+) (\S+) (\S+) (\S+) (\S+) ([0-9A-F]{8}) (\S+)", line)
            quad = re.match(r"^quad (\S+) (\S+) (\S+) (\S+) (\S+) (\S+) \S+ \S+ \S+ \S+ ([0-9A-F]{8}) (\S+)", line)
            text = re.match(r"^text (\S+) (\S+) (\S+) (\S+) (\S+) ([0-9A-F]{8}) (.*)$", line)
            if mask or quad:
                found = mask or quad
                self.items.append({"kind": "mask" if mask else "quad", "paint": number,
                                   "x": float(found.group(3)), "y": float(found.group(4)),
                                   "w": float(found.group(5)), "h": float(found.group(6)),
                                   "argb": int(found.group(7), 16), "texture": found.group(8)})
            elif text:
                self.items.append({"kind": "text", "paint": number, "x": float(text.group(3)),
                                   "y": float(text.group(4)), "slot": text.group(5),
                                   "argb": int(text.group(6), 16), "text": text.group(7)})

    def masks(self, texture_end):
        return [i for i in self.items if i["kind"] == "mask" and i["texture"].endswith(texture_end)]

    def quads(self):
        return [i for i in self.items if i["kind"] == "quad"]

    def texts(self, slot=None):
        return [i for i in self.items if i["kind"] == "text" and (slot is None or i["slot"] == slot)]


def unbacked(drawn, fragments, line_height=20.0, least_advance=5.0):
    """The first of the texts holding these fragments that no dark band lies under, with why; None
    when each has one: a quad painted before it, black at least half opaque, that covers its place,
    a line's height and at least `least_advance` pixels a character to its right."""
    for fragment in fragments:
        lines = [t for t in drawn.texts() if fragment in t["text"]]
        if not lines:
            return f"no text holds '{fragment}'"
        for line in lines:
            right = line["x"] + least_advance * len(line["text"])
            if not any(q["paint"] < line["paint"] and q["argb"] & 0xFFFFFF == 0 and q["argb"] >> 24 >= 0x80 and
                       q["x"] <= line["x"] and q["y"] <= line["y"] and q["x"] + q["w"] >= right and
                       q["y"] + q["h"] >= line["y"] + line_height for q in drawn.quads()):
                return f"no dark band under '{line['text']}' at {line['x']:g}, {line['y']:g}"
    return None


def draw_list_texts(path):
    """The texts of a draw list in paint order: (x, y, slot, colour AARRGGBB, text) each."""
    texts = []
    for line in open(path, encoding="utf-8"):
        match = re.match(r"^text \S+ \S+ (\S+) (\S+) (\S+) ([0-9A-F]{8}) (.*)$", line.rstrip("\n"))
        if match:
            slot = int(match.group(3)) if match.group(3) != "-" else -1
            texts.append((float(match.group(1)), float(match.group(2)), slot, match.group(4), match.group(5)))
    return texts
