"""The cycle reading on sampled instrument notes (tests/end_to_end/real_notes.py renders
them): each pitched note is read within 1 % of its reference period, the cut
is within one sample of it and converts, and each sound of no pitch gets no
reading. Also the hard cases: loud partials, low struck notes, vibrato, a
reverberant tail, a late start, a fifth, drums, noise, a cluster, and a
single cycle that is mostly a buzz at half the sample rate.

    real_notes_test.py [--made-here] FDSWAVE_CHART FDSWAVE

With --made-here, the sounds made here (loud partials, vibrato, noise, the
buzz), which need no renderer. Without it, the rendered notes: where neither
renderer is installed it says so and ends with status 77 (skipped); under
CI (CI=true) that is a failure.
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import real_notes  # noqa: E402
import testlib  # noqa: E402

SKIPPED = 77


def reading_of(chart, path):
    """The chart's form of the file, as a dict; None when the chart failed."""
    ran = testlib.run([chart, path])
    found = re.search(rb'<metadata id="fdswave-reading">([^<]*)</metadata>', ran.stdout)
    if ran.returncode != 0 or not found:
        return None
    return json.loads(found.group(1))


def check_sound(checks, chart, fdswave, sound):
    """Whether the chart reads `sound` as it should; returns whether it is
    a pitched sound read within 1 %."""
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
    # The cut is the reading's own period long, rounded; where it is cut the
    # note's period is that within a sample, or within the note's waver.
    here = real_notes.local_period(sound.samples, form["start"], reference)
    wavers = exact * (2 ** (float(form["waver_cents"]) / 1200) - 1)
    if not checks.check(error <= 0.01 and form["period"] == int(exact + 0.5)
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


def main():
    arguments = sys.argv[1:]
    made_here = arguments[:1] == ["--made-here"]
    if made_here:
        arguments = arguments[1:]
    if len(arguments) != 2:
        raise SystemExit(__doc__)
    chart, fdswave = arguments
    checks = testlib.Checks()
    with testlib.temporary_folder() as folder:
        if made_here:
            sounds = real_notes.write(folder, real_notes.made_here())
        else:
            sounds = rendered_sounds(checks, folder)
        pitched = [s for s in sounds if s.nominal_period]
        within = sum(check_sound(checks, chart, fdswave, sound) for sound in sounds)
        checks.note("%d of %d pitched sounds within 1 %%" % (within, len(pitched)))
    checks.finish()


if __name__ == "__main__":
    main()
