#!/usr/bin/python3
"""The page's Make one cycle and Play, in headless Chromium, by keyboard.

Make one cycle: a 2-second stereo 24-bit 48 kHz recording of a 441 Hz tone
(refused by the converter), the same as FLAC, and an organ tone (220 Hz with
its octave at nearly the same level, 16-bit mono, which converts and is read
as many cycles) each give a card of the cycle made of the whole note, as the
chart's line for it (fdswave-chart --cycle) makes it on the same 16-bit mono
data (sox's mix): 64 samples, each at the centre of its step, all 64 steps
used, its table within 1 per entry of that line's (the same for the organ),
at the rate that plays it at the note's pitch; the card says so, and its
download converts to the table shown. The tone at 44.1 kHz as Ogg Vorbis and
as MP3 is decoded at that rate and read at about its period. A file the
browser cannot decode says so on its card; noise gets a plain "no cycle" on
its own card, and no card is named for a cycle never made.

Sound files: the header names the kinds the page reads and the drop area
their names' endings; the tone at 48 kHz as M4A, MP4, MOV, ADTS AAC, MPEG-TS,
MP3, Ogg Vorbis, Opus and FLAC, WebM Opus and Vorbis, MKV FLAC, u-law and
A-law WAV, AIFF and float WAV, at 44.1 kHz as MP3, Ogg Vorbis, Opus and FLAC
and M4A, and as MP3, Ogg Vorbis and Opus, M4A and WebM cut short, is said to
be what it is (and cut short, where its header gives its length) and cut at
the rate of its own container, from the very sample where the chart's line
cuts ffmpeg's decode of the same file (within 1); an
AC-3 track and an IMA ADPCM WAV that the browser cannot decode are said to be
so, with the ffmpeg line that makes a WAV of each, run here; a 24-bit one-cycle export is taken whole,
its table within 1 of the 16-bit file's; channels in opposite phase are
noticed and the left one alone gives a cycle; a quiet WAV says how few steps
it uses and gives a gain line, which the test runs; a FLAC file cut at 31 %
is said to be cut short; Clear is there when no card converted; each box
shows its card's number; axe-core at 1280, 390 and 320 px, light and dark.
Five minutes of a quiet 48 kHz stereo note as FLAC and as M4A each give a
full-scale cycle within one sample of the note's period, with progress
shown and the focus kept on the button, which stops it; Remove and Clear
stop it too. The longest task of the page's thread meanwhile is logged, not
asserted.

Play: nothing sounds before a Play is pressed; one second rendered offline by
the page's own function holds the 64 entries as steps, each frame the level
of the entry that the chosen pitch puts there; Play and the note picker work
by keyboard, their state is announced and the button says Stop while it
plays; pressing it again, Remove and Clear silence it, and the audio context
is suspended after Stop. axe-core finds no violation with
these controls on the page, at desktop and phone widths, light and dark.

Leaves a screenshot of the page with a refused recording, the one cycle made
of it playing, and an organ tone read as many cycles.

  web_one_cycle_test.py --page DIR --fdswave EXE --chart EXE --sox EXE --ffmpeg EXE --axe-dir DIR
                        --screenshot OUT.png
"""
import argparse
import base64
import math
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.dont_write_bytecode = True  # no cache beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import browser  # noqa: E402
import testlib  # noqa: E402
from browser import all_announced, card, card_text, entries_of, keep_announcements, unnumbered, wait_for  # noqa: E402

checks = testlib.Checks()
check = checks.check


def data_chunk(path):
    """The bytes of a WAV file's data chunk."""
    with open(path, "rb") as wav:
        data = wav.read()
    at = 12
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if kind == b"data":
            return data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    raise AssertionError("no data chunk in " + path)


def reference(args, work, source):
    """What the commands give for `source` as 16-bit mono (sox's mix, no
    dither): the chart's reading, and the table and samples of the one cycle
    that the chart's own sox line cuts, run as the chart prints it."""
    folder = os.path.join(work, "ref-" + source.replace(".", "-"))
    os.mkdir(folder)
    subprocess.run([args.sox, "-D", os.path.join(work, source), "-b", "16", "-c", "1", "-e",
                    "signed-integer", os.path.join(folder, "mono.wav")], check=True)
    chart = subprocess.run([args.chart, "mono.wav"], cwd=folder, capture_output=True,
                           check=True).stdout.decode("utf-8")
    cycles = ElementTree.fromstring(chart).find("{http://www.w3.org/2000/svg}g[@id='cycles']")
    assert cycles is not None, source + ": the chart command reads no cycles in it"
    recipe = cycles.get("data-recipe")
    words = shlex.split(recipe)
    assert words[0] == "sox", recipe
    subprocess.run([args.sox] + words[1:], cwd=folder, check=True)
    made = [name for name in os.listdir(folder) if name != "mono.wav"]
    assert len(made) == 1, made
    cut = os.path.join(folder, made[0])
    table = subprocess.run([args.fdswave, cut], capture_output=True, check=True).stdout.decode()
    trim = words[words.index("trim") + 1:]
    # The cycle made of the whole note, by the chart's first line.
    line = [text.text for text in chart_texts(chart) if text.text and text.text.startswith("fdswave-chart --cycle ")]
    assert len(line) == 1, line
    words = shlex.split(line[0])
    subprocess.run([args.chart] + words[1:], cwd=folder, check=True)
    made = os.path.join(folder, words[-1])
    with open(made, "rb") as wav:
        made_rate = struct.unpack("<I", wav.read()[24:28])[0]
    made_table = subprocess.run([args.fdswave, made], capture_output=True, check=True).stdout.decode()
    return {"recipe": recipe, "start": int(trim[0].rstrip("s")), "period": int(trim[1].rstrip("s")),
            "cycles": int(cycles.get("data-cycles")), "table": table, "samples": data_chunk(cut),
            "line": line[0], "made_table": made_table, "made_samples": data_chunk(made), "made_rate": made_rate}


def chart_texts(chart):
    return ElementTree.fromstring(chart).iter("{http://www.w3.org/2000/svg}text")


def made_period(note):
    """The note's period as a made cycle's card says it (its pitch words),
    or a cut's length; 0 when it says neither."""
    found = re.search(r"\(?([0-9]+\.[0-9]) samples: ", note)
    if found:
        return float(found.group(1))
    return int(note.split(") on, ")[1].split(" ")[0]) if ") on, " in note else 0


