#!/usr/bin/python3
"""The zip's drop program under Wine, given the files' paths as words, as
Explorer passes them through CreateProcessW: the first group through the
probe's CreateProcessW launcher, the others by Wine, which hands each word of
its own command line to the program whole. No shell reads a name. Each group
of files is one drop, as one call:
  - names with ^ , ; = & % ! and spaces, in a folder named so too, non-ASCII
    and astral characters, each beside the file that cmd would have made of
    it, whose older .mml must stay;
  - a folder of more than 260 characters;
  - 100 files in one call, a command line longer than cmd takes;
  - one name in two folders, each line naming its folder;
  - the same stem twice: the first converted wins, the second writes
    nothing; a refused first file leaves the .mml to the second;
  - a dropped .mml (an MML song, a WAV file so named) beside its .wav, in
    both orders, and a song beside a dropped .wav: no dropped file and no
    .mml that is not a table is ever written;
  - one folder by two paths (C: and Z:): one target;
  - a song, an empty .mml, a table saved as UTF-16, one renumbered @FM03 and
    a saved failure report in the place of the .mml, each named for what it
    is; a table without its last line end (CR LF or LF) is a table, replaced;
  - names that Win32 path handling would change (a trailing dot or space)
    beside the file it would make of them; an empty name, a drive root, a
    table name past 255 characters; names that Windows keeps for devices
    (AUX, CON, COM1, LPT1, NUL, COM¹, with any extension);
  - a converter killed by the system (a file-size limit), one that cannot
    write, one ended as taskkill /F ends it, and a drop stopped midway: the
    older .mml stays, no temporary file is left;
  - one file dropped twice; a whole folder's files, the ones that are not
    WAV files named on one line; a file gone since the drop; the refused
    files named again before the count;
  - a refused file among good ones: its report, meaning and fix, its older
    .mml kept; the fix with the file's own name and the new file's beside
    it, in cmd's double quotes;
  - a file of many cycles beside one of one cycle: the first gets the
    reading of the chart's form for programs, with the pitch, the cut that
    makes one cycle of it and the word that its table was written all the
    same; the second no such lines; each the steps that its table uses. The cut line, and
    the commands of two refused files' fixes (a stereo file and a FLAC file
    so named), names with a space and a quote, are typed at Wine's cmd, where
    the probe, as sox.exe or ffmpeg.exe, prints the words that cmd gives it;
    this system's sox or ffmpeg then runs with those words (sox and ffmpeg
    for Windows are not here): the file read stays as it was, and what the
    command writes converts; a refused name with a % gets a note that cmd
    may read it as part of a variable;
    The fixes convert the whole recording, and the window's cuts of what
    they made give the example's cycle;
  - a tone of 220 Hz shown as "200.5 samples: 220.0 Hz, A3 +0 cents"; a quiet
    cycle and a quiet tone (a tenth of full scale) get the few steps their
    tables use and a line with sox's gain -n, which, typed at cmd and run,
    makes the full-scale cycle's table within 1 per entry;
  - the drop program ended while its converter, then its chart command,
    runs (held stopped): the system ends that program with it (a job);
  - the table of reports that the window shows names nothing of POSIX;
  - no fdswave.exe beside the program: said once with the fix, nothing
    written;
  - targets that cannot be written: a folder in the .mml's place, a .mml
    that another program holds open (twice, for two files of one target),
    and a read-only folder (immutable when run as root, which ignores
    permissions); and a dropped file that another program holds open;
  - the wait for a key: none with the output to a file or a pipe or the
    console shared with cmd, one on a console of its own (tmux gives Wine's
    console a terminal).
A refusal's meaning and fix are those of the table of reports, REPORTS_TSV.

  - the same program built from a copy of the table with report 63's fix
    reworded (REWORDED_DIR, its reports.tsv beside it): the reworded fix.

  wine_drop_test.py WINE ZIP VERSION EXAMPLES_DIR PROBE_EXE REPORTS_TSV REWORDED_DIR
"""
import fnmatch
import json
import math
import os
import re
import resource
import shlex
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no cache beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import reports_table  # noqa: E402
import testlib  # noqa: E402

checks = testlib.Checks()


def crlf(data):
    """DATA with a CR before each line's end, as sed 's/$/\\r/' makes it."""
    lines = data.split(b"\n")
    if lines[-1] == b"":
        return b"".join(line + b"\r\n" for line in lines[:-1])
    return b"".join(line + b"\r\n" for line in lines[:-1]) + lines[-1] + b"\r"


def windows_path(path):
    """The Windows form of an absolute path here (Wine's drive Z: is /)."""
    return "Z:" + path.replace("/", "\\")


def scratch(folder):
    """The temporary files that a drop leaves in FOLDER, if any."""
    return [os.path.join(root, name) for root, _, names in os.walk(folder)
            for name in fnmatch.filter(names, "fdswave-*.tmp")]


def listing(folder):
    """The names in FOLDER, in the order of ls under C.UTF-8."""
    return sorted(os.listdir(folder))


def song(path):
    testlib.write(path, b"#TITLE castle\r\n@FM00 = { 00 }\r\nA t120 o4 l8 cdefgab>c\r\n")


def is_song(path):
    return os.path.isfile(path) and testlib.read(path) == b"#TITLE castle\r\n@FM00 = { 00 }\r\nA t120 o4 l8 cdefgab>c\r\n"


class Drops:
    def __init__(self, dir, wine, zip, examples, probe, reports, version):
        self.dir = dir
        self.wine = wine
        self.examples = examples
        self.probe = probe
        self.reports = reports
        self.version = version
        self.out = ""
        self.status = 0
        with open(os.path.join(examples, "list.tsv"), encoding="utf-8") as rows:
            self.waves = [row.split("\t")[0] for row in rows.read().split("\n")[1:] if row]
        if len(self.waves) < 4:
            raise SystemExit("the drop test takes four examples; examples/list.tsv has %d" % len(self.waves))
        # As Explorer's "Extract All" unpacks it: into a folder of the zip's name.
        self.top = os.path.join(dir, "fdswave-%s-win64" % version)
        os.mkdir(self.top)
        testlib.run(["cmake", "-E", "tar", "xf", zip], cwd=self.top)
        self.drop_exe = os.path.join(self.top, "fdswave-drop.exe")

    # The four examples and their tables, used in turn so that a wrong file
    # shows as a wrong table.
    def example(self, n, extension):
        return testlib.read(os.path.join(self.examples, self.waves[n % 4] + extension))

    def put(self, path, n):
        """PATH: the N-th example (mod 4)."""
        testlib.write(path, self.example(n, ".wav"))

    def has_table(self, path, n):
        """PATH is the N-th example's table with CR LF."""
        return os.path.isfile(path) and testlib.read(path) == crlf(self.example(n, ".txt"))

    @staticmethod
    def older(path):
        testlib.write(path, b"older\r\n")

    @staticmethod
    def is_older(path):
        return os.path.isfile(path) and testlib.read(path).rstrip(b"\n") == b"older\r"

    def older_table(self, path):
        """A table that a converted file replaces (the last example's, which
        no test expects as a result)."""
        testlib.write(path, crlf(self.example(3, ".txt")))

    def in_folder(self, folder):
        """How the window names the folder FOLDER (under the test's own)."""
        return 'in "%s"' % windows_path(os.path.join(self.dir, folder))

    def took(self, ran):
        self.status = ran.returncode
        self.out = ran.stdout.decode("utf-8", errors="replace")
        testlib.write("out.txt", ran.stdout)
        testlib.write("err.txt", ran.stderr)

    def drop(self, *words, program=None, env=None):
        """One call, standard input empty. A wait for a key would end it by the
        time limit."""
        self.took(self.wine.run([program or self.drop_exe, *words], env=env))
        if self.status == testlib.TIMED_OUT:
            checks.fail("the drop program did not end (a wait for a key with its output redirected?)")

    def expect_status(self, status, what):
        checks.check(self.status == status, "%s: status %d" % (what, status),
                     "status %d; it printed: %s" % (self.status, self.out + testlib.read("err.txt").decode(
                         errors="replace")))

    def lines(self):
        return self.out.replace("\r", "").split("\n")

    def shows(self, line):
        checks.check(line + "\r" in self.out.split("\n"), 'the output has "%s"' % line, self.out)

    def no_scratch(self, folder):
        left = scratch(folder)
        checks.check(not left, "no scratch files in " + folder, "left: %s" % left)

    def converted_lines(self):
        return sum(" converted to " in line for line in self.lines())


def names_cmd_would_change(d):
    folder = "R&B ^,;=%! x"
    os.mkdir(folder)
    names = ["bass&lead.wav", "a^b.wav", "a,b.wav", "a;b.wav", "a=b.wav", "x%OS%.wav", "!a!b!.wav",
             "with space.wav", "ｗａｖｅ 表.wav", "🎵 x.wav"]
    decoys = ["ab", "a", "b", "xWindows_NT", "with"]
    for i, name in enumerate(names):
        d.put(os.path.join(folder, name), i)
    for decoy in decoys:
        d.put(os.path.join(folder, decoy + ".wav"), 3)
        d.older(os.path.join(folder, decoy + ".mml"))
    # Full Windows paths, as Explorer gives them, and a relative one, as typed.
    words = [windows_path(os.path.join(d.dir, folder, name)) for name in names]
    words[1] = folder + "/" + names[1]
    d.took(d.wine.run([d.probe, "run", "fdswave-drop.exe", windows_path(d.drop_exe), *words]))
    d.expect_status(0, "names with ^ , ; = & % ! and spaces")
    for i, name in enumerate(names):
        stem = name[:-len(".wav")]
        checks.check(d.has_table(os.path.join(folder, stem + ".mml"), i), "%s.mml is the table of %s" % (stem, name))
        d.shows('"%s" converted to "%s.mml" %s.' % (name, stem, d.in_folder(folder)))
    for decoy in decoys:
        checks.check(d.is_older(os.path.join(folder, decoy + ".mml")), decoy + ".mml was not changed")
    d.shows("%d of %d files converted." % (len(names), len(names)))
    d.no_scratch(folder)


