#!/usr/bin/python3
"""The page in headless Chromium, as a user works with it.

Chooses a good file, a stereo file, an 8-bit file, one larger than the
module's memory whose header claims it all, a stereo one as large, and one
over 2 GiB whose small data chunk lies past 2 GiB, drops another good file
on the window, then checks: every text shown is the native converter's bytes
for the same file; each converted wave's chart is the chart command's image;
each refusal shows the meaning and the fix of its checkpoint from the table of
reports and every result is announced to screen readers; both downloads (LF
and CR LF) and each Copy hold the numbered definitions exactly, also when
clicked twice quickly, and a refused copy says so; no request left the page.
Then at desktop and phone widths, light and dark: axe-core finds no
violation, nothing scrolls sideways, the drop target's edge has a contrast of
3:1. By keyboard, Remove and Clear keep the focus in place. Files removed
while an earlier one converts are never converted, Stop ends a running
conversion, a file that cannot be read fails alone, a file of 300 MiB of
samples converts and is drawn as the commands do. With JavaScript off the
page says so. A second of 440 Hz is said to hold about 440 cycles; one
cycle and noise are not. Served by a web server, it converts as well, and
takes the .wav files of a dropped folder. Also: a 244-byte file that claims
1.9 GiB gets its report without the page's memory growing; a large file's
chart holds back no later definition; progress moves within a read; a folder
is said to be one and no message names a browser's error; by keyboard, the
focus stays on Copy on every path of a copy and moves to the card when the
file's end overtakes a Stop; copies, cycles and each chart's description are
said, the chart's labels hidden; charts follow the dark scheme and keep
readable text at 320 px; Clear can be undone, Download .mml answers Space,
each wave downloads alone as NAME.mml. WAV files the converter cannot take
(stereo, 8-bit) are sound files whose card says what each is and offers
Make one cycle before the folded report and fix; each converted card says
how many of the 64 steps its table uses and shows its own number in its
box; the cycle of a file of many cycles is given as samples, Hz and note
from the reading's form; a visitor on Windows gets the cut line and the
fixes in cmd's double quotes, one elsewhere in POSIX quotes, each told which
shell. Silence and a file of one sample get a flat table with no raise line,
no Make one cycle named and no Play; Play starts at the note its card names;
a 16-bit mono file cut short keeps its report and is offered Make one cycle
on the samples there, which gives the table that the same samples give whole
and that a stereo file cut short gives. A fix reworded on its one line of the
table is shown for every report that names it; the fix lines that the page
prints leave a file of the new name as it was. Leaves a screenshot of the
page.

  web_page_test.py --page DIR --fdswave EXE --chart EXE --wavgen EXE
                   --reports man/reports.tsv --screenshot OUT.png --axe-dir DIR

axe-core comes from the npm registry, installed into --axe-dir at the pinned
version when it is not there yet.
"""
import argparse
import base64
import functools
import http.server
import json
import math
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import types
import xml.etree.ElementTree as ElementTree

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.dont_write_bytecode = True  # no cache beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import browser  # noqa: E402
import reports_table  # noqa: E402
import testlib  # noqa: E402
from browser import announced, entries_of, unnumbered, wait_settled  # noqa: E402

checks = testlib.Checks()
check = checks.check


def wav(channels, bits, payload, before_data=b""):
    """A WAV file of the given layout, built by the tests' own builder;
    `before_data` goes between the format chunk and the data chunk."""
    return testlib.wav_bytes(payload=payload, channels=channels, bits_per_sample=bits, before_data=before_data)


def sparse_wav(path, channels, claimed, size):
    """A mono or stereo 16-bit file of `size` bytes, mostly a hole, whose data
    chunk claims `claimed` bytes."""
    with open(path, "wb") as out:
        out.write(testlib.wav_bytes(channels=channels, data_size=claimed))
        out.truncate(size)


def native(exe, path, memory_limit=None):
    """What the native program writes on standard output and standard error."""
    def limit():
        if memory_limit:
            resource.setrlimit(resource.RLIMIT_AS, (memory_limit, memory_limit))
    run = subprocess.run([exe, path], capture_output=True, preexec_fn=limit, check=False)
    return run.stdout, run.stderr, run.returncode


def tree(svg_text):
    """An SVG as nested (tag, attributes, text, children), for comparison."""
    def walk(node):
        return (node.tag, sorted(node.attrib.items()), (node.text or "").strip(),
                [walk(child) for child in node])
    return walk(ElementTree.fromstring(svg_text))


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *_):
        pass


