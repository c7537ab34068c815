#!/usr/bin/python3
"""The fixes of the table of reports give the wave meant, not only a file that
converts. The known wave is one cycle of a full-scale sine, 100 samples
(441 Hz at 44100 Hz, or 480 Hz at 48000 Hz); its table is what fdswave makes
of it as 16-bit mono PCM, made directly.
A fix's commands (after ": ", up to "; ", the ". " that ends a sentence, or
the end) convert the whole file and never cut; the cut of one cycle out of a
recording is the chart command's, from its reading of what the fix wrote.
Each fix must serve the files that its report meets, each made from that
sine in the form the report names, as a synth exports one cycle and as a
recording of 2 seconds: FLAC and a 96 kHz FLAC under a .wav name (63), AVI
(71), 32-bit floating point and 24-bit extensible (80), stereo (86), 8-bit,
24-bit and 32-bit integer PCM (94), a length never filled in (114, 121).
The file is refused at its checkpoint, a command of the fix is run as the
table gives it, then fdswave-chart reads what it wrote: a recording must be
read as many cycles and is cut there as the chart, the drop window and the
page give the cut (sox ... trim STARTs PERIODs into a new file beside it),
one cycle must be read as none and is converted as it is. The table of the
end must be the sine's, within 1 per entry; the uncut recording must give
another wave. Also:
- 114 after a cut past the end (sox's trim 2.0 100s of a recording of
  1.5 seconds, and of a one-cycle 24-bit export): the fix's command on
  recording.wav, and the chart's cut where it reads one, give the cycle;
- 121 of a file whose end is missing: every command gives another wave, so
  the fix must say that none mends it, and its sox --i must tell that file
  from one whose length was never filled in;
- 71 of a RIFF file that holds no sound (a WebP picture, RIFF MIDI): ffmpeg
  stops, and the fix must say that such a file has no sound to convert, in
  the words that ffmpeg shows.
Every command of a fix must give the cycle for at least one file, and the
test names each command it found but could not run or that served none,
and text of a fix that looks like a command but is not one by the grammar
(man/reports.md). Every command runs on a file of the name that it reads,
and no command may change that file (its bytes are compared), write to a
name that a command of the fix reads, or write to a name that the manual
gives a file of the user's, such as lead.wav. The information command is
sox --i, as sox's Windows package has it (soxi is not there).

  report_fixes_test.py REPORTS_TSV FDSWAVE_DIR [--sanitized]

FDSWAVE_DIR holds fdswave and fdswave-chart. With --sanitized (a build under
the address sanitizer, whose shadow memory no memory limit leaves space
for), the refusal at 114 is not shown; its fix is still run.
"""
import os
import re
import resource
import shlex
import subprocess
import sys

sys.dont_write_bytecode = True  # no cache beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import reports_table  # noqa: E402
import testlib  # noqa: E402

checks = testlib.Checks()


def own_names(table):
    """The names that the manual gives the user's own files: those it
    converts, draws or reads sox's information of. The manual is MANUAL.md
    beside man/."""
    manual = os.path.join(os.path.dirname(table), "..", "MANUAL.md")
    with open(manual, encoding="utf-8") as text:
        found = re.findall(r"(?:fdswave(?:-chart)?(?:\.exe)?|sox --i(?: -s)?|soxi(?: -s)?) ([^ `<>|;\n]+\.(?:wav|flac))",
                           text.read())
    names = sorted({name.replace('"', "") for name in found})
    if "lead.wav" not in names:
        raise SystemExit("no names of the user's files found in " + manual)
    return names


# The sine's forms: rate and pitch of a cycle of 100 samples.
RATES = {"44100": "441", "96000": "480"}


def sine(out, length, *options, rate="44100", cwd=None):
    """The sine, LENGTH long ("100s": one cycle of 100 samples at 44100 Hz,
    200 at 96000 Hz; "2": seconds), in the form sox gives by the extension
    and the options; OUT "-" writes to a pipe."""
    if length == "100s" and rate == "96000":
        length = "200s"
    return testlib.run(["sox", "-D", "-r", rate, "-n", *options, out, "synth", length, "sine", RATES[rate]],
                       cwd=cwd)


