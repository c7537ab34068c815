#!/usr/bin/python3
"""Compares, on the held notes of the timbre test (tests/end_to_end/timbre.py
renders them: packages fluidsynth, timgm6mb-soundfont and python3-numpy),
each note's harmonics 1 to 31 over its steady part with the 64-entry table
that fdswave makes of

  before: the exact cut of one cycle, as the chart's line for it cuts it
          (sox trim from the reading's start, one period long, raised with
          gain -n where the file's peak is under half of full scale);
  after:  the cycle that `fdswave-chart --cycle` makes.

For each the median and the largest difference in dB over the note's
harmonics above -30 dB, and the steps of the 64 that the table uses; then
how many notes are within 1 dB median and 3 dB at most. A comparison, not a
test: it passes or fails nothing.

    bench/timbre_compare.py [BUILD_DIR]   (default: build/release; it needs
                                           fdswave and fdswave-chart there, and sox)
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "end_to_end"))
import real_notes  # noqa: E402
import timbre  # noqa: E402

QUIET_PEAK = 16384


def reading_of(chart, path):
    out = subprocess.run([chart, path], capture_output=True, check=False).stdout
    found = re.search(rb'<metadata id="fdswave-reading">([^<]*)</metadata>', out)
    return json.loads(found.group(1)) if found else None


def cut_table(sox, fdswave, note, form, folder):
    """The table of the exact cut; None when there is no reading."""
    if not form or not form["cycles"]:
        return None
    cut = os.path.join(folder, os.path.basename(note.path)[:-4] + "-cut.wav")
    command = [sox, "-D", note.path, "-b", "16", "-c", "1", "-e", "signed-integer", cut,
               "trim", "%ds" % form["start"], "%ds" % form["period"]]
    if form["peak"] < QUIET_PEAK:
        command += ["gain", "-n"]
    subprocess.run(command, check=True, capture_output=True)
    return timbre.table_of(fdswave, cut)


def made_table(chart, fdswave, note, folder):
    made = os.path.join(folder, os.path.basename(note.path)[:-4] + "-made.wav")
    if subprocess.run([chart, "--cycle", note.path, made], capture_output=True, check=False).returncode:
        return None
    return timbre.table_of(fdswave, made)


def cells(levels, table):
    if table is None:
        return "%26s" % "no cycle"
    median, largest, _ = timbre.compare(levels, timbre.table_harmonics(table))
    return "%7.2f %7.2f %5d/64" % (median, largest, max(table) - min(table) + 1)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "release")
    chart, fdswave = os.path.join(build, "fdswave-chart"), os.path.join(build, "fdswave")
    sox = shutil.which("sox")
    render, renderer_name = real_notes.renderer()
    if render is None or sox is None:
        raise SystemExit("needs fluidsynth with a sound set (or timidity with freepats) and sox")
    print("notes rendered by %s; harmonics above %d dB" % (renderer_name, timbre.FLOOR_DB))
    print("%-20s %5s | %-26s | %-26s" % ("", "", "before: the exact cut", "after: the made cycle"))
    print("%-20s %5s | %7s %7s %8s | %7s %7s %8s" % ("note", "harm.", "median", "largest", "steps",
                                                      "median", "largest", "steps"))
    good = {"before": 0, "after": 0}
    with tempfile.TemporaryDirectory() as folder:
        notes = timbre.render_notes(folder, render)
        for note in notes:
            levels = timbre.note_harmonics(note)
            before = cut_table(sox, fdswave, note, reading_of(chart, note.path), folder)
            after = made_table(chart, fdswave, note, folder)
            for name, table in (("before", before), ("after", after)):
                if table is not None:
                    median, largest, _ = timbre.compare(levels, timbre.table_harmonics(table))
                    good[name] += median <= 1 and largest <= 3
            print("%-20s %5d | %s | %s" % (note.name, int((levels > timbre.FLOOR_DB).sum()),
                                          cells(levels, before), cells(levels, after)))
        print("within 1 dB median and 3 dB at most: before %d of %d, after %d of %d" % (
            good["before"], len(notes), good["after"], len(notes)))


if __name__ == "__main__":
    main()