def renderer_peak_mib(driver_pid):
    """The highest peak resident memory (VmHWM) of Chromium's renderer
    processes under chromedriver's process: where the page and its workers run."""
    def parent(pid):
        with open("/proc/%d/stat" % pid) as stat:
            return int(stat.read().rsplit(")", 1)[1].split()[1])

    def descends(pid):
        while pid > 1:
            if pid == driver_pid:
                return True
            try:
                pid = parent(pid)
            except OSError:
                return False
        return False
    peak = 0
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                words = cmdline.read()
            if b"--type=renderer" not in words or not descends(int(entry)):
                continue
            with open("/proc/%s/status" % entry) as status:
                for line in status:
                    if line.startswith("VmHWM:"):
                        peak = max(peak, int(line.split()[1]) // 1024)
        except OSError:
            continue
    return peak


def drop_on(driver, selector, path):
    """Drops a file on an element (a drop event carrying it, as a browser makes it)."""
    with open(path, "rb") as data:
        driver.execute_script(
            """const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const transfer = new DataTransfer();
            transfer.items.add(new File([bytes], arguments[1], { type: "audio/wav" }));
            document.querySelector(arguments[2]).dispatchEvent(
                new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));""",
            base64.b64encode(data.read()).decode(), os.path.basename(path), selector)


def choose_and_drop(driver, chosen, dropped):
    """Chooses files with the file input, then drops one on the page's footer,
    outside the drop target, and waits for all."""
    driver.find_element(By.ID, "files").send_keys("\n".join(chosen))
    drop_on(driver, "footer", dropped)
    wait_settled(driver)


def cards(driver):
    """Each card's parts; its definition as the converter prints it (the
    card's box shows it under the card's number, kept as `shown`)."""
    found = driver.execute_script("""return [...document.querySelectorAll('#waves > li')].map((li) => {
        const text = (selector) => { const e = li.querySelector(selector); return e ? e.textContent : null; };
        const svg = li.querySelector('.chart svg');
        return { name: text('h3'), number: text('.number'), classes: li.className,
                 verdict: text('.verdict'), definition: text('pre.definition'),
                 report: text('pre.report'), meaning: text('dd.meaning'), fix: text('dd.fix'),
                 guard: text('dd.guard'),
                 error: text('.error'), hint: text('.body > .hint'), what: text('.body > .what'),
                 order: [...(li.querySelector('.body') || li).children].map((e) => e.className)
                     .filter((c) => ['what', 'one-cycle', 'command-line'].includes(c)),
                 open: !!li.querySelector('details[open]'),
                 steps: text('.steps'),
                 svg: svg ? new XMLSerializer().serializeToString(svg) : null };
    });""")
    for item in found:
        item["shown"] = item["definition"]
        if item["definition"] is not None:
            item["definition"] = unnumbered(item["definition"])
    return found


def label(button):
    """A button's visible word."""
    return button.find_element(By.CLASS_NAME, "label").text


def card_button(driver, name, kind):
    item = browser.card(driver, name)
    if item is None:
        raise AssertionError("no card " + name)
    return item.find_element(By.CSS_SELECTOR, "button." + kind)


def clipboard(driver):
    return driver.execute_async_script(
        "navigator.clipboard.readText().then(arguments[0], (e) => arguments[0]('ERROR ' + e))")


def reading_form(svg_text):
    """The reading's form that the chart command's image holds."""
    found = ElementTree.fromstring(svg_text).find("{http://www.w3.org/2000/svg}metadata[@id='fdswave-reading']")
    return json.loads(found.text)


def check_cycles(driver, page_url, args, path):
    """A second of 440 Hz: the page names about 440 cycles, the pitch, and the
    chart command's recipe, for the visitor's shell; one cycle and white
    noise: no word of cycles."""
    subprocess.run([args.wavgen, "--cycles", "440", "sine", "44100", path("tone.wav")], check=True)
    subprocess.run([args.wavgen, "noise", "44100", path("noise.wav")], check=True)
    driver.get(page_url)
    names = ["tone.wav", "noise.wav"]
    choose_and_drop(driver, [path(name) for name in names], path("lead.wav"))
    shown = driver.execute_script("""return [...document.querySelectorAll('#waves > li')].map((li) => {
        const note = li.querySelector('figcaption.cycles');
        return [li.querySelector('h3').textContent, note && note.textContent,
                note && [...note.querySelectorAll('code')].map((code) => code.textContent)]; });""")
    chart = subprocess.run([args.chart, path("tone.wav")], capture_output=True,
                           check=True).stdout.decode("utf-8")
    recipe = ElementTree.fromstring(chart).find(
        "{http://www.w3.org/2000/svg}g[@id='cycles']").get("data-recipe")
    form = reading_form(chart)
    words = form["pitch_words"]
    for name, note, code in shown:
        if name == "tone.wav":
            check(note is not None and "about 440 cycles, not one" in note
                  and code == [form["cycle_line_posix"], recipe] and code[0].startswith("fdswave-chart --cycle "),
                  "tone.wav: the page names about 440 cycles, the chart command's line that makes one cycle of "
                  "the whole note and its recipe for the exact cut", repr((note, code, recipe)))
            check(note is not None and ("One cycle is about %d samples long (%s). This line for a POSIX shell "
                                        "(Terminal on macOS, Linux) makes one of the whole note, its harmonics "
                                        "at their levels: " % (form["period"], words))
                  in note and abs(form["hz"] - 440) < 0.5 and form["note"] == "A4",
                  "tone.wav: the page gives the cycle as %s, from the reading's form, and says which shell "
                  "its line is for" % words, repr(note))
        else:
            check(note is None, name + ": the page says nothing of cycles", repr(note))
    check([item[0] for item in shown] == names + ["lead.wav"], "the three cycle files are listed",
          repr(shown))
    # Of 86 KiB each, their samples are read ahead of the run, at once.
    for item in cards(driver)[:2]:
        check(item["definition"] == native(args.fdswave, path(item["name"]))[0].decode(),
              item["name"] + " (read ahead): the definition is the native bytes", repr(item["definition"]))

    # Said: the count of cycles, and what each chart shows, in a sentence;
    # the charts' own numbers and labels are hidden from the accessibility tree.
    said = announced(driver)
    check("tone.wav holds about 440 cycles, not one: its 64 entries squeeze all of them" in said
          and not any("noise.wav holds" in line or "lead.wav holds" in line for line in said),
          "the count of cycles is announced for tone.wav alone", "\n".join(said))
    images = driver.execute_script("""return [...document.querySelectorAll('#waves > li')].map((li) => {
        const image = li.querySelector('.chart-image');
        return [li.querySelector('h3').textContent, image && image.getAttribute('role'),
                image && image.getAttribute('aria-label')]; });""")
    for name, role, text in images:
        want = "Chart of %s: its samples as a line, and the 64 table entries as steps" % name
        if name == "tone.wav":
            want += "; it holds about 440 cycles, not one"
        check(role == "img" and text == want, name + ": the chart has a short text alternative",
              repr((role, text)))
    labels = set()
    for svg in driver.execute_script(
            "return [...document.querySelectorAll('.chart svg')].map((s) => s.outerHTML)"):
        root = ElementTree.fromstring(svg)
        cycles = root.find("{http://www.w3.org/2000/svg}g[@id='cycles']")
        inside = set(cycles.iter()) if cycles is not None else set()
        labels |= {node.text for node in root.iter("{http://www.w3.org/2000/svg}text")
                   if node not in inside and node.text}
    nodes = driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    exposed = {node["name"]["value"] for node in nodes
               if not node.get("ignored") and "name" in node
               and node.get("role", {}).get("value") in ("StaticText", "text")}
    check(len(labels) > 10 and not labels & exposed,
          "the charts' numbers and labels are hidden from the accessibility tree (%d labels)" % len(labels),
          str(sorted(labels & exposed)))


def check_windows_lines(driver, page_url, args, path, reports):
    """A visitor on Windows gets the cut line and the fixes in cmd's double
    quotes, and is told so; elsewhere, POSIX quotes."""
    shutil.copy(path("tone.wav"), path("my tone.wav"))
    with open(path("100% lead's.wav"), "wb") as out:
        out.write(wav(2, 16, bytes(4 * 64)))
    chart = subprocess.run([args.chart, path("tone.wav")], capture_output=True, check=True).stdout.decode()
    form = reading_form(chart)
    fix = reports["86"][1]
    for platform, shell in (("Win32", "cmd on Windows"), ("Linux x86_64", "a POSIX shell (Terminal on macOS, Linux)")):
        driver.execute_cdp_cmd("Emulation.setUserAgentOverride", {
            "userAgent": driver.execute_script("return navigator.userAgent"), "platform": platform})
        driver.get(page_url)
        driver.find_element(By.ID, "files").send_keys(path("my tone.wav") + "\n" + path("100% lead's.wav"))
        wait_settled(driver)
        shown = driver.execute_script("""const li = [...document.querySelectorAll('#waves > li')];
            return [li[0].querySelector('figcaption.cycles').textContent,
                    [...li[0].querySelectorAll('figcaption.cycles code')].map((code) => code.textContent),
                    li[1].querySelector('dd.fix').textContent, li[1].querySelector('dd.shell').textContent];""")
        windows = platform == "Win32"
        line = ['fdswave-chart --cycle "my tone.wav" "my tone-cycle.wav"',
                'sox --no-clobber -D "my tone.wav" -b 16 -c 1 -e signed-integer "my tone-cut.wav" trim %ds %ds'
                % (form["start"], form["period"])]
        words = ("\"100% lead's.wav\"", "\"100% lead's-cycle.wav\"") if windows else \
            ("'100% lead'\\''s.wav'", "'100% lead'\\''s-cycle.wav'")
        check(shown[1] == line and ("This line for %s makes one of the whole note" % shell) in shown[0],
              "on %s: the made cycle's and the cut's lines are quoted for %s, and say so" % (platform, shell),
              repr(shown[:2]))
        check(shown[2] == fix.replace("input-cycle.wav", words[1]).replace("input.wav", words[0])
              and shown[3] == "Its command lines are written for %s." % shell,
              "on %s: a fix quotes the file's name for %s, and says so" % (platform, shell),
              repr(shown[2:]))
    driver.execute_cdp_cmd("Emulation.setUserAgentOverride", {
        "userAgent": driver.execute_script("return navigator.userAgent")})


def tone(hertz, seconds, rate=44100, level=20000):
    """A sine as 16-bit samples."""
    return [round(level * math.sin(2 * math.pi * hertz * n / rate)) for n in range(round(seconds * rate))]


def card_words(driver, name):
    """What a card shows of its table, its Play and its Make one cycle."""
    return driver.execute_script("""const li = [...document.querySelectorAll('#waves > li')]
            .find((item) => item.querySelector('h3').textContent === arguments[0]);
        if (!li) return null;
        const text = (selector) => { const e = li.querySelector(selector); return e ? e.textContent : null; };
        const picker = li.querySelector('select.note');
        return { steps: text('.steps'), raise: text('.steps code'), play: !!li.querySelector('button.play'),
                 picker: !!picker, note: picker ? picker.selectedOptions[0].textContent.split(' ')[0] : null,
                 make: !!li.querySelector('button.make-cycle'), oneCycle: text('.one-cycle-note'),
                 report: text('pre.report'), fix: text('dd.fix'), cut: text('.cut-note'),
                 cycles: text('figcaption.cycles'), definition: text('pre.definition'),
                 classes: li.className, text: li.textContent };""", name)


def check_true_words(run):
    """What the page says is true: silence and a file of one sample get a flat
    table with no raise, no Make one cycle named and no Play; Play starts at the
    note the card names (A3 for a 220 Hz tone read as many cycles, and for the
    cycle made of it); a 16-bit mono file cut short keeps the converter's
    report and is offered Make one cycle on the samples that are there, which
    gives the table that the same samples give as a whole file, and that the
    same damage in a stereo file gives."""
    args, driver, path, reports = run.args, run.driver, run.path, run.reports
    with open(path("silence.wav"), "wb") as out:
        out.write(testlib.wav_bytes(samples=[0] * 4410))
    with open(path("one.wav"), "wb") as out:
        out.write(testlib.wav_bytes(samples=[12000]))
    samples = tone(220, 0.5)
    with open(path("a3.wav"), "wb") as out:
        out.write(testlib.wav_bytes(samples=samples))
    # The same samples, cut short: the header promises twice as many.
    with open(path("short-mono.wav"), "wb") as out:
        out.write(testlib.wav_bytes(samples=samples, data_size=4 * len(samples)))
    with open(path("short-st.wav"), "wb") as out:
        out.write(testlib.wav_bytes(samples=[s for s in samples for _ in (0, 1)], channels=2,
                                    data_size=8 * len(samples)))
    names = ["silence.wav", "one.wav", "a3.wav", "short-mono.wav", "short-st.wav"]
    native_out = {name: native(args.fdswave, path(name))[0].decode() for name in names}
    check(native_out["short-mono.wav"].startswith("LINE_NO: 121\n")
          and native_out["short-st.wav"].startswith("LINE_NO: 86\n"),
          "the native converter refuses short-mono.wav at 121 and short-st.wav at 86",
          repr((native_out["short-mono.wav"], native_out["short-st.wav"])))
    form = reading_form(subprocess.run([args.chart, path("a3.wav")], capture_output=True,
                                       check=True).stdout.decode("utf-8"))
    check(form["note"] == "A3" and form["cycles"] > 1, "the chart command reads a3.wav as many cycles of A3",
          repr(form))
    driver.get(run.page_url)
    driver.find_element(By.ID, "files").send_keys("\n".join(path(name) for name in names))
    wait_settled(driver)

    for name in ("silence.wav", "one.wav"):
        shown = card_words(driver, name)
        check(shown is not None and shown["definition"] is not None
              and unnumbered(shown["definition"]) == native_out[name],
              name + ": the definition is the native bytes", repr(shown and shown["definition"]))
        steps = (shown or {}).get("steps") or ""
        level = entries_of(native_out[name])[0]
        check(steps.startswith("Uses 1 of the 64 steps (%d to %d). Every entry is %d: a flat line, which sounds "
                               "as nothing, so there is nothing to play." % (level, level, level))
              and shown["raise"] is None and "A quiet wave" not in steps,
              name + ": its flat table is said to be one, with no raise line", repr(steps))
        check(shown is not None and "Make one cycle" not in shown["text"] and not shown["make"],
              name + ": its card names no Make one cycle, and has none", repr(shown and shown["text"]))
        check(shown is not None and not shown["play"] and not shown["picker"],
              name + ": no Play and no note are offered for a table that sounds as nothing", repr(shown))

    # Play starts at the note the card names.
    shown = card_words(driver, "a3.wav")
    check(shown is not None and "A3 " in (shown["cycles"] or "") and shown["note"] == "A3",
          "a3.wav: its card names A3, and its note picker stands at A3",
          repr(shown and (shown["cycles"], shown["note"])))
    card_button(driver, "a3.wav", "play").click()
    state = driver.execute_script("return FdswavePlay.state()")
    check(state is not None and state["note"] == "A3" and "Playing a3.wav at A3 (220.0 Hz)" in announced(driver),
          "a3.wav: Play plays it at A3, and says so", repr(state))
    card_button(driver, "a3.wav", "play").click()

    # Cut short: the report stays, and Make one cycle takes what is there.
    mono = card_words(driver, "short-mono.wav")
    meaning, fix = reports["121"]
    check(mono is not None and mono["report"] == native_out["short-mono.wav"]
          and mono["fix"] == fix_for(fix, "short-mono.wav") and "refused" in mono["classes"],
          "short-mono.wav: keeps the converter's report and its fix", repr(mono))
    check(mono is not None and mono["make"] and (mono["oneCycle"] or "").startswith(
              "Make one cycle reads the %d samples that are there (its header promises %d)"
              % (len(samples), 2 * len(samples))),
          "short-mono.wav: offered Make one cycle on the samples that are there", repr(mono and mono["oneCycle"]))
    stereo = card_words(driver, "short-st.wav")
    check(stereo is not None and stereo["make"], "short-st.wav: offered Make one cycle", repr(stereo))
    # The whole samples as a file of their own, to compare with.
    shutil.copy(path("a3.wav"), path("whole.wav"))
    driver.find_element(By.ID, "files").send_keys(path("whole.wav"))
    wait_settled(driver)
    made = {}
    for name in ("short-mono.wav", "short-st.wav", "whole.wav"):
        cycle = name.replace(".wav", "-cycle.wav")
        offered = browser.card(driver, name).find_elements(By.CSS_SELECTOR, "button.make-cycle")
        made[name] = None
        if not offered:
            continue
        offered[0].click()
        browser.wait_for(lambda: browser.card(driver, cycle), 60)
        wait_settled(driver)
        made[name] = card_words(driver, cycle)
    tables = {name: made[name] and unnumbered(made[name]["definition"]) for name in made}
    check(tables["whole.wav"] is not None and tables["short-mono.wav"] == tables["whole.wav"]
          and tables["short-st.wav"] == tables["whole.wav"],
          "the cycle made of short-mono.wav is that of the same samples whole, and that of short-st.wav",
          repr(tables))
    for name in made:
        shown = made[name] or {}
        check("A3 " in (shown.get("cut") or "") and shown.get("note") == "A3",
              name + ": the cycle made of it names A3, and Play starts there",
              repr((shown.get("cut"), shown.get("note"))))
    short = made["short-mono.wav"] or {}
    check("short-mono.wav is cut short" in (short.get("text") or ""),
          "short-mono.wav's cycle says that it was made of a file cut short", repr(short.get("text")))


def check_reworded_fix(run):
    """A fix reworded on its one line of the table of reports (here with ";"
    and "[...]" in it, which the build's script must carry) is what the page
    shows for every report that names it: the page's reports.js made anew by
    the build's own script from the reworded table, files refused at 62, 70,
    93 and 104 (all four name the same fix)."""
    args, driver, path = run.args, run.driver, run.path
    rows, fixes = reports_table.parts(args.reports)
    key = dict((row[0], row[3]) for row in rows)["62"]
    naming = [row[0] for row in rows if row[3] == key]
    reworded = "Save or download it once more [all of it]; then convert that new file."
    with open(args.reports, encoding="utf-8") as table:
        lines = table.read().split("\n")
    changed = [i for i, line in enumerate(lines) if line.startswith(key + "\t")]
    check(len(changed) == 1 and set(naming) >= {"62", "70", "93", "104"},
          "the fix of 62, 70, 93 and 104 stands on one line of the table", repr((changed, naming)))
    lines[changed[0]] = key + "\t" + reworded
    page = path("reworded-page")
    shutil.copytree(args.page, page)
    with open(path("reworded.tsv"), "w", encoding="utf-8") as table:
        table.write("\n".join(lines))
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "web_reports.cmake")
    subprocess.run([shutil.which("cmake") or "cmake", "-DIN=" + path("reworded.tsv"),
                    "-DOUT=" + os.path.join(page, "reports.js"), "-P", script], check=True)
    whole = testlib.wav_bytes(samples=[0] * 10)
    cuts = {"62": 3, "70": 10, "93": 30, "104": 36}
    for checkpoint, length in cuts.items():
        with open(path("cut%s.wav" % checkpoint), "wb") as out:
            out.write(whole[:length])
    driver.get(browser.page_url(page))
    driver.find_element(By.ID, "files").send_keys("\n".join(path("cut%s.wav" % c) for c in cuts))
    wait_settled(driver)
    for item in cards(driver):
        checkpoint = (item["report"] or "").split("\n")[0].replace("LINE_NO: ", "")
        check(checkpoint == item["name"][3:-4] and item["fix"] == reworded,
              "%s (refused at %s): the page shows the reworded fix" % (item["name"], checkpoint), repr(item["fix"]))