def ffmpeg_sine(seconds, *output_options, cwd=None):
    """The same through ffmpeg, at 44100 Hz."""
    if seconds == "100s":
        seconds = "0.0022676"
    return testlib.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                        "aevalsrc=sin(2*PI*441*t):s=44100:d=" + seconds, "-c:a", "pcm_s16le", *output_options],
                       cwd=cwd)


def streamed(path, length, writer):
    """A WAV written to a pipe, whose writer cannot go back to fill in the
    length: ffmpeg leaves 0xFFFFFFFF, sox 0x7FFFF000."""
    if writer == "ffmpeg":
        made = ffmpeg_sine(length, "-f", "wav", "-")
    else:
        made = sine("-", length, "-b", "16", "-c", "1", "-t", "wav")
    testlib.write(path, made.stdout)
    return made.returncode == 0


def plain_pcm(path, length, bits):
    """Integer PCM of BITS bits with format tag 1, as some synths and editors
    export 24 and 32 bits (sox and ffmpeg write the extensible format there)."""
    raw = sine("-", length, "-b", str(bits), "-e", "signed-integer", "-c", "1", "-t", "raw")
    testlib.write(path, testlib.wav_bytes(payload=raw.stdout, bits_per_sample=bits))
    return raw.returncode == 0


# The files that each report meets: a name for the form, and how the sine is
# made in it at PATH, LENGTH long. Every form is made as one cycle and as a
# recording of 2 seconds.
def renamed(made, path, extension, work):
    os.replace(os.path.join(work, "refused" + extension), path)
    return made


FORMS = {
    # The fixed command lines, on a file that converts.
    "48": [("16-bit mono", lambda p, n, w: sine(p, n, "-b", "16", "-c", "1"))],
    "54": [("16-bit mono", lambda p, n, w: sine(p, n, "-b", "16", "-c", "1"))],
    "63": [("FLAC", lambda p, n, w: renamed(sine("refused.flac", n, "-b", "16", "-c", "1", cwd=w), p, ".flac", w)),
           ("96 kHz FLAC", lambda p, n, w: renamed(sine("refused.flac", n, "-b", "24", "-c", "1", rate="96000", cwd=w),
                                                   p, ".flac", w))],
    "71": [("AVI", lambda p, n, w: renamed(ffmpeg_sine(n, "refused.avi", cwd=w), p, ".avi", w))],
    "80": [("32-bit floating point", lambda p, n, w: sine(p, n, "-e", "floating-point", "-b", "32", "-c", "1")),
           ("24-bit extensible", lambda p, n, w: sine(p, n, "-e", "signed-integer", "-b", "24", "-c", "1"))],
    "86": [("stereo", lambda p, n, w: sine(p, n, "-b", "16", "-c", "2"))],
    "94": [("8-bit", lambda p, n, w: sine(p, n, "-e", "unsigned-integer", "-b", "8", "-c", "1")),
           ("24-bit", lambda p, n, w: plain_pcm(p, n, 24)),
           ("32-bit integer", lambda p, n, w: plain_pcm(p, n, 32))],
    "114": [("length never filled in", lambda p, n, w: streamed(p, n, "ffmpeg"))],
    "121": [("length never filled in", lambda p, n, w: streamed(p, n, "ffmpeg"))],
}
# An AVI file's sound is a recording, never one cycle.
LENGTHS = {"71": ["2"], "48": ["100s"], "54": ["100s"]}


def entries(text):
    """The table's 64 entries on one line."""
    lines = [re.sub(r"^@FM00 = \{", "", line).replace("}", "", 1) for line in text.split("\n")]
    return " ".join(" ".join(lines).split())


def memory_limit():
    resource.setrlimit(resource.RLIMIT_AS, (500000 * 1024, 500000 * 1024))


