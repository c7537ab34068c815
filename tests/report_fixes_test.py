#!/usr/bin/python3
"""The fixes of the table of reports give the wave meant, not only a file that
converts. The known wave is one cycle of a full-scale sine, 100 samples at
44100 Hz (441 Hz); its table is what fdswave makes of it as 16-bit mono PCM.
Each fix with commands (after ": ", up to "; " or the end) must serve the
cases that its report meets: the refused file is made from that wave in the
form the report names (stereo, 8 bits, floating point, FLAC or AVI under a
.wav name, a length never filled in), the command is run as the table gives
it, and the table of what it makes must be the cycle's, entry for entry
(within 1 from 8 bits):
- a file of one cycle, by a command that does not cut, or by one that cuts
  without the words the fix says to leave out for a file of one cycle;
- a recording of 2 seconds (80, 86, 94, and 63, 71, 114, 121), by a command
  that cuts one cycle ("trim", "atrim"); without the cut the same command
  must give another wave;
- 114 after a cut past the end of a recording: the fix's cut of
  recording.wav, at a start inside it;
- 121 of a file whose end is missing: every command gives another wave, so
  the fix must say that none mends it, and its sox --i must tell that file
  from one whose length was never filled in;
- 71 of a RIFF file that holds no sound (a WebP picture, RIFF MIDI): ffmpeg
  stops, and the fix must say that such a file has no sound to convert, in
  the words that ffmpeg shows.
Every command runs on a file of the name that it reads, and no command may
change that file (its bytes are compared), write to a name that a command of
the fix reads, or write to a name that the manual gives a file of the
user's, such as lead.wav.
The information command is sox --i, as sox's Windows package has it (soxi
is not there).

  report_fixes_test.py REPORTS_TSV FDSWAVE_DIR [--sanitized]

With --sanitized (a build under the address sanitizer, whose shadow memory
no memory limit leaves space for), the refusal at 114 is not shown; its fix is
still run.
"""
import os
import re
import resource
import shlex
import subprocess
import sys

sys.dont_write_bytecode = True  # no cache beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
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


def sine(out, length, *options, cwd=None):
    """The sine, LENGTH long ("100s": one cycle; "2": seconds), in the form
    sox gives by the extension and the options; OUT "-" writes to a pipe."""
    return testlib.run(["sox", "-D", "-r", "44100", "-n", *options, out, "synth", length, "sine", "441"],
                       cwd=cwd)


def ffmpeg_sine(seconds, *output_options, cwd=None):
    """The same through ffmpeg."""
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


def entries(text):
    """The table's 64 entries on one line."""
    lines = [re.sub(r"^@FM00 = \{", "", line).replace("}", "", 1) for line in text.split("\n")]
    return " ".join(" ".join(lines).split())


def memory_limit():
    resource.setrlimit(resource.RLIMIT_AS, (500000 * 1024, 500000 * 1024))


def make_refused(checkpoint, path, length):
    """Makes PATH refused at CHECKPOINT, of the sine LENGTH long. False when
    no such file is made here."""
    work, name = os.path.split(path)
    if checkpoint in ("48", "54"):
        made = sine(name, length, "-b", "16", "-c", "1", cwd=work).returncode == 0
    elif checkpoint == "63":
        made = sine("refused.flac", length, "-b", "16", "-c", "1", cwd=work).returncode == 0
        os.replace(os.path.join(work, "refused.flac"), path)
    elif checkpoint == "71":
        made = ffmpeg_sine(length, "refused.avi", cwd=work).returncode == 0
        os.replace(os.path.join(work, "refused.avi"), path)
    elif checkpoint == "80":
        made = sine(name, length, "-e", "floating-point", "-b", "32", "-c", "1", cwd=work).returncode == 0
    elif checkpoint == "86":
        made = sine(name, length, "-b", "16", "-c", "2", cwd=work).returncode == 0
    elif checkpoint == "94":
        made = sine(name, length, "-e", "unsigned-integer", "-b", "8", "-c", "1", cwd=work).returncode == 0
    elif checkpoint in ("114", "121"):
        made = streamed(path, length, "ffmpeg")
    else:
        return False
    return made and os.path.isfile(path)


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