def check_fix_lines_guarded(run):
    """The fix that the page shows for a stereo file of an awkward name, its
    lines run as the page prints them for a POSIX shell: in a folder where the
    new file's name is taken by a file of the user's own, they leave it as it
    was and fail; in a folder without it, they write a file that converts."""
    args, driver, path = run.args, run.driver, run.path
    name = "my lead's.wav"
    stereo = testlib.wav_bytes(samples=[s for s in tone(441, 0.2) for _ in (0, 1)], channels=2)
    with open(path(name), "wb") as out:
        out.write(stereo)
    driver.get(run.page_url)
    driver.find_element(By.ID, "files").send_keys(path(name))
    wait_settled(driver)
    fix = card_words(driver, name)["fix"] or ""
    lines = [found.group(1).split(". ")[0] for found in re.finditer(r": ((?:sox|ffmpeg) [^;]*)", fix)]
    check(lines, name + ": the page's fix holds a line to run", repr(fix))
    own = testlib.wav_bytes(samples=[(i * 655) - 32000 for i in range(98)])
    for line in lines:
        for taken in (True, False):
            folder = path("guard-%d" % taken)
            shutil.rmtree(folder, ignore_errors=True)
            os.mkdir(folder)
            shutil.copy(path(name), folder)
            new = os.path.join(folder, "my lead's-cycle.wav")
            if taken:
                with open(new, "wb") as out:
                    out.write(own)
            ran = subprocess.run(["bash", "-c", line], cwd=folder, capture_output=True, stdin=subprocess.DEVNULL,
                                 check=False)
            if taken:
                with open(new, "rb") as kept:
                    check(kept.read() == own and ran.returncode != 0,
                          "%s, beside a file of the new name: %s leaves it as it was (status %d)"
                          % (name, line, ran.returncode), ran.stderr.decode(errors="replace"))
            else:
                made = native(args.fdswave, new)[0].decode() if os.path.exists(new) else ""
                check(ran.returncode == 0 and made.startswith("@FM00 = { "),
                      "%s, in a folder without it: %s writes a file that converts" % (name, line),
                      ran.stderr.decode(errors="replace") + made)