def long_folder(d):
    deep = d.dir
    for letter in "wxyz":
        deep += "/R&B %OS% " + letter * 70
    os.makedirs(deep)
    d.put(deep + "/long.wav", 0)
    d.put(deep + "/長 %OS%.wav", 1)
    d.older_table(deep + "/long.mml")
    d.drop(windows_path(deep + "/long.wav"), windows_path(deep + "/長 %OS%.wav"))
    d.expect_status(0, "a folder of %d characters" % len(deep))
    checks.check(d.has_table(deep + "/long.mml", 0), "long.mml in the long folder is the table")
    checks.check(d.has_table(deep + "/長 %OS%.mml", 1), "長 %OS%.mml in the long folder is the table")
    d.no_scratch(deep)
    # The window shortens the folder to its drive and its last name.
    d.shows('"long.wav" converted to "long.mml" in "Z:\\...\\%s", replacing its older table.'
            % os.path.basename(deep))
    checks.check(len(deep) > 260, "the long folder is longer than 260 characters")


def hundred_files(d):
    os.mkdir("many")
    words = []
    length = 0
    stems = ["wave %03d ^&%%OS%%! %s" % (i, "n" * 60) for i in range(100)]
    for i, stem in enumerate(stems):
        d.put("many/%s.wav" % stem, i)
        words.append(windows_path("%s/many/%s.wav" % (d.dir, stem)))
        length += len(words[-1]) + 3
    checks.check(length > 8191, "the command line of %d characters is past cmd's 8191" % length)
    d.drop(*words)
    d.expect_status(0, "100 files")
    checks.check(all(d.has_table("many/%s.mml" % stem, i) for i, stem in enumerate(stems)),
                 "each of the 100 .mml files is its table",
                 " ".join(stem for i, stem in enumerate(stems) if not d.has_table("many/%s.mml" % stem, i)))
    tables = [name for _, _, names in os.walk("many") for name in names if name.endswith(".mml")]
    checks.check(len(tables) == 100, "100 .mml files", " ".join(listing("many")))
    d.shows("100 of 100 files converted.")


def same_stem(d):
    # The same stem twice, and a file whose table would be itself (case as
    # Windows folds it, beyond ASCII too: Ω and ω).
    os.mkdir("stems")
    for name, n in (("song.wav", 0), ("SONG.wave", 1), ("other.mml", 2), ("Ωmega.wav", 3), ("ωMEGA.WAV", 1)):
        d.put("stems/" + name, n)
    d.drop("stems/song.wav", "stems/SONG.wave", "stems/other.mml", "stems/Ωmega.wav", "stems/ωMEGA.WAV")
    d.expect_status(1, "the same stem twice")
    checks.check(d.has_table("stems/song.mml", 0), "song.mml is the first file's table")
    checks.check(d.has_table("stems/Ωmega.mml", 3), "Ωmega.mml is the first file's table")
    held = listing("stems")
    checks.check(held == ["SONG.wave", "other.mml", "song.mml", "song.wav", "Ωmega.mml", "Ωmega.wav", "ωMEGA.WAV"],
                 "stems/ holds the dropped files and two tables", " ".join(held))
    checks.check(testlib.read("stems/other.mml") == d.example(2, ".wav"), "other.mml, dropped itself, was not changed")
    d.shows('"SONG.wave" %s not converted: "SONG.mml" is the table of "song.wav", converted before it. Rename one of '
            'the two, then drop it again.' % d.in_folder("stems"))
    d.shows('"ωMEGA.WAV" %s not converted: "ωMEGA.mml" is the table of "Ωmega.wav", converted before it. Rename one '
            'of the two, then drop it again.' % d.in_folder("stems"))
    d.shows('"other.mml" %s not converted: its table would take its own name and replace it. If it is a WAV file, '
            'rename it to end in .wav, then drop it again.' % d.in_folder("stems"))
    d.shows("2 of 5 files converted.")


def twins(d):
    os.makedirs("twins/a")
    os.makedirs("twins/b")
    d.put("twins/a/lead & 1.wav", 0)
    d.put("twins/b/lead & 1.wav", 1)
    d.drop("twins/a/lead & 1.wav", windows_path(d.dir + "/twins/b/lead & 1.wav"))
    d.expect_status(0, "one name in two folders")
    checks.check(d.has_table("twins/a/lead & 1.mml", 0), "twins/a: lead & 1.mml is its table")
    checks.check(d.has_table("twins/b/lead & 1.mml", 1), "twins/b: lead & 1.mml is its table")
    for twin in "ab":
        d.shows('"lead & 1.wav" converted to "lead & 1.mml" %s.' % d.in_folder("twins/" + twin))


def refused_first(d):
    os.mkdir("first")
    testlib.write("first/song.wav", b"RIFX")
    d.put("first/Song.wave", 1)
    d.drop("first/song.wav", "first/Song.wave")
    d.expect_status(1, "a refused first file of two sharing a target")
    checks.check(d.has_table("first/Song.mml", 1), "Song.mml is the table of the second file, the one converted")
    checks.check(listing("first") == ["Song.mml", "Song.wave", "song.wav"], "first/ holds three files",
                 " ".join(listing("first")))
    d.shows('"song.wav" %s refused, nothing written:' % d.in_folder("first"))
    d.shows('"Song.wave" converted to "Song.mml" %s.' % d.in_folder("first"))
    d.no_scratch("first")


def songs(d):
    # A dropped .mml beside its .wav, in both orders: an MML song, and a WAV
    # file named x.mml; and a song that is not dropped. Nothing of them changes.
    os.mkdir("songs")
    for order in ("mml-first", "wav-first"):
        for name in os.listdir("songs"):
            os.remove("songs/" + name)
        d.put("songs/castle.wav", 0)
        song("songs/castle.mml")
        d.put("songs/x.wav", 1)
        d.put("songs/x.mml", 2)
        if order == "mml-first":
            d.drop("songs/castle.mml", "songs/castle.wav", "songs/x.mml", "songs/x.wav")
        else:
            d.drop("songs/castle.wav", "songs/castle.mml", "songs/x.wav", "songs/x.mml")
        d.expect_status(1, order + ": a .mml dropped beside its .wav")
        checks.check(is_song("songs/castle.mml"), order + ": the song castle.mml was not changed")
        checks.check(testlib.read("songs/x.mml") == d.example(2, ".wav"), order + ": the WAV file x.mml was not changed")
        for stem in ("castle", "x"):
            d.shows('"%s.wav" %s not converted: its table would replace "%s.mml", which was dropped with it, and no '
                    'dropped file is ever replaced. Select the WAV files alone (sort the folder by Type in Explorer), '
                    'then drop them again.' % (stem, d.in_folder("songs"), stem))
        # The song, no WAV file, is listed on one line; the WAV file named x.mml is not.
        d.shows('"x.mml" %s not converted: its table would take its own name and replace it. If it is a WAV file, '
                'rename it to end in .wav, then drop it again.' % d.in_folder("songs"))
        d.shows('1 file is not a WAV file, so it was not converted: "castle.mml". To convert a sound of another kind, '
                'make a WAV file of it first (README.txt, "Which WAV files are read").')
        checks.check('"castle.mml" in' not in d.out, order + ": the song castle.mml got no line of its own", d.out)
        d.shows("0 of 4 files converted.")
        checks.check(listing("songs") == ["castle.mml", "castle.wav", "x.mml", "x.wav"], order + ": songs/ holds four",
                     " ".join(listing("songs")))
    # Not dropped, the song is no table: kept, and the window says how to go
    # on. Nor are an empty .mml, a table saved as UTF-16 by Windows
    # PowerShell 5.1's >, a table renumbered @FM03 and a failure report that a
    # plain > saved: each kept and named for what it is. A table of fdswave,
    # with the CR LF of Windows or the LF of other systems, is replaced.
    testlib.write("songs/x.mml", b"")
    d.put("songs/lf.wav", 2)
    testlib.write("songs/lf.mml", d.example(3, ".txt"))
    d.put("songs/wide.wav", 0)
    testlib.write("songs/wide.mml", b"\xff\xfe" + crlf(d.example(3, ".txt")).decode().encode("utf-16-le"))
    d.put("songs/third.wav", 1)
    testlib.write("songs/third.mml", re.sub(b"^@FM00", b"@FM03", crlf(d.example(3, ".txt")), count=1))
    d.put("songs/report.wav", 2)
    testlib.write("songs/report.mml", b"LINE_NO: 63\r\n*** Invalid file: report.wav\r\n\r\n")
    # A table without its last line end, as some editors save one: still one
    # table, replaced (CR LF and LF).
    d.put("songs/nolast.wav", 0)
    testlib.write("songs/nolast.mml", crlf(d.example(3, ".txt"))[:-2])
    d.put("songs/nolastlf.wav", 1)
    testlib.write("songs/nolastlf.mml", d.example(3, ".txt")[:-1])
    kept = ("castle", "x", "wide", "third", "report")
    before = [testlib.read("songs/%s.mml" % stem) for stem in kept]
    d.drop("songs/castle.wav", "songs/x.wav", "songs/lf.wav", "songs/wide.wav", "songs/third.wav", "songs/report.wav",
           "songs/nolast.wav", "songs/nolastlf.wav")
    d.expect_status(1, "a song beside a dropped .wav")
    checks.check([testlib.read("songs/%s.mml" % stem) for stem in kept] == before,
                 "no .mml that is not one table was changed")
    checks.check(d.has_table("songs/lf.mml", 2), "lf.mml, an older table with LF line ends, was replaced")
    checks.check(d.has_table("songs/nolast.mml", 0), "nolast.mml, a table without its last CR LF, was replaced")
    checks.check(d.has_table("songs/nolastlf.mml", 1), "nolastlf.mml, a table without its last LF, was replaced")
    for stem in ("nolast", "nolastlf"):
        d.shows('"%s.wav" converted to "%s.mml" %s, replacing its older table.' % (stem, stem, d.in_folder("songs")))
    kept_lines = (
        ("castle", "holds something other than one table of fdswave (a song, or other text), so it is kept. Rename "
                   "or move it, then drop the file again."),
        ("x", "is empty, so it is kept: only a .mml that holds one table is replaced. Delete it, then drop the file "
              "again."),
        ("wide", "holds a table saved as UTF-16 text, as the > of Windows PowerShell 5.1 saves it, which music "
                 "compilers do not read; it is kept. Delete it, then drop the file again: the new table is saved as "
                 "plain text."),
        ("third", "holds a table numbered @FM03 (renumbered for a song), so it is kept. Rename or move it, then drop "
                  "the file again."),
        ("report", "holds a failure report of fdswave, as a plain > saves it in the place of a table, so it is kept. "
                   "Delete it, then drop the file again."))
    for stem, why in kept_lines:
        d.shows('"%s.wav" %s not converted: "%s.mml" %s' % (stem, d.in_folder("songs"), stem, why))
    d.shows('"lf.wav" converted to "lf.mml" %s, replacing its older table.' % d.in_folder("songs"))
    # The files refused, named again before the count.
    d.shows("Not converted, for the reasons above:")
    for stem in kept:
        d.shows('  "%s.wav" %s' % (stem, d.in_folder("songs")))
    d.shows("3 of 8 files converted.")
    d.no_scratch("songs")


