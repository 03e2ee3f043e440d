#!/usr/bin/python3
"""Draws the program's own resources into this folder.

good.bmp, warn.bmp, err.bmp: the 16 x 16 pictures in front of the log pane's success,
warning and error lines (24-bit bitmaps, 822 bytes each), drawn here with 4 x 4
supersampling on the pane's white background.

sndmess.mp3: the short chime of a new message, two soft bell tones synthesised here and
encoded with lame (Debian package "lame", needed only to draw the sound again).

The files are committed; run this script only to change them.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 16
SAMPLES = 4  # per pixel and axis


def write_bmp(path, pixels):
    """pixels: rows top to bottom of (r, g, b); written bottom-up as BGR, rows padded to 4."""
    row_bytes = SIZE * 3  # 48, already a multiple of 4
    data = bytearray()
    for row in reversed(pixels):
        for r, g, b in row:
            data += bytes((b, g, r))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    assert len(data) == row_bytes * SIZE
    with open(path, "wb") as f:
        f.write(header + info + data)


def render(shade):
    """shade(x, y) -> (r, g, b) or None (background) at a point in pixel units."""
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    c = shade(x, y) or (255, 255, 255)
                    for i in range(3):
                        acc[i] += c[i]
            n = SAMPLES * SAMPLES
            row.append(tuple(int(round(v / n)) for v in acc))
        pixels.append(row)
    return pixels


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def disc(fill, rim, mark):
    """A round badge with a darker rim and a white mark drawn by mark(x, y) -> bool."""
    def shade(x, y):
        d = math.hypot(x - 8, y - 8)
        if d > 7.6:
            return None
        if mark(x, y):
            return (255, 255, 255)
        if d > 6.6:
            return rim
        # A light from the upper left.
        k = max(0.0, min(1.0, 1.0 - ((x - 5.5) ** 2 + (y - 5.0) ** 2) / 60.0)) * 0.35
        return tuple(int(c + (255 - c) * k) for c in fill)
    return shade


def good_mark(x, y):
    return (segment_distance(x, y, 4.4, 8.4, 7.0, 11.0) < 1.15 or
            segment_distance(x, y, 7.0, 11.0, 11.8, 5.2) < 1.15)


def err_mark(x, y):
    return (segment_distance(x, y, 5.2, 5.2, 10.8, 10.8) < 1.1 or
            segment_distance(x, y, 10.8, 5.2, 5.2, 10.8) < 1.1)


def warn_shade(x, y):
    # A triangle standing on its base, a dark edge, an exclamation mark.
    top, base, half = 1.0, 14.6, 7.4
    if y < top or y > base:
        return None
    w = half * (y - top) / (base - top)
    if abs(x - 8) > w:
        return None
    edge = min(base - y, (w - abs(x - 8)) * (base - top) / math.hypot(base - top, half))
    if segment_distance(x, y, 8, 5.6, 8, 9.9) < 0.95 or math.hypot(x - 8, y - 12.2) < 1.0:
        return (40, 30, 10)
    if edge < 1.0:
        return (176, 112, 0)
    return (255, 196, 24)


def draw_pictures():
    write_bmp(os.path.join(HERE, "good.bmp"), render(disc((34, 160, 52), (18, 104, 30), good_mark)))
    write_bmp(os.path.join(HERE, "err.bmp"), render(disc((214, 40, 36), (146, 20, 18), err_mark)))
    write_bmp(os.path.join(HERE, "warn.bmp"), render(warn_shade))


def draw_sound():
    rate, seconds = 44100, 0.9
    tones = [(0.00, 987.77, 0.55), (0.14, 1318.51, 0.45)]  # B5, then E6: a rising two-note chime
    frames = bytearray()
    for i in range(int(rate * seconds)):
        t = i / rate
        v = 0.0
        for start, freq, amp in tones:
            if t < start:
                continue
            u = t - start
            attack = min(1.0, u / 0.006)
            decay = math.exp(-u * 5.5)
            # A little of the octave above gives the tone a bell's colour.
            v += amp * attack * decay * (math.sin(2 * math.pi * freq * u) + 0.25 * math.sin(4 * math.pi * freq * u))
        fade = min(1.0, (seconds - t) / 0.05)
        frames += struct.pack("<h", int(max(-1.0, min(1.0, 0.5 * v * fade)) * 32767))
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "chime.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(rate)
            w.writeframes(bytes(frames))
        target = os.path.join(HERE, "sndmess.mp3")
        subprocess.run(["lame", "--quiet", "-m", "m", "-b", "64", "--noreplaygain", "-t", wav, target + ".tmp"],
                       check=True)
        os.replace(target + ".tmp", target)


if __name__ == "__main__":
    draw_pictures()
    if "--pictures" not in sys.argv:
        draw_sound()