def no_sound(kind, path):
    """A RIFF file that holds no sound: webp, a picture; midi, RIFF MIDI."""
    if kind == "webp":
        testlib.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=red:s=16x16:d=0.04", "-frames:v", "1",
                     "-c:v", "libwebp", "-f", "webp", path])
    else:
        # RMID: a RIFF form whose data chunk is a Standard MIDI File of one note.
        song = (b"MThd\0\0\0\x06\0\0\0\x01\0\x60"
                b"MTrk\0\0\0\x0c\0\x90\x3c\x40\x60\x80\x3c\0\0\xff\x2f\0")
        testlib.write(path, testlib.riff_form(b"RMID", testlib.chunk(b"data", song)))


def files_of(command):
    """The file a command reads (sox's first word that is no option, ffmpeg's
    after -i, fdswave's argument) and the .wav it writes."""
    words = shlex.split(command)
    source = ""
    if words[0] in ("sox", "soxi"):
        source = next((w for w in words[1:] if not w.startswith("-")), "")
    elif words[0] == "ffmpeg":
        for i in range(1, len(words) - 1):
            if words[i] == "-i":
                source = words[i + 1]
    elif words[0] == "fdswave":
        source = words[1] if len(words) > 1 else ""
    output = ""
    for w in words[1:]:
        if w.endswith(".wav") and w != source:
            output = w
    return source, output


def is_info(command):
    """True for a command that only shows a file's information."""
    return command.startswith("sox --i ") or command.startswith("soxi ")


def writes_of(command):
    """The .wav that a command writes: sox's .wav after its input, ffmpeg's
    last word; empty for one that writes none."""
    if is_info(command):
        return ""
    words = shlex.split(command)
    if words[0] == "sox":
        wavs = [w for w in words[1:] if w.endswith(".wav")]
        return wavs[-1] if len(wavs) > 1 else ""
    if words[0] == "ffmpeg" and words[-1].endswith(".wav"):
        return words[-1]
    return ""


def commands_of(fix):
    """The commands of the fix by the grammar of man/reports.md: after ": ",
    up to "; ", the ". " that ends a sentence, or the end."""
    commands = []
    for found in re.finditer(r": ((soxi?|ffmpeg|fdswave(-chart)?) [^;]*)", fix):
        commands.append(found.group(1).split(". ")[0])
    return commands


def stray_commands(fix, commands):
    """Text of the fix that reads as a command (a program's name followed by
    an option or a .wav name) but is not one of COMMANDS by the grammar."""
    prose = fix
    for command in commands:
        prose = prose.replace(": " + command, ": ", 1)
    return [found.group(0).strip(" (").split(". ")[0] for found in
            re.finditer(r"(^|[ (])(soxi?|ffmpeg|fdswave(-chart)?) (-\S*|\S*\.wav)[^;]*", prose)]


