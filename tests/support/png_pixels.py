"""The pixels of a PNG picture as the capture tool and the browser write them (8-bit RGB
or RGBA, not interlaced), decoded with the standard library alone, so that pictures are
compared by what they show rather than by the bytes an encoder chose."""
import struct
import zlib


def decode(data):
    """(width, height, channels, rows) of the PNG in `data`; each row is bytes, 3 or 4 a
    pixel. Raises ValueError for anything else."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at = 8
    compressed = b""
    width = height = channels = None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour_type not in (2, 6) or interlace != 0:
                raise ValueError("not an 8-bit RGB or RGBA picture without interlacing")
            channels = 3 if colour_type == 2 else 4
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    if channels is None:
        raise ValueError("no PNG header")
    raw = zlib.decompress(compressed)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        row = bytearray(raw[start + 1:start + 1 + stride])
        unfilter(raw[start], row, previous, channels)
        rows.append(bytes(row))
        previous = row
    return width, height, channels, rows


def unfilter(kind, row, previous, step):
    """Undoes a row's PNG filter in place, given the row above as decoded."""
    if kind == 0:
        return
    for i in range(len(row)):
        left = row[i - step] if i >= step else 0
        up = previous[i]
        if kind == 1:
            row[i] = (row[i] + left) & 0xFF
        elif kind == 2:
            row[i] = (row[i] + up) & 0xFF
        elif kind == 3:
            row[i] = (row[i] + (left + up) // 2) & 0xFF
        elif kind == 4:
            upper_left = previous[i - step] if i >= step else 0
            guess = left + up - upper_left
            pa, pb, pc = abs(guess - left), abs(guess - up), abs(guess - upper_left)
            nearest = left if pa <= pb and pa <= pc else (up if pb <= pc else upper_left)
            row[i] = (row[i] + nearest) & 0xFF
        else:
            raise ValueError("unknown PNG filter %d" % kind)


def pixels(path):
    """What the picture in the file at `path` shows, to compare with another's."""
    try:
        return decode(path.read_bytes())
    except ValueError as error:
        raise SystemExit(f"{path}: {error}")