def check_one_cycle(driver, args, work, downloads):
    """Returns the names of the cards it made."""
    path = lambda name: os.path.join(work, name)
    sox = lambda *words: subprocess.run([args.sox, "-D"] + list(words), cwd=work, check=True)
    # The tone: two channels a little out of phase, as two microphones hear it.
    sox("-n", "-r", "48000", "-b", "24", "-c", "2", "tone.wav", "synth", "2", "sine", "441", "sine",
        "441", "0", "20", "gain", "-1")
    sox("tone.wav", "recording.flac")
    # The lossy ones at 44.1 kHz: decoded at the rate in their headers, not
    # at the page's 48 kHz for a sound of unknown rate.
    sox("tone.wav", "-r", "44100", "tone44.wav")
    sox("tone44.wav", "recording.ogg")
    subprocess.run([args.ffmpeg, "-loglevel", "error", "-i", "tone44.wav", "-c:a", "libmp3lame", "-b:a",
                    "192k", "recording.mp3"], cwd=work, check=True)
    sox("-n", "-r", "44100", "-b", "16", "-c", "1", "a220.wav", "synth", "2", "sine", "220")
    sox("-n", "-r", "44100", "-b", "16", "-c", "1", "b440.wav", "synth", "2", "sine", "440")
    sox("-m", "-v", "0.5", "a220.wav", "-v", "0.45", "b440.wav", "organ.wav")
    sox("-n", "-r", "48000", "-b", "24", "-c", "2", "noise.wav", "synth", "1", "whitenoise")
    with open(path("garbled.wav"), "wb") as out:
        out.write(bytes((i * 37 + 11) % 256 for i in range(4000)))
    sources = ["tone.wav", "recording.flac", "organ.wav"]
    refs = {name: reference(args, work, name) for name in sources}
    for name in sources:
        checks.note("%s: the chart's line: %s (about %d cycles)"
                    % (name, refs[name]["line"], refs[name]["cycles"]))

    lossy = ["recording.ogg", "recording.mp3"]
    chosen = sources + lossy + ["garbled.wav", "noise.wav"]
    driver.find_element(By.ID, "files").send_keys("\n".join(path(name) for name in chosen))
    browser.wait_settled(driver)
    for name in chosen:
        item = card(driver, name)
        make = item.find_elements(By.CSS_SELECTOR, "button.make-cycle") if item else []
        want = {"organ.wav": "converted", "garbled.wav": "refused"}.get(name, "sound")
        check(item is not None and want in item.get_attribute("class") and len(make) == 1
              and make[0].accessible_name == "Make one cycle of " + name,
              name + ": " + want + ", its card offers Make one cycle",
              item.get_attribute("outerHTML")[:400] if item else "no card")
        if make:
            before = len(driver.find_elements(By.CSS_SELECTOR, "#waves > li"))
            make[0].send_keys(Keys.ENTER)  # by keyboard
            # One at a time, so that the new cards come in this order.
            wait_for(lambda: len(driver.find_elements(By.CSS_SELECTOR, "#waves > li")) > before
                     or card_text(item, ".one-cycle .error") or card_text(item, ".one-cycle .no-cycle"), 60)
    # Noise gives no cycle, and no card of a name for a file never made.
    made = ["tone-cycle.wav", "recording-cycle.wav", "organ-cycle.wav", "recording-cycle-2.wav",
            "recording-cycle-3.wav"]
    wait_for(lambda: len(driver.find_elements(By.CSS_SELECTOR, "#waves > li")) == len(chosen) + len(made))
    browser.wait_settled(driver)
    names = [item.find_element(By.TAG_NAME, "h3").text
             for item in driver.find_elements(By.CSS_SELECTOR, "#waves > li")]
    check(names == chosen + made, "the cycles' cards follow, one per sound decoded, each of its own name",
          repr(names))

    said = all_announced(driver)
    cycle_cards = driver.find_elements(By.CSS_SELECTOR, "#waves > li")[len(chosen):]
    raised_tables = {}
    for item, name, source in zip(cycle_cards, made[:3], sources):
        ref = refs[source]
        if item is None:
            check(False, name + ": a card")
            continue
        level = card_text(item, ".level-note") or ""
        check(level == "It uses all 64 steps of the table, each sample in the middle of its step."
              and not item.find_elements(By.CSS_SELECTOR, "button.keep-level"),
              name + ": says it uses all 64 steps, and offers no other level", level)
        link = item.find_element(By.CSS_SELECTOR, "a.download-cycle")
        check(link.get_attribute("download") == name and link.accessible_name == "Download " + name,
              name + ": offers the one-cycle WAV for download under its name")
        target = os.path.join(downloads, name)
        got = download_cycle(item, name, downloads)
        samples = struct.unpack("<%dh" % (len(got) // 2), got) if got else ()
        check(len(samples) == 64 and all((v - 512) % 1024 == 0 for v in samples),
              name + ": its download is 64 samples, each at the centre of its step", repr(samples))
        with open(target, "rb") as wav:
            rate = struct.unpack("<I", wav.read()[24:28])[0]
        check(abs(rate - ref["made_rate"]) <= 1,
              "%s: at %d Hz, which plays it at the note's pitch (the chart's line: %d Hz)"
              % (name, rate, ref["made_rate"]))
        definition = card_text(item, "pre.definition")
        converted = subprocess.run([args.fdswave, target], capture_output=True, check=False).stdout.decode()
        check(converted == unnumbered(definition), name + ": the download converts to the table shown",
              converted + "\n" + repr(definition))
        shown = entries_of(definition) if definition else []
        want = entries_of(ref["made_table"])
        worst = max((abs(a - b) for a, b in zip(shown, want)), default=99)
        check(len(shown) == 64 and min(shown) == 0 and max(shown) == 63 and worst <= 1
              and (worst == 0 or source != "organ.wav"),
              "%s: its table uses all 64 steps, within %d per entry of the chart's line's" % (name, worst),
              repr(definition) + "\n" + repr(ref["made_table"]))
        raised_tables[name] = shown
        note = card_text(item, ".cut-note") or ""
        check(note.startswith("One cycle made of the whole note of " + source + ": its harmonics 1 to 31")
              and ("about %d cycles" % ref["cycles"]) in note and abs(made_period(note) - ref["period"]) <= 1,
              name + ": says it was made of the whole note, of about so many cycles of about its period", note)
        svg = item.find_elements(By.CSS_SELECTOR, ".chart svg")
        check(bool(svg) and item.find_elements(By.CSS_SELECTOR, ".chart #cycles") == [],
              name + ": its chart is drawn, and reads one cycle, not many")
        check(any(line.startswith(name + ": one cycle of 64 samples made of the whole note of " + source)
                  for line in said),
              name + ": the made cycle is announced", "\n".join(said))

    # Lossy: the same tone at 44.1 kHz, decoded by the browser's MP3 and Ogg
    # decoders at that rate, is read at a period of 44100 / 441 = 100 samples,
    # or one more or less, and its made table is near the WAV's.
    tone = raised_tables.get("tone-cycle.wav", [])
    for item, source in zip(cycle_cards[3:5], lossy):
        definition = card_text(item, "pre.definition")
        note = card_text(item, ".cut-note") or ""
        shown = entries_of(definition) if definition else []
        worst = max((abs(a - b) for a, b in zip(shown, tone)), default=99)
        length = made_period(note)
        check(source in note and "samples at 44100 Hz" in note and 99 <= length <= 101
              and len(shown) == 64 and worst <= 3,
              "%s: decoded and read at a period of %s samples, its made table within %d of the WAV's"
              % (source, length, worst), note + "\n" + repr(definition))

    garbled = card(driver, "garbled.wav")
    error = card_text(garbled, ".one-cycle .error") or ""
    check(error.startswith("This browser cannot decode garbled.wav as sound"),
          "garbled.wav: its card says that the browser cannot decode it", error)
    check(any(line.startswith("This browser cannot decode garbled.wav") for line in said),
          "garbled.wav: that is announced", "\n".join(said))
    noise = card(driver, "noise.wav")
    text = card_text(noise, ".one-cycle .no-cycle") or ""
    check(text.startswith("No cycle found in noise.wav: the chart's reading finds no steady repetition in its "
                          "48000 samples at 48000 Hz, so nothing was cut.") and card(driver, "noise-cycle.wav") is None,
          "noise.wav: its card says plainly that no cycle was found, and no card is named for a file never made",
          text)
    return made


def numbers_in_boxes(driver):
    """Each converted card's box shows the definition under the card's own
    number."""
    shown = driver.execute_script("""return [...document.querySelectorAll('#waves > li.converted')].map((li) =>
        [li.querySelector('.number').textContent, li.querySelector('pre.definition').textContent.slice(0, 5)]);""")
    check(len(shown) >= 3 and all(number == start for number, start in shown),
          "each card's box shows its own number (%s)" % ", ".join(number for number, _ in shown), repr(shown))


def cycle_of(driver, name):
    """The card of the cycle made of NAME's sound."""
    for item in driver.find_elements(By.CSS_SELECTOR, "#waves > li"):
        note = card_text(item, ".cut-note") or ""
        if note.startswith("One cycle of " + name + ",") or note.startswith("One cycle made of the whole note of "
                                                                            + name + ":"):
            return item
    return None


def steps_of(definition):
    entries = entries_of(definition)
    return max(entries) - min(entries) + 1


FILE_RATE = "the rate in the file itself"
OPUS_RATE = "Opus is always decoded at 48000 Hz"
AAC = ["-c:a", "aac"]
MP3 = ["-c:a", "libmp3lame", "-b:a", "192k"]
# Each kind, as sox or ffmpeg makes it of a 441 Hz tone (t48.wav: 1 s at 48
# kHz; t44.wav: 1 s at 44.1 kHz; t48-3s.wav: 3 s at 48 kHz, long enough to
# keep its headers and a page or two when cut short): its source, then
# ["sox", options] or [ffmpeg's options before the input, its options after
# it]; what its card says it is (the rate it is decoded at among it); the
# words of that rate.
KINDS = {
    "t48.m4a": ("t48.wav", [[], AAC], "an M4A file (AAC), 2 channels at 48000 Hz", FILE_RATE),
    "t48.mp4": ("t48.wav", [["-f", "lavfi", "-i", "color=c=black:s=64x64:d=1"],
                            ["-c:v", "libx264", "-c:a", "aac", "-shortest"]],
                "an MP4 file (AAC), 2 channels at 48000 Hz", FILE_RATE),
    "t48.mov": ("t48.wav", [[], AAC], "a MOV file (AAC), 2 channels at 48000 Hz", FILE_RATE),
    "t48.aac": ("t48.wav", [[], AAC + ["-f", "adts"]], "an ADTS AAC file, 2 channels at 48000 Hz", FILE_RATE),
    "t48.ts": ("t48.wav", [[], AAC + ["-f", "mpegts"]], "an MPEG-TS file (AAC), 2 channels at 48000 Hz", FILE_RATE),
    "t48.mp3": ("t48.wav", [[], MP3], "an MP3 file, 2 channels at 48000 Hz", FILE_RATE),
    "t48.ogg": ("t48.wav", [[], ["-c:a", "libvorbis"]], "an Ogg Vorbis file, 2 channels at 48000 Hz", FILE_RATE),
    "t48.opus": ("t48.wav", [[], ["-c:a", "libopus"]], "an Ogg Opus file, 2 channels at 48000 Hz", OPUS_RATE),
    "t48.webm": ("t48.wav", [[], ["-c:a", "libopus"]], "a WebM Opus file, 2 channels at 48000 Hz", OPUS_RATE),
    "t48-vorbis.webm": ("t48.wav", [[], ["-c:a", "libvorbis"]], "a WebM Vorbis file, 2 channels at 48000 Hz",
                        FILE_RATE),
    "t48.mkv": ("t48.wav", [[], ["-c:a", "flac"]], "an MKV FLAC file, 2 channels at 48000 Hz", FILE_RATE),
    "t48-flac.ogg": ("t48.wav", [[], ["-c:a", "flac"]], "an Ogg FLAC file, 2 channels at 48000 Hz", FILE_RATE),
    "t48-ulaw.wav": ("t48.wav", [[], ["-c:a", "pcm_mulaw"]], "a u-law WAV file, 2 channels at 48000 Hz", FILE_RATE),
    "t48-alaw.wav": ("t48.wav", [[], ["-c:a", "pcm_alaw"]], "an A-law WAV file, 2 channels at 48000 Hz", FILE_RATE),
    "t48.aiff": ("t48.wav", ["sox"], "an AIFF file of 16-bit integer samples, 2 channels at 48000 Hz", FILE_RATE),
    "t48-float.wav": ("t48.wav", ["sox", "-e", "floating-point", "-b", "32"],
                      "a WAV file of 32-bit floating-point samples, 2 channels at 48000 Hz", FILE_RATE),
    "t44.mp3": ("t44.wav", [[], MP3], "an MP3 file, 2 channels at 44100 Hz", FILE_RATE),
    "t44.ogg": ("t44.wav", [[], ["-c:a", "libvorbis"]], "an Ogg Vorbis file, 2 channels at 44100 Hz", FILE_RATE),
    "t44.opus": ("t44.wav", [[], ["-c:a", "libopus"]], "an Ogg Opus file, 2 channels at 48000 Hz", OPUS_RATE),
    "t44.m4a": ("t44.wav", [[], AAC], "an M4A file (AAC), 2 channels at 44100 Hz", FILE_RATE),
    "t44-flac.ogg": ("t44.wav", [[], ["-c:a", "flac"]], "an Ogg FLAC file, 2 channels at 44100 Hz", FILE_RATE),
    "t48-short.mp3": ("t48.wav", [[], MP3], "an MP3 file, 2 channels at 48000 Hz", FILE_RATE),
    "t44-short.mp3": ("t44.wav", [[], MP3], "an MP3 file, 2 channels at 44100 Hz", FILE_RATE),
    "t48-short.ogg": ("t48-3s.wav", [[], ["-c:a", "libvorbis"]], "an Ogg Vorbis file, 2 channels at 48000 Hz",
                      FILE_RATE),
    "t48-short.opus": ("t48-3s.wav", [[], ["-c:a", "libopus"]], "an Ogg Opus file, 2 channels at 48000 Hz",
                       OPUS_RATE),
    "t48-short.m4a": ("t48-3s.wav", [[], AAC + ["-movflags", "+faststart"]],
                      "an M4A file (AAC), 2 channels at 48000 Hz", FILE_RATE),
    "t48-short.webm": ("t48-3s.wav", [[], ["-c:a", "libopus"]], "a WebM Opus file, 2 channels at 48000 Hz",
                       OPUS_RATE),
}
# The kinds cut short, to this part of their bytes (each cut inside a frame
# or page), and whether the card says so (where the file's header gives its
# length).
CUT_SHORT = {"t48-short.mp3": (0.6, True), "t44-short.mp3": (0.6, True), "t48-short.ogg": (0.6, False),
             "t48-short.opus": (0.6, False), "t48-short.m4a": (0.6, True), "t48-short.webm": (0.6, True)}


def ffmpeg_start(args, work, name):
    """Where the chart's line cuts ffmpeg's decode of NAME, made 16-bit mono:
    the sample the page's cut must start at."""
    folder = os.path.join(work, "ffmpeg-" + name.replace(".", "-"))
    os.mkdir(folder)
    subprocess.run([args.ffmpeg, "-loglevel", "error", "-i", os.path.join(work, name), "-vn", "-ac", "1", "-c:a",
                    "pcm_s16le", os.path.join(folder, "mono.wav")], check=True)
    chart = subprocess.run([args.chart, "mono.wav"], cwd=folder, capture_output=True,
                           check=True).stdout.decode("utf-8")
    cycles = ElementTree.fromstring(chart).find("{http://www.w3.org/2000/svg}g[@id='cycles']")
    if cycles is None:
        return -1
    words = shlex.split(cycles.get("data-recipe"))
    return int(words[words.index("trim") + 1].rstrip("s"))


# Kinds that this browser does not decode: what the card says each is.
NOT_DECODED = {"t48-ac3.mkv": "an MKV AC-3 file, 2 channels at 48000 Hz",
               "t48-adpcm.wav": "an IMA ADPCM WAV file, 2 channels at 48000 Hz"}


def not_decoded(driver, args, work):
    """AC-3 in MKV, which the media library reads, and IMA ADPCM WAV, which
    nothing here reads: neither decodes in this browser. Each card says so and
    gives the ffmpeg line that makes a WAV of it; the line, run as shown,
    leaves a file of that name as it was, and otherwise makes a WAV of the
    tone whose cycle the chart reads."""
    for name, said in NOT_DECODED.items():
        stem = name.rsplit(".", 1)[0]
        wav = stem + ("-pcm.wav" if name.endswith(".wav") else ".wav")
        error = card_text(card(driver, name), ".one-cycle .error") or ""
        line = error.split("ffmpeg makes a WAV of it that this page takes: ")[-1]
        check(error.startswith("This browser cannot decode %s, %s" % (name, said.replace(", 2 channels", " of 2 channels")))
              and line == "ffmpeg -n -i %s %s" % (name, wav),
              name + ": says that this browser cannot decode it, and gives the line that makes a WAV of it", error)
        guarded = os.path.join(work, "guarded-" + stem)
        fresh = os.path.join(work, "fresh-" + stem)
        for folder in (guarded, fresh):
            os.mkdir(folder)
            shutil.copy(os.path.join(work, name), folder)
        with open(os.path.join(guarded, wav), "wb") as out:
            out.write(b"the user's own")
        words = shlex.split(line)
        refused = subprocess.run([args.ffmpeg] + words[1:], cwd=guarded, capture_output=True,
                                 stdin=subprocess.DEVNULL)
        with open(os.path.join(guarded, wav), "rb") as kept:
            check(refused.returncode != 0 and kept.read() == b"the user's own",
                  name + ": its line leaves a file of the name it writes as it was")
        subprocess.run([args.ffmpeg] + words[1:], cwd=fresh, capture_output=True, stdin=subprocess.DEVNULL,
                       check=True)
        subprocess.run([args.sox, "-D", wav, "-b", "16", "-c", "1", "mono.wav"], cwd=fresh, check=True)
        chart = subprocess.run([args.chart, "mono.wav"], cwd=fresh, capture_output=True, check=True).stdout.decode()
        cycles = ElementTree.fromstring(chart).find("{http://www.w3.org/2000/svg}g[@id='cycles']")
        words = shlex.split(cycles.get("data-recipe")) if cycles is not None else []
        period = int(words[words.index("trim") + 2].rstrip("s")) if "trim" in words else 0
        check(108 <= period <= 110,
              name + ": the WAV its line makes reads as the tone, cycles of %d samples" % period)


def sound_cards(driver, args, work, downloads, axe):
    """Sound files of every kind: what each is, the rate its container says,
    a cycle of one-cycle exports, channels that cancel, quiet sounds, a file
    cut short, Clear with nothing converted."""
    path = lambda name: os.path.join(work, name)
    sox = lambda *words: subprocess.run([args.sox, "-D"] + list(words), cwd=work, check=True)
    ffmpeg = lambda *words: subprocess.run([args.ffmpeg, "-loglevel", "error", "-y"] + list(words), cwd=work,
                                           check=True)
    # A 441 Hz tone at 48 kHz in every container: its cycle is 48000 / 441 =
    # 108.8 samples, read at the container's own rate (a false MP3 frame in
    # an MP4 once gave 32000 or 8000 Hz, and cuts of 73 or 24 samples).
    for rate, seconds, source in ((48000, 1, "t48.wav"), (44100, 1, "t44.wav"), (48000, 3, "t48-3s.wav")):
        sox("-n", "-r", str(rate), "-b", "16", "-c", "2", source, "synth", str(seconds), "sine", "441", "gain", "-3")
    for name, (source, words, _, _) in KINDS.items():
        if words[0] == "sox":
            sox(source, *words[1:], name)
        else:
            ffmpeg(*words[0], "-i", source, *words[1], name)
        if name in CUT_SHORT:
            with open(path(name), "rb") as whole:
                data = whole.read()
            with open(path(name), "wb") as out:
                out.write(data[:int(len(data) * CUT_SHORT[name][0])])
    # A codec the browser does not decode, in a container that is read, and
    # a WAV of a format that nothing here reads.
    ffmpeg("-i", "t48.wav", "-c:a", "ac3", "t48-ac3.mkv")
    ffmpeg("-i", "t48.wav", "-c:a", "adpcm_ima_wav", "t48-adpcm.wav")
    # One cycle as a synth exports it: 24 bits, 200 samples, full scale.
    sox("-n", "-r", "48000", "-b", "24", "-c", "1", "export.wav", "synth", "200s", "sawtooth", "240")
    sox("export.wav", "-b", "16", "export16.wav")
    export_table = subprocess.run([args.fdswave, path("export16.wav")], capture_output=True,
                                  check=True).stdout.decode()
    # Two channels in opposite phase, and a quiet recording.
    sox("-n", "-r", "44100", "-b", "16", "-c", "1", "left.wav", "synth", "1", "square", "220", "gain", "-3")
    sox("left.wav", "-c", "2", "opposite.wav", "remix", "1", "1v-1")
    sox("-n", "-r", "44100", "-b", "16", "-c", "1", "quiet.wav", "synth", "1", "sine", "220", "gain", "-18")
    # A FLAC file cut short at 31 %.
    sox("t48.wav", "t48.flac")
    with open(path("t48.flac"), "rb") as whole, open(path("short.flac"), "wb") as out:
        data = whole.read()
        out.write(data[:len(data) * 31 // 100])

    driver.get(browser.page_url(args.page))
    keep_announcements(driver)
    header = " ".join(driver.find_element(By.CSS_SELECTOR, "header").text.split())
    drop = driver.find_element(By.CSS_SELECTOR, "#drop p").text
    taken = [name.split(".")[-1] for name in KINDS]
    check("(WAV and AIFF of integer or floating-point samples, u-law and A-law WAV, FLAC, MP3, Ogg Vorbis, Opus "
          "and FLAC, M4A, MP4 and MOV, WebM and MKV, ADTS AAC, MPEG-TS)" in header
          and "WAV of any kind" not in header
          and all("." + extension in drop for extension in taken + ["flac"]),
          "the header names the kinds of this table, and the drop area their names' endings", header + "\n" + drop)
    names = list(KINDS) + list(NOT_DECODED) + ["export.wav", "opposite.wav", "quiet.wav", "short.flac"]
    driver.find_element(By.ID, "files").send_keys("\n".join(path(name) for name in names))
    browser.wait_settled(driver)
    for name in names:
        item = card(driver, name)
        make = item.find_elements(By.CSS_SELECTOR, "button.make-cycle") if item else []
        if name == "quiet.wav":
            steps = card_text(item, ".steps") or ""
            line = card_text(item, ".steps code") or ""
            check(steps.startswith("Uses %d of the 64 steps" % steps_of(card_text(item, "pre.definition")))
                  and "A quiet wave" in steps and line == "sox --no-clobber -D quiet.wav quiet-full.wav gain -n -0.1",
                  "quiet.wav: says it uses few of the 64 steps, and gives the line that raises it", steps)
            subprocess.run(shlex.split(line), cwd=work, check=True)
            raised = subprocess.run([args.fdswave, path("quiet-full.wav")], capture_output=True,
                                    check=True).stdout.decode()
            check(steps_of(raised) >= 60 and steps_of(card_text(item, "pre.definition")) <= 12,
                  "quiet.wav: that line's file uses %d of the 64 steps, where it used %d"
                  % (steps_of(raised), steps_of(card_text(item, "pre.definition"))))
        elif name in KINDS or name in NOT_DECODED:
            what = card_text(item, ".what") or ""
            said = KINDS[name][2] if name in KINDS else NOT_DECODED[name]
            check("sound" in item.get_attribute("class") and what.startswith(name + " is " + said),
                  name + ": its card says what it is", what)
        if not make:
            check(name == "quiet.wav" and not make, name + ": offers Make one cycle")
            continue
        before = len(driver.find_elements(By.CSS_SELECTOR, "#waves > li"))
        make[0].send_keys(Keys.ENTER)
        wait_for(lambda: len(driver.find_elements(By.CSS_SELECTOR, "#waves > li")) > before
                 or card_text(item, ".one-cycle .error") or card_text(item, ".one-cycle .no-cycle"), 60)
    browser.wait_settled(driver)
    for name, (_, _, said, rate_words) in KINDS.items():
        made = cycle_of(driver, name)
        origin = card_text(made, ".made-from") or "" if made else ""
        cut = card_text(made, ".cut-note") or "" if made else ""
        length = made_period(cut)
        start = int(cut.split("from sample ")[1].split(" ")[0]) if "from sample " in cut else -99
        want = ffmpeg_start(args, work, name)
        rate = int(said.split(" at ")[-1].split(" ")[0])
        check(made is not None and ("at %d Hz (%s" % (rate, rate_words)) in origin
              and abs(length - rate / 441) <= 1.2 and abs(start - want) <= 1,
              "%s: decoded at %d Hz (%s), read at a period of %s samples, its exact cut from sample %d, where "
              "ffmpeg's decode of it is cut from sample %d" % (name, rate, rate_words, length, start, want),
              origin + "\n" + cut)
        short = card_text(card(driver, name), ".short-note") or ""
        said_short = CUT_SHORT.get(name, (0, False))[1]
        check(short.startswith(name + " is cut short") == said_short,
              name + (": said to be cut short" if said_short else ": not said to be cut short"), short)
    not_decoded(driver, args, work)
    made = card(driver, "export-cycle.wav")
    note = card_text(made, ".cut-note") or "" if made else ""
    definition = card_text(made, "pre.definition") or "{}" if made else "{}"
    worst = max((abs(a - b) for a, b in zip(entries_of(definition), entries_of(export_table))), default=99)
    check(note.startswith("The whole of export.wav, 200 samples") and worst <= 1,
          "export.wav (one cycle, 24 bits): converted whole as that cycle, its table within %d of the "
          "16-bit file's" % worst, note + "\n" + definition + "\n" + export_table)
    opposite = card(driver, "opposite.wav")
    cancels = card_text(opposite, ".cancels") or ""
    check(cancels.startswith("The channels of opposite.wav cancel in the mix"),
          "opposite.wav: the channels that cancel in the mix are noticed", cancels)
    take = opposite.find_elements(By.CSS_SELECTOR, "button.take-left")
    check(bool(take) and take[0].accessible_name == "Use the left channel of opposite.wav",
          "opposite.wav: offers the left or right channel alone")
    if take:
        take[0].send_keys(Keys.ENTER)
        wait_for(lambda: card(driver, "opposite-cycle.wav"), 60)
        browser.wait_settled(driver)
        made = card(driver, "opposite-cycle.wav")
        cut = card_text(made, ".cut-note") or "" if made else ""
        check(cut.startswith("One cycle made of the whole note of the left channel of opposite.wav")
              and "its left channel alone" in (card_text(made, ".made-from") or ""),
              "opposite.wav: its left channel alone gives a cycle", cut)
    short = card_text(card(driver, "short.flac"), ".short-note") or ""
    check(short.startswith("short.flac is cut short: it ends before the end that its FLAC header gives"),
          "short.flac: said to be cut short", short)
    numbers_in_boxes(driver)
    # With every kind of card and note on the page.
    for width in (1280, 390, 320):
        for scheme in ("light", "dark"):
            browser.layout_checks(driver, width, scheme, axe, checks)
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})

    # Clear is there when no card converted.
    driver.get(browser.page_url(args.page))
    driver.find_element(By.ID, "files").send_keys(path("opposite.wav"))
    browser.wait_settled(driver)
    check(driver.find_element(By.ID, "clear").is_displayed(), "Clear is there when every card is refused")


def main_thread_watch(driver):
    """Records the longest tasks of the page's thread: the Long Tasks API's
    (50 ms and more) and the longest gap between ticks of a 5 ms timer."""
    driver.execute_script("""window.longest = 0; window.gap = 0; window.statuses = [];
        new PerformanceObserver((list) => list.getEntries().forEach((e) =>
            window.longest = Math.max(window.longest, e.duration))).observe({ type: "longtask" });
        let last = performance.now();
        setInterval(() => { const now = performance.now(); window.gap = Math.max(window.gap, now - last);
                            last = now; }, 5);
        new MutationObserver(() => document.querySelectorAll('.one-cycle .making').forEach((p) => {
            if (!window.statuses.includes(p.textContent)) window.statuses.push(p.textContent); }))
            .observe(document.getElementById('waves'), { subtree: true, childList: true, characterData: true });""")


def long_sounds(driver, args, work, axe):
    """Five minutes of a 220 Hz note at 48 kHz in stereo, as FLAC and as M4A,
    quiet: each gives a cycle that uses all 64 steps, read within one sample
    of 48000 / 220 samples, the page's thread free meanwhile (logged); Stop, Remove and
    Clear end the making."""
    path = lambda name: os.path.join(work, name)
    subprocess.run([args.sox, "-D", "-n", "-r", "48000", "-b", "16", "-c", "2", path("long.flac"), "synth",
                    "300", "sine", "220", "gain", "-14"], check=True)
    subprocess.run([args.ffmpeg, "-loglevel", "error", "-y", "-i", path("long.flac"), "-c:a", "aac",
                    path("long.m4a")], check=True)
    period = 48000 / 220
    for name in ("long.flac", "long.m4a"):
        driver.get(browser.page_url(args.page))
        driver.find_element(By.ID, "files").send_keys(path(name))
        browser.wait_settled(driver)
        main_thread_watch(driver)
        item = card(driver, name)
        make = item.find_element(By.CSS_SELECTOR, "button.make-cycle")
        make.send_keys(Keys.ENTER)
        focused = driver.switch_to.active_element
        check(focused == make and focused.accessible_name == "Stop making one cycle of " + name,
              name + ": the focus stays on the card, on the button that now stops the making",
              focused.accessible_name)
        cycle = wait_for(lambda: card(driver, "long-cycle.wav"), 240)
        browser.wait_settled(driver)
        statuses = driver.execute_script("return window.statuses")
        check(any(text.startswith("Decoding " + name + "…") for text in statuses),
              name + ": its progress is shown as it decodes", repr(statuses[:5]))
        cut = card_text(cycle, ".cut-note") or "" if cycle else ""
        length = made_period(cut)
        level = card_text(cycle, ".level-note") or "" if cycle else ""
        check(abs(length - period) <= 1 and level.startswith("It uses all 64 steps"),
              "%s: a cycle that uses all 64 steps, read at a period of %s samples, the note's being %.2f"
              % (name, length, period),
              cut + "\n" + level)
        checks.note("%s: the longest task of the page's thread while making one cycle: %.0f ms by the Long "
                    "Tasks API (0: none of 50 ms or more), %.0f ms between ticks of a 5 ms timer"
                    % (name, driver.execute_script("return window.longest"), driver.execute_script("return window.gap")))
        if name == "long.flac":
            # Stop: the same button, pressed again at once.
            make.send_keys(Keys.ENTER)
            make.send_keys(Keys.ENTER)
            time.sleep(3)
            check(card(driver, "long-cycle-2.wav") is None and card_text(item, ".making")
                  == "Stopped: no cycle was made of long.flac." and make.accessible_name == "Make one cycle of long.flac",
                  "long.flac: Stop ends the making, and says so", card_text(item, ".making"))
            # While it makes (once more, after the measure above): its
            # progress bar and status, and axe's rules.
            make.send_keys(Keys.ENTER)
            check(driver.execute_script("return document.querySelector('.one-cycle progress') !== null"),
                  name + ": a progress bar shows while it makes")
            browser.run_axe(driver, axe, "while one cycle is made", checks)
            check(wait_for(lambda: card(driver, "long-cycle-2.wav"), 240) is not None,
                  name + ": made again, its cycle comes on a card of its own name")
        else:
            # Remove and Clear end it too.
            make.send_keys(Keys.ENTER)
            item.find_element(By.CSS_SELECTOR, "button.remove").send_keys(Keys.ENTER)
            driver.find_element(By.ID, "files").send_keys(path(name))
            browser.wait_settled(driver)
            item = card(driver, name)
            item.find_element(By.CSS_SELECTOR, "button.make-cycle").send_keys(Keys.ENTER)
            driver.find_element(By.ID, "clear").send_keys(Keys.ENTER)
            time.sleep(4)
            check(driver.find_elements(By.CSS_SELECTOR, "#waves > li") == [],
                  "long.m4a: Remove and Clear end the making: no card comes afterwards in the cleared list")
            driver.find_element(By.ID, "undo").send_keys(Keys.ENTER)
            names = [li.find_element(By.TAG_NAME, "h3").text for li in driver.find_elements(By.CSS_SELECTOR, "#waves > li")]
            again = card(driver, name)
            check(names == ["long-cycle.wav", name] and again.find_element(By.CSS_SELECTOR, "button.make-cycle")
                  .accessible_name == "Make one cycle of " + name,
                  "long.m4a: after Undo, its card offers Make one cycle again", repr(names))


def download_cycle(item, name, downloads):
    """The samples of a cycle card's download, by keyboard."""
    target = os.path.join(downloads, name)
    if os.path.exists(target):
        os.remove(target)
    item.find_element(By.CSS_SELECTOR, "a.download-cycle").send_keys(Keys.ENTER)
    wait_for(lambda: os.path.exists(target) and os.path.getsize(target) > 44, 30)
    time.sleep(0.3)
    return data_chunk(target) if os.path.exists(target) else None


def render(driver, entries, note):
    """One second of `entries` at MIDI note `note`, rendered offline by the
    page's own function: (rate, frequency, samples)."""
    result = driver.execute_async_script(
        """const done = arguments[2];
        const hertz = FdswavePlay.frequency(arguments[1]);
        FdswavePlay.render(arguments[0], hertz, 1).then((data) => {
            const bytes = new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
            let text = "";
            for (let i = 0; i < bytes.length; i += 0x8000)
                text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
            done({ rate: FdswavePlay.RATE, hertz: hertz, volume: FdswavePlay.VOLUME, data: btoa(text) });
        }, (error) => done({ error: String(error) }));""", entries, note)
    assert "error" not in result, result
    raw = base64.b64decode(result["data"])
    return result["rate"], result["hertz"], result["volume"], struct.unpack("<%df" % (len(raw) // 4), raw)


def check_render(driver, entries):
    for note, name in ((69, "A4"), (72, "C5"), (45, "A2")):
        rate, hertz, volume, samples = render(driver, entries, note)
        check(len(samples) == rate, "%s: one second rendered, %d frames" % (name, len(samples)))
        # Frame n holds the entry that the pitch puts there: floor(64 f n / rate)
        # mod 64, its level with nothing between; only a frame on the very edge
        # of two steps may fall either way.
        levels = [(e - 31.5) / 31.5 * volume for e in entries]
        wrong = edges = 0
        for n, value in enumerate(samples):
            position = 64 * hertz * n / rate
            step = math.floor(position)
            if abs(value - levels[step % 64]) > 1e-6:
                near = position - step < 1e-3 or step + 1 - position < 1e-3
                if near and abs(value - levels[(step - 1) % 64]) <= 1e-6:
                    edges += 1
                else:
                    wrong += 1
        check(wrong == 0 and edges <= len(samples) // 1000,
              "%s: every frame is the level of its entry at %.2f Hz (%d on an edge)" % (name, hertz, edges),
              "%d frames wrong" % wrong)
        # The same, measured: the runs of equal frames, one per entry (equal
        # neighbours merged), come round the 64 entries as often as the pitch.
        runs = 1 + sum(1 for a, b in zip(samples, samples[1:]) if a != b)
        changes = sum(1 for i in range(64) if entries[i] != entries[i - 1])
        check(abs(runs / changes - hertz) <= 1.5,
              "%s: the steps come round %.1f times in the second (%.2f Hz)" % (name, runs / changes, hertz))


def play_state(driver):
    return driver.execute_script("return FdswavePlay.state()")


def pressed(item):
    """"true" while the card's Play button says Stop (it plays), else "false"."""
    toggle = item.find_element(By.CSS_SELECTOR, "button.play")
    return "true" if toggle.find_element(By.CLASS_NAME, "label").text == "Stop" else "false"


def check_play(driver, made):
    converted = [name for name in made if card(driver, name).find_elements(By.CSS_SELECTOR, "pre.definition")]
    items = driver.find_elements(By.CSS_SELECTOR, "#waves > li.converted")
    with_play = [item for item in items if item.find_elements(By.CSS_SELECTOR, "button.play")]
    check(items and len(with_play) == len(items), "every converted card has a Play button (%d)" % len(items))
    check(play_state(driver) is None and all(pressed(item) == "false" for item in items),
          "nothing plays before a Play is pressed")
    first = card(driver, converted[0])
    entries = entries_of(card_text(first, "pre.definition"))
    check_render(driver, entries)

    toggle = first.find_element(By.CSS_SELECTOR, "button.play")
    check(toggle.accessible_name == "Play " + converted[0], "Play is named with its file",
          toggle.accessible_name)
    toggle.send_keys(Keys.ENTER)
    state = play_state(driver)
    check(state is not None and state["name"] == converted[0] and state["note"] == "A4"
          and pressed(first) == "true" and toggle.accessible_name == "Stop " + converted[0],
          "Enter on Play plays the wave at A4, and the button says Stop while it plays", repr(state))
    time.sleep(0.3)
    state = play_state(driver)
    checks.note("the AudioContext: %r" % state)
    check(state is not None and state["context"] == "running", "the sound runs", repr(state))
    check("Playing %s at A4 (440.0 Hz)" % converted[0] in all_announced(driver), "playing is announced")
    picker = first.find_element(By.CSS_SELECTOR, "select.note")
    check(picker.accessible_name == "Note of " + converted[0], "the note picker is named with its file",
          picker.accessible_name)
    notes = driver.execute_script(
        "return [...arguments[0].options].map((o) => o.textContent.split(' ')[0])", picker)
    check(len(notes) == 73 and notes[0] == "C1" and notes[-1] == "C7" and notes[45] == "A4",
          "the note picker offers C1 to C7", repr(notes))
    picker.send_keys(Keys.DOWN)  # by keyboard: one note up
    time.sleep(0.2)
    state = play_state(driver)
    check(state is not None and state["note"] == "A#4" and abs(state["hertz"] - 466.16) < 0.01,
          "a note picked by keyboard plays at once", repr(state))
    toggle.send_keys(Keys.ENTER)
    check(play_state(driver) is None and pressed(first) == "false"
          and converted[0] + " stopped" in all_announced(driver),
          "Play pressed again silences it, and that is announced")
    suspended = wait_for(lambda: driver.execute_script("return FdswavePlay.contextState()") == "suspended", 5)
    check(suspended and toggle.accessible_name == "Play " + converted[0],
          "after Stop the audio context is suspended and the button says Play again",
          driver.execute_script("return FdswavePlay.contextState()"))

    # A cycle made of a note: heard after the note's own cycle, at its pitch,
    # by keyboard; it ends by itself.
    organ = card(driver, "organ-cycle.wav")
    both = organ.find_elements(By.CSS_SELECTOR, "button.compare") if organ else []
    check(len(both) == 1 and both[0].accessible_name == "Hear the note, then this wave of organ-cycle.wav",
          "a made cycle offers to be heard after its note", both and both[0].accessible_name)
    if both:
        both[0].send_keys(Keys.ENTER)
        state = play_state(driver)
        check(state is not None and state["name"] == "organ-cycle.wav" and state["compare"]
              and abs(state["hertz"] - 220) < 1
              and any(line.startswith("Playing the note's own cycle, then organ-cycle.wav, at 22")
                      for line in all_announced(driver)),
              "Enter plays the note's own cycle, then the made wave, at the note's pitch", repr(state))
        check(wait_for(lambda: play_state(driver) is None, 6), "the two end by themselves", repr(play_state(driver)))
    second = card(driver, converted[1])
    second.find_element(By.CSS_SELECTOR, "button.play").send_keys(Keys.ENTER)
    first.find_element(By.CSS_SELECTOR, "button.play").send_keys(Keys.ENTER)
    check(play_state(driver)["name"] == converted[0] and pressed(second) == "false"
          and pressed(first) == "true",
          "one wave at a time: a second Play silences the first")
    return first


def main():
    parser = argparse.ArgumentParser()
    for name in ("page", "fdswave", "chart", "sox", "ffmpeg", "axe-dir", "screenshot"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    args = parser.parse_args()
    axe = browser.axe_source(args.axe_dir)
    work = tempfile.mkdtemp(prefix="fdswave-one-cycle-")
    downloads = os.path.join(work, "downloads")
    os.mkdir(downloads)
    driver = browser.start_chromium(args, downloads)
    try:
        driver.get(browser.page_url(args.page))
        keep_announcements(driver)
        made = check_one_cycle(driver, args, work, downloads)
        numbers_in_boxes(driver)
        playing = check_play(driver, made)
        # (axe's own reading of the style sheets is an error of its own)
        errors = [entry["message"] for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
        check(not errors, "the page logged no error", "\n".join(errors))
        # With the new controls on the page, one of them pressed.
        for width, scheme in ((1100, "light"), (390, "dark"), (320, "light")):
            browser.layout_checks(driver, width, scheme, axe, checks)
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
        # Remove and Clear silence it.
        playing.find_element(By.CSS_SELECTOR, "button.remove").send_keys(Keys.ENTER)
        check(play_state(driver) is None, "Remove silences the card that plays")
        other = driver.find_element(By.CSS_SELECTOR, "#waves > li.converted button.play")
        other.send_keys(Keys.ENTER)
        check(play_state(driver) is not None, "another card plays")
        driver.find_element(By.ID, "clear").send_keys(Keys.ENTER)
        check(play_state(driver) is None, "Clear silences it")

        sound_cards(driver, args, work, downloads, axe)
        long_sounds(driver, args, work, axe)

        # The screenshot: the recording refused, its cycle playing, the organ.
        driver.get(browser.page_url(args.page))
        driver.find_element(By.ID, "files").send_keys(
            "\n".join(os.path.join(work, name) for name in ("tone.wav", "organ.wav")))
        browser.wait_settled(driver)
        card(driver, "tone.wav").find_element(By.CSS_SELECTOR, "button.make-cycle").click()
        wait_for(lambda: card(driver, "tone-cycle.wav"), 60)
        wait_for(lambda: card(driver, "tone-cycle.wav").find_elements(By.CSS_SELECTOR, ".chart svg"), 120)
        card(driver, "tone-cycle.wav").find_element(By.CSS_SELECTOR, "button.play").click()
        height = driver.execute_script("return document.documentElement.scrollHeight")
        driver.set_window_size(1100, min(height + 40, 4000))
        driver.execute_script("window.scrollTo(0, 0); document.activeElement.blur()")
        driver.save_screenshot(args.screenshot)
        checks.note("screenshot: " + args.screenshot)
    finally:
        driver.quit()
        shutil.rmtree(work, ignore_errors=True)
    checks.finish()


if __name__ == "__main__":
    main()