def two_paths(d, cleanup):
    # One folder by two paths: Wine's drive C: and the same folder through Z:.
    both = "fdswave-drop-test-%d" % os.getpid()
    root = os.path.join(d.wine.prefix, "drive_c", both)
    r3 = root + "/R3"
    os.makedirs(r3)
    cleanup.append(root)
    d.put(r3 + "/song.wav", 0)
    d.put(r3 + "/Song.wave", 1)
    d.drop("C:\\%s\\R3\\song.wav" % both, windows_path(r3 + "/Song.wave"))
    d.expect_status(1, "one folder by two paths")
    checks.check(d.has_table(r3 + "/song.mml", 0), "song.mml in R3 is the first file's table")
    d.shows('"song.wav" converted to "song.mml" in "C:\\%s\\R3".' % both)
    checks.check('"Song.wave" in "Z:\\' in d.out
                 and 'not converted: "Song.mml" is the table of "song.wav", converted before it.' in d.out,
                 "the second path to R3 is refused as the same target", d.out)
    checks.check(listing(r3) == ["Song.wave", "song.mml", "song.wav"], "R3 holds three files", " ".join(listing(r3)))
    shutil.rmtree(root)


def exact_names(d):
    # Names that Win32 path handling would change, each beside the file it
    # would become; names that are no file.
    os.mkdir("exact")
    long_stem = "n" * 253
    inputs = (("song.wav", 0), ("song.wav.", 1), ("tone.wav", 2), ("tone.wav ", 1), (long_stem + ".w", 0))
    for name, n in inputs:
        d.put("exact/" + name, n)
    os.mkdir("exact/sub")
    before = [testlib.read("exact/" + name) for name, _ in inputs]
    d.drop("exact/song.wav.", "exact/sub/../tone.wav ", "", windows_path(d.dir + "/exact/sub"), "Z:\\",
           "exact/%s.w" % long_stem)
    d.expect_status(1, "names that Win32 path handling would change")
    checks.check([testlib.read("exact/" + name) for name, _ in inputs] == before, "no dropped file was changed")
    checks.check(d.has_table("exact/song.wav.mml", 1), 'song.wav.mml is the table of "song.wav."')
    checks.check(d.has_table("exact/tone.mml", 1), 'tone.mml is the table of "tone.wav "')
    checks.check(not os.path.exists("exact/song.mml"), 'song.wav was not converted in the place of "song.wav."')
    d.shows('"song.wav." converted to "song.wav.mml" %s.' % d.in_folder("exact"))
    d.shows('"tone.wav " converted to "tone.mml" %s.' % d.in_folder("exact"))
    d.shows("An empty name was given: there is no file to convert.")
    d.shows('"%s" not converted: it is a folder, not a WAV file. Drop the WAV files in it.'
            % windows_path(d.dir + "/exact/sub"))
    d.shows('"Z:\\" not converted: it is a folder, not a WAV file. Drop the WAV files in it.')
    d.shows('"%s.w" %s not converted: the name of its table would be 257 characters long, and a name has at most 255. '
            'Give the file a shorter name, then drop it again.' % (long_stem, d.in_folder("exact")))
    d.shows("2 of 6 files converted.")
    d.no_scratch("exact")


def device_names(d):
    # Names that Windows keeps for devices, whatever follows them: refused, as
    # ordinary programs could not open their tables; names like them convert.
    os.mkdir("devices")
    cases = (("aux.wav", "AUX", "aux-wave.wav"), ("CON.wav", "CON", "CON-wave.wav"),
             ("COM1.wav", "COM1", "COM1-wave.wav"), ("lpt1.WAV", "LPT1", "lpt1-wave.WAV"),
             ("nul", "NUL", "nul-wave.wav"), ("COM¹.wav", "COM¹", "COM¹-wave.wav"),
             ("con .x.wav", "CON", "con -wave.x.wav"))
    for i, (name, _, _) in enumerate(cases):
        d.put("devices/" + name, i)
    d.put("devices/com10.wav", 0)
    d.put("devices/console.wav", 1)
    d.drop(*["devices/" + name for name, _, _ in cases], "devices/com10.wav", "devices/console.wav")
    d.expect_status(1, "names kept for devices")
    for name, device, renamed in cases:
        table = name.rsplit(".", 1)[0]
        d.shows('"%s" %s not converted: Windows keeps the name %s for a device, whatever follows it, so ordinary '
                'programs could not open its table "%s.mml" (nor this file). Rename the WAV file, such as to "%s", '
                'then drop it again.' % (name, d.in_folder("devices"), device, table, renamed))
    checks.check(d.has_table("devices/com10.mml", 0), "com10.mml is the table of com10.wav")
    checks.check(d.has_table("devices/console.mml", 1), "console.mml is the table of console.wav")
    tables = [name for name in os.listdir("devices") if name.endswith(".mml")]
    checks.check(len(tables) == 2, "devices/ holds two tables", " ".join(listing("devices")))
    d.shows("2 of 9 files converted.")
    d.no_scratch("devices")


def limited(d, *words, ignore_signal=False):
    """The drop program with a file-size limit of 0, its window's text through
    a pipe, which the limit does not cover; with `ignore_signal`, the limit's
    signal ignored, so that a write fails with "file too large". Needs a
    running wineserver (started outside the limit), as the tests' fixture
    keeps it."""
    def limit():
        signal.signal(signal.SIGPIPE, signal.SIG_DFL)
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN if ignore_signal else signal.SIG_DFL)
        resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))
    with open("err.txt", "wb") as errors:
        ran = subprocess.run([d.wine.program, d.drop_exe, *words], env=d.wine.env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=errors, preexec_fn=limit, restore_signals=False, timeout=120,
                             check=False)
    d.status = ran.returncode
    d.out = ran.stdout.decode("utf-8", errors="replace")


