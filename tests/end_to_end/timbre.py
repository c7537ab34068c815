"""The timbre of held notes, against the tables made of them: 18 notes of
every family rendered from Debian's General MIDI sound set (see
real_notes.py's renderer), each note's harmonics 1 to 31 as their levels
over its steady part, and the harmonics of a 64-entry table as fdswave
converts it. The timbre test and bench/timbre_compare.py share it.

The steady part is the cycle reading's: from 4096 samples (or a quarter of
the sound) after the first block of 1024 samples whose range (highest minus
lowest sample) reaches 0.9 of the loudest block's, to the end of the last
block that still reaches a twentieth of it.

A harmonic's level is its RMS level over the steady part: the power of its
band (from half a harmonic below it to half a harmonic above) in frames of
FRAME_CYCLES cycles under a Hann window, one frame a cycle, averaged. In such
a frame the harmonics fall FRAME_CYCLES bins apart, on the zeros of each
other's window, and a stretched partial or a vibrato's swing stays in its
band; two partials that beat slowly (a chorus) are their mean power, where
one long transform would keep their interference. Levels are in dB below
the loudest harmonic; a table is compared with a note on the note's
harmonics above FLOOR_DB.
"""
import os
import subprocess
import sys

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_notes  # noqa: E402

RATE = real_notes.RATE
HARMONICS = 31
FLOOR_DB = -30.0
# Each note is held HELD_SECONDS and rings RING_SECONDS after.
HELD_SECONDS = 2.0
RING_SECONDS = 0.5
BLOCK = 1024
LOUD_ENOUGH = 0.9
SOUNDING = 0.05
ATTACK_SKIP = 4096
FRAME_CYCLES = 4

# (name, General MIDI program, key)
NOTES = [
    ("trumpet", 56, 65), ("saw lead", 81, 57), ("square lead", 80, 57), ("oboe", 68, 69),
    ("violin", 40, 69), ("drawbar organ", 16, 57), ("alto sax", 65, 61), ("clarinet", 71, 62),
    ("flute", 73, 72), ("electric piano", 4, 60), ("cello", 42, 48), ("choir", 52, 64),
    ("nylon guitar", 24, 52), ("harpsichord", 6, 57), ("piano", 0, 57), ("finger bass", 33, 40),
    ("vibraphone", 11, 65), ("piccolo", 72, 86),
]


class Note:
    def __init__(self, name, key, samples, path):
        self.name = "%s %s" % (name, real_notes.key_name(key))
        self.key = key
        self.samples = samples
        self.path = path
        self.nominal_period = RATE / real_notes.key_hz(key)
        self.reference = real_notes.reference_period(samples, self.nominal_period)


def render_notes(folder, render):
    """The 18 notes, each written to its own 16-bit mono file in `folder`."""
    events = []
    step = HELD_SECONDS + RING_SECONDS
    for number, (_, program, key) in enumerate(NOTES):
        at = number * step
        events.append((at, bytes([0xC0, program])))
        events.append((at + 0.01, bytes([0x90, key, 100])))
        events.append((at + 0.01 + HELD_SECONDS, bytes([0x80, key, 0])))
    midi = os.path.join(folder, "timbre.mid")
    with open(midi, "wb") as out:
        out.write(real_notes.midi_file(events))
    rendered = os.path.join(folder, "timbre-rendered.wav")
    render(midi, rendered, False)
    everything = real_notes.read_wav(rendered)
    notes = []
    length = int(step * RATE)
    for number, (name, _, key) in enumerate(NOTES):
        first = int(round(number * step * RATE))
        samples = (everything[first:first + length] + [0] * length)[:length]
        path = os.path.join(folder, "%02d-%s.wav" % (number, name.replace(" ", "-")))
        real_notes.write_wav(path, samples)
        notes.append(Note(name, key, samples, path))
    return notes


def decibels(power):
    power = numpy.asarray(power, dtype=float)
    loudest = power.max()
    return 10 * numpy.log10(numpy.maximum(power / loudest, 1e-12)) if loudest > 0 else numpy.full(len(power), -120.0)


def steady_part(samples):
    """The samples of the steady part."""
    blocks = len(samples) // BLOCK
    shaped = samples[:blocks * BLOCK].reshape(blocks, BLOCK)
    ranges = shaped.max(axis=1) - shaped.min(axis=1)
    up = int(numpy.argmax(ranges >= LOUD_ENOUGH * ranges.max()))
    down = blocks - 1 - int(numpy.argmax(ranges[::-1] >= SOUNDING * ranges.max()))
    first, end = up * BLOCK, (down + 1) * BLOCK
    return samples[first + min(ATTACK_SKIP, (end - first) // 4):end]


def note_harmonics(note):
    """The note's harmonics 1..31 in dB below the loudest, over its steady part."""
    x = steady_part(numpy.asarray(note.samples, dtype=float))
    length = int(round(FRAME_CYCLES * note.reference))
    window = numpy.hanning(length + 1)[:length]
    starts = numpy.arange(0, len(x) - length + 1, max(1, int(note.reference)))
    frames = numpy.stack([x[s:s + length] for s in starts])
    frames = (frames - frames.mean(axis=1, keepdims=True)) * window
    spectra = numpy.abs(numpy.fft.rfft(frames, axis=1)) ** 2
    half = FRAME_CYCLES // 2
    weights = numpy.ones(FRAME_CYCLES + 1)
    weights[0] = weights[-1] = 0.5
    power = numpy.zeros(HARMONICS)
    for h in range(1, HARMONICS + 1):
        middle = FRAME_CYCLES * h
        if middle + half >= spectra.shape[1] - 1:
            break
        power[h - 1] = (spectra[:, middle - half:middle + half + 1] * weights).sum()
    return decibels(power)


def table_of(fdswave, path):
    """The 64 entries fdswave gives for the file; None where it refuses it."""
    out = subprocess.run([fdswave, path], capture_output=True, check=False).stdout.decode()
    if not out.startswith("@FM00 = {"):
        return None
    return [int(v) for v in out.replace("@FM00 = {", "").replace("}", "").split()]


def table_harmonics(table):
    """The table's harmonics 1..31 in dB below the loudest."""
    spectrum = numpy.abs(numpy.fft.rfft(numpy.asarray(table, dtype=float))) ** 2
    return decibels(spectrum[1:HARMONICS + 1])


def compare(note_levels, table_levels):
    """The median and the largest difference in dB over the note's harmonics
    above FLOOR_DB, and how many those are."""
    heard = note_levels > FLOOR_DB
    differences = numpy.abs(note_levels[heard] - table_levels[heard])
    return float(numpy.median(differences)), float(differences.max()), int(heard.sum())