def shell_word(name):
    """A name as one shell word, as the chart command writes it."""
    word = "./" + name if name.startswith("-") else name
    if re.fullmatch(r"[A-Za-z0-9._/-]+", word):
        return word
    if not re.search(r'[$`\\!%"\x00-\x1f\x7f]', word):
        return '"' + word + '"'
    return "'" + word.replace("'", "'\\''") + "'"


def fix_for(fix, name):
    """A fix of the table as the page shows it for the file NAME: its stand-ins
    input.wav and input-cycle.wav as NAME and NAME-cycle.wav beside it."""
    stem = name[:name.rindex(".")] if name.rfind(".") > 0 else name
    return re.sub(r"input(-cycle)?\.wav",
                  lambda m: shell_word(stem + "-cycle.wav" if m.group(1) else name), fix)


def check_listed_cards(run):
    """The files chosen and dropped, listed in order: each converted one as the native converter's
    bytes, numbered, with the chart command's image; each refused one with its report, meaning and
    fix; each sound file said to be one; all announced; each button named with its file."""
    args, driver, path, reports = run.args, run.driver, run.path, run.reports
    chosen, sounds, expected, numbers = run.chosen, run.sounds, run.expected, run.numbers
    choose_and_drop(driver, [path(name) for name in chosen], path("saw.wav"))

    items = cards(driver)
    names = [item["name"] for item in items]
    check(names == chosen + ["saw.wav"], "the files are listed in the order given", str(names))
    # claim.wav's 1.9 GiB were never touched: before, they were all cleared first.
    peak = renderer_peak_mib(driver.service.process.pid)
    check(0 < peak < 1024, "claim.wav got its report without the page's memory growing to its claim "
          "(renderer peak %d MiB)" % peak)
    numbers = {"lead.wav": "@FM00", "far.wav": "@FM01", "saw.wav": "@FM02"}
    said = announced(driver)
    for item in items:
        name = item["name"]
        want = expected[name].decode("utf-8")
        if name in numbers:
            check(item["definition"] == want, name + ": the definition is the native bytes",
                  repr(item["definition"]) + "\n" + repr(want))
            check(item["number"] == numbers[name] and item["shown"] == want.replace("@FM00", numbers[name], 1),
                  name + ": numbered " + numbers[name] + ", in its box too", repr(item["number"]))
            chart = subprocess.run([args.chart, path(name)], capture_output=True,
                                   check=True).stdout.decode("utf-8")
            shapes = tree(chart)
            check(item["svg"] is not None and tree(item["svg"]) == shapes,
                  name + ": the chart is the chart command's image, element for element",
                  str(item["svg"])[:300])
            kinds = sorted({node[0].split("}")[-1] for node in shapes[3]})
            checks.note("chart elements: " + ", ".join(kinds))
            check(name + " converted as " + numbers[name] in said,
                  name + ": announced as converted with its number", "\n".join(said))
            entries = entries_of(want)
            low, high = min(entries), max(entries)
            check((item["steps"] or "").startswith("Uses %d of the 64 steps (%d to %d)."
                                                   % (high - low + 1, low, high))
                  and ("A quiet wave" in item["steps"]) == reading_form(chart)["quiet"],
                  name + ": says how many of the 64 steps its table uses", repr(item["steps"]))
        else:
            check(item["report"] == want, name + ": the report is the native bytes",
                  repr(item["report"]) + "\n" + repr(want))
            checkpoint = want.split("\n")[0].split(" ")[1]
            meaning, fix = reports[checkpoint]
            fix = fix_for(fix, name)
            check(item["meaning"] == meaning and item["fix"] == fix,
                  name + ": shows the meaning and the fix of " + checkpoint,
                  repr((item["meaning"], item["fix"])))
            # A fix whose lines write says that they never replace a file.
            writes = bool(re.search(r"sox --no-clobber |ffmpeg -n ", fix))
            check((item["guard"] or "").startswith("None of them replaces a file") == writes,
                  name + ": says that the fix's lines never replace a file" if writes else
                  name + ": its fix writes nothing, and says nothing of replacing", repr(item["guard"]))
            if name in sounds:
                # A WAV file that the converter cannot take is a sound
                # file: what it is, Make one cycle first, the command
                # line's report and fix folded below it.
                check(item["number"] == "" and "sound" in item["classes"] and "refused" not in
                      item["classes"] and item["verdict"] == "sound file"
                      and (item["what"] or "").startswith(name + " is " + sounds[name])
                      and item["order"] == ["what", "one-cycle", "command-line"] and not item["open"],
                      name + ": a sound file's card says what it is and offers Make one cycle first, the "
                      "command line folded below", str({k: item[k] for k in ("classes", "what", "order")}))
                check(any(line.startswith(name + " is " + sounds[name]) for line in said),
                      name + ": announced as a sound file", "\n".join(said))
            else:
                check(item["number"] == "" and "refused" in item["classes"],
                      name + ": refused, with no number")
                reason = meaning.split(".")[0].split(": ")[0]
                check(name + " refused: " + reason in said,
                      name + ": announced as refused, with the reason", "\n".join(said))
    check(driver.execute_script(
              "return document.querySelector('#log').getAttribute('aria-live')") == "polite",
          "the announcements are a live region")
    for name, checkpoint in (("st.wav", "86"), ("eight.wav", "94"), ("huge.wav", "114")):
        check(expected[name].startswith(("LINE_NO: " + checkpoint + "\n").encode()),
              name + " is refused at " + checkpoint + " by the native converter")
    buttons = [(button.accessible_name, button.find_element(By.CLASS_NAME, "label").text) for button in
               driver.find_elements(By.CSS_SELECTOR, "#waves button:not([hidden])")]
    want_buttons = [(kind + " " + name, kind) for name in chosen + ["saw.wav"]
                    for kind in (["Copy", "Play"] if name in numbers else []) + ["Remove"]]
    # A refusal of the file's format offers to make one cycle of its sound.
    want_buttons += [("Make one cycle of " + name, "Make one cycle")
                     for name in ("st.wav", "eight.wav", "huge-st.wav")]
    # So does a WAV file that the converter takes but cannot finish, on the
    # samples that are there.
    want_buttons += [("Make one cycle of " + name, "Make one cycle") for name in ("huge.wav", "claim.wav")]
    check(sorted(buttons) == sorted(want_buttons),
          "each card's buttons are named with their file", str(buttons))