def stopped_converters(d):
    # A converter killed by the system: a file-size limit of 0 kills it at
    # its first write (Wine then reports status 0).
    os.mkdir("killed")
    d.put("killed/one.wav", 0)
    d.older_table("killed/one.mml")
    d.put("killed/two.wav", 1)
    limited(d, "killed/one.wav", "killed/two.wav")
    d.expect_status(1, "a converter killed by the system")
    checks.check(d.has_table("killed/one.mml", 3), "killed: the older one.mml was not changed")
    checks.check(not os.path.exists("killed/two.mml"), "killed: two.mml was not made")
    d.shows('"one.wav" %s not converted: fdswave.exe ended without printing a whole table (0 bytes; it may have been '
            'stopped); "one.mml" stays as it was.' % d.in_folder("killed"))
    d.shows('"two.wav" %s not converted: fdswave.exe ended without printing a whole table (0 bytes; it may have been '
            'stopped), nothing written.' % d.in_folder("killed"))
    d.shows("0 of 2 files converted.")
    d.no_scratch("killed")
    # A converter that cannot write: its error line, with the fix.
    os.mkdir("full")
    d.put("full/one.wav", 0)
    d.older_table("full/one.mml")
    limited(d, "full/one.wav", ignore_signal=True)
    d.expect_status(1, "a converter that cannot write")
    checks.check(d.has_table("full/one.mml", 3), "full: the older one.mml was not changed")
    checks.check('"one.wav" %s not converted: fdswave.exe could not write its table to a new file in its folder; '
                 '"one.mml" stays as it was. It said: fdswave: cannot write ' % d.in_folder("full") in d.out,
                 "full: the converter's error line is shown", d.out)
    d.shows("If the drive is full, make room on it; then drop the file again.")
    d.no_scratch("full")
    # A converter ended from outside, as taskkill /F ends one: status 1,
    # nothing printed (the probe as fdswave.exe, ending itself so).
    os.mkdir("ended")
    shutil.copy(d.drop_exe, "ended/")
    shutil.copy(d.probe, "ended/fdswave.exe")
    d.put("ended/one.wav", 0)
    d.older_table("ended/one.mml")
    d.drop("ended/one.wav", program="ended/fdswave-drop.exe", env={"WINDOWS_PROBE_TERMINATE": "1"})
    d.expect_status(1, "a converter ended by taskkill /F")
    checks.check(d.has_table("ended/one.mml", 3), "ended: the older one.mml was not changed")
    d.shows('"one.wav" %s not converted: fdswave.exe was ended before it finished (as the Task Manager\'s "End task" '
            'or taskkill /F end a program); "one.mml" stays as it was. Drop the file again.' % d.in_folder("ended"))
    d.no_scratch("ended")


def twice_and_whole(d):
    # One file dropped twice, by two paths: converted once, said so.
    os.mkdir("twice")
    d.put("twice/a.wav", 0)
    d.drop("twice/a.wav", windows_path(d.dir + "/twice/a.wav"))
    d.expect_status(0, "one file dropped twice")
    checks.check(d.has_table("twice/a.mml", 0), "twice: a.mml is its table")
    d.shows('"a.wav" %s is the same file as "a.wav" %s, dropped twice: it is taken once, and the line for it above '
            'says how that went. Nothing more to do.' % (d.in_folder("twice"), d.in_folder("twice")))
    d.shows("1 of 1 file converted.")
    # A whole folder selected: the files that are not WAV files on one line,
    # without a fix each; a file gone since the drop.
    os.mkdir("whole")
    d.put("whole/one.wav", 0)
    d.put("whole/two.wav", 1)
    song("whole/song.mml")
    testlib.write("whole/notes.txt", b"notes\r\n")
    shutil.copy(os.path.join(d.examples, "sine100.svg"), "whole/one.svg")
    d.drop("whole/notes.txt", "whole/one.svg", "whole/one.wav", "whole/song.mml", "whole/two.wav", "whole/gone.wav")
    d.expect_status(1, "a whole folder")
    checks.check(d.has_table("whole/one.mml", 0), "whole: one.mml is its table")
    checks.check(d.has_table("whole/two.mml", 1), "whole: two.mml is its table")
    checks.check(is_song("whole/song.mml"), "whole: song.mml was not changed")
    d.shows('3 files are not WAV files, so they were not converted: "notes.txt", "one.svg", "song.mml". To convert a '
            'sound of another kind, make a WAV file of it first (README.txt, "Which WAV files are read").')
    d.shows('"gone.wav" %s not converted: there is no file of that name there: it was moved, renamed or deleted since '
            'it was dropped. Find it in Explorer, then drop it again.' % d.in_folder("whole"))
    checks.check(not re.search(r'What it means|"(notes.txt|one.svg|song.mml)" in', d.out),
                 "whole: no file that is not a WAV file got lines of its own", d.out)
    d.shows("Not converted, for the reasons above:")
    d.shows('  "gone.wav" %s' % d.in_folder("whole"))
    d.shows("2 of 6 files converted.")
    d.no_scratch("whole")


def stopped_midway(d, socket):
    # A drop stopped midway, as by closing its window while it converts: on a
    # terminal of its own (tmux), which goes away with every process on it.
    # The tables made so far are whole, the older .mml files as they were,
    # and no temporary file stays.
    os.mkdir("stopped")
    for i in range(60):
        d.put("stopped/w%d.wav" % i, i)
        d.older_table("stopped/w%d.mml" % i)
    testlib.write("out.txt", b"")
    subprocess.run(["tmux", "-u", "-L", socket, "new-session", "-d", "-x", "100", "-y", "20", "-c", d.dir,
                    "%s %s stopped/w*.wav >out.txt 2>err.txt" % (shlex.quote(d.wine.program),
                                                                shlex.quote(d.drop_exe))],
                   env=d.wine.env, check=False)

    def converted_so_far():
        return testlib.read("out.txt").decode("utf-8", errors="replace").count(" converted to ")
    seen = []
    for _ in range(1500):
        seen = scratch("stopped")
        if converted_so_far() >= 3 and seen:
            break
        time.sleep(0.02)
    subprocess.run(["tmux", "-L", socket, "kill-server"], capture_output=True, check=False)
    checks.check(seen, "stopped: a temporary file was seen while it converted",
                 testlib.read("out.txt").decode(errors="replace"))

    def until_no_scratch(tenths):
        for _ in range(tenths):
            if not scratch("stopped"):
                return
            time.sleep(0.1)
    until_no_scratch(50)
    # Wine, unlike Windows, can leave a converter that it was starting when
    # the drop ended stuck in its own start-up, before any of its code runs,
    # holding the file it inherited. Such a process (any holder of the
    # temporary file but the wineserver) is ended here, as closing the window
    # ends it on Windows; then the system alone removes the file.
    def targets(pid):
        try:
            fds = os.listdir("/proc/%s/fd" % pid)
        except OSError:
            return
        for fd in fds:
            try:
                yield os.readlink("/proc/%s/fd/%s" % (pid, fd))
            except OSError:
                pass
    for pid in filter(str.isdigit, os.listdir("/proc")):
        if not any(fnmatch.fnmatchcase(t, d.dir + "/stopped/fdswave-*.tmp*") for t in targets(pid)):
            continue
        try:
            comm = testlib.read("/proc/%s/comm" % pid).decode(errors="replace")
        except OSError:
            comm = ""
        if comm.startswith("wineserver"):
            continue
        try:
            command = testlib.read("/proc/%s/cmdline" % pid).decode(errors="replace").replace("\0", " ")
        except OSError:
            command = ""
        print("stopped: ending %s, stuck in Wine's start-up" % command)
        try:
            os.kill(int(pid), signal.SIGKILL)
        except OSError:
            pass
    until_no_scratch(100)
    d.no_scratch("stopped")
    before_stop = sum(" converted to " in line
                      for line in testlib.read("out.txt").decode("utf-8", errors="replace").split("\n"))
    checks.check(before_stop < 60, "stopped: the drop was stopped before it ended (%d converted)" % before_stop)
    wrong = [i for i in range(60) if not (d.has_table("stopped/w%d.mml" % i, i) or d.has_table("stopped/w%d.mml" % i, 3))]
    checks.check(not wrong, "stopped: each .mml is its table or the older one",
                 " ".join("w%d.mml" % i for i in wrong))


def refused_among_good(d):
    os.mkdir("mixed")
    d.put("mixed/one.wav", 0)
    testlib.write("mixed/bad.wav", b"RIFX")
    d.older("mixed/bad.mml")
    d.put("mixed/two.wav", 1)
    d.drop("mixed/one.wav", "mixed/bad.wav", "mixed/two.wav")
    d.expect_status(1, "a refused file among good ones")
    checks.check(d.has_table("mixed/one.mml", 0), "one.mml is its table")
    checks.check(d.has_table("mixed/two.mml", 1), "two.mml is its table")
    checks.check(d.is_older("mixed/bad.mml"), "the refused file's older .mml was not changed")
    # Its meaning and fix, from the table of reports.
    meaning, fix = report_row(d.reports, "63")
    checks.check(meaning and fix, "row 63 is in " + d.reports)
    fix = fix.replace("input-cycle.wav", "bad-cycle.wav").replace("input.wav", "bad.wav")
    for line in ('"bad.wav" %s refused; "bad.mml" stays as it was:' % d.in_folder("mixed"), "LINE_NO: 63",
                 "*** Invalid file: bad.wav", "What it means: " + meaning, "How to fix it: " + fix,
                 "Not converted, for the reasons above:", '  "bad.wav" %s' % d.in_folder("mixed"),
                 "2 of 3 files converted."):
        d.shows(line)
    d.no_scratch("mixed")


def reworded_fix(d, reworded):
    # The table of reports is built into the program: the same program built
    # from a copy of the table whose fix of report 63 is reworded (the build's
    # reworded/) shows the reworded fix, and the zip's the table's own.
    folder = "reworded"
    os.mkdir(folder)
    shutil.copy(os.path.join(reworded, "fdswave-drop.exe"), folder)
    for program in ("fdswave.exe", "fdswave-chart.exe"):
        shutil.copy(os.path.join(d.top, program), folder)
    testlib.write(folder + "/bad.wav", b"RIFX")
    fix = report_row(os.path.join(reworded, "reports.tsv"), "63")[1]
    own = report_row(d.reports, "63")[1]
    checks.check(fix and fix != own, "report 63's fix is reworded in the build's copy of the table", fix)

    def shown_fix(program):
        d.drop(folder + "/bad.wav", program=program)
        d.expect_status(1, "bad.wav refused")
        return [line for line in d.lines() if line.startswith("How to fix it: ")]
    named = fix.replace("input-cycle.wav", "bad-cycle.wav").replace("input.wav", "bad.wav")
    checks.check(shown_fix(os.path.join(folder, "fdswave-drop.exe")) == ["How to fix it: " + named],
                 "the program built from the reworded table shows the reworded fix", d.out)
    checks.check(shown_fix(d.drop_exe) == ["How to fix it: " + own.replace("input-cycle.wav", "bad-cycle.wav")
                                           .replace("input.wav", "bad.wav")],
                 "the zip's program shows the table's own fix", d.out)


