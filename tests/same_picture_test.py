#!/usr/bin/python3
"""tools/same_picture.py, which decides whether the page's new screenshot is
renewed, takes the noise of rendering as the same picture and the smallest
change of the page's text as a different one. The pictures are the committed
screenshot, changed here.

  same_picture_test.py SOURCE_DIR
"""
import os
import sys

sys.dont_write_bytecode = True  # no cache beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import testlib  # noqa: E402
from PIL import Image  # noqa: E402


def main():
    root = sys.argv[1]
    tool = os.path.join(root, "tools", "same_picture.py")
    committed = os.path.join(root, "web", "screenshot.png")
    checks = testlib.Checks()
    page = Image.open(committed).convert("RGB")
    width, height = page.size

    def noise(picture):
        # Every pixel one step lighter or darker, and the corners of a box a
        # few steps off, as two renders of the same page differ.
        picture = picture.point(lambda v: v + 1 if v < 128 else v - 1)
        for x, y in ((329, 1812), (330, 1813), (1038, 318), (1037, 358)):
            r, g, b = picture.getpixel((x, y))
            picture.putpixel((x, y), (r ^ 4, g ^ 4, b ^ 4))
        return picture

    def comma(picture):
        # A full stop made a comma: 4 by 4 pixels at the end of a line of
        # text made dark.
        picture = picture.copy()
        for x in range(983, 987):
            for y in range(195, 199):
                picture.putpixel((x, y), (40, 40, 40))
        return picture

    def moved(picture):
        # The first lines of text one pixel lower.
        picture = picture.copy()
        picture.paste(page.crop((0, 171, width, 211)), (0, 172))
        return picture

    with testlib.temporary_folder() as folder:
        def saved(name, picture):
            path = os.path.join(folder, name)
            picture.save(path)
            return path

        cases = (
            ("the same file", committed, 0),
            ("every pixel a step off, and a few corners' pixels four", saved("noise.png", noise(page)), 0),
            ("a full stop made a comma", saved("comma.png", comma(page)), 1),
            ("a line of text moved down by a pixel", saved("moved.png", moved(page)), 1),
            ("a picture one pixel shorter", saved("shorter.png", page.crop((0, 0, width, height - 1))), 1),
        )
        for what, path, status in cases:
            ran = testlib.run(["/usr/bin/python3", "-B", tool, committed, path])
            said = ran.stdout.decode()
            checks.check(ran.returncode == status and said.startswith("the same" if status == 0 else "differ"),
                         "%s: %s" % (what, "the same picture" if status == 0 else "a different one"),
                         "status %d, said: %s" % (ran.returncode, said))
        not_png = os.path.join(folder, "not.png")
        testlib.write(not_png, b"not a picture")
        ran = testlib.run(["/usr/bin/python3", "-B", tool, committed, not_png], merged=True)
        checks.check(ran.returncode == 2 and b"cannot read" in ran.stdout, "a file that is no picture: status 2",
                     ran.stdout.decode(errors="replace"))
    checks.finish()


if __name__ == "__main__":
    main()