def check_downloads(run):
    """The numbered text, and its downloads: both line ends, by a click and by Space, each wave alone."""
    driver, downloads, numbered, together = run.driver, run.downloads, run.numbered, run.together
    shown = driver.execute_script("return document.getElementById('combined').textContent")
    check(shown.encode("utf-8") == together, "the numbered text is shown", repr(shown))

    for ends, want in (("lf", together), ("crlf", together.replace(b"\n", b"\r\n"))):
        driver.find_element(By.CSS_SELECTOR, 'input[name="ends"][value="%s"]' % ends).click()
        driver.find_element(By.ID, "download").click()
        target = os.path.join(downloads, "waves.mml")
        deadline = time.time() + 30
        while not os.path.exists(target) and time.time() < deadline:
            time.sleep(0.2)
        time.sleep(0.5)
        data = open(target, "rb").read() if os.path.exists(target) else None
        check(data == want, "the " + ends + " download holds the exact bytes",
              repr(data) + "\n" + repr(os.listdir(downloads)))
        if data is not None:
            os.remove(target)  # the next download takes the same name

    def downloaded(name, how):
        """Downloads with a link of the page, by a click or by Space."""
        target = os.path.join(downloads, name)
        deadline = time.time() + 30
        while not os.path.exists(target) and time.time() < deadline:
            time.sleep(0.2)
        time.sleep(0.5)
        data = open(target, "rb").read() if os.path.exists(target) else None
        if data is not None:
            os.remove(target)
        return data

    # With CR LF still chosen: all of them by Space, as on a button; each
    # wave alone as NAME.mml, by a click and by Space.
    driver.find_element(By.ID, "download").send_keys(Keys.SPACE)
    data = downloaded("waves.mml", "Space")
    check(data == together.replace(b"\n", b"\r\n"), "Space on Download .mml downloads waves.mml",
          repr(data) + "\n" + repr(os.listdir(downloads)))
    driver.find_element(By.CSS_SELECTOR, 'input[name="ends"][value="lf"]').click()
    for name, how in (("lead", "click"), ("saw", "Space")):
        link = [item.find_element(By.CSS_SELECTOR, "a.download")
                for item in driver.find_elements(By.CSS_SELECTOR, "#waves > li")
                if item.find_element(By.TAG_NAME, "h3").text == name + ".wav"][0]
        check(link.accessible_name == "Download " + name + ".mml" and link.get_attribute("role") == "button",
              name + ".wav: its own download is a button named Download " + name + ".mml",
              link.accessible_name)
        link.click() if how == "click" else link.send_keys(Keys.SPACE)
        data = downloaded(name + ".mml", how)
        check(data == numbered[name + ".wav"], name + ".wav: downloaded alone as " + name +
              ".mml by " + how + ", numbered as in the list", repr(data))
    driver.find_element(By.CSS_SELECTOR, 'input[name="ends"][value="crlf"]').click()


def check_copies(run):
    """Copy and Copy all, with CR LF and LF, clicked twice; a refused copy says so."""
    driver, numbered, together = run.driver, run.numbered, run.together
    # Copies, with CR LF chosen just above: a card's wave with its number
    # in the list, all of them; each button says so and comes back.
    copy = card_button(driver, "saw.wav", "copy")
    copy.click()
    copy.click()
    check(label(copy) == "Copied", "saw.wav: Copy clicked twice says Copied", label(copy))
    check(clipboard(driver).encode() == numbered["saw.wav"].replace(b"\n", b"\r\n"),
          "saw.wav: Copy gives its wave as numbered in the list, with CR LF line ends",
          repr(clipboard(driver)))
    copy_all = driver.find_element(By.ID, "copy-all")
    copy_all.click()
    check(clipboard(driver).encode() == together.replace(b"\n", b"\r\n"),
          "Copy gives all the numbered waves, with CR LF line ends", repr(clipboard(driver)))
    said = announced(driver)
    check("Copied saw.wav as @FM02" in said and "Copied all 3 converted waves" in said,
          "each copy that worked is announced, with the file and its number", "\n".join(said))
    time.sleep(2)
    check(label(copy) == "Copy" and label(copy_all) == "Copy",
          "after a copy, the buttons say Copy again", label(copy) + " " + label(copy_all))
    driver.find_element(By.CSS_SELECTOR, 'input[name="ends"][value="lf"]').click()
    card_button(driver, "lead.wav", "copy").click()
    check(clipboard(driver).encode() == numbered["lead.wav"],
          "lead.wav: Copy gives its wave with LF line ends", repr(clipboard(driver)))
    # A clipboard that refuses, and no copy command to fall back on.
    driver.execute_script("""Object.defineProperty(navigator.clipboard, "writeText",
            { value: () => Promise.reject(new DOMException("refused", "NotAllowedError")) });
        document.execCommand = () => false;""")
    copy.click()
    time.sleep(0.2)
    check(label(copy) == "Copy failed", "a refused copy says Copy failed", label(copy))
    check(any("refused the copy" in line for line in announced(driver)),
          "a refused copy is announced")
    time.sleep(2)
    check(label(copy) == "Copy", "after a refused copy, the button says Copy again", label(copy))


