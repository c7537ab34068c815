#!/usr/bin/env python3
"""No text of a chart is clipped: each <text> element's extent, measured
with the advance widths of the font that draws it here (fontconfig's
sans-serif and monospace, read from their TrueType tables), lies inside the
picture's width. A character the font lacks counts 1 em (a fallback font's
wide letter). Without fontconfig, every character counts 1 em in sans-serif
and 0.6 em in monospace.

  chart_text_extent.py CHART.svg...   (status 1 and a line for each clip)
"""
import shutil
import struct
import subprocess
import sys
from xml.etree import ElementTree

SVG = "{http://www.w3.org/2000/svg}"


def font_file(family):
    if not shutil.which("fc-match"):
        return None
    found = subprocess.run(["fc-match", "-f", "%{file}", family], capture_output=True, text=True)
    return found.stdout.strip() or None


def advance_widths(path):
    """{code point: advance in ems} of a TrueType font: its cmap (format 4,
    the Basic Multilingual Plane) and hmtx tables."""
    data = open(path, "rb").read()
    tables = {}
    for i in range(struct.unpack(">H", data[4:6])[0]):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag] = (offset, length)
    head = tables[b"head"][0]
    units = struct.unpack(">H", data[head + 18:head + 20])[0]
    hhea = tables[b"hhea"][0]
    metrics = struct.unpack(">H", data[hhea + 34:hhea + 36])[0]
    hmtx = tables[b"hmtx"][0]
    advances = [struct.unpack(">H", data[hmtx + 4 * g:hmtx + 4 * g + 2])[0] for g in range(metrics)]
    cmap = tables[b"cmap"][0]
    subtable = None
    for i in range(struct.unpack(">H", data[cmap + 2:cmap + 4])[0]):
        platform, encoding, offset = struct.unpack(">HHI", data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
        if platform == 3 and encoding == 1:
            subtable = cmap + offset
    widths = {}
    if subtable is None or struct.unpack(">H", data[subtable:subtable + 2])[0] != 4:
        return widths
    segments = struct.unpack(">H", data[subtable + 6:subtable + 8])[0] // 2
    ends_at = subtable + 14
    starts_at = ends_at + 2 * segments + 2
    deltas_at = starts_at + 2 * segments
    offsets_at = deltas_at + 2 * segments
    for s in range(segments):
        end, = struct.unpack(">H", data[ends_at + 2 * s:ends_at + 2 * s + 2])
        start, = struct.unpack(">H", data[starts_at + 2 * s:starts_at + 2 * s + 2])
        delta, = struct.unpack(">h", data[deltas_at + 2 * s:deltas_at + 2 * s + 2])
        range_offset, = struct.unpack(">H", data[offsets_at + 2 * s:offsets_at + 2 * s + 2])
        for code in range(start, min(end, 0xFFFE) + 1):
            if range_offset == 0:
                glyph = (code + delta) & 0xFFFF
            else:
                at = offsets_at + 2 * s + range_offset + 2 * (code - start)
                glyph = struct.unpack(">H", data[at:at + 2])[0]
                glyph = (glyph + delta) & 0xFFFF if glyph else 0
            if glyph:
                widths[code] = advances[min(glyph, metrics - 1)] / units
    return widths


def measurer():
    fonts = {}
    for family in ("sans-serif", "monospace"):
        path = font_file(family)
        fonts[family] = advance_widths(path) if path and path.endswith(".ttf") else None
    def width(text, family, size):
        widths = fonts[family]
        if widths is None:
            return len(text) * size * (0.6 if family == "monospace" else 1.0)
        return sum(widths.get(ord(c), 1.0) for c in text) * size
    return width


def clipped(svg_path, width_of):
    root = ElementTree.parse(svg_path).getroot()
    picture = float(root.get("width"))
    family_of_all = root.get("font-family", "sans-serif")
    size_of_all = float(root.get("font-size", "12"))
    found = []
    # Only the texts drawn directly or in a group: each carries its place.
    for text in root.iter(SVG + "text"):
        words = "".join(text.itertext())
        family = text.get("font-family", family_of_all)
        size = float(text.get("font-size", size_of_all))
        extent = width_of(words, family, size)
        x = float(text.get("x", "0"))
        left, right = (x - extent, x) if text.get("text-anchor") == "end" else (x, x + extent)
        if left < 0 or right > picture:
            found.append("%s: %r (%s %g) spans %.1f to %.1f of %g" %
                         (svg_path, words, family, size, left, right, picture))
    return found


def main():
    width_of = measurer()
    problems = [line for path in sys.argv[1:] for line in clipped(path, width_of)]
    for line in problems:
        print("clipped: " + line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
