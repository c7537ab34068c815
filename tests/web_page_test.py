#!/usr/bin/python3
"""The page in headless Chromium, as a user works with it.

Chooses a good file, a stereo file, an 8-bit file and one larger than the
module's memory, drops another good file, then checks: every text shown is the
native converter's bytes for the same file; each converted wave's chart is the
chart command's image; each refusal shows the meaning and the fix of its
checkpoint from the table of reports; both downloads (LF and CR LF) hold the
numbered definitions exactly; and no request left the page. A second of
440 Hz is said to hold about 440 cycles; one cycle and noise are not. Served by a web
server, it converts as well. Leaves a screenshot of the page.

  web_page_test.py --page DIR --fdswave EXE --chart EXE --wavgen EXE
                   --reports man/reports.tsv --screenshot OUT.png
"""
import argparse
import base64
import functools
import http.server
import json
import os
import resource
import struct
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ElementTree

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

failures = []


def check(condition, what, detail=""):
    print(("ok     " if condition else "FAILED ") + what)
    if not condition:
        failures.append(what)
        if detail:
            print("       " + detail.replace("\n", "\n       "))


def wav(channels, bits, payload):
    """A WAV file of the given layout, built here so that it needs no tool."""
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 1, channels, 44100, 44100 * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(payload)) + payload
    return b"RIFF" + struct.pack("<I", len(body)) + body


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


def choose_and_drop(driver, chosen, dropped):
    """Chooses files with the file input, then drops one on the drop box (a
    drop event carrying it, as a browser makes it), and waits for all."""
    driver.find_element(By.ID, "files").send_keys("\n".join(chosen))
    with open(dropped, "rb") as data:
        driver.execute_script(
            """const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const transfer = new DataTransfer();
            transfer.items.add(new File([bytes], arguments[1], { type: "audio/wav" }));
            document.getElementById("drop").dispatchEvent(
                new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));""",
            base64.b64encode(data.read()).decode(), os.path.basename(dropped))
    deadline = time.time() + 120
    while driver.execute_script(
            "return document.querySelectorAll('#waves .pending').length") and time.time() < deadline:
        time.sleep(0.2)


def check_cycles(driver, page_url, args, path):
    """A second of 440 Hz: the page names about 440 cycles and the chart
    command's recipe; one cycle and white noise: no word of cycles."""
    subprocess.run([args.wavgen, "--cycles", "440", "sine", "44100", path("tone.wav")], check=True)
    subprocess.run([args.wavgen, "noise", "44100", path("noise.wav")], check=True)
    driver.get(page_url)
    names = ["tone.wav", "noise.wav"]
    choose_and_drop(driver, [path(name) for name in names], path("lead.wav"))
    shown = driver.execute_script("""return [...document.querySelectorAll('#waves > li')].map((li) => {
        const note = li.querySelector('figcaption.cycles');
        return [li.querySelector('h3').textContent, note && note.textContent,
                note && note.querySelector('code').textContent]; });""")
    chart = subprocess.run([args.chart, path("tone.wav")], capture_output=True,
                           check=True).stdout.decode("utf-8")
    recipe = ElementTree.fromstring(chart).find(
        "{http://www.w3.org/2000/svg}g[@id='cycles']").get("data-recipe")
    for name, note, code in shown:
        if name == "tone.wav":
            check(note is not None and "about 440 cycles, not one" in note and code == recipe,
                  "tone.wav: the page names about 440 cycles and the chart command's recipe",
                  repr((note, code, recipe)))
        else:
            check(note is None, name + ": the page says nothing of cycles", repr(note))
    check([item[0] for item in shown] == names + ["lead.wav"], "the three cycle files are listed",
          repr(shown))