def check_copies_by_keyboard(run):
    """By keyboard, on every path of a copy, the focus stays on Copy."""
    driver, numbered = run.driver, run.numbered
    # By keyboard, on every path of a copy, the focus stays on Copy and the
    # next Tab goes on from there (not from the top of the page).
    paths = (("refused", "", "Copy failed"),
             ("with no clipboard API, by the selection's copy",
              """Object.defineProperty(navigator, "clipboard", { value: undefined, configurable: true });
              delete document.execCommand;""", "Copied"),
             ("with the clipboard permission denied",
              "delete navigator.clipboard;", "Copied"),
             ("through the clipboard API", "", "Copied"))
    for what, script, word in paths:
        if script:
            driver.execute_script(script)
        if what.startswith("with the clipboard permission denied"):
            driver.execute_cdp_cmd("Browser.setPermission", {
                "permission": {"name": "clipboard-write"}, "setting": "denied"})
            denied = driver.execute_async_script(
                "navigator.clipboard.writeText('x').then(() => arguments[0]('written'),"
                " (e) => arguments[0]('refused'))")
            check(denied == "refused", "with the permission denied, the clipboard API refuses", denied)
        if what == "through the clipboard API":
            driver.execute_cdp_cmd("Browser.grantPermissions", {
                "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        button = card_button(driver, "lead.wav", "copy")
        button.send_keys(Keys.ENTER)
        time.sleep(0.3)
        focused = driver.switch_to.active_element
        check(focused == button and label(button) == word,
              "a copy by keyboard %s says %s and keeps the focus on Copy" % (what, word),
              "%s %r, says %s" % (focused.tag_name, focused.accessible_name, label(button)))
        focused.send_keys(Keys.TAB)
        after = driver.switch_to.active_element
        check(after.get_attribute("id") != "choose" and after.tag_name != "body"
              and after.accessible_name == "Download lead.mml",
              "... and Tab goes on to the card's Download", after.accessible_name)
    if clipboard(driver).encode() != numbered["lead.wav"]:
        check(False, "the keyboard's copy through the clipboard API gives lead.wav's wave")


def check_requests(run):
    """No request left the page after its load, and the page logged no error."""
    args, driver, loaded = run.args, run.driver, run.loaded
    # Every request: during the load, the page's own files; after it, none
    # but the download's blob and the worker's.
    events = loaded + [json.loads(entry["message"])["message"]
                       for entry in driver.get_log("performance")]
    requests = [event["params"]["request"]["url"] for event in events
                if event["method"] == "Network.requestWillBeSent"]
    page_dir = "file://" + os.path.abspath(args.page) + "/"
    page_files = {"index.html", "style.css", "reports.js", "converter.js", "app.js", "one_cycle.js",
                  "play.js"}
    seen = {url[len(page_dir):] for url in requests if url.startswith(page_dir)}
    check(seen == page_files, "the log saw the page's own files load", str(sorted(seen)))
    after = [url for url in requests[len([1 for e in loaded
                                          if e["method"] == "Network.requestWillBeSent"]):]
             if not url.startswith("blob:")]
    outside = [url for url in requests if not url.startswith((page_dir, "blob:"))]
    check(not after and not outside, "no request left the page after load (%d requests in all)"
          % len(requests), "\n".join(after + outside))

    errors = [entry["message"] for entry in driver.get_log("browser")
              if entry["level"] == "SEVERE"]
    check(not errors, "the page logged no error", "\n".join(errors))


def check_widths_and_schemes(run):
    """The layout at three widths, light and dark, with every kind of card."""
    args, driver, path, axe = run.args, run.driver, run.path, run.axe
    # Widths and schemes, with converted, refused, many-cycle and running
    # cards on the page: the running one is held, its file never handed over.
    subprocess.run([args.wavgen, "--cycles", "440", "sine", "44100", path("tone.wav")], check=True)
    shutil.copy(path("lead.wav"), path("held.wav"))
    driver.execute_script("""const post = Worker.prototype.postMessage;
        Worker.prototype.postMessage = function (message) {
            if (!(message.file && message.file.name === "held.wav")) return post.apply(this, arguments);
        };""")
    driver.find_element(By.ID, "files").send_keys(path("tone.wav"))
    wait_settled(driver)
    driver.find_element(By.ID, "files").send_keys(path("held.wav"))
    time.sleep(0.5)
    check(driver.execute_script("""const li = document.querySelector('#waves > li:last-child');
            return li.querySelector('h3').textContent === 'held.wav' && !li.querySelector('.stop').hidden
                && li.querySelector('progress') !== null;"""), "held.wav shows as running")
    for width in (1280, 390, 320):
        for scheme in ("light", "dark"):
            browser.layout_checks(driver, width, scheme, axe, checks)
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    for name in ("held.wav", "tone.wav"):
        card_button(driver, name, "remove").click()


def check_remove_clear_undo(run):
    """Remove, Clear and Undo by keyboard, and where they leave the focus."""
    driver, numbered = run.driver, run.numbered
    # By keyboard: Remove moves the focus to the next card's Remove,
    # Clear to Choose files.
    card_button(driver, "st.wav", "remove").send_keys(Keys.ENTER)
    focused = driver.switch_to.active_element
    check(focused.accessible_name == "Remove eight.wav",
          "after Remove, the focus is on the next card's Remove", focused.accessible_name)
    names = [item["name"] for item in cards(driver)]
    check(names == ["lead.wav", "eight.wav", "huge.wav", "huge-st.wav", "far.wav", "claim.wav", "saw.wav"],
          "Remove takes the card off the list", str(names))
    card_button(driver, "saw.wav", "remove").send_keys(Keys.ENTER)
    check(driver.switch_to.active_element.accessible_name == "Remove claim.wav",
          "after removing the last card, the focus is on the one before")
    before = cards(driver)
    driver.find_element(By.ID, "clear").send_keys(Keys.ENTER)
    check(driver.switch_to.active_element.get_attribute("id") == "choose" and not cards(driver),
          "Clear empties the list and leaves the focus on Choose files")
    # A Clear by mistake: Undo, the next stop after Choose files, brings all back.
    driver.switch_to.active_element.send_keys(Keys.TAB)
    undo = driver.switch_to.active_element
    check(undo.get_attribute("id") == "undo" and undo.accessible_name == "Undo the Clear of 6 files",
          "after Clear, Tab reaches Undo", undo.accessible_name)
    undo.send_keys(Keys.ENTER)
    check(cards(driver) == before and not driver.find_element(By.ID, "undo").is_displayed()
          and driver.switch_to.active_element.accessible_name == "Remove lead.wav",
          "Undo brings back the cleared list as it was, the focus on its first card",
          str([item["name"] for item in cards(driver)]))
    check(driver.execute_script("return document.getElementById('combined').textContent").encode()
          == numbered["lead.wav"] + numbered["far.wav"], "after Undo, the numbered text is back")
    driver.find_element(By.ID, "clear").send_keys(Keys.ENTER)
    check(not cards(driver), "Clear empties the list again")


def check_stop_and_removed_files(run):
    """Files removed while another converts, Stop, and a file gone from the disk."""
    args, driver, path, page_url = run.args, run.driver, run.path, run.page_url
    # Files removed while a long one converts are never converted; Stop
    # ends the long one; a file gone from the disk fails alone.
    driver.get(page_url)
    slow_size = 768 << 20
    sparse_wav(path("slow.wav"), 1, slow_size, slow_size + 44)
    for name in ("one.wav", "two.wav", "gone.wav", "after.wav", "next.wav"):
        subprocess.run([args.wavgen, "sine", "100", path(name)], check=True)
    driver.execute_script("""window.posted = [];
        window.progressed = [];
        new MutationObserver((records) => records.forEach((record) => progressed.push(record.target.value)))
            .observe(document.getElementById('waves'),
                     { subtree: true, attributes: true, attributeFilter: ['value'] });
        const post = Worker.prototype.postMessage;
        Worker.prototype.postMessage = function (message) {
            if (message.file) window.posted.push(message.file.name + ":" + message.steps.join("+"));
            return post.apply(this, arguments);
        };""")
    driver.find_element(By.ID, "files").send_keys(
        "\n".join(path(name) for name in ("slow.wav", "one.wav", "two.wav", "gone.wav", "after.wav")))
    deadline = time.time() + 30
    while not driver.execute_script("return document.querySelector('#waves progress') !== null") \
            and time.time() < deadline:
        time.sleep(0.01)
    running = driver.execute_script("""const names = [...document.querySelectorAll('#waves h3')];
        const card = (name) => names.find((h) => h.textContent === name).closest('li');
        const running = !card('slow.wav').querySelector('.stop').hidden;
        card('one.wav').querySelector('.remove').click();
        card('two.wav').querySelector('.remove').click();
        return running;""")
    os.remove(path("gone.wav"))
    check(running, "slow.wav was still converting when two waiting files were removed")
    # Its progress moves within the converter's first read of 64 MiB, a
    # slice at a time, not only when that read ends.
    deadline = time.time() + 30
    within = []
    while not within and time.time() < deadline:
        within = [value for value in driver.execute_script("return window.progressed")
                  if 0 < value < 64 << 20]
        time.sleep(0.01)
    check(bool(within), "slow.wav's progress moves within its first read",
          str(driver.execute_script("return window.progressed")))
    card_button(driver, "slow.wav", "stop").click()
    check(driver.switch_to.active_element.accessible_name == "Remove slow.wav",
          "after Stop, the focus is on the card's Remove")
    wait_settled(driver)
    items = {item["name"]: item for item in cards(driver)}
    posted = driver.execute_script("return window.posted")
    check(posted == ["slow.wav:convert", "gone.wav:convert", "after.wav:convert", "after.wav:chart"],
          "the removed files were never handed to the converter", str(posted))
    check(items["slow.wav"]["verdict"] == "stopped" and items["slow.wav"]["number"] == ""
          and items["slow.wav"]["definition"] is None, "Stop leaves slow.wav unconverted",
          str(items["slow.wav"]))
    check(items["gone.wav"]["verdict"] == "not read" and
          (items["gone.wav"]["error"] or "").startswith("Cannot convert gone.wav: ")
          and "deleted since it was chosen" in items["gone.wav"]["error"],
          "the file gone from the disk fails on its own card, saying why", str(items["gone.wav"]))
    check(items["after.wav"]["definition"] == native(args.fdswave, path("after.wav"))[0].decode()
          and items["after.wav"]["number"] == "@FM00",
          "the file after them converts as @FM00", str(items["after.wav"]))
    os.remove(path("slow.wav"))


def check_large_file(run):
    """A file of 300 MiB of samples, and a small one after it."""
    args, driver, path = run.args, run.driver, run.path
    # A file whose samples take more memory than a worker keeps, and a
    # small one after it: the small one's definition does not wait for
    # the large one's chart, which another worker draws; both are the
    # commands' own.
    sparse_wav(path("big.wav"), 1, 300 << 20, (300 << 20) + 44)
    driver.execute_script("""window.seen = [];
        new MutationObserver(() => {
            for (const [name, what, selector] of [["big.wav", "chart", ".chart svg"],
                                                  ["next.wav", "definition", "pre.definition"]]) {
                const head = [...document.querySelectorAll('#waves h3')].find((h) => h.textContent === name);
                const key = name + " " + what;
                if (head && head.closest('li').querySelector(selector) && !seen.includes(key)) seen.push(key);
            }
        }).observe(document.getElementById('waves'), { subtree: true, childList: true });""")
    driver.find_element(By.ID, "files").send_keys(path("big.wav") + "\n" + path("next.wav"))
    # A keyboard user waits on big.wav's Stop until the file ends.
    deadline = time.time() + 60
    while time.time() < deadline and not driver.execute_script(
            """const big = [...document.querySelectorAll('#waves h3')].find((h) => h.textContent === 'big.wav');
            const stop = big && big.closest('li').querySelector('.stop');
            if (!stop || stop.hidden) return false;
            stop.focus();
            return document.activeElement === stop;"""):
        time.sleep(0.01)
    wait_settled(driver)
    focused = driver.switch_to.active_element
    check(focused.accessible_name == "Copy big.wav",
          "after the file's end overtakes a Stop, the focus is on the card's Copy", focused.accessible_name)
    big = cards(driver)[-2]
    chart = subprocess.run([args.chart, path("big.wav")], capture_output=True,
                           check=True).stdout.decode("utf-8")
    check(big["definition"] == native(args.fdswave, path("big.wav"))[0].decode()
          and big["svg"] is not None and tree(big["svg"]) == tree(chart),
          "big.wav (300 MiB of samples): the definition and the chart are the commands'",
          str(big)[:300])
    posted = driver.execute_script("return window.posted")
    check(posted[-4:] == ["big.wav:convert", "big.wav:chart", "next.wav:convert", "next.wav:chart"],
          "big.wav: its chart is drawn apart from the conversions", str(posted))
    seen = driver.execute_script("return window.seen")
    check(seen == ["next.wav definition", "big.wav chart"],
          "the file after big.wav got its definition before big.wav's chart was drawn", str(seen))
    os.remove(path("big.wav"))


def check_folders(run):
    """A folder chosen or dropped on the page opened from the disk."""
    driver, path = run.driver, run.path
    # A folder, chosen and dropped: said to be a folder, with what to do.
    folder = path("sounds")
    os.mkdir(folder)
    driver.find_element(By.ID, "files").send_keys(folder)
    wait_settled(driver)
    for kind in ("dragEnter", "dragOver", "drop"):
        driver.execute_cdp_cmd("Input.dispatchDragEvent", {
            "type": kind, "x": 30, "y": 30,
            "data": {"items": [], "files": [folder], "dragOperationsMask": 1}})
    wait_settled(driver)
    shown = [item for item in cards(driver) if item["name"] == "sounds"]
    check(len(shown) == 2 and "most likely it is a folder (choose the .wav files inside it instead)"
          in (shown[0]["error"] or ""), "a chosen folder is said to be a folder, with what to do",
          str(shown))
    check(len(shown) == 2 and shown[1]["verdict"] == "folder" and "it is a folder, and the browser does "
          "not let this page look inside it: drop or choose the .wav files inside it instead"
          in (shown[1]["error"] or ""),
          "a folder dropped on the page opened from disk is said to be a folder, with what to do",
          str(shown))
    said = announced(driver)
    check(any(line.startswith("sounds not converted: it is a folder") for line in said),
          "a dropped folder is announced as a folder", "\n".join(said))
    # No message names a browser's error (NotFoundError and the like).
    words = driver.execute_script("return document.querySelector('main').innerText + '\\n' + "
                                  "document.getElementById('log').textContent")
    raw = re.findall(r"\b[A-Za-z]*(?:Error|Exception)\b", words)
    check(not raw, "no message names a browser's error", str(raw))


def check_without_javascript(run):
    """With JavaScript off, the page says so."""
    driver, page_url = run.driver, run.page_url
    # With JavaScript off, the page says so and offers no button.
    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
    driver.get(page_url)
    note = driver.find_element(By.CSS_SELECTOR, "main").text
    check("JavaScript" in note and not driver.find_element(By.ID, "choose").is_displayed(),
          "with JavaScript off, the page says so and shows no Choose files", note)
    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})