def without(command, left_out):
    """COMMAND without the words that the fix says to leave out."""
    return command.replace(" " + left_out, "", 1)


class Fixes:
    def __init__(self, table, fdswave, sanitized, folder):
        self.table = table
        self.fdswave = fdswave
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

    def table_of(self, work, command, output):
        """Runs COMMAND in WORK (fdswave as this build's); the table of what it
        writes (OUTPUT), or of what it prints, or why there is none, and
        whether there is one."""
        ran = testlib.run(["bash", "-c", command], cwd=work, env=self.path_env)
        if ran.returncode != 0:
            return False, "the command failed: " + ran.stderr.decode(errors="replace")
        printed = ran.stdout.decode(errors="replace")
        if output:
            made = self.converted(os.path.join(work, output))
            printed = made.stdout.decode(errors="replace")
            if made.returncode != 0:
                return False, "refused: " + " ".join(printed.split("\n")[:2]) + " "
        if not re.search(r"^@FM00 = \{ ", printed, re.M):
            return False, "no definition: " + printed
        return True, entries(printed)

    def same_wave(self, got, slack):
        """The table GOT is the cycle's (within SLACK in each entry)."""
        if not re.fullmatch(r"[0-9]{2}( [0-9]{2}){63}", got):
            return False
        return all(abs(int(a) - int(b)) <= slack for a, b in zip(self.expected.split(), got.split()))

    def unchanged(self, path, before, what):
        """PATH still has the bytes BEFORE; else a failure."""
        if os.path.isfile(path) and testlib.read(path) == before:
            return True
        checks.fail("%s changed the file it reads, %s" % (what, os.path.basename(path)))
        return False

    def try_command(self, checkpoint, message, command, length, label):
        """One try of a command: the refused file made from the sine LENGTH
        long, its refusal shown, the command run. Status 0 when the table is
        the cycle's, 1 when it is another; 2 when the file cannot be made or
        is not refused, or the command changed it (a failure of its own).
        Also the table got."""
        source, output = files_of(command)
        work = self.new_work(checkpoint)
        if not make_refused(checkpoint, os.path.join(work, source), length):
            checks.fail("%s: no file is made here for the fix: %s" % (checkpoint, command))
            return 2, ""
        # The refusal, where the file can be refused (48 and 54 are the
        # fixed command lines).
        if checkpoint == "114" and self.sanitized:
            print("the refusal at 114 is not shown under the sanitizer; its fix is run")
        elif checkpoint not in ("48", "54"):
            refused = self.converted(source, cwd=work,
                                     preexec_fn=memory_limit if checkpoint == "114" else None)
            said = refused.stdout.decode(errors="replace")
            if not said.startswith("LINE_NO: %s\n%s" % (checkpoint, message.replace("NAME", source, 1))):
                checks.fail("%s (%s): the file made is not refused there: %s" % (checkpoint, label, said))
                return 2, ""
        slack = 1 if checkpoint == "94" else 0
        before = testlib.read(os.path.join(work, source))
        made, got = self.table_of(work, command, output)
        same = made and self.same_wave(got, slack)
        if not self.unchanged(os.path.join(work, source), before, "%s: %s" % (checkpoint, command)):
            return 2, got
        return (0 if same else 1), got


def cases_of(checkpoint):
    """The cases that each fix must serve: a file of one cycle ("one"), a
    recording of 2 seconds ("long"), for 114 a cut past the end of a
    recording, for 121 a file whose end is missing. An AVI file's sound is a
    recording, never one cycle."""
    return {"48": ["one"], "54": ["one"], "71": ["long", "no-sound"], "63": ["one", "long"],
            "80": ["one", "long"], "86": ["one", "long"], "94": ["one", "long"],
            "114": ["one", "long", "cut-past-end"], "121": ["one", "long", "end-missing"]}.get(checkpoint, [])


def commands_of(fix):
    """The commands of the fix, as the table gives them."""
    commands = []
    rest = fix
    while True:
        found = re.search(r": ((soxi?|ffmpeg|fdswave(-chart)?) [^;]*)(.*)$", rest)
        if not found:
            return commands
        commands.append(found.group(1))
        rest = found.group(4)