def report_row(reports, checkpoint):
    """The meaning and the fix's text of CHECKPOINT in the table of reports."""
    for row in reports_table.reports(reports):
        if row[0] == checkpoint:
            return row[2], row[3]
    return "", ""


def rate_of(path):
    """The sample rate in the header of the WAV file PATH."""
    return int.from_bytes(testlib.read(path)[24:28], "little")


def table_entries(path):
    """The 64 entries of the table in the file PATH, as numbers."""
    return [int(n) for n in re.findall(rb"\b[0-6][0-9]\b", testlib.read(path).split(b"{", 1)[-1])]


def steps_line(folder, table):
    """The window's line of the steps that the table TABLE in FOLDER uses,
    for a sound at full scale, from the table as written."""
    entries = table_entries(os.path.join(folder, table))
    return '"%s" uses %d of the 64 steps (%d to %d).' % (table, max(entries) - min(entries) + 1, min(entries),
                                                         max(entries))


class Typed:
    """Lines typed at Wine's cmd prompt, whose words this system's sox or
    ffmpeg then runs with; what they write is kept as "made N.wav"."""

    def __init__(self, d, prefix="made"):
        self.d = d
        self.prefix = prefix
        self.outputs = []

    def words(self, line, folder):
        """LINE typed at Wine's cmd prompt in FOLDER, with the probe as sox.exe
        and ffmpeg.exe there: the words the program got."""
        for name in ("sox.exe", "ffmpeg.exe"):
            shutil.copy(self.d.probe, os.path.join(folder, name))
        # The words, each after "word: " (the first one after the prompt
        # too). A run that gave none, as Wine now and then fails one on its
        # own, is made once more, with a note.
        words = []
        for attempt in (1, 2):
            ran = self.d.wine.run(["cmd"], cwd=folder, input=(line + "\r\n").encode(), merged=True)
            testlib.write("typed.txt", ran.stdout)
            words = [found.group(2) for found in
                     (re.match(r"(Z:.*>)?word: (.*)", text) for text in ran.stdout.decode(
                         "utf-8", errors="replace").replace("\r", "").split("\n")) if found]
            if words or attempt == 2:
                break
            print("note: no word came back from: %s; typing it once more" % line)
        for name in ("sox.exe", "ffmpeg.exe"):
            os.remove(os.path.join(folder, name))
        return words

    def run_kept(self, line, folder):
        """LINE typed at Wine's cmd in FOLDER, then its program run here with
        the words cmd gave it, replacing nothing beforehand: its status. A
        line of fdswave-chart runs there itself, the zip's beside it."""
        program = line.split(" ", 1)[0]
        if program == "fdswave-chart":
            shutil.copy(os.path.join(self.d.top, "fdswave-chart.exe"), folder)
            # Wine's cmd runs one line of its standard input, so no later
            # line can echo %errorlevel%: a refusal is told by the line that
            # fdswave-chart says on standard error, as 1.
            ran = self.d.wine.run(["cmd"], cwd=folder, input=(line + "\r\n").encode(), merged=True)
            testlib.write("typed.txt", ran.stdout)
            os.remove(os.path.join(folder, "fdswave-chart.exe"))
            said = re.search(rb"fdswave-chart: [^\r\n]*", ran.stdout)
            print("ran at cmd: %s: %s" % (line, said.group(0).decode(errors="replace") if said else "said nothing"))
            return 1 if said else 0
        words = self.words(line, folder)
        if not words:
            checks.fail("cmd gave %s no words (of %s)" % (program, line))
            return None
        ran = testlib.run([program, *words], cwd=folder)
        print("ran at cmd, then here: %s %s: status %d" % (program, " ".join(words), ran.returncode))
        return ran.returncode

    def run_native(self, line, folder):
        """LINE's program here, with the words cmd gave it, in FOLDER; fails
        when it changes the file it reads or writes nothing that converts.
        The file read is the word after -D or -i; the file written the .wav
        word after it."""
        program = line.split(" ", 1)[0]
        words = self.words(line, folder)
        source = output = ""
        for i in range(len(words) - 1):
            if words[i] in ("-D", "-i"):
                source = words[i + 1]
        for word in reversed(words):
            if word.endswith(".wav") and word != source:
                output = word
                break
        if not (source and os.path.isfile(os.path.join(folder, source)) and output):
            checks.fail("cmd gave %s the words: %s (of %s)" % (program, " ".join(words), line))
            return
        before = testlib.read(os.path.join(folder, source))
        if os.path.exists(os.path.join(folder, output)):
            os.remove(os.path.join(folder, output))
        ran = testlib.run([program, *words], cwd=folder)
        checks.check(ran.returncode == 0, "%s %s ran" % (program, " ".join(words)),
                     "\n".join(ran.stderr.decode(errors="replace").rstrip("\n").split("\n")[-3:]))
        checks.check(testlib.read(os.path.join(folder, source)) == before, "%s did not change %s" % (line, source))
        # Kept under a name of its own, since two commands may write one name.
        made = os.path.join(folder, "%s %d.wav" % (self.prefix, len(self.outputs)))
        wrote = os.path.isfile(os.path.join(folder, output))
        if wrote:
            shutil.copy(os.path.join(folder, output), made)
        checks.check(wrote, "%s %s wrote %s" % (program, " ".join(words), output))
        self.outputs.append(made)
        print("ran at cmd, then here: %s %s" % (program, " ".join(words)))


def many_cycles(d):
    many = "many cycles"
    tone = "it's a tone.wav"
    os.mkdir(many)
    # The example sine's cycle (441 Hz at 44100 Hz) 441 times: one second of a tone.
    cycle = testlib.read(os.path.join(d.examples, "sine100.wav"))[-200:]
    testlib.write(os.path.join(many, tone), testlib.wav_bytes(payload=cycle * 441))
    d.put(many + "/one.wav", 0)
    before = testlib.read(os.path.join(many, tone))
    d.drop(many + "/" + tone, many + "/one.wav")
    d.expect_status(0, "a file of many cycles and one of one")
    # The reading is the chart command's, from its form for programs: 441
    # cycles of 100 samples, and a start; the cut line is its, as it made it
    # for cmd.
    _, reading = chart_reading(d, many, tone)
    checks.check(reading.get("cycles") == 441 and reading.get("period") == 100,
                 "the chart command's form reads 441 cycles of 100 samples in " + tone, str(reading))
    # A chart that makes one cycle of the whole note itself names the exact
    # cut NAME-cut.wav.
    cut_stem = "it's a tone-cut" if reading.get("cycle_line_cmd") else "it's a tone-cycle"
    cut = ('sox --no-clobber -D "%s" -b 16 -c 1 -e signed-integer "%s.wav" trim %ss 100s'
           % (tone, cut_stem, reading.get("start")))
    checks.check(reading.get("cut_line_cmd") == cut, "the chart's cut line for cmd is " + cut, str(reading))
    expected = "\n".join((
        '"%s" converted to "it\'s a tone.mml" %s.' % (tone, d.in_folder(many)),
        steps_line(many, "it's a tone.mml"),
        '"%s" holds about 441 cycles of about 100 samples each, not one: its table squeezes all of them into its 64 '
        'entries. "it\'s a tone.mml" was written all the same, as asked.' % tone,
        # 441 Hz is 3.9 cents above A4 (440 Hz).
        "One cycle is 100.0 samples: 441.0 Hz, A4 +4 cents.",
        *one_cycle_lines(reading, "it's a tone-cycle.wav", cut_stem + ".wav"),
        '"one.wav" converted to "one.mml" %s.' % d.in_folder(many),
        steps_line(many, "one.mml"),
        "2 of 2 files converted.")) + "\n"
    checks.check(d.out == expected.replace("\n", "\r\n"), "the window of a file of many cycles and one of one cycle",
                 "it shows:\n%s\nnot:\n%s" % (d.out.replace("\r", ""), expected))
    checks.check(testlib.read(os.path.join(many, tone)) == before, tone + " was not changed")
    checks.check(d.has_table(many + "/one.mml", 0), "one.mml is its table")
    # Two refused files; the commands of their fixes as the window shows them.
    stereo = "it's stereo.wav"
    flac = "a 'flac' file.wav"
    typed = Typed(d)
    if shutil.which("sox") and shutil.which("ffmpeg"):
        testlib.run(["sox", "-D", "-r", "44100", "-n", "-b", "16", "-c", "2", os.path.join(many, stereo), "synth", "2",
                     "sine", "441"])
        testlib.run(["sox", "-D", "-r", "44100", "-n", "-b", "16", "-c", "1", os.path.join(many, "flac.flac"),
                     "synth", "2", "sine", "441"])
        os.replace(os.path.join(many, "flac.flac"), os.path.join(many, flac))
        d.drop(many + "/" + stereo, many + "/" + flac)
        d.expect_status(1, "two refused files")
        shown = [line[len("How to fix it: "):] for line in d.lines() if line.startswith("How to fix it: ")]
        typed.run_native(cut, many)
        fixes = 0
        for fix in shown:
            for command in fix_commands(fix):
                typed.run_native(command, many)
                fixes += 1
        checks.check(fixes == 3, "three commands in the fixes shown", d.out)
        # What they wrote converts; the cut is one cycle, of which the window
        # says nothing more.
        d.drop(many + "/%s.wav" % cut_stem, *typed.outputs)
        d.expect_status(0, "the cut of %s and what the fixes made" % tone)
        lines = d.lines()
        matches = [i for i, line in enumerate(lines) if '"%s.wav" converted to ' % cut_stem in line]
        after = lines[min(matches[-1] + 1, len(lines) - 2):][:2] if matches else []
        checks.check(after == [steps_line(many, cut_stem + ".mml"), lines[matches[-1] + 2]] and
                     '"made 0.wav" converted to ' in after[1], "the cut's window says nothing more of it", d.out)
        checks.check(d.has_table(many + "/%s.mml" % cut_stem, 0), "the cut is the example's cycle")
        d.shows("%d of %d files converted." % (len(typed.outputs) + 1, len(typed.outputs) + 1))
        # The fixes convert the whole recording: the window gives the cut of
        # each, which makes the example's cycle too.
        cuts = [line for line in lines if line.startswith("sox --no-clobber -D \"made ")]
        checks.check(len(cuts) == len(typed.outputs) - 1, "the window gives the cut of each recording that a fix made",
                     d.out)
        cut_typed = Typed(d, "cut")
        for line in cuts:
            cut_typed.run_native(line, many)
        d.drop(*cut_typed.outputs)
        d.expect_status(0, "the cuts of what the fixes made")
        for made in cut_typed.outputs:
            # A recording that a fix resampled (-ar) has a cycle of another
            # length, whose table is another; the others are the example's.
            if rate_of(made) == 44100:
                checks.check(d.has_table(made[:-len(".wav")] + ".mml", 0), "%s is the example's cycle" % made)
            else:
                checks.check(os.path.isfile(made[:-len(".wav")] + ".mml"), "%s, at %d Hz, converts" % (made, rate_of(made)))
    else:
        print("sox or ffmpeg is missing here: the lines shown are not run")
    # A % in a name, which cmd may read as part of a variable: a note says so.
    testlib.write(os.path.join(many, "100%.wav"), b"RIFX")
    d.drop(many + "/100%.wav")
    d.expect_status(1, "a refused file whose name holds a %")
    d.shows("How to fix it: " + report_row(d.reports, "63")[1].replace("input-cycle.wav", '"100%-cycle.wav"')
            .replace("input.wav", '"100%.wav"'))
    d.shows("The name holds a %, which the cmd prompt may read as part of a variable's name: rename the file without "
            "it before you type a line that names it.")
    d.no_scratch(many)