class Fixes:
    def __init__(self, table, folder, fdswave, chart, sanitized):
        self.table = table
        self.fdswave = fdswave
        self.chart = chart
        self.sanitized = sanitized
        self.dir = folder
        self.tries = 0
        self.path_env = dict(os.environ, PATH=os.path.dirname(fdswave) + os.pathsep + os.environ["PATH"])
        sine(os.path.join(folder, "cycle.wav"), "100s", "-b", "16", "-c", "1")
        self.expected = entries(self.converted(os.path.join(folder, "cycle.wav")).stdout.decode())
        print("the cycle's table: " + self.expected)

    def converted(self, path, preexec_fn=None, cwd=None):
        return subprocess.run([self.fdswave, path], capture_output=True, stdin=subprocess.DEVNULL,
                              preexec_fn=preexec_fn, cwd=cwd, check=False)

    def new_work(self, checkpoint):
        self.tries += 1
        work = os.path.join(self.dir, "%s-%d" % (checkpoint, self.tries))
        os.mkdir(work)
        return work

    def reading(self, path):
        """The chart command's reading of PATH, from the form it holds for
        programs (<metadata id="fdswave-reading">): (cycles, period, start),
        or None when it draws no chart or holds no form."""
        drawn = subprocess.run([self.chart, path], capture_output=True, stdin=subprocess.DEVNULL, check=False)
        form = re.search(r'<metadata id="fdswave-reading">(\{.*\})</metadata>', drawn.stdout.decode(errors="replace"))
        if drawn.returncode != 0 or not form:
            return None
        numbers = dict(re.findall(r'"(form|cycles|period|start)":([0-9]+)[,}]', form.group(1)))
        if numbers.get("form") != "1" or len(numbers) != 4:
            return None
        return int(numbers["cycles"]), int(numbers["period"]), int(numbers["start"])

    def table_of(self, work, command, output):
        """Runs COMMAND in WORK (fdswave as this build's); then, of what it
        wrote (OUTPUT), the chart command's cut where it reads many cycles.
        (made, the table or why there is none, the cut run or "").
        """
        ran = testlib.bash(command, cwd=work, env=self.path_env)
        if ran.returncode != 0:
            return False, "the command failed: " + ran.stderr.decode(errors="replace")[-300:], ""
        if not output:
            printed = ran.stdout.decode(errors="replace")
            return bool(re.search(r"^@FM00 = \{ ", printed, re.M)), entries(printed), ""
        written = os.path.join(work, output)
        cut = ""
        reading = self.reading(written)
        if reading is None:
            return False, "fdswave-chart gives no reading of " + output, ""
        if reading[0] != 0:
            cycles, period, start = reading
            stem = output[:-len(".wav")]
            cut = "sox --no-clobber -D %s -b 16 -c 1 -e signed-integer %s-cycle.wav trim %ds %ds" % (output, stem,
                                                                                                  start, period)
            before = testlib.read(written)
            if testlib.bash(cut, cwd=work).returncode != 0:
                return False, "the chart's cut failed: " + cut, cut
            self.unchanged(written, before, "the chart's cut " + cut)
            written = os.path.join(work, stem + "-cycle.wav")
        made = self.converted(written)
        printed = made.stdout.decode(errors="replace")
        if made.returncode != 0:
            return False, "refused: " + " ".join(printed.split("\n")[:2]) + " ", cut
        return True, entries(printed), cut

    def same_wave(self, got, slack=1):
        """The table GOT is the cycle's (within SLACK in each entry)."""
        if not re.fullmatch(r"[0-9]{2}( [0-9]{2}){63}", got):
            return False
        return all(abs(int(a) - int(b)) <= slack for a, b in zip(self.expected.split(), got.split()))

    def largest_difference(self, got):
        if not re.fullmatch(r"[0-9]{2}( [0-9]{2}){63}", got):
            return "no table"
        return str(max(abs(int(a) - int(b)) for a, b in zip(self.expected.split(), got.split())))

    def unchanged(self, path, before, what):
        """PATH still has the bytes BEFORE; else a failure."""
        if os.path.isfile(path) and testlib.read(path) == before:
            return True
        checks.fail("%s changed the file it reads, %s" % (what, os.path.basename(path)))
        return False

    def refused_there(self, checkpoint, message, work, source, label):
        """The file made is refused at CHECKPOINT with MESSAGE."""
        if checkpoint in ("48", "54"):
            return True  # the fixed command lines
        if checkpoint == "114" and self.sanitized:
            print("the refusal at 114 is not shown under the sanitizer; its fix is run")
            return True
        refused = self.converted(source, cwd=work, preexec_fn=memory_limit if checkpoint == "114" else None)
        said = refused.stdout.decode(errors="replace")
        if not said.startswith("LINE_NO: %s\n%s" % (checkpoint, message.replace("NAME", source, 1))):
            checks.fail("%s (%s): the file made is not refused there: %s" % (checkpoint, label, said))
            return False
        return True

    def try_command(self, checkpoint, message, command, make, label, length):
        """One try of a command on the refused file that MAKE makes of the
        sine LENGTH long: the refusal shown, the command and the chart's cut
        run. Status 0 when the table is the cycle's, 1 when it is another, 2
        when the file cannot be made or is not refused or the command changed
        it (a failure of its own); the table got; the cut run."""
        source, output = files_of(command)
        work = self.new_work(checkpoint)
        path = os.path.join(work, source)
        if not make(path, length, work) or not os.path.isfile(path):
            checks.fail("%s: no %s file is made here for the fix: %s" % (checkpoint, label, command))
            return 2, "", ""
        if not self.refused_there(checkpoint, message, work, source, label):
            return 2, "", ""
        before = testlib.read(path)
        made, got, cut = self.table_of(work, command, output)
        same = made and self.same_wave(got)
        if not self.unchanged(path, before, "%s: %s" % (checkpoint, command)):
            return 2, got, cut
        return (0 if same else 1), got, cut