def main():
    table = os.path.realpath(sys.argv[1])
    fdswave = os.path.join(os.path.realpath(sys.argv[2]), "fdswave")
    sanitized = sys.argv[3:4] == ["--sanitized"]
    users = own_names(table)
    with testlib.temporary_folder() as folder:
        run_table(Fixes(table, fdswave, sanitized, folder), users)
    checks.finish()


def run_table(fixes, users):
    tested = caught = writes_checked = 0
    with open(fixes.table, encoding="utf-8") as rows:
        lines = rows.read().split("\n")
    for row in lines:
        fields = row.split("\t", 3)
        if not re.fullmatch(r"[0-9]+", fields[0]) or len(fields) < 4:
            continue
        checkpoint, message, _, fix = fields
        commands = commands_of(fix)
        # The same without the words it says to leave out for a file of one cycle.
        found = re.search(r"leave out ([^()]*) for a file of one cycle", fix)
        left_out = found.group(1) if found else ""
        # No command writes to a name that a command of the fix reads, or to
        # a name of the user's own files.
        reads = [files_of(command)[0] for command in commands]
        for command in commands:
            writes = writes_of(command)
            if not writes:
                continue
            writes_checked += 1
            for name in reads + users:
                if writes == name:
                    checks.fail("%s: %s writes %s, a name that a fix reads or the manual gives the user's own file"
                                % (checkpoint, command, writes))
        cases = cases_of(checkpoint)
        if not cases:
            if commands:
                checks.fail("%s: no file is made here for the fix: %s" % (checkpoint, " ".join(commands)))
            continue
        for case in cases:
            # The commands that the fix offers for the case.
            candidates = []
            for command in commands:
                source = files_of(command)[0]
                if is_info(command):
                    continue
                cuts = "trim" in command
                if case == "one":
                    if source != "recording.wav":
                        if not cuts:
                            candidates.append(command)
                        elif left_out and " " + left_out in command:
                            candidates.append(without(command, left_out))
                elif case == "long":
                    if source != "recording.wav" and cuts:
                        candidates.append(command)
                elif case in ("cut-past-end", "end-missing"):
                    if source == "recording.wav" or case == "end-missing":
                        candidates.append(command)
            # With no command that cuts, the fix's others are tried on the
            # recording: what they give shows why one is needed.
            if case == "long" and not candidates:
                candidates = [c for c in commands if not is_info(c) and files_of(c)[0] != "recording.wav"]
                checks.note("%s: the fix has no command that cuts one cycle; trying the others on 2 seconds"
                            % checkpoint)
            if case in ("one", "long"):
                length, label = ("100s", "one cycle") if case == "one" else ("2", "a recording of 2 seconds")
                if not candidates:
                    checks.fail("%s: the fix offers no command for %s" % (checkpoint, label))
                    continue
                served = ""
                for command in candidates:
                    status, got = fixes.try_command(checkpoint, message, command, length, label)
                    if status == 0:
                        served = command
                        checks.ok("%s, %s: %s gives the cycle's table" % (checkpoint, label, command))
                    elif status == 1:
                        checks.note("%s, %s: %s gives another wave: %s" % (checkpoint, label, command, got))
                if not served:
                    checks.fail("%s: no command of the fix gives the cycle's table of %s" % (checkpoint, label))
                    continue
                tested += 1
                # Cutting is needed: without the words left out, a recording
                # of 2 seconds gives another wave (the whole of it squeezed).
                if case == "long" and left_out and " " + left_out in served:
                    short = without(served, left_out)
                    status, got = fixes.try_command(checkpoint, message, short, "2", "2 seconds, uncut")
                    if status == 0:
                        checks.fail("%s: %s gives the cycle's table of 2 seconds, which it cannot"
                                    % (checkpoint, short))
                    else:
                        caught += 1
                        checks.ok("%s, 2 seconds, %s left out: %s gives another wave: %s"
                                  % (checkpoint, left_out, short, got))
            elif case == "cut-past-end":
                tested += cut_past_end(fixes, checkpoint, message, fix, candidates)
            elif case == "end-missing":
                found_caught, found_tested = end_missing(fixes, checkpoint, fix, commands, candidates, left_out)
                caught += found_caught
                tested += found_tested
            elif case == "no-sound":
                caught += no_sound_case(fixes, checkpoint, fix, commands)
                tested += 1
    if tested == 0:
        checks.fail("no fix with a command in " + fixes.table)
    if writes_checked == 0:
        checks.fail("no command that writes a file was found in " + fixes.table)
    if caught == 0:
        checks.fail("no command that gives another wave was tried")
    print("%d cases of the table of reports' fixes give the wave meant; %d commands that give another wave are "
          "told apart" % (tested, caught))


