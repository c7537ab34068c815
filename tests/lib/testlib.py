"""What the Python test programs share: a count of checks that ends in one
plain closing line and the exit status, temporary folders, commands run with
a time limit, Wine run in the build's own prefix, and WAV files built byte by
byte (as tests/lib/wav_builder.hpp builds them for the C++ tests), so that every
header field can be set to a wrong value on purpose.

Run by Debian's /usr/bin/python3, whose packages (selenium) the page's tests
use too; standard library only.
"""
import contextlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile

# The status that timeout(1) gives a command it ended, which the tests read
# the same way.
TIMED_OUT = 124


class Checks:
    """Counts checks; each prints one "ok" or "FAIL" line. finish() prints
    "N passed, N failed" and exits 0 only when none failed and at least one
    passed (a test that checked nothing has not passed)."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def ok(self, what):
        self.passed += 1
        print("ok: " + what, flush=True)

    def fail(self, what, detail=""):
        self.failed += 1
        print("FAIL: " + what, flush=True)
        if detail:
            print("      " + detail.rstrip("\n").replace("\n", "\n      "), flush=True)

    def check(self, condition, what, detail=""):
        """True when CONDITION holds; `detail` is shown only on a failure."""
        if condition:
            self.ok(what)
        else:
            self.fail(what, detail)
        return bool(condition)

    def note(self, what):
        print("   " + what, flush=True)

    def finish(self):
        print("%d passed, %d failed" % (self.passed, self.failed), flush=True)
        sys.exit(0 if self.failed == 0 and self.passed > 0 else 1)


@contextlib.contextmanager
def temporary_folder(prefix="fdswave-test-"):
    """A fresh folder, removed with all it holds afterwards, also after a
    failure; folders made read-only inside it are made writable first."""
    path = tempfile.mkdtemp(prefix=prefix)
    try:
        yield path
    finally:
        for root, folders, _ in os.walk(path):
            for name in folders:
                with contextlib.suppress(OSError):
                    os.chmod(os.path.join(root, name), 0o700)
        shutil.rmtree(path, ignore_errors=True)


def run(args, cwd=None, timeout=120, env=None, stdin=subprocess.DEVNULL, input=None, merged=False,
        through_files=False):
    """Runs a command, its output captured as bytes (standard error in the
    same stream as standard output when `merged`). A command still running
    after `timeout` seconds is killed and gets the status TIMED_OUT. With
    `through_files` the output goes to files, not pipes: a process that the
    command leaves behind (as Wine leaves its services) may hold a pipe open,
    and the command would never seem to end."""
    if input is not None:
        stdin = None
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        streams = (out, err) if through_files else (subprocess.PIPE, subprocess.PIPE)
        try:
            ran = subprocess.run(args, cwd=cwd, env=env, stdin=stdin, input=input, stdout=streams[0],
                                 stderr=subprocess.STDOUT if merged else streams[1], timeout=timeout, check=False)
        except subprocess.TimeoutExpired as ended:
            ran = subprocess.CompletedProcess(args, TIMED_OUT, ended.stdout or b"", ended.stderr or b"")
        if through_files:
            out.seek(0)
            err.seek(0)
            ran.stdout, ran.stderr = out.read(), err.read()
        return ran


def bash(command, cwd=None, timeout=120, env=None):
    """COMMAND as one line of bash, as a user types it."""
    return run(["bash", "-c", command], cwd=cwd, timeout=timeout, env=env)


class Wine:
    """Runs Windows programs under Wine in the prefix that the build gives the
    tests (WINEPREFIX under the build folder, whose wineserver the tests
    windows.start_wineserver and windows.stop_wineserver start and stop), so
    that a user's own prefix and programs are never touched."""

    def __init__(self, program):
        self.program = program
        self.prefix = os.environ.get("WINEPREFIX", "")
        if not self.prefix:
            raise SystemExit("WINEPREFIX is not set: run this test through ctest, which gives it the build's prefix")
        self.env = dict(os.environ, WINEDEBUG="-all", WINEPREFIX=self.prefix)

    def run(self, args, cwd=None, timeout=120, stdin=subprocess.DEVNULL, input=None, merged=False, env=None):
        """Runs `wine ARGS...`; `env` adds variables to the prefix's."""
        return run([self.program] + list(args), cwd=cwd, timeout=timeout, env=dict(self.env, **(env or {})),
                   stdin=stdin, input=input, merged=merged, through_files=True)

    @staticmethod
    def path(posix_path):
        """The Windows form of an absolute path here (Wine's drive Z: is /)."""
        return "Z:" + os.path.abspath(posix_path).replace("/", "\\")


# --- WAV files, as tests/lib/wav_builder.hpp makes them

def le(value, size):
    """VALUE as SIZE little-endian bytes."""
    return (value & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


def format_fields(format_tag=1, channels=1, sample_rate=44100, bits_per_sample=16):
    """The format chunk's 16 bytes: tag, channels, rates, block align, bits."""
    block_align = channels * (bits_per_sample // 8)
    return (le(format_tag, 2) + le(channels, 2) + le(sample_rate, 4) + le(sample_rate * block_align, 4)
            + le(block_align, 2) + le(bits_per_sample, 2))


def sample_bytes(samples):
    """16-bit signed samples, little-endian."""
    return struct.pack("<%dh" % len(samples), *samples)


def wav_bytes(samples=(), payload=None, riff=b"RIFF", riff_size=None, wave=b"WAVE", fmt=b"fmt ",
              fmt_size=16, format_tag=1, channels=1, sample_rate=44100, bits_per_sample=16,
              data=b"data", data_size=None, before_data=b""):
    """A canonical header and the samples (or `payload`, bytes as they are);
    each field can be given a wrong value. `before_data` (chunks, see chunk())
    goes between the format chunk and the data chunk. By default the sizes
    are those of what follows them."""
    body = sample_bytes(samples) if payload is None else payload
    head = (wave[:4] + fmt[:4] + le(fmt_size, 4)
            + format_fields(format_tag, channels, sample_rate, bits_per_sample) + before_data
            + data[:4] + le(len(body) if data_size is None else data_size, 4))
    return riff[:4] + le(len(head) + len(body) if riff_size is None else riff_size, 4) + head + body


def chunk(identifier, contents, size=None):
    """One chunk: identifier, size (by default the contents'), contents and
    the pad byte after odd-sized contents."""
    return (identifier[:4] + le(len(contents) if size is None else size, 4) + contents
            + (b"\0" if len(contents) % 2 else b""))


def riff_form(form, chunks):
    """"RIFF", its size, the form's identifier (b"WAVE", b"RMID"...) and the
    chunks."""
    return b"RIFF" + le(4 + len(chunks), 4) + form[:4] + chunks


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)
    return path


def read(path):
    with open(path, "rb") as source:
        return source.read()


def main():
    """`testlib.py wav OUT [FIELD=VALUE...] [--samples N,N,...]`: writes a WAV
    file for a shell test; FIELD is one of wav_bytes()'s numeric fields or
    riff, wave, fmt, data (text)."""
    if len(sys.argv) < 3 or sys.argv[1] != "wav":
        raise SystemExit(main.__doc__)
    fields, samples = {}, []
    for word in sys.argv[3:]:
        name, _, value = word.partition("=")
        if name == "samples":
            samples = [int(s) for s in value.split(",") if s]
        elif name in ("riff", "wave", "fmt", "data"):
            fields[name] = value.encode("latin-1")
        else:
            fields[name] = int(value, 0)
    write(sys.argv[2], wav_bytes(samples, **fields))


if __name__ == "__main__":
    main()
