"""The cycle reading on sampled instrument notes (tests/end_to_end/real_notes.py renders
them): each pitched note is read within 1 % of its reference period, the cut
is within one sample of it and converts, and each sound of no pitch gets no
reading. Also the hard cases: loud partials, low struck notes, vibrato, a
reverberant tail, a late start, a fifth, drums, noise, a cluster, and a
single cycle that is mostly a buzz at half the sample rate.

    real_notes_test.py [--made-here | --rates] FDSWAVE_CHART FDSWAVE

With --made-here, the sounds made here (loud partials, vibrato, noise, the
buzz), which need no renderer. With --rates, the piano from A0 to C8, low
struck and plucked notes, a choir A2, staccato notes and a drum, from every
installed sound set at 22.05, 44.1, 48, 96 and 192 kHz. Without either, the
rendered notes of every family at 44.1 kHz. Where a renderer is missing it
says so and ends with status 77 (skipped); under CI (CI=true) that is a
failure.
"""
import json
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import real_notes  # noqa: E402
import testlib  # noqa: E402

SKIPPED = 77


class KnownMissChecks(testlib.Checks):
    """The checks of a known miss: counted, each shown as "known miss"
    rather than "ok" or "FAIL"."""

    def ok(self, what):
        self.passed += 1

    def fail(self, what, detail=""):
        self.failed += 1
        print("known miss: " + what, flush=True)


def reading_of(chart, path):
    """The chart's form of the file, as a dict; None when the chart failed."""
    ran = testlib.run([chart, path])
    found = re.search(rb'<metadata id="fdswave-reading">([^<]*)</metadata>', ran.stdout)
    if ran.returncode != 0 or not found:
        return None
    return json.loads(found.group(1))


def check_sound(checks, chart, fdswave, sound, key_period_too=False):
    """Whether the chart reads `sound` as it should; returns whether it is
    a pitched sound read within 1 %. With `key_period_too`, a sound whose
    reference is a part or a multiple of its key's period (a sample of two
    detuned layers repeats at twice it) may be read at the key's period."""
    form = reading_of(chart, sound.path)
    if form is None:
        checks.fail(sound.name + ": the chart failed")
        return False
    if not sound.nominal_period:
        checks.check(form["cycles"] == 0, sound.name + ": no reading",
                     "read as %s cycles of %s samples" % (form["cycles"], form["period_exact"]))
        return False
    reference = sound.reference
    # The reference itself is the note's: near the period its key names,
    # or a part or a multiple of it.
    checks.check(reference and min(abs(reference / (sound.nominal_period * m) - 1)
                                   for m in (1 / 3, 1 / 2, 1, 2, 3)) < 0.03,
                 sound.name + ": reference period %.3f near %.3f" % (reference, sound.nominal_period))
    exact = float(form["period_exact"])
    error = abs(exact / reference - 1) if reference else 1
    if key_period_too and abs(reference / sound.nominal_period - 1) > 0.03 and exact:
        if abs(exact / sound.nominal_period - 1) < error:
            error = abs(exact / sound.nominal_period - 1)
            reference = sound.nominal_period
    # The cut is the reading's own period long, rounded; where it is cut the
    # note's period is that within a sample, or within the note's waver.
    here = real_notes.local_period(sound.samples, form["start"], reference)
    wavers = exact * (2 ** (float(form["waver_cents"]) / 1200) - 1)
    # (The form gives the period to a thousandth: 137.500 may be 137.4996.)
    if not checks.check(error <= 0.01 and abs(form["period"] - exact) <= 0.5005
                        and abs(form["period"] - here) <= 1 + wavers,
                        "%s: %s samples (%s Hz, %s %+d cents), reference %.3f; cut %d, there %.3f" % (
                            sound.name, form["period_exact"], form["hz"], form["note"], form["cents"],
                            reference, form["period"], here),
                        "off by %.2f %%; the form: %s" % (100 * error, json.dumps(form))):
        return error <= 0.01
    # The cut, from the reading's start, converts.
    cut = sound.samples[form["start"]:form["start"] + form["period"]]
    cut_path = sound.path[:-4] + "-cycle.wav"
    real_notes.write_wav(cut_path, cut, sound.rate)
    converted = testlib.run([fdswave, cut_path])
    checks.check(converted.returncode == 0 and converted.stdout.startswith(b"@FM00 = {")
                 and len(cut) == form["period"],
                 sound.name + ": the cut of %d samples from %d converts" % (form["period"], form["start"]),
                 converted.stdout.decode(errors="replace"))
    return True


def rendered_sounds(checks, folder):
    """The rendered notes, written into `folder`; exits (skipped, or failed
    under CI) where no renderer is installed."""
    render, renderer_name = real_notes.renderer()
    if render is None:
        print("SKIPPED: the real notes need fluidsynth with timgm6mb-soundfont, or timidity with freepats "
              "(packages fluidsynth timgm6mb-soundfont, or timidity freepats)", flush=True)
        sys.exit(1 if os.environ.get("CI") == "true" else SKIPPED)
    checks.note("rendered by " + renderer_name)
    sounds = real_notes.write(folder, real_notes.rendered(folder, render))
    pitched = [s for s in sounds if s.nominal_period]
    families = {s.family for s in pitched if s.family != "hard"}
    checks.check(len(families) >= 15 and all(
        sum(1 for s in pitched if s.family == f) >= 3 for f in families),
        "%d instruments, each at three pitches, and %d more sounds" % (len(families),
                                                                        len(sounds) - 3 * len(families)))
    return sounds