def main():
    parser = argparse.ArgumentParser()
    for name in ("page", "fdswave", "chart", "wavgen", "reports", "screenshot"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    args = parser.parse_args()

    reports = {}
    with open(args.reports, encoding="utf-8") as table:
        lines = table.read().split("\n")
    assert lines[0] == "checkpoint\tmessage\tmeaning\tfix", lines[0]
    for line in filter(None, lines[1:]):
        checkpoint, _message, meaning, fix = line.split("\t")
        reports[checkpoint] = (meaning, fix)

    work = tempfile.mkdtemp(prefix="fdswave-page-")
    downloads = os.path.join(work, "downloads")
    os.mkdir(downloads)
    path = lambda name: os.path.join(work, name)
    subprocess.run([args.wavgen, "sine", "100", path("lead.wav")], check=True)
    subprocess.run([args.wavgen, "saw", "64", path("saw.wav")], check=True)
    with open(path("st.wav"), "wb") as out:
        out.write(wav(2, 16, bytes(4 * 64)))
    with open(path("eight.wav"), "wb") as out:
        out.write(wav(1, 8, bytes(range(64))))
    # More than the module's 2 GiB of memory, sparse: its header claims it all.
    with open(path("huge.wav"), "wb") as out:
        size = (2 << 30) + 4096
        out.write(wav(1, 16, b"")[:40] + struct.pack("<I", size - 44))
        out.truncate(size)
    # As large, but stereo: refused by its header, as the command refuses it.
    with open(path("huge-st.wav"), "wb") as out:
        out.write(wav(2, 16, b"")[:40] + struct.pack("<I", size - 44))
        out.truncate(size)

    # The order shown: five chosen files, then a dropped one.
    chosen = ["lead.wav", "st.wav", "eight.wav", "huge.wav", "huge-st.wav"]
    expected = {name: native(args.fdswave, path(name))[0]
                for name in chosen + ["saw.wav"] if name != "huge.wav"}
    check(expected["huge-st.wav"].startswith(b"LINE_NO: 86\n"),
          "the native converter refuses the huge stereo file at 86")
    # The huge file as the command gives it under a memory limit smaller than its claim.
    expected["huge.wav"] = native(args.fdswave, path("huge.wav"), 1 << 30)[0]
    check(expected["huge.wav"] == b"LINE_NO: 114\n*** Can't allocate memory\n\n",
          "the native converter refuses the huge file at 114 under a 1 GiB limit")

    options = webdriver.ChromeOptions()
    options.binary_location = args.chromium
    # Chromium's own traffic off, so that what is counted is the page's.
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-default-apps", "--disable-sync", "--no-first-run",
                 "--disable-domain-reliability", "--disable-client-side-phishing-detection",
                 "--disable-breakpad", "--metrics-recording-only", "--no-pings",
                 "--disable-features=OptimizationHints,Translate,MediaRouter,"
                 "AutofillServerCommunication,CertificateTransparencyComponentUpdater",
                 "--window-size=1100,900"):
        options.add_argument(flag)
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False,
                                              # both downloads, without asking
                                              "profile.default_content_setting_values."
                                              "automatic_downloads": 1})
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    driver = webdriver.Chrome(service=Service(args.chromedriver), options=options)
    try:
        driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                               {"behavior": "allow", "downloadPath": downloads})
        page_url = "file://" + os.path.abspath(os.path.join(args.page, "index.html"))
        driver.get(page_url)
        loaded = [json.loads(entry["message"])["message"]
                  for entry in driver.get_log("performance")]

        choose_and_drop(driver, [path(name) for name in chosen], path("saw.wav"))

        items = driver.execute_script("""return [...document.querySelectorAll('#waves > li')].map((li) => {
            const text = (selector) => { const e = li.querySelector(selector); return e ? e.textContent : null; };
            const svg = li.querySelector('.chart svg');
            return { name: text('h3'), number: text('.number'), classes: li.className,
                     definition: text('pre.definition'), report: text('pre.report'),
                     meaning: text('dd.meaning'), fix: text('dd.fix'),
                     svg: svg ? new XMLSerializer().serializeToString(svg) : null };
        });""")
        names = [item["name"] for item in items]
        check(names == chosen + ["saw.wav"], "the files are listed in the order given", str(names))
        numbers = {"lead.wav": "@FM00", "saw.wav": "@FM01"}
        for item in items:
            name = item["name"]
            want = expected[name].decode("utf-8")
            if name in numbers:
                check(item["definition"] == want, name + ": the definition is the native bytes",
                      repr(item["definition"]) + "\n" + repr(want))
                check(item["number"] == numbers[name], name + ": numbered " + numbers[name],
                      repr(item["number"]))
                chart = subprocess.run([args.chart, path(name)], capture_output=True,
                                       check=True).stdout.decode("utf-8")
                shapes = tree(chart)
                check(item["svg"] is not None and tree(item["svg"]) == shapes,
                      name + ": the chart is the chart command's image, element for element",
                      str(item["svg"])[:300])
                kinds = sorted({node[0].split("}")[-1] for node in shapes[3]})
                print("       chart elements: " + ", ".join(kinds))
            else:
                check(item["report"] == want, name + ": the report is the native bytes",
                      repr(item["report"]) + "\n" + repr(want))
                check(item["number"] == "" and "refused" in item["classes"],
                      name + ": refused, with no number")
                checkpoint = want.split("\n")[0].split(" ")[1]
                meaning, fix = reports[checkpoint]
                check(item["meaning"] == meaning and item["fix"] == fix,
                      name + ": shows the meaning and the fix of " + checkpoint,
                      repr((item["meaning"], item["fix"])))
        for name, checkpoint in (("st.wav", "86"), ("eight.wav", "94"), ("huge.wav", "114")):
            check(expected[name].startswith(("LINE_NO: " + checkpoint + "\n").encode()),
                  name + " is refused at " + checkpoint + " by the native converter")

        together = (expected["lead.wav"] + expected["saw.wav"].replace(b"@FM00", b"@FM01", 1))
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

        # Every request: during the load, the page's own files; after it, none
        # but the download's blob.
        events = loaded + [json.loads(entry["message"])["message"]
                           for entry in driver.get_log("performance")]
        requests = [event["params"]["request"]["url"] for event in events
                    if event["method"] == "Network.requestWillBeSent"]
        page_dir = "file://" + os.path.abspath(args.page) + "/"
        page_files = {"index.html", "style.css", "reports.js", "runner.js", "fdswave.js",
                      "fdswave-chart.js", "app.js"}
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

        check_cycles(driver, page_url, args, path)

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
        finally:
            server.shutdown()
        # The screenshot: the page opened from disk, as the checks above saw it.
        driver.get(page_url)
        choose_and_drop(driver, [path(name) for name in chosen], path("saw.wav"))

        height = driver.execute_script("return document.documentElement.scrollHeight")
        driver.set_window_size(1100, min(height + 40, 4000))
        driver.execute_script("window.scrollTo(0, 0)")
        driver.save_screenshot(args.screenshot)
        print("screenshot: " + args.screenshot)
    finally:
        driver.quit()
        subprocess.run(["rm", "-rf", work], check=False)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
