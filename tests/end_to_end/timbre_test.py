"""The made cycle keeps the note's timbre (tests/end_to_end/timbre.py
measures it): `fdswave-chart --cycle NOTE.wav CYCLE.wav` on notes made here
(harmonics of known levels, with noise, a vibrato, a chorus that beats) and
on held notes of every family that the test renders (timbre.NOTES), each
converted by fdswave: a file of 64 samples at the centres of their steps,
spanning all 64, taken one for one, and, on the note's harmonics above
-30 dB, within 1 dB median and 3 dB at most of the note's. A file that
already is one cycle is the wave: nothing is made of it. A name already
there is never replaced.

    timbre_test.py FDSWAVE_CHART FDSWAVE

Where neither renderer (or numpy, package python3-numpy) is installed it
checks what it can, says so and ends with status 77 (skipped); under CI
(CI=true) that is a failure.
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import real_notes  # noqa: E402
import testlib  # noqa: E402

SKIPPED = 77
RATE = real_notes.RATE


def made_samples(path):
    """The samples of a 16-bit mono WAV file of 44 bytes of header, and its rate."""
    data = testlib.read(path)
    channels, rate = struct.unpack("<HI", data[22:28])
    bits = struct.unpack("<H", data[34:36])[0]
    body = data[44:]
    if data[:4] != b"RIFF" or data[36:40] != b"data" or channels != 1 or bits != 16:
        return None, 0
    return list(struct.unpack("<%dh" % (len(body) // 2), body)), rate


def check_made(checks, chart, fdswave, folder, name, samples, nominal_period, timbre):
    """Makes the cycle of `samples`, checks its file and its table, and
    returns (median, largest, harmonics) of its timbre against the note's, or
    None."""
    note_path = os.path.join(folder, name.replace(" ", "-") + ".wav")
    real_notes.write_wav(note_path, samples)
    cycle_path = note_path[:-4] + "-made.wav"
    ran = testlib.run([chart, "--cycle", note_path, cycle_path])
    if not checks.check(ran.returncode == 0 and ran.stdout == b"" and ran.stderr == b"",
                        name + ": fdswave-chart --cycle makes it, and says nothing",
                        "status %d, %r" % (ran.returncode, ran.stderr)):
        return None
    made, rate = made_samples(cycle_path)
    converted = testlib.run([fdswave, cycle_path])
    if not checks.check(made is not None and len(made) == 64 and converted.returncode == 0,
                        name + ": 64 samples of 16-bit mono, converted", converted.stdout.decode(errors="replace")):
        return None
    table = [int(v) for v in converted.stdout.decode().replace("@FM00 = {", "").replace("}", "").split()]
    # Each sample at the centre of its step, so the converter's top six bits
    # take it; one for one, all 64 steps used.
    checks.check(all((s - 512) % 1024 == 0 and (s - 512) // 1024 + 32 == t for s, t in zip(made, table))
                 and min(table) == 0 and max(table) == 63,
                 name + ": each sample at its step's centre, taken one for one, 0 to 63", str(made))
    # Looped, it plays at the note's pitch.
    checks.check(abs(rate - 64 * RATE / nominal_period) <= 0.01 * rate,
                 name + ": its rate %d plays it at the note's pitch" % rate)
    if timbre is None:
        return None
    note = timbre.Note.__new__(timbre.Note)
    note.samples, note.reference = samples, nominal_period
    table_levels = timbre.table_harmonics(table)
    # Where the note has no harmonic, the table has none either: nothing
    # folds back from above the 31st.
    quiet = timbre.note_harmonics(note) < -45
    checks.check(not quiet.any() or table_levels[quiet].max() < -28,
                 name + ": no harmonic in the table where the note has none",
                 " ".join("%d:%.1f" % (h + 1, table_levels[h]) for h in range(31) if quiet[h]))
    return timbre.compare(timbre.note_harmonics(note), table_levels)


def within(checks, name, compared):
    if compared is None:
        return
    median, largest, count = compared
    checks.check(median <= 1 and largest <= 3,
                 "%s: the table's %d harmonics above -30 dB within %.2f dB median, %.2f at most" % (
                     name, count, median, largest))


def made_notes(checks, chart, fdswave, folder, timbre):
    """Notes of known harmonics made here."""
    def tone(period, partials, seconds=1.5, noise=0.0, vibrato=0.0, beat=0.0):
        state = real_notes.Noise(99)
        out = []
        phase = other = 0.0
        for k in range(int(seconds * RATE)):
            bend = 2 ** (vibrato / 1200 * math.sin(2 * math.pi * 5 * k / RATE))
            value = sum(10 ** (db / 20) * (math.sin(h * phase) + (math.sin(h * other) if beat else 0))
                        for h, db in partials)
            out.append(real_notes.clamp(9000 / (2 if beat else 1) * value + 32767 * noise * state.next()))
            phase += 2 * math.pi / period * bend
            other += 2 * math.pi / period * bend * 2 ** (beat / 1200)
        return out
    series = [(1, 0), (2, -6), (3, -9.5), (4, -12), (5, -14), (6, -15.6), (8, -18), (11, -21), (16, -24),
              (23, -27), (31, -29)]
    cases = [
        ("harmonics of known levels", tone(180.3, series)),
        ("the same with noise", tone(180.3, series, noise=0.003)),
        ("the same with a vibrato of 25 cents", tone(180.3, series, vibrato=25)),
        ("the same as a chorus beating at 8 cents", tone(180.3, series, beat=8, seconds=2.0)),
        # A cut of 64 samples would fold the 40th back onto the 24th.
        ("a loud partial at the 40th", tone(160.3, [(1, 0), (2, -3), (3, -6), (4, -8), (6, -10), (40, -6)])),
    ]
    if timbre is not None:
        # The measure itself: the known levels, read back.
        note = timbre.Note.__new__(timbre.Note)
        note.samples, note.reference = cases[0][1], 180.3
        levels = timbre.note_harmonics(note)
        given = {h: db for h, db in series}
        checks.check(all(abs(levels[h - 1] - given[h]) < 0.1 if h in given else levels[h - 1] < -60
                         for h in range(1, 32)),
                     "the measure reads the known levels back within 0.1 dB",
                     " ".join("%d:%.2f" % (h, levels[h - 1]) for h in range(1, 32)))
    for name, samples in cases:
        period = 160.3 if "40th" in name else 180.3
        within(checks, name, check_made(checks, chart, fdswave, folder, name, samples, period, timbre))


def refusals(checks, chart, fdswave, folder):
    """One cycle is the wave as it stands; a name that is there is kept."""
    cycle = [real_notes.clamp(20000 * math.sin(2 * math.pi * k / 64) + 6000 * math.sin(6 * math.pi * k / 64))
             for k in range(64)]
    one = os.path.join(folder, "one-cycle.wav")
    real_notes.write_wav(one, cycle)
    before = testlib.run([fdswave, one]).stdout
    made = os.path.join(folder, "one-cycle-made.wav")
    ran = testlib.run([chart, "--cycle", one, made])
    checks.check(ran.returncode == 1 and ran.stderr.count(b"\n") == 1 and not os.path.exists(made)
                 and b"as it is" in ran.stderr,
                 "a file of one cycle: nothing is made of it, one line says to convert it as it is",
                 ran.stderr.decode(errors="replace"))
    checks.check(testlib.run([fdswave, one]).stdout == before and before.startswith(b"@FM00"),
                 "that file converts as before")
    note = os.path.join(folder, "held.wav")
    real_notes.write_wav(note, cycle * 400)
    kept = os.path.join(folder, "held-cycle.wav")
    testlib.write(kept, b"the musician's own edit")
    ran = testlib.run([chart, "--cycle", note, kept])
    checks.check(ran.returncode == 1 and ran.stderr.count(b"\n") == 1 and testlib.read(kept) == b"the musician's own edit",
                 "a name already there: refused in one line, its bytes kept", ran.stderr.decode(errors="replace"))
    ran = testlib.run([chart, "--cycle", note])
    checks.check(ran.returncode == 1 and ran.stderr.startswith(b"fdswave-chart: usage: fdswave-chart --cycle"),
                 "a word short: the usage, in one line", ran.stderr.decode(errors="replace"))
    ran = testlib.run([chart, "--cycle", os.path.join(folder, "no-such.wav"), os.path.join(folder, "x.wav")])
    checks.check(ran.returncode == 1 and ran.stdout == b"" and b"Can't open file: no-such.wav" in ran.stderr
                 and not os.path.exists(os.path.join(folder, "x.wav")),
                 "a note that cannot be opened: the converter's report, nothing made")


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    chart, fdswave = sys.argv[1:]
    checks = testlib.Checks()
    try:
        import timbre
    except ImportError:
        timbre = None
        checks.note("numpy is missing (package python3-numpy): the timbre is NOT measured")
    render, renderer_name = real_notes.renderer()
    with testlib.temporary_folder() as folder:
        refusals(checks, chart, fdswave, folder)
        made_notes(checks, chart, fdswave, folder, timbre)
        if render is not None and timbre is not None:
            checks.note("rendered by " + renderer_name)
            notes = timbre.render_notes(folder, render)
            for note in notes:
                within(checks, note.name, check_made(checks, chart, fdswave, folder, note.name + " note",
                                                     note.samples, note.reference, timbre))
    if render is None or timbre is None:
        print("SKIPPED: the rendered notes need numpy and fluidsynth with timgm6mb-soundfont, or timidity with "
              "freepats (packages python3-numpy fluidsynth timgm6mb-soundfont)", flush=True)
        print("%d passed, %d failed" % (checks.passed, checks.failed), flush=True)
        sys.exit(1 if checks.failed or os.environ.get("CI") == "true" else SKIPPED)
    checks.finish()


if __name__ == "__main__":
    main()