def reads_at_its_rate(chart, folder):
    """Whether the chart reads a file at the file's own rate: a sine of
    27.5 Hz (A0) at 192 kHz, 6,982 samples a cycle, longer than the
    longest period at 44.1 kHz."""
    path = os.path.join(folder, "a0-192khz.wav")
    real_notes.write_wav(path, [real_notes.clamp(16000 * math.sin(2 * math.pi * 27.5 * k / 192000))
                                for k in range(2 * 192000)], 192000)
    form = reading_of(chart, path)
    return form is not None and abs(float(form["period_exact"]) / (192000 / 27.5) - 1) < 0.001


def check_rates(checks, chart, fdswave, folder):
    """The second table (real_notes.at_rates) from every installed sound
    set; returns (within 1 %, pitched), and whether the high rates were left
    out because this chart does not read at the file's rate."""
    sets = real_notes.set_renderers()
    if not sets:
        print("SKIPPED: the notes at other rates need fluidsynth and timidity with their sound sets", flush=True)
        sys.exit(1 if os.environ.get("CI") == "true" else SKIPPED)
    at_its_rate = reads_at_its_rate(chart, folder)
    rates = [r for r in real_notes.RATES if at_its_rate or r <= 48000]
    within = pitched = 0
    for set_name, render in sets:
        checks.note("sound set " + set_name + " at " + ", ".join("%g" % (r / 1000) for r in rates) + " kHz")
        set_folder = os.path.join(folder, set_name)
        os.makedirs(set_folder)
        sounds = real_notes.write(set_folder, real_notes.at_rates(set_folder, set_name, render, rates))
        pitched += sum(1 for s in sounds if s.nominal_period)
        for sound in sounds:
            why = real_notes.known_miss(sound)
            if not why:
                within += check_sound(checks, chart, fdswave, sound, key_period_too=True)
                continue
            # A known miss, checked apart so that it neither fails the test
            # nor passes unseen.
            apart = KnownMissChecks()
            right = check_sound(apart, chart, fdswave, sound, key_period_too=True) and apart.failed == 0
            within += right
            checks.note("%s: %s (%s)" % (sound.name, "a known miss, but read right now" if right else "a known miss",
                                         why))
    return within, pitched, not at_its_rate


def check_references(checks):
    """The reference itself, on tones made here: a part of the key's period
    is taken only where the key's partials that are no multiple of it are
    silent. A tone an octave above its key repeats at half the key's period;
    a note that sounds its odd partials does not, however loud its second.
    The partials need numpy (package python3-numpy); without it, the
    reference takes a part by the wave alone, and this is not checked."""
    try:
        import numpy  # noqa: F401
    except ImportError:
        checks.note("the reference's partials not checked: numpy (package python3-numpy) is missing")
        return
    key = real_notes.RATE / 110
    octave_up = real_notes.additive(220, [(1, 0.4), (2, 0.2)], 1.0)
    # Its even partials loud, its odd ones 15 dB under them, in loud noise:
    # it repeats little better at the key's period than at half of it.
    odd_ones_weak = real_notes.additive(110, [(2, 0.4), (3, 0.07), (4, 0.2), (5, 0.04)], 1.0, 0.27)
    for name, samples, right in (("a tone an octave above its key", octave_up, key / 2),
                                 ("a noisy tone whose odd partials are weak", odd_ones_weak, key)):
        period = real_notes.reference_period(samples, key)
        checks.check(abs(period / right - 1) < 0.01,
                     "reference of %s: %.3f, right %.3f" % (name, period, right))


def main():
    arguments = sys.argv[1:]
    mode = arguments[0] if arguments[:1] in (["--made-here"], ["--rates"]) else ""
    if mode:
        arguments = arguments[1:]
    if len(arguments) != 2:
        raise SystemExit(__doc__)
    chart, fdswave = arguments
    checks = testlib.Checks()
    high_rates_left_out = False
    with testlib.temporary_folder() as folder:
        if mode == "--rates":
            within, pitched, high_rates_left_out = check_rates(checks, chart, fdswave, folder)
        else:
            if mode == "--made-here":
                check_references(checks)
                sounds = real_notes.write(folder, real_notes.made_here())
            else:
                sounds = rendered_sounds(checks, folder)
            pitched = sum(1 for s in sounds if s.nominal_period)
            within = sum(check_sound(checks, chart, fdswave, sound) for sound in sounds)
        checks.note("%d of %d pitched sounds within 1 %%" % (within, pitched))
    if high_rates_left_out and checks.failed == 0:
        print("SKIPPED: 96 and 192 kHz, since this chart reads every file with the sizes of 44.1 kHz "
              "(its reading is not given the file's rate)", flush=True)
        sys.exit(1 if os.environ.get("CI") == "true" else SKIPPED)
    checks.finish()


if __name__ == "__main__":
    main()
