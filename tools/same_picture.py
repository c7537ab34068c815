#!/usr/bin/python3
"""Says whether two screenshots show the same thing, ignoring the noise of
rendering (a font's smoothing, a curve's anti-aliasing): the same size, and
few pixels that differ by more than a small step in any colour. Prints one
line that says which, with the count of differing pixels; exits 0 when they
look the same, 1 when they differ, 2 when a file cannot be read.

    tools/same_picture.py OLD.png NEW.png [--tolerance STEPS] [--fraction PERCENT]

tools/refresh.sh --screenshot keeps the committed screenshot when the new
one looks the same, so that a renewal commits nothing when nothing visible
changed. Needs Python's PIL (package python3-pil).
"""
import argparse
import sys

try:
    from PIL import Image, ImageChops
except ImportError:
    print("tools/same_picture.py needs Python's PIL (package python3-pil)", file=sys.stderr)
    sys.exit(2)

# A pixel differs when one of its colours moves by more than this many steps
# of 255, and the pictures differ when more than FRACTION percent of the
# pixels differ. Measured on the README's screenshot (1100 x 2724) in headless
# Chromium: four renders of the same page differed from the committed one in
# 6 to 18 pixels, each by 1 step (rounded corners' anti-aliasing); a full
# stop of the page made a comma changed 13 pixels by more than 8 steps.
TOLERANCE = 8
FRACTION = 0.0001


def main():
    parser = argparse.ArgumentParser(description="Whether two screenshots show the same thing.")
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--tolerance", type=int, default=TOLERANCE)
    parser.add_argument("--fraction", type=float, default=FRACTION)
    args = parser.parse_args()
    try:
        old = Image.open(args.old).convert("RGB")
        new = Image.open(args.new).convert("RGB")
    except OSError as error:
        print("cannot read a picture: %s" % error, file=sys.stderr)
        return 2
    if old.size != new.size:
        print("differ: %s is %dx%d, %s is %dx%d" % (args.old, *old.size, args.new, *new.size))
        return 1
    # The largest step of the three colours, pixel by pixel, then whether it
    # is beyond the tolerance.
    channels = ImageChops.difference(old, new).split()
    largest = ImageChops.lighter(ImageChops.lighter(channels[0], channels[1]), channels[2])
    beyond = largest.point(lambda step: 255 if step > args.tolerance else 0)
    differing = beyond.histogram()[255]
    pixels = old.size[0] * old.size[1]
    share = 100.0 * differing / pixels
    same = share <= args.fraction
    print("%s: %d of %d pixels differ by more than %d steps (%.4f %%, at most %g %% is noise)"
          % ("the same" if same else "differ", differing, pixels, args.tolerance, share, args.fraction))
    if differing:
        left, top, right, bottom = beyond.getbbox()
        print("  the differing pixels lie within x %d to %d, y %d to %d" % (left, right - 1, top, bottom - 1))
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