def main():
    table = os.path.realpath(sys.argv[1])
    folder = os.path.realpath(sys.argv[2])
    sanitized = sys.argv[3:4] == ["--sanitized"]
    users = own_names(table)
    with testlib.temporary_folder() as work:
        run_table(Fixes(table, work, os.path.join(folder, "fdswave"), os.path.join(folder, "fdswave-chart"),
                        sanitized), users)
    checks.finish()


def rows_of(table):
    """The reports, each with its fix's text."""
    return reports_table.reports(table)


def run_table(fixes, users):
    tested = caught = writes_checked = guarded = 0
    served = {}  # each command of a fix: the forms it gave the cycle of
    results = []  # (report, form, length, command, largest difference, cut)
    for checkpoint, message, _, fix in rows_of(fixes.table):
        commands = commands_of(fix)
        for stray in stray_commands(fix, commands):
            checks.fail("%s: \"%s\" reads as a command but does not follow \": \" (man/reports.md), so it is not run"
                        % (checkpoint, stray))
        # No command cuts, none writes to a name that a command of the fix
        # reads, or to a name of the user's own files.
        reads = [files_of(command)[0] for command in commands]
        for command in commands:
            if not is_info(command):
                served.setdefault((checkpoint, command), [])
            if re.search(r"\b(a?trim)\b", command):
                checks.fail("%s: %s cuts at a fixed place, which empties a file of one cycle" % (checkpoint, command))
            writes = writes_of(command)
            if not writes:
                continue
            writes_checked += 1
            for name in reads + users:
                if writes == name:
                    checks.fail("%s: %s writes %s, a name that a fix reads or the manual gives the user's own file"
                                % (checkpoint, command, writes))
        for command in commands:
            if writes_of(command):
                guarded += guarded_run(fixes, checkpoint, command)
        if checkpoint not in FORMS and checkpoint != "114":
            continue
        converting = [c for c in commands if not is_info(c) and files_of(c)[0] != "recording.wav"]
        for label, make in FORMS.get(checkpoint, []):
            for length in LENGTHS.get(checkpoint, ["100s", "2"]):
                what = "%s, %s" % (label, "one cycle" if length == "100s" else "2 seconds")
                if not converting:
                    checks.fail("%s: the fix offers no command for %s" % (checkpoint, what))
                    continue
                if checkpoint == "121":
                    continue  # its commands are tried in end_missing too
                best = None
                for command in converting:
                    status, got, cut = fixes.try_command(checkpoint, message, command, make, what, length)
                    if status == 2:
                        continue
                    difference = fixes.largest_difference(got)
                    results.append((checkpoint, label, length, command, difference, cut))
                    if status == 0:
                        served[(checkpoint, command)].append(what)
                        best = best or (command, cut)
                        checks.ok("%s, %s: %s%s gives the cycle's table (largest difference %s)"
                                  % (checkpoint, what, command, ", then the chart's cut " + cut if cut else "",
                                     difference))
                    else:
                        checks.note("%s, %s: %s%s gives another wave: %s"
                                    % (checkpoint, what, command, ", then " + cut if cut else "", got))
                if not best:
                    checks.fail("%s: no command of the fix gives the cycle's table of %s" % (checkpoint, what))
                    continue
                tested += 1
                # One cycle is read as none and not cut; a recording is cut,
                # and without the cut it gives another wave.
                if length == "100s":
                    checks.check(not best[1], "%s, %s: the chart reads no cycles to cut" % (checkpoint, what),
                                 best[1])
                elif checks.check(best[1], "%s, %s: the chart gives a cut" % (checkpoint, what)):
                    caught += uncut_differs(fixes, checkpoint, message, best[0], make, what)
        if checkpoint == "114":
            found_tested = cut_past_end(fixes, checkpoint, message, commands, served)
            tested += found_tested
        if checkpoint == "121":
            found_caught, found_tested = end_missing(fixes, checkpoint, message, fix, commands, served)
            caught += found_caught
            tested += found_tested
        if checkpoint == "71":
            caught += no_sound_case(fixes, checkpoint, fix, commands)
            tested += 1
    for (checkpoint, command), forms in served.items():
        checks.check(forms, "%s: %s gives the cycle's table of %s" % (checkpoint, command, ", ".join(forms) or
                                                                      "no file made here"),
                     "each command of a fix must serve a file that its report meets")
    if tested == 0:
        checks.fail("no fix with a command in " + fixes.table)
    if writes_checked == 0:
        checks.fail("no command that writes a file was found in " + fixes.table)
    if caught == 0:
        checks.fail("no command that gives another wave was tried")
    if guarded != writes_checked:
        checks.fail("%d of %d commands that write were run in a folder that holds the name they write"
                    % (guarded, writes_checked))
    print("report, form, length: command [then the chart's cut] -> largest difference from the cycle's table")
    for checkpoint, label, length, command, difference, cut in results:
        print("  %s, %s, %s: %s%s -> %s" % (checkpoint, label, "one cycle" if length == "100s" else "2 s", command,
                                            " [cut]" if cut else "", difference))
    print("%d cases of the table of reports' fixes give the wave meant; %d commands that give another wave are "
          "told apart" % (tested, caught))