def cut_past_end(fixes, checkpoint, message, fix, candidates):
    """A cut past the end of a recording of 1.5 seconds (66150 samples), by
    the manual's line at 2 seconds, is refused; sox --i -s gives the length
    that the fix's start lies inside; the fix's cut gives the cycle. 1 when
    the case is served."""
    if not candidates:
        checks.fail("%s: the fix offers no command after a cut past the end" % checkpoint)
        return 0
    command = candidates[0]
    output = files_of(command)[1]
    work = os.path.join(fixes.dir, checkpoint + "-recording")
    os.mkdir(work)
    sine(os.path.join(work, "recording.wav"), "1.5", "-b", "16", "-c", "1")
    testlib.run(["sox", "-D", "recording.wav", "-b", "16", "-c", "1", "-e", "signed-integer", "cut.wav",
                 "trim", "2.0", "100s"], cwd=work)
    refused = fixes.converted(os.path.join(work, "cut.wav")).stdout.decode(errors="replace")
    if not refused.startswith("LINE_NO: %s\n%s" % (checkpoint, message)):
        checks.fail("%s: a cut past the end is not refused there: %s" % (checkpoint, refused))
    if "sox --i -s recording.wav" not in fix:
        checks.fail("%s: the fix does not say how long the recording is" % checkpoint)
    length = testlib.run(["sox", "--i", "-s", "recording.wav"], cwd=work).stdout.decode().strip()
    found = re.match(r".* trim ([0-9.]+) .*", command)
    start = found.group(1) if found else ""
    if not (start and length.isdigit() and float(start) * 44100 < int(length) <= 2.0 * 44100):
        checks.fail("%s: the start %s is not inside the recording of %s samples" % (checkpoint, start, length))
    before = testlib.read(os.path.join(work, "recording.wav"))
    made, got = fixes.table_of(work, command, output)
    if (made and fixes.same_wave(got, 0)
            and fixes.unchanged(os.path.join(work, "recording.wav"), before, "%s: %s" % (checkpoint, command))):
        checks.ok("%s, a cut past the end: %s gives the cycle's table" % (checkpoint, command))
        return 1
    checks.fail("%s, a cut past the end: %s gives: %s" % (checkpoint, command, got))
    return 0


def end_missing(fixes, checkpoint, fix, commands, candidates, left_out):
    """No command gives back the missing end: every command of the fix gives
    another wave from such a file, so the fix must say that none mends it,
    and how to tell the two causes apart. The commands told apart, and 1 when
    the case is served."""
    caught = 0
    if "no command can put back" not in fix:
        checks.fail("%s: the fix does not say that no command mends a missing end" % checkpoint)
    for command in candidates:
        source, output = files_of(command)
        work = fixes.new_work(checkpoint)
        sine(os.path.join(work, "whole.wav"), "100s", "-b", "16", "-c", "1")
        testlib.write(os.path.join(work, source), testlib.read(os.path.join(work, "whole.wav"))[:-50])
        before = testlib.read(os.path.join(work, source))
        short = without(command, left_out)
        made, got = fixes.table_of(work, short, output)
        if made and fixes.same_wave(got, 0):
            checks.fail("%s: a file whose end is missing gives the cycle's table after: %s" % (checkpoint, command))
        else:
            caught += 1
            checks.ok("%s, end missing: %s gives another wave: %s" % (checkpoint, short, got))
        fixes.unchanged(os.path.join(work, source), before, "%s: %s" % (checkpoint, command))
    tells = [command for command in commands if is_info(command)]
    if not tells:
        checks.fail("%s: the fix gives no command that tells the causes apart" % checkpoint)
        return caught, 0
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
    return caught, 1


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