def chart_reading(d, folder, name):
    """The chart that the zip's fdswave-chart.exe draws of NAME in FOLDER, and
    its reading form (empty when it has none)."""
    chart = d.wine.run([os.path.join(d.top, "fdswave-chart.exe"), name], cwd=folder).stdout.decode(errors="replace")
    found = re.search(r'<metadata id="fdswave-reading">(.*?)</metadata>', chart)
    try:
        return chart, json.loads(found.group(1)) if found else {}
    except ValueError:
        return chart, {}


def fix_commands(fix):
    """The sox and ffmpeg commands of a fix's text that write: a command runs
    to "; ", to the ". " that ends its sentence, or to the end
    (man/reports.md); sox --i only reads."""
    commands = []
    while True:
        found = re.search(r": ((sox|ffmpeg) [^;]*)(.*)$", fix)
        if not found:
            return commands
        fix = found.group(3)
        command = found.group(1).split(". ")[0]
        if not command.startswith("sox --i "):
            commands.append(command)


def shown_commands(lines):
    """The lines that the window shows to type: the cut and the raise lines,
    and each command of the fixes shown."""
    commands = [line for line in lines if line.startswith(("sox ", "ffmpeg ", "fdswave-chart "))]
    for line in lines:
        if line.startswith("How to fix it: "):
            commands += fix_commands(line[len("How to fix it: "):])
    return commands


def folder_bytes(folder):
    return {name: testlib.read(os.path.join(folder, name)) for name in listing(folder)}


def guarded_folder(d):
    # A folder that already holds the files that the lines would write (a
    # musician's own edits): the window names the next free ones; each line,
    # typed at Wine's cmd as shown, writes its own new file and no other; run
    # again, once its name is taken, it refuses. The files' bytes stay.
    folder = "guarded"
    os.mkdir(folder)
    sine_wav(os.path.join(folder, "lead.wav"), 100, 441, 32767)
    sine_wav(os.path.join(folder, "soft & low.wav"), 100, 1, 3277)
    dropped = ["lead.wav", "soft & low.wav"]
    fixes = shutil.which("sox") and shutil.which("ffmpeg")
    if fixes:
        testlib.run(["sox", "-D", "-r", "44100", "-n", "-b", "16", "-c", "2", os.path.join(folder, "st 2.wav"),
                     "synth", "0.1", "sine", "441"])
        testlib.run(["sox", "-D", "-r", "44100", "-n", "-b", "16", "-c", "1", os.path.join(folder, "fl.flac"),
                     "synth", "0.1", "sine", "441"])
        os.replace(os.path.join(folder, "fl.flac"), os.path.join(folder, "fl.wav"))
        dropped += ["st 2.wav", "fl.wav"]
    else:
        print("sox or ffmpeg is missing here: the fixes are not run in the guarded folder")
    # (lead-cut.wav: the exact cut's name where the chart makes one cycle of
    # the whole note itself.)
    own = ["lead-cycle.wav", "lead-cut.wav", "soft & low-full.wav", "st 2-cycle.wav", "fl-cycle.wav"][:len(dropped) + 1]
    for name in own:
        testlib.write(os.path.join(folder, name), b"the musician's own " + name.encode())
    kept = folder_bytes(folder)
    d.drop(*(folder + "/" + name for name in dropped))
    commands = shown_commands(d.lines())
    # Each new name, as the cmd prompt needs it quoted.
    offered = ["lead-cycle-2.wav", "lead-cut-2.wav", '"soft & low-full-2.wav"', '"st 2-cycle-2.wav"',
               "fl-cycle-2.wav"][:len(dropped) + 1]
    maker = any(command.startswith("fdswave-chart ") for command in commands)
    if not maker:
        offered.remove("lead-cut-2.wav")
    checks.check(len(commands) == len(dropped) + (1 if fixes else 0) + (1 if maker else 0),
                 "%d lines to type" % len(commands), d.out)
    for command in commands:
        checks.check(command.startswith(("sox --no-clobber ", "ffmpeg -n ", "fdswave-chart --cycle ")),
                     "the line refuses to replace a file: " + command)
        checks.check(any(command.endswith(" " + name) or (" %s " % name) in command for name in offered),
                     "the line names a new file that is free: " + command, " or ".join(offered))
    typed = Typed(d)
    for command in commands:
        typed.run_kept(command, folder)
    now = folder_bytes(folder)
    checks.check(all(now.get(name) == data for name, data in kept.items()),
                 "the lines, run as shown, left the files there as they were",
                 " ".join(name for name, data in kept.items() if now.get(name) != data))
    made = [name.strip('"') for name in offered]
    checks.check(all(name in now for name in made), "the lines wrote their new files", " ".join(listing(folder)))
    # Their names taken now, each line refuses, and nothing changes.
    for command in commands:
        status = typed.run_kept(command, folder)
        checks.check(status not in (0, None), "run again once its file is there, it refuses: " + command)
    checks.check(folder_bytes(folder) == now, "the lines, run once their files were there, changed nothing")


def one_cycle_lines(reading, cycle, cut, raised=False):
    """The window's lines that make one cycle, for the chart's READING: the
    cut into CYCLE; or, where the chart makes one cycle of the whole note
    itself, its line into CYCLE, then the exact cut into CUT. RAISED: the cut
    raises its cycle."""
    full = " at full scale" if raised else ""
    if not reading.get("cycle_line_cmd"):
        return ['To make a file of one cycle beside it%s, type this at a cmd prompt in its folder (with sox for '
                'Windows), then drop "%s" here:' % (full, cycle), reading.get("cut_line_cmd")]
    return ['To make a file of one cycle of the whole note beside it, type this at a cmd prompt in its folder, with '
            'the folder of fdswave-drop.exe on its search path (README.txt, "Running fdswave.exe at the prompt"), then '
            'drop "%s" here:' % cycle, reading.get("cycle_line_cmd"),
            'Or cut one cycle out as it stands%s into "%s" (with sox for Windows):' % (full, cut),
            reading.get("cut_line_cmd")]


def sine_wav(path, cycle_samples, cycles, amplitude):
    """CYCLES cycles of a sine of CYCLE_SAMPLES samples (a fraction allowed)
    at 44100 Hz, its peak AMPLITUDE (of 32767)."""
    count = int(round(cycle_samples * cycles))
    samples = [int(round(amplitude * math.sin(2 * math.pi * n / cycle_samples))) for n in range(count)]
    testlib.write(path, testlib.wav_bytes(samples))


def within_one(a, b):
    return len(a) == len(b) == 64 and all(abs(x - y) <= 1 for x, y in zip(a, b))