def check_served(run):
    """Served by a static web server: it converts, and takes a dropped folder's files."""
    args, driver, path, expected = run.args, run.driver, run.path, run.expected
    # Served by a static web server, the page works the same.
    handler = functools.partial(QuietHandler, directory=args.page)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        driver.get("http://127.0.0.1:%d/index.html" % server.server_port)
        driver.find_element(By.ID, "files").send_keys(path("lead.wav"))
        deadline = time.time() + 60
        shown = None
        while shown is None and time.time() < deadline:
            time.sleep(0.2)
            shown = driver.execute_script(
                "const e = document.querySelector('#waves pre.definition'); return e && e.textContent")
        check(shown is not None and shown.encode("utf-8") == expected["lead.wav"],
              "served over HTTP, the page converts as well", repr(shown))
        # Served, a dropped folder's .wav files take its place, in the order
        # of their paths, the folders inside it included; other files stay
        # out. An empty folder is said to be one.
        os.makedirs(os.path.join(path("kit"), "more"))
        shutil.copy(path("lead.wav"), os.path.join(path("kit"), "b.wav"))
        shutil.copy(path("saw.wav"), os.path.join(path("kit"), "more", "a.wav"))
        with open(os.path.join(path("kit"), "notes.txt"), "w") as notes:
            notes.write("not a wave\n")
        for folder in ("kit", "sounds"):
            for kind in ("dragEnter", "dragOver", "drop"):
                driver.execute_cdp_cmd("Input.dispatchDragEvent", {
                    "type": kind, "x": 30, "y": 30,
                    "data": {"items": [], "files": [path(folder)], "dragOperationsMask": 1}})
            deadline = time.time() + 30
            while len(cards(driver)) < (3 if folder == "kit" else 4) and time.time() < deadline:
                time.sleep(0.1)
        wait_settled(driver)
        added = [(item["name"], item["definition"], item["error"]) for item in cards(driver)[1:]]
        check(added[:2] == [("b.wav", native(args.fdswave, path("lead.wav"))[0].decode(), None),
                            ("a.wav", native(args.fdswave, path("saw.wav"))[0].decode(), None)],
              "a dropped folder's .wav files are added in the order of their paths and converted",
              repr(added)[:300])
        check("kit is a folder: its 2 sound files are added" in announced(driver),
              "the folder's files are announced")
        check(len(added) == 3 and added[2][0] == "sounds" and "it is a folder with no sound file in it: "
              "drop or choose sound files, or a folder that holds them" in (added[2][2] or ""),
              "a dropped folder without .wav files is said to be one, with what to do", repr(added[2:]))
    finally:
        server.shutdown()


