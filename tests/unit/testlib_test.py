#!/usr/bin/python3
"""The shared test helpers' WAV files are the generator's, byte for byte, and
their fields can be set; a count of checks ends with the right status.

  testlib_test.py WAVGEN
"""
import math
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # no cache beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import testlib  # noqa: E402


def main():
    wavgen = sys.argv[1]
    checks = testlib.Checks()
    with testlib.temporary_folder() as folder:
        made = os.path.join(folder, "sine.wav")
        testlib.run([wavgen, "sine", "100", made])
        sine = [round(32767 * math.sin(2 * math.pi * i / 100)) for i in range(100)]
        built = testlib.wav_bytes(sine)
        checks.check(built == testlib.read(made), "wav_bytes of a sine's cycle is wavgen's file, byte for byte")
        checks.check(len(built) == 244 and built[40:44] == testlib.le(200, 4), "its header is 44 bytes, data 200")
        odd = testlib.wav_bytes(sine, riff=b"RIFX", channels=2, bits_per_sample=8, data_size=7,
                                before_data=testlib.chunk(b"LIST", b"INFO1"))
        checks.check(odd[:4] == b"RIFX" and odd[22:24] == testlib.le(2, 2) and odd[34:36] == testlib.le(8, 2)
                     and odd[36:50] == b"LIST\5\0\0\0INFO1\0" and odd[50:58] == b"data\7\0\0\0",
                     "each field can be set, and a chunk goes before the data", repr(odd[:60]))
        script = os.path.abspath(testlib.__file__)
        testlib.run(["/usr/bin/python3", "-B", script, "wav", os.path.join(folder, "cli.wav"), "samples=1,-1",
                     "riff_size=0x10"])
        checks.check(testlib.read(os.path.join(folder, "cli.wav"))
                     == testlib.wav_bytes([1, -1], riff_size=16), "the command line writes the same bytes")
    # A count with a failure, or with nothing checked, ends with status 1.
    for lines, status in (("c.ok('a')", 0), ("c.ok('a'); c.fail('b')", 1), ("pass", 1)):
        ran = testlib.run(["/usr/bin/python3", "-B", "-c", "import sys; sys.path.insert(0, %r); import testlib; "
                           "c = testlib.Checks(); %s; c.finish()" % (os.path.dirname(script), lines)])
        checks.check(ran.returncode == status, "Checks ends with status %d after: %s" % (status, lines),
                     ran.stdout.decode() + ran.stderr.decode())
    checks.check(testlib.run(["sleep", "5"], timeout=0.5).returncode == testlib.TIMED_OUT,
                 "a command past its time is ended with status 124")
    # A process left behind that holds the output open: through files, the
    # command still ends when it does.
    left = testlib.run(["sh", "-c", "sleep 3 & echo said"], timeout=1.5, through_files=True)
    checks.check(left.returncode == 0 and left.stdout == b"said\n",
                 "through files, a command that leaves a process behind ends with its output", repr(left))
    checks.finish()


if __name__ == "__main__":
    main()