def pitch_and_levels(d):
    # The pitch of a tone of many cycles: 220 Hz is 200.45 samples at
    # 44100 Hz, A3. The steps that a table uses; a quiet sound, at a tenth of
    # full scale, gets the line that raises it with sox's gain -n (one cycle)
    # or the cut with gain -n (many), and what those lines make is the
    # full-scale cycle's table within 1 per entry.
    folder = "levels"
    os.mkdir(folder)
    sine_wav(os.path.join(folder, "a3.wav"), 44100 / 220, 220, 32767)
    sine_wav(os.path.join(folder, "full.wav"), 100, 1, 32767)
    sine_wav(os.path.join(folder, "quiet.wav"), 100, 1, 3277)
    sine_wav(os.path.join(folder, "quiet tone.wav"), 100, 441, 3277)
    d.drop(*(folder + "/" + name for name in ("a3.wav", "full.wav", "quiet.wav", "quiet tone.wav")))
    d.expect_status(0, "a tone of 220 Hz, a full-scale cycle and quiet ones")
    lines = d.lines()
    d.shows("One cycle is 200.5 samples: 220.0 Hz, A3 +0 cents.")
    d.shows(steps_line(folder, "a3.mml"))
    d.shows(steps_line(folder, "full.mml"))
    full = table_entries(os.path.join(folder, "full.mml"))
    for name in ("quiet", "quiet tone"):
        entries = table_entries(os.path.join(folder, name + ".mml"))
        d.shows('"%s.mml" uses %d of the 64 steps (%02d to %02d): the loudest sample of "%s.wav" is at 10 %% of full '
                'scale.' % (name, max(entries) - min(entries) + 1, min(entries), max(entries), name))
        checks.check(max(entries) - min(entries) + 1 < 16, "%s.mml uses few steps" % name)
    raise_line = 'sox --no-clobber -D quiet.wav quiet-full.wav gain -n -0.1'
    d.shows('To raise it to full scale into a new file beside it, type this at a cmd prompt in its folder (with sox '
            'for Windows), then drop "quiet-full.wav" here:')
    d.shows(raise_line)
    cut = [line for line in lines if line.startswith('sox --no-clobber -D "quiet tone.wav" ')]
    checks.check(len(cut) == 1 and re.fullmatch(r'sox --no-clobber -D "quiet tone.wav" -b 16 -c 1 -e signed-integer '
                                                r'"quiet tone-(cycle|cut).wav" trim [0-9]+s 100s gain -n -0\.1', cut[0]),
                 "the quiet tone's cut raises it to full scale", d.out)
    _, quiet_tone = chart_reading(d, folder, "quiet tone.wav")
    for line in one_cycle_lines(quiet_tone, "quiet tone-cycle.wav", "quiet tone-cut.wav", raised=True):
        d.shows(line)
    checks.check(not any(line.endswith("gain -n -0.1") and re.match(r"sox --no-clobber -D (a3|full)\.wav ", line)
                         for line in lines),
                 "no line raises a sound at full scale", d.out)
    if not shutil.which("sox"):
        print("sox is missing here: the lines that raise the level are not run")
        return
    typed = Typed(d, "raised")
    typed.run_native(raise_line, folder)
    if cut:
        typed.run_native(cut[0], folder)
    d.drop(*typed.outputs)
    d.expect_status(0, "what the lines that raise the level made")
    for made in typed.outputs:
        d.shows(steps_line(folder, os.path.basename(made)[:-len(".wav")] + ".mml"))
        entries = table_entries(made[:-len(".wav")] + ".mml")
        checks.check(within_one(entries, full), "%s gives the full-scale cycle's table within 1" % made,
                     "%s\n%s" % (entries, full))


def window_and_chart(d):
    # The drop window shows the words that the chart shows, as the library
    # made them: a period of 200.450 samples, which rounds to 200.5 from the
    # form's own digits; and a loud sound whose steadiest cycle is quiet (a
    # soft tone that ends on one full-scale cycle, as a piano's attack stands
    # out of its tone): not quiet, yet its cut raises the cycle it cuts.
    folder = "agree"
    os.mkdir(folder)
    sine_wav(os.path.join(folder, "a3.wav"), 200.45, 220, 32767)
    soft = [int(round(3277 * math.sin(2 * math.pi * n / 100))) for n in range(100 * 441)]
    loud = [int(round(32767 * math.sin(2 * math.pi * n / 100))) for n in range(100)]
    testlib.write(os.path.join(folder, "piano-like.wav"), testlib.wav_bytes(soft + loud))
    readings = {}
    for name in ("a3.wav", "piano-like.wav"):
        chart, readings[name] = chart_reading(d, folder, name)
        checks.check(readings[name].get("pitch_words") and readings[name]["pitch_words"] in chart,
                     "the chart of %s shows its pitch words" % name, chart[:2000])
    a3, piano = readings["a3.wav"], readings["piano-like.wav"]
    checks.check(a3.get("period_exact") == 200.45 and a3.get("pitch_words", "").startswith("200.5 samples: "),
                 "the chart reads a period of 200.450 samples and says 200.5", str(a3))
    checks.check(piano.get("quiet") is False and piano.get("cut_raises") is True
                 and piano.get("cut_line_cmd", "").endswith(" gain -n -0.1"),
                 "the chart of the loud sound with a quiet cycle raises its cut", str(piano))
    d.drop(folder + "/a3.wav", folder + "/piano-like.wav")
    d.expect_status(0, "a period of 200.450 samples and a loud sound with a quiet cycle")
    for name, reading in readings.items():
        d.shows("One cycle is %s." % reading.get("pitch_words"))
        d.shows(reading.get("cut_line_cmd", "no cut line"))
        d.shows('"%s.mml" uses %s.' % (name[:-len(".wav")], reading.get("steps_words")))
    for line in one_cycle_lines(piano, "piano-like-cycle.wav", "piano-like-cut.wav", raised=True):
        d.shows(line)
    checks.check("the loudest sample of \"piano-like.wav\"" not in d.out, "the loud sound is not called quiet", d.out)


def processes_of(d, program):
    """The processes of this test's own Wine prefix that run the Windows
    program at PROGRAM (a path here), and that have not ended. Only those:
    other tests, of this build or of another on the machine, run programs of
    the same names (and scripts whose command lines name them), and none of
    them is this test's to end."""
    wanted = windows_path(os.path.abspath(program)).lower()
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            command = testlib.read("/proc/%s/cmdline" % pid).decode(errors="replace").split("\0")
            state = testlib.read("/proc/%s/stat" % pid).decode(errors="replace").rsplit(")", 1)[1].split()[0]
            environment = testlib.read("/proc/%s/environ" % pid).split(b"\0")
        except (OSError, IndexError):
            continue
        # Wine gives a program that it starts its Windows command line, whose
        # first word is the program's path, with or without quotes.
        first = command[0].lower() if command else ""
        if (("WINEPREFIX=" + d.wine.prefix).encode() in environment and state != "Z"
                and (first.startswith(wanted + " ") or first.startswith('"%s"' % wanted) or first == wanted)):
            found.append(int(pid))
    return found


def window_closed(d):
    # The drop program ended from outside while its converter, or then its
    # chart command, runs (as closing its window ends it; here as the system
    # ends a program, at once): the system ends that program with it, where
    # it would have run on for two minutes (the probe in its place, waiting).
    folder = "closed"
    os.mkdir(folder)
    shutil.copy(d.drop_exe, folder)
    d.put(folder + "/one.wav", 0)
    for program in ("fdswave.exe", "fdswave-chart.exe"):
        for name in ("fdswave.exe", "fdswave-chart.exe"):
            shutil.copy(d.probe if name == program else os.path.join(d.top, name), os.path.join(folder, name))
        with open("out.txt", "wb") as out:
            drop = subprocess.Popen([d.wine.program, os.path.join(folder, "fdswave-drop.exe"), folder + "/one.wav"],
                                    env=dict(d.wine.env, WINDOWS_PROBE_WAIT="120"), stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.STDOUT)
        # Running, past its start: it has said "waiting" into the temporary
        # file that the drop program gave it.
        running = []
        for _ in range(600):
            waiting = any(os.path.isfile(path) and testlib.read(path).rstrip(b"\r\n") == b"waiting"
                          for path in scratch(folder))
            running = processes_of(d, os.path.join(folder, program))
            if (running and waiting) or drop.poll() is not None:
                break
            time.sleep(0.05)
        if not checks.check(running, "closed: %s was seen running, past its start" % program,
                            testlib.read("out.txt").decode(errors="replace")):
            drop.kill()
            drop.wait(timeout=60)
            continue
        # Wine runs the drop program in the process that it was started as.
        drop.kill()
        drop.wait(timeout=60)
        left = running
        for _ in range(200):
            left = [pid for pid in running if pid in processes_of(d, os.path.join(folder, program))]
            if not left:
                break
            time.sleep(0.05)
        checks.check(not left, "closed: %s, in the middle of its run, ended with the drop program" % program,
                     "still running: %s" % left)
        for pid in left:
            os.kill(pid, signal.SIGKILL)
    # No temporary file stays: the system deletes it with its last handle.
    for _ in range(100):
        if not scratch(folder):
            break
        time.sleep(0.1)
    d.no_scratch(folder)


def windows_words(d):
    # The meanings and fixes that the window shows speak of Windows as well
    # as of other systems: none names a POSIX path or shell construct.
    with open(d.reports, encoding="utf-8") as rows:
        text = rows.read()
    posix = re.findall(r"/dev/\w+|process substitution|ulimit|\bsoxi\b", text)
    checks.check(not posix, "the table of reports that the window shows speaks no POSIX", " ".join(posix))