# What stands under the name that a command would write, in the guarded
# folder: the musician's own edit, a cycle of a saw, which no fix makes.
OWN_EDIT = testlib.wav_bytes(samples=[(i * 655) - 32000 for i in range(98)])


def guarded_run(fixes, checkpoint, command):
    """COMMAND, run as printed in a folder that holds its source (a recording
    of 2 seconds in the first form its report meets) and, under the name it
    would write, the musician's own file: it must leave that file's bytes as
    they were (and say so by its status). 1 when it does."""
    source, _ = files_of(command)
    writes = writes_of(command)
    work = fixes.new_work(checkpoint)
    forms = FORMS.get(checkpoint, FORMS["114"])
    if not forms[0][1](os.path.join(work, source), "2", work):
        checks.fail("%s: no file is made here for %s" % (checkpoint, command))
        return 0
    testlib.write(os.path.join(work, writes), OWN_EDIT)
    ran = testlib.bash(command, cwd=work, env=fixes.path_env)
    kept = testlib.read(os.path.join(work, writes)) == OWN_EDIT
    said = ran.stderr.decode(errors="replace").strip().split("\n")[-1]
    return int(checks.check(kept and ran.returncode != 0,
                            "%s: %s, where %s is there already, leaves it as it was (status %d: %s)"
                            % (checkpoint, command, writes, ran.returncode, said),
                            "a line that writes must refuse to replace a file"))


def uncut_differs(fixes, checkpoint, message, command, make, what):
    """Without the chart's cut, the recording that COMMAND wrote gives another
    wave (the whole of it squeezed). 1 when it does."""
    source, output = files_of(command)
    work = fixes.new_work(checkpoint)
    make(os.path.join(work, source), "2", work)
    testlib.bash(command, cwd=work, env=fixes.path_env)
    got = entries(fixes.converted(os.path.join(work, output)).stdout.decode(errors="replace"))
    if fixes.same_wave(got):
        checks.fail("%s, %s: without the cut, %s gives the cycle's table, which it cannot" % (checkpoint, what, command))
        return 0
    checks.ok("%s, %s: without the chart's cut, what %s writes gives another wave: %s" % (checkpoint, what, command, got))
    return 1