def take_screenshot(run):
    """The screenshot: the page opened from disk, as the checks above saw it."""
    args, driver, path, page_url, chosen = run.args, run.driver, run.path, run.page_url, run.chosen
    # The screenshot: the page opened from disk, as the checks above saw it.
    driver.get(page_url)
    choose_and_drop(driver, [path(name) for name in chosen], path("saw.wav"))

    height = driver.execute_script("return document.documentElement.scrollHeight")
    driver.set_window_size(1100, min(height + 40, 4000))
    driver.execute_script("window.scrollTo(0, 0)")
    driver.save_screenshot(args.screenshot)
    checks.note("screenshot: " + args.screenshot)


def table_of_reports(path):
    """Each checkpoint's meaning and fix, from the table of reports."""
    return {checkpoint: (meaning, fix) for checkpoint, _message, meaning, fix in reports_table.reports(path)}


def make_files(args, path):
    """The files chosen, the one dropped, and what the native converter makes
    of each: the names chosen, the sound files among them, and the bytes."""

    subprocess.run([args.wavgen, "sine", "100", path("lead.wav")], check=True)
    subprocess.run([args.wavgen, "saw", "64", path("saw.wav")], check=True)
    with open(path("st.wav"), "wb") as out:
        out.write(wav(2, 16, bytes(4 * 64)))
    with open(path("eight.wav"), "wb") as out:
        out.write(wav(1, 8, bytes(range(64))))
    # More than the module's 2 GiB of memory, sparse: its header claims it all.
    size = (2 << 30) + 4096
    sparse_wav(path("huge.wav"), 1, size - 44, size)
    # As large, but stereo: refused by its header, as the command refuses it.
    sparse_wav(path("huge-st.wav"), 2, size - 44, size)
    # Over 2 GiB too, but a chunk of 2 GiB (a hole) comes before a small data
    # chunk of a triangle: it converts, read where it is.
    with open(path("far.wav"), "wb") as out:
        skipped = 2 << 30
        samples = testlib.sample_bytes([300 * (abs(i - 50) - 25) for i in range(100)])
        head = wav(1, 16, samples, before_data=testlib.chunk(b"JUNK", b"", size=skipped))
        split = head.index(b"data")
        out.write(head[:split])
        out.seek(skipped, os.SEEK_CUR)
        out.write(head[split:])
    check(os.path.getsize(path("far.wav")) > 2 << 30, "far.wav is larger than 2 GiB")
    # 244 bytes whose header claims 1.9 GiB of samples: report 121, found by the
    # first read, with the store reserved and not yet filled.
    with open(path("claim.wav"), "wb") as out:
        out.write(testlib.wav_bytes(data_size=int(1.9 * (1 << 30)) & ~1))
        out.truncate(244)

    # The sound files among them, and what the page says they are.
    sounds = {"st.wav": "a WAV file of 16-bit integer samples, 2 channels at 44100 Hz",
              "eight.wav": "a WAV file of 8-bit integer samples, 1 channel at 44100 Hz",
              "huge-st.wav": "a WAV file of 16-bit integer samples, 2 channels at 44100 Hz"}
    # The order shown: six chosen files, then a dropped one.
    chosen = ["lead.wav", "st.wav", "eight.wav", "huge.wav", "huge-st.wav", "far.wav", "claim.wav"]
    expected = {name: native(args.fdswave, path(name))[0]
                for name in chosen + ["saw.wav"] if name != "huge.wav"}
    check(expected["huge-st.wav"].startswith(b"LINE_NO: 86\n"),
          "the native converter refuses the huge stereo file at 86")
    check(expected["far.wav"].startswith(b"@FM00 = { "), "the native converter converts far.wav")
    check(expected["claim.wav"].startswith(b"LINE_NO: 121\n"), "the native converter refuses claim.wav at 121")
    # The huge file as the command gives it under a memory limit smaller than its claim.
    expected["huge.wav"] = native(args.fdswave, path("huge.wav"), 1 << 30)[0]
    check(expected["huge.wav"] == b"LINE_NO: 114\n*** Can't allocate memory\n\n",
          "the native converter refuses the huge file at 114 under a 1 GiB limit")
    return chosen, sounds, expected


def main():
    parser = argparse.ArgumentParser()
    for name in ("page", "fdswave", "chart", "wavgen", "reports", "screenshot", "axe-dir"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    args = parser.parse_args()
    axe = browser.axe_source(args.axe_dir)
    reports = table_of_reports(args.reports)

    work = tempfile.mkdtemp(prefix="fdswave-page-")
    downloads = os.path.join(work, "downloads")
    os.mkdir(downloads)
    path = lambda name: os.path.join(work, name)
    chosen, sounds, expected = make_files(args, path)
    # The converted waves' numbers in the list, and their text so numbered.
    numbers = {"lead.wav": "@FM00", "far.wav": "@FM01", "saw.wav": "@FM02"}
    numbered = {name: expected[name].replace(b"@FM00", numbers[name].encode(), 1)
                for name in ("lead.wav", "far.wav", "saw.wav")}
    together = numbered["lead.wav"] + numbered["far.wav"] + numbered["saw.wav"]

    driver = browser.start_chromium(args, downloads, count_requests=True)
    try:
        driver.execute_cdp_cmd("Browser.grantPermissions",
                               {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        page_url = browser.page_url(args.page)
        driver.get(page_url)
        loaded = [json.loads(entry["message"])["message"]
                  for entry in driver.get_log("performance")]
        run = types.SimpleNamespace(args=args, driver=driver, path=path, downloads=downloads, page_url=page_url,
                                    reports=reports, axe=axe, chosen=chosen, sounds=sounds, expected=expected,
                                    numbers=numbers, numbered=numbered, together=together, loaded=loaded)
        check_listed_cards(run)
        check_downloads(run)
        check_copies(run)
        check_copies_by_keyboard(run)
        check_requests(run)
        check_widths_and_schemes(run)
        check_remove_clear_undo(run)
        check_stop_and_removed_files(run)
        check_large_file(run)
        check_folders(run)
        check_without_javascript(run)
        check_cycles(driver, page_url, args, path)
        check_true_words(run)
        check_reworded_fix(run)
        check_fix_lines_guarded(run)
        check_windows_lines(driver, page_url, args, path, reports)
        check_served(run)
        take_screenshot(run)
    finally:
        driver.quit()
        subprocess.run(["rm", "-rf", work], check=False)
    checks.finish()


if __name__ == "__main__":
    main()