def folder_in_place(d):
    os.makedirs("taken/good.mml")
    d.put("taken/good.wav", 0)
    d.drop("taken/good.wav")
    d.expect_status(1, "a folder in the .mml's place")
    checks.check(os.path.isdir("taken/good.mml") and not os.listdir("taken/good.mml"),
                 "the folder good.mml was not changed")
    d.shows('"good.wav" %s not converted: "good.mml" is a folder, which a table cannot replace. Rename or move that '
            'folder, then drop the file again.' % d.in_folder("taken"))
    d.no_scratch("taken")


def held_open(d):
    # A .mml that another program holds open, and a second file of that
    # target, which is told the same; and a dropped file held open.
    os.mkdir("held")
    d.put("held/good.wav", 0)
    d.put("held/GOOD.wave", 1)
    d.older_table("held/good.mml")
    d.put("held/input.wav", 2)
    holders = []

    def hold(path, key):
        """The probe keeps PATH open, shared with no one, until its standard
        input is closed."""
        said = os.path.join(d.dir, "held-%s.txt" % key)
        reader, writer = os.pipe()
        with open(said, "wb") as log:
            holder = subprocess.Popen([d.wine.program, d.probe, "hold", windows_path(os.path.join(d.dir, path))],
                                      stdin=reader, stdout=log, stderr=subprocess.STDOUT, env=d.wine.env)
        os.close(reader)
        holders.append((holder, writer, said))
        for _ in range(600):
            if re.search(b"^held", testlib.read(said), re.M) or holder.poll() is not None:
                break
            time.sleep(0.1)
        checks.check(re.search(b"^held", testlib.read(said), re.M), "the probe holds " + path,
                     testlib.read(said).decode(errors="replace"))
    hold("held/good.mml", "mml")
    hold("held/input.wav", "wav")
    d.drop("held/good.wav", "held/GOOD.wave", "held/input.wav")
    for _, writer, _ in holders:
        os.close(writer)
    for holder, _, said in holders:
        checks.check(holder.wait(timeout=120) == 0, "a probe that held a file ended well",
                     testlib.read(said).decode(errors="replace"))
    d.expect_status(1, "a .mml held open")
    checks.check(d.has_table("held/good.mml", 3), "the .mml held open was not changed")
    checks.check(not os.path.exists("held/input.mml"), "no input.mml was made of a file held open")
    for name in ("good.wav", "GOOD.wave"):
        d.shows('"%s" %s not converted: "%s.mml" is open in another program, which keeps it from being read and '
                'replaced. Close it there, then drop the file again.'
                % (name, d.in_folder("held"), name.rsplit(".", 1)[0]))
    d.shows('"input.wav" %s not converted: it is open in another program, which keeps it from being read. Close it '
            'there, then drop it again.' % d.in_folder("held"))
    d.no_scratch("held")


def no_converter(d):
    os.mkdir("alone")
    shutil.copy(d.drop_exe, "alone/")
    d.put("alone/one.wav", 0)
    d.put("alone/two.wav", 1)
    d.older("alone/one.mml")
    d.drop("alone/one.wav", "alone/two.wav", program="alone/fdswave-drop.exe")
    d.expect_status(1, "no converter beside the program")
    checks.check(d.is_older("alone/one.mml"), "one.mml was not changed without a converter")
    checks.check(not os.path.exists("alone/two.mml"), "two.mml was not written without a converter")
    said = [line for line in d.out.split("\n")
            if 'fdswave.exe could not be started from "%s": ' % windows_path(d.dir + "/alone") in line
            and '. fdswave-drop.exe runs the fdswave.exe of its own folder, and that folder has none. Unpack the whole '
                'zip (right-click it, "Extract All...") and drop the files on the fdswave-drop.exe of the unpacked '
                'folder.' in line]
    checks.check(len(said) == 1, "one report, with its fix, of the converter that could not be started", d.out)
    d.shows("0 of 2 files converted.")
    d.no_scratch("alone")


def read_only_folder(d, cleanup):
    os.mkdir("locked")
    d.put("locked/good.wav", 0)
    testlib.write("locked/bad.wav", b"RIFX")
    d.older_table("locked/good.mml")
    # Root writes where permissions forbid it, but not into an immutable folder.
    root = os.geteuid() == 0
    locked_by = ""
    if not root:
        os.chmod("locked", 0o555)
        locked_by = "permissions"
    elif testlib.run(["chattr", "+i", "locked"]).returncode == 0:
        locked_by = "the immutable attribute"
        cleanup.append("chattr:" + os.path.join(d.dir, "locked"))
    else:
        print("SKIP the read-only folder: this file system cannot make one for root")
        return
    d.drop("locked/good.wav", "locked/bad.wav")
    if root:
        testlib.run(["chattr", "-i", "locked"])
    else:
        os.chmod("locked", 0o755)
    d.expect_status(1, "a folder made read-only by " + locked_by)
    checks.check(d.has_table("locked/good.mml", 3), "good.mml in the read-only folder was not changed")
    checks.check(listing("locked") == ["bad.wav", "good.mml", "good.wav"], "locked/ holds three files",
                 " ".join(listing("locked")))
    for name in ("good.wav", "bad.wav"):
        line = '"%s" %s not converted: no file can be written in its folder:' % (name, d.in_folder("locked"))
        checks.check(any(line in shown and ". The table is written beside the WAV file: copy the WAV file to a folder "
                         "of yours, such as Documents, and drop the copy." in shown for shown in d.out.split("\n")),
                     'the read-only folder: "%s" with its fix' % line, d.out)
    d.shows("0 of 2 files converted.")


def wait_for_key(d, socket):
    d.put("plain.wav", 0)
    wine, drop_exe = shlex.quote(d.wine.program), shlex.quote(d.drop_exe)

    def screen():
        return subprocess.run(["tmux", "-u", "-L", socket, "capture-pane", "-p", "-J"], capture_output=True,
                              check=False).stdout.decode("utf-8", errors="replace")

    def screen_until(pattern):
        """The screen once a line matches PATTERN (up to 60 s)."""
        shown = ""
        for _ in range(600):
            shown = screen()
            if re.search(pattern, shown, re.M):
                break
            time.sleep(0.1)
        return shown
    subprocess.run(["tmux", "-u", "-L", socket, "new-session", "-d", "-x", "200", "-y", "30", "-c", d.dir,
                    "%s cmd /c 'fdswave-%s-win64\\fdswave-drop.exe' plain.wav; echo \"shared $?\";\n"
                    "     { %s %s plain.wav; echo \"pipe $?\" >&2; } | cat;\n"
                    "     %s %s plain.wav; echo \"own $?\"; sleep 120" % (wine, d.version, wine, drop_exe, wine,
                                                                        drop_exe)],
                   env=d.wine.env, check=False)
    shown = screen_until("Press any key")
    lines = shown.split("\n")
    checks.check("shared 0" in lines, "started by cmd on its console, it ends by itself", shown)
    checks.check("pipe 0" in lines, "with its output to a pipe, it ends by itself", shown)
    checks.check("Press any key" in shown, "on a console of its own it asks for a key", shown)
    time.sleep(1)
    shown = screen()
    checks.check(not re.search("^own ", shown, re.M), "on a console of its own it does not end without a key", shown)
    # A key may be read before the program listens; it is sent until it ends.
    for _ in range(20):
        subprocess.run(["tmux", "-u", "-L", socket, "send-keys", "x"], check=False)
        shown = screen()
        if re.search("^own ", shown, re.M):
            break
        time.sleep(1)
    checks.check("own 0" in shown.split("\n"), "a key ends it on its own console", shown)


def main():
    wine_program, zip_path, version, examples, probe, reports, reworded = sys.argv[1:8]
    zip_path, examples, probe, reports, reworded = (os.path.realpath(path)
                                                    for path in (zip_path, examples, probe, reports, reworded))
    os.environ.update(WINEDEBUG="-all", LC_ALL="C.UTF-8")
    wine = testlib.Wine(wine_program)
    socket = "fdswave-drop-%d" % os.getpid()
    # Folders outside the test's own to remove, and folders made immutable
    # ("chattr:FOLDER").
    cleanup = []
    with testlib.temporary_folder() as dir:
        os.chdir(dir)
        try:
            d = Drops(dir, wine, zip_path, examples, probe, reports, version)
            names_cmd_would_change(d)
            long_folder(d)
            hundred_files(d)
            same_stem(d)
            twins(d)
            refused_first(d)
            songs(d)
            two_paths(d, cleanup)
            exact_names(d)
            device_names(d)
            stopped_converters(d)
            twice_and_whole(d)
            stopped_midway(d, socket + "-stop")
            refused_among_good(d)
            reworded_fix(d, reworded)
            many_cycles(d)
            pitch_and_levels(d)
            guarded_folder(d)
            window_and_chart(d)
            window_closed(d)
            windows_words(d)
            folder_in_place(d)
            held_open(d)
            no_converter(d)
            read_only_folder(d, cleanup)
            wait_for_key(d, socket)
        finally:
            os.chdir("/")
            for server in (socket, socket + "-stop"):
                subprocess.run(["tmux", "-L", server, "kill-server"], capture_output=True, check=False)
            for item in cleanup:
                if item.startswith("chattr:"):
                    testlib.run(["chattr", "-i", item[len("chattr:"):]])
                else:
                    shutil.rmtree(item, ignore_errors=True)
    if checks.failed == 0:
        print("every drop converted the files named, kept what it could not replace, and waited only on its own "
              "console")
    checks.finish()


if __name__ == "__main__":
    main()