def cut_past_end(fixes, checkpoint, message, commands, served):
    """A cut past the end (sox's trim 2.0 100s) of a recording of 1.5 seconds
    and of a one-cycle 24-bit export is refused; the fix's command on
    recording.wav, then the chart's cut where it reads one, gives the cycle.
    The cases served."""
    candidates = [c for c in commands if not is_info(c) and files_of(c)[0] == "recording.wav"]
    if not candidates:
        checks.fail("%s: the fix offers no command after a cut past the end" % checkpoint)
        return 0
    tested = 0
    for label, length, make in (("a recording of 1.5 seconds", "1.5",
                                 lambda p: sine(p, "1.5", "-b", "16", "-c", "1")),
                                ("a one-cycle 24-bit export", "100s", lambda p: plain_pcm(p, "100s", 24))):
        for command in candidates:
            output = files_of(command)[1]
            work = fixes.new_work(checkpoint)
            make(os.path.join(work, "recording.wav"))
            testlib.run(["sox", "-D", "recording.wav", "-b", "16", "-c", "1", "-e", "signed-integer", "cut.wav",
                         "trim", "2.0", "100s"], cwd=work)
            refused = fixes.converted(os.path.join(work, "cut.wav")).stdout.decode(errors="replace")
            checks.check(refused.startswith("LINE_NO: %s\n%s" % (checkpoint, message)),
                         "%s: a cut past the end of %s is refused there" % (checkpoint, label), refused)
            before = testlib.read(os.path.join(work, "recording.wav"))
            made, got, cut = fixes.table_of(work, command, output)
            fixes.unchanged(os.path.join(work, "recording.wav"), before, "%s: %s" % (checkpoint, command))
            if made and fixes.same_wave(got) and bool(cut) == (length != "100s"):
                served[(checkpoint, command)].append("a cut past the end of " + label)
                checks.ok("%s, a cut past the end of %s: %s%s gives the cycle's table (largest difference %s)"
                          % (checkpoint, label, command, ", then the chart's cut " + cut if cut else "",
                             fixes.largest_difference(got)))
                tested += 1
            else:
                checks.fail("%s, a cut past the end of %s: %s%s gives: %s"
                            % (checkpoint, label, command, ", then " + cut if cut else " (no cut)", got))
    return tested


