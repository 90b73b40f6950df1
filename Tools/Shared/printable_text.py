"""The game's quoting of a user's text, for the project's Python tools: a name read from a file (or a
path, an argument) made fit to stand inside a one-line message, in the very form the game's
messages show it. Line breaks and tabs become \\n, \\r and \\t; other control bytes, bytes that are
not UTF-8 and the characters that break or reorder a line become \\xHH or \\uHHHH; text past
MAX_BYTES is cut at a whole character and marked with its full length in bytes.

A text is taken as its UTF-8 bytes: a str read with "surrogateescape" (file names, arguments)
shows the bytes it stands for, a lone surrogate the bytes Python would write for it."""

MAX_BYTES = 200
# A whole message, its quoted names with it, is cut where the game cuts its reports.
MAX_LINE_BYTES = 1024


def _utf8_bytes(text):
    if isinstance(text, (bytes, bytearray)):
        return bytes(text)
    text = str(text)
    try:
        return text.encode("utf-8")
    except UnicodeEncodeError:
        out = bytearray()
        for char in text:
            code = ord(char)
            if 0xDC80 <= code <= 0xDCFF:
                out.append(code - 0xDC00)
            else:
                out += char.encode("utf-8", "surrogatepass")
        return bytes(out)


def _decode_one(data, at):
    """The length and code point of the well-formed UTF-8 sequence at AT; (0, 0) for none."""
    lead = data[at]
    if 0xC2 <= lead <= 0xDF:
        length, lowest, code = 2, 0x80, lead & 0x1F
    elif 0xE0 <= lead <= 0xEF:
        length, lowest, code = 3, 0x800, lead & 0x0F
    elif 0xF0 <= lead <= 0xF4:
        length, lowest, code = 4, 0x10000, lead & 0x07
    else:
        return 0, 0
    if len(data) - at < length:
        return 0, 0
    for i in range(1, length):
        if data[at + i] & 0xC0 != 0x80:
            return 0, 0
        code = (code << 6) | (data[at + i] & 0x3F)
    if code < lowest or code > 0x10FFFF or 0xD800 <= code <= 0xDFFF:
        return 0, 0
    return length, code


def _hidden(code):
    """Characters a terminal takes as control, as a line's end, or as a switch of writing direction."""
    return (code < 0x20 or 0x7F <= code <= 0x9F or code in (0x2028, 0x2029, 0x200E, 0x200F) or
            0x202A <= code <= 0x202E or 0x2066 <= code <= 0x2069)


_NAMED = {0x0A: b"\\n", 0x0D: b"\\r", 0x09: b"\\t"}


def _show_one(data, at):
    byte = data[at]
    if byte < 0x80:
        if byte in _NAMED:
            return _NAMED[byte], 1
        if _hidden(byte):
            return b"\\x%02X" % byte, 1
        return data[at:at + 1], 1
    length, code = _decode_one(data, at)
    if length == 0:
        return b"\\x%02X" % byte, 1
    if _hidden(code):
        return b"\\u%04X" % code, length
    return data[at:at + length], length


def printable_text(text, max_bytes=MAX_BYTES):
    """TEXT (str or bytes) as the game's messages quote it: one line, escaped, at most MAX_BYTES
    bytes and the cut's mark."""
    data = _utf8_bytes(text)
    result = bytearray()
    at = 0
    while at < len(data):
        shown, used = _show_one(data, at)
        if len(result) + len(shown) > max_bytes:
            result += b"...(cut, %d bytes in all)" % len(data)
            break
        result += shown
        at += used
    return result.decode("utf-8")


def printable_path(path, max_bytes=MAX_BYTES):
    """PATH (str or bytes) quoted as printable_text quotes a text, but one past MAX_BYTES keeps its
    start and its end, the file's own name, and is cut in its middle with the mark of its length."""
    data = _utf8_bytes(path)
    shown = []
    at = 0
    while at < len(data):
        one, used = _show_one(data, at)
        shown.append(one)
        at += used
    if sum(len(one) for one in shown) <= max_bytes:
        return b"".join(shown).decode("utf-8")
    mark = b"...(cut, %d bytes in all)..." % len(data)
    room = max(0, max_bytes - len(mark))
    # The end gets the larger share: it holds the file's name.
    tail_from, tail = len(shown), 0
    while tail_from > 0 and tail + len(shown[tail_from - 1]) <= room - room // 3:
        tail_from -= 1
        tail += len(shown[tail_from])
    head = bytearray()
    for one in shown[:tail_from]:
        if len(head) + len(one) > room - tail:
            break
        head += one
    return (bytes(head) + mark + b"".join(shown[tail_from:])).decode("utf-8")
