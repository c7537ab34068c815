#!/usr/bin/python3
"""Compares the cycle reading with aubiopitch (aubio's YIN, package
aubio-tools) on the sampled instrument notes of the reading's test
(tests/end_to_end/real_notes.py renders them: packages fluidsynth,
timidity and their sound sets): the notes of every family at 44.1 kHz and
the second table (the piano A0 to C8, low struck notes, a choir A2,
staccato notes) from every installed sound set at 22.05 to 192 kHz. For
each sound the reference period, the reading's (and that of a chart from
before, with --before) and aubio's (the median of its pitches over the
note's steady part), then the counts. For the piano, also the period
its harmonic series names (real_notes.harmonic_period: the pitches its
partials name, weighed by level), and how many readings are within 1 % of
that: a piano's stiff strings stretch its partials, so that its lag and
its series may disagree by over 1 %. A comparison, not a test: it passes
or fails nothing.

    bench/pitch_compare.py [--before OLD_CHART] [FDSWAVE_CHART]
        (default: build/release/fdswave-chart)
"""
import json
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "end_to_end"))
import real_notes  # noqa: E402


def chart_period(chart, path):
    """The reading's period_exact; 0 for no reading."""
    out = subprocess.run([chart, path], capture_output=True, check=False).stdout
    found = re.search(rb'<metadata id="fdswave-reading">([^<]*)</metadata>', out)
    if found:
        return float(json.loads(found.group(1))["period_exact"])
    # A chart from before the form: the period below one sample is not shown.
    found = re.search(rb'data-period="(\d+)"', out)
    return float(found.group(1)) if found else 0.0


def aubio_period(aubiopitch, path, samples, rate):
    """The period of the median of aubio's YIN pitches over the steady part
    of the sound; 0 when aubio names no pitch there."""
    out = subprocess.run([aubiopitch, "-i", path, "-p", "yin"], capture_output=True, text=True,
                         check=False).stdout
    sound = next((k for k, v in enumerate(samples) if abs(v) > 64), 0) / rate
    pitches = [float(hz) for t, hz in (line.split() for line in out.splitlines() if line.strip())
               if sound + real_notes.STEADY[0] <= float(t) <= sound + real_notes.STEADY[1]]
    median = statistics.median(pitches) if pitches else 0.0
    return rate / median if median > 0 else 0.0


def verdict(period, reference):
    """'ok' within 1 %, the gross ratio (x2, /3...) or 'none'; '' for a sound
    of no pitch."""
    if not reference:
        return "none" if period == 0 else "READ"
    if period == 0:
        return "none"
    ratio = period / reference
    if abs(ratio - 1) <= 0.01:
        return "ok"
    for name, value in (("x2", 2), ("x3", 3), ("x5", 5), ("/2", 0.5), ("/3", 1 / 3)):
        if abs(ratio / value - 1) <= 0.03:
            return name
    return "%+.1f%%" % (100 * (ratio - 1))


def cents(period, reference):
    return abs(1200 * math.log2(reference / period)) if period and reference else None


def all_sounds(folder, render):
    """The first table and, from every installed sound set, the second."""
    sounds = real_notes.table(folder, render)
    for set_name, set_render in real_notes.set_renderers():
        set_folder = os.path.join(folder, set_name)
        os.makedirs(set_folder)
        sounds += real_notes.write(set_folder, real_notes.at_rates(set_folder, set_name, set_render))
    return sounds


def count(counts, who, period, ref):
    """Adds `period`'s verdict to counts[who]: within 1 %, gross, cents, no reading."""
    said = verdict(period, ref)
    if not ref:
        counts[who][3] += said == "none"
        return
    counts[who][0] += said == "ok"
    counts[who][1] += said in ("none", "x2", "x3", "x5", "/2", "/3")
    off = cents(period, ref)
    if off is not None and off <= 100:
        counts[who][2].append(off)


def main():
    arguments = sys.argv[1:]
    before = None
    if arguments[:1] == ["--before"]:
        before, arguments = arguments[1], arguments[2:]
    chart = arguments[0] if arguments else os.path.join(root, "build", "release", "fdswave-chart")
    aubiopitch = shutil.which("aubiopitch")
    render, renderer_name = real_notes.renderer()
    if render is None or aubiopitch is None:
        raise SystemExit("needs fluidsynth and timgm6mb-soundfont (or timidity and freepats) and aubio-tools")
    print("%s%s against aubiopitch -p yin, on notes rendered by %s and the sets %s" % (
        chart, " (and before: %s)" % before if before else "", renderer_name,
        ", ".join(name for name, _ in real_notes.set_renderers())))
    charts = [("before", before)] if before else []
    charts += [("reading", chart), ("aubio", None)]
    folder = tempfile.mkdtemp(prefix="fdswave-pitch-")
    try:
        sounds = all_sounds(folder, render)
        print("%-50s %9s" % ("sound", "reference") + "".join(" %9s %6s" % (who, "") for who, _ in charts))
        counts = {who: [0, 0, [], 0] for who, _ in charts}  # within 1 %, gross, cents, no reading
        pitched = 0
        piano = 0
        by_series = {who: 0 for who, _ in charts}  # piano notes within 1 % of their series
        for sound in sounds:
            ref = sound.reference
            line = "%-50s %9.3f" % (sound.name[:50], ref)
            for who, program in charts:
                if program:
                    period = chart_period(program, sound.path)
                else:
                    period = aubio_period(aubiopitch, sound.path, sound.samples, sound.rate)
                line += " %9.3f %6s" % (period, verdict(period, ref))
                count(counts, who, period, ref)
                if sound.family == "piano":
                    series = real_notes.harmonic_period(sound.samples, sound.nominal_period, sound.rate)
                    line += " (series %.3f %s)" % (series, verdict(period, series))
                    by_series[who] += verdict(period, series) == "ok"
            print(line, flush=True)
            pitched += bool(ref)
            piano += sound.family == "piano"
        unpitched = len(sounds) - pitched
        print()
        print("%-44s" % "" + "".join(" %16s" % who for who, _ in charts))
        rows = [("period within 1 % of the reference", lambda c: "%d of %d" % (c[0], pitched)),
                ("gross errors (none, 1/3, 1/2, 2x, 3x, 5x)", lambda c: "%d" % c[1]),
                ("median error, notes within a semitone",
                 lambda c: "%.1f cents (max %.0f)" % (statistics.median(c[2]), max(c[2])) if c[2] else "-"),
                ("sounds of no pitch given no reading", lambda c: "%d of %d" % (c[3], unpitched))]
        for name, show in rows:
            print("%-44s" % name + "".join(" %16s" % show(counts[who]) for who, _ in charts))
        print("%-44s" % "piano notes within 1 % of their series" +
              "".join(" %16s" % ("%d of %d" % (by_series[who], piano)) for who, _ in charts))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