def end_missing(fixes, checkpoint, message, fix, commands, served):
    """A length never filled in: the fix's commands, then the chart's cut,
    give the cycle. A missing end: no command gives it back, so every command
    of the fix gives another wave from such a file, and the fix must say that
    none mends it, and how to tell the two causes apart. The commands told
    apart, and the cases served."""
    caught = tested = 0
    converting = [c for c in commands if not is_info(c)]
    for label, make in FORMS[checkpoint]:
        for length in ("100s", "2"):
            what = "%s, %s" % (label, "one cycle" if length == "100s" else "2 seconds")
            good = False
            for command in converting:
                status, got, cut = fixes.try_command(checkpoint, message, command, make, what, length)
                if status == 0 and bool(cut) == (length != "100s"):
                    good = True
                    served[(checkpoint, command)].append(what)
                    checks.ok("%s, %s: %s%s gives the cycle's table" % (checkpoint, what, command,
                                                                        ", then the chart's cut " + cut if cut else ""))
            if good:
                tested += 1
            else:
                checks.fail("%s: no command of the fix gives the cycle's table of %s" % (checkpoint, what))
    if "no command can put back" not in fix:
        checks.fail("%s: the fix does not say that no command mends a missing end" % checkpoint)
    for command in converting:
        source, output = files_of(command)
        work = fixes.new_work(checkpoint)
        sine(os.path.join(work, "whole.wav"), "100s", "-b", "16", "-c", "1")
        testlib.write(os.path.join(work, source), testlib.read(os.path.join(work, "whole.wav"))[:-50])
        before = testlib.read(os.path.join(work, source))
        made, got, _ = fixes.table_of(work, command, output)
        if made and fixes.same_wave(got, 0):
            checks.fail("%s: a file whose end is missing gives the cycle's table after: %s" % (checkpoint, command))
        else:
            caught += 1
            checks.ok("%s, end missing: %s gives another wave: %s" % (checkpoint, command, got))
        fixes.unchanged(os.path.join(work, source), before, "%s: %s" % (checkpoint, command))
    tells = [command for command in commands if is_info(command)]
    if not tells:
        checks.fail("%s: the fix gives no command that tells the causes apart" % checkpoint)
        return caught, tested
    tell = tells[-1]
    source = files_of(tell)[0]
    # No Duration, or hours of it, where the writer wrote to a pipe; the
    # whole recording's where the end is missing.
    folder = os.path.join(fixes.dir, "tell")
    os.makedirs(folder, exist_ok=True)
    streamed(os.path.join(folder, "ffmpeg.wav"), "100s", "ffmpeg")
    streamed(os.path.join(folder, "sox.wav"), "100s", "sox")
    sine(os.path.join(folder, "whole.wav"), "100s", "-b", "16", "-c", "1")
    testlib.write(os.path.join(folder, "end-missing.wav"), testlib.read(os.path.join(folder, "whole.wav"))[:-50])
    for name in ("ffmpeg", "sox", "end-missing"):
        said = testlib.bash(tell.replace(source, name + ".wav", 1), cwd=folder).stdout.decode(errors="replace")
        duration = "\n".join(re.findall(r"^Duration *: ([0-9]*):", said, re.M))
        if name == "end-missing":
            if not (duration == "00" and "= 100 samples" in said):
                checks.fail("%s: %s does not show the whole recording's Duration of a file whose end is missing: %s"
                            % (checkpoint, tell, said))
        elif duration and not (duration.isdigit() and int(duration) >= 1):
            checks.fail("%s: %s shows a Duration of less than an hour for a length never filled in (%s): %s"
                        % (checkpoint, tell, name, said))
    checks.ok("%s: %s tells a length never filled in from a missing end" % (checkpoint, tell))
    return caught, tested + 1


def no_sound_case(fixes, checkpoint, fix, commands):
    """ffmpeg finds no audio stream and stops: the fix must say that such a
    file has no sound to convert, quoting what ffmpeg says. The commands told
    apart."""
    caught = 0
    if "no sound to convert" not in fix:
        checks.fail("%s: the fix does not say that a file without sound has none to convert" % checkpoint)
    phrases = [phrase for phrase in re.findall(r'"([^"]+)"', fix) if phrase]
    for kind in ("webp", "midi"):
        for command in commands:
            source = files_of(command)[0]
            writes = writes_of(command)
            work = fixes.new_work(checkpoint)
            no_sound(kind, os.path.join(work, source))
            refused = fixes.converted(os.path.join(work, source)).stdout.decode(errors="replace")
            if not refused.startswith("LINE_NO: %s\n" % checkpoint):
                checks.fail("%s: the %s file is not refused there: %s" % (checkpoint, kind, refused))
            before = testlib.read(os.path.join(work, source))
            ran = testlib.bash(command, cwd=work)
            said = ran.stderr.decode(errors="replace")
            if ran.returncode == 0:
                checks.fail("%s: %s ends with status 0 on a %s file" % (checkpoint, command, kind))
            fixes.unchanged(os.path.join(work, source), before, "%s: %s" % (checkpoint, command))
            written = os.path.join(work, writes)
            if os.path.exists(written) and os.path.getsize(written) > 0:
                checks.fail("%s: %s wrote %s from a %s file" % (checkpoint, command, writes, kind))
            # One of the fix's quoted phrases is what ffmpeg said.
            last = said.rstrip("\n").split("\n")
            if any(phrase in said for phrase in phrases):
                caught += 1
                checks.ok("%s, a %s file: ffmpeg stops with words that the fix quotes: %s"
                          % (checkpoint, kind, last[-1]))
            else:
                checks.fail("%s: none of the fix's quoted words is what ffmpeg says of a %s file: %s"
                            % (checkpoint, kind, "\n".join(last[-3:])))
    return caught


if __name__ == "__main__":
    main()
