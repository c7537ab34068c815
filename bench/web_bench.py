#!/usr/bin/python3
"""Times the built page in headless Chromium against the native command and
against Chromium's own read of the file.

For each file: a fresh Chromium opens the page from disk; the file is chosen
right after loading (the first file), then again and again when the one
before is drawn (the later ones, added to the list). A file's time runs from
its choosing (the file input's change event) to its definition (or report)
shown, and to its chart shown; every text shown is checked against the
command's output. The first progress is the time from choosing to the first
progress bar that shows more than 0 bytes read. The command's time is the
median wall time of running it on the same file, output to /dev/null, in this
same run; with --chart, the chart command's time is shown beside the page's
chart. The browser's read is the median time of File.arrayBuffer() on the
same chosen file, in the same page, after the page's runs: the floor of any
page that reads the whole file. The page's peak memory is the peak resident
memory (VmHWM) of Chromium's renderer processes, where the page and its
workers run, taken before the browser's reads. During the first conversion of
every file larger than 512 MiB, the page is clicked every 100 ms; the delay of
a click is the time from the click being sent to the page's handler running
it.

  web_bench.py --page DIR --fdswave EXE [--chart EXE] FILE:LATER_RUNS:NATIVE_RUNS ...

Prints one table row per file. Goals: the page's time to the definition (the
median of the later runs) within 1.5 times the browser's read of the file, or
within two frames (33.4 ms) of it for a file of a few bytes; peak memory
within the file's sample data plus 300 MiB.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

MIB = 1 << 20

# Kept by the page: when each file was chosen, when its definition and its
# chart appeared (after the next frame), and each click's delay.
INSTRUMENT = """
window.bench = { chosen: null, shown: [], charted: [], progressed: [], clicks: [], file: null };
document.addEventListener("change", (event) => {
  bench.chosen = performance.now();
  bench.file = event.target.files[0];
}, true);
new MutationObserver(() => {
  const card = document.querySelector("#waves > li:last-child");
  if (!card) return;
  const mark = (list, flag) => {
    if (card[flag]) return;
    card[flag] = true;
    requestAnimationFrame(() => list.push(performance.now() - bench.chosen));
  };
  if (card.querySelector("pre.definition, pre.report, .error")) mark(bench.shown, "benchShown");
  if (card.querySelector(".chart svg, .chart .error, .chart pre")) mark(bench.charted, "benchCharted");
  const bar = card.querySelector("progress");
  if (bar && bar.value > 0) mark(bench.progressed, "benchProgressed");
}).observe(document.getElementById("waves"),
           { subtree: true, childList: true, attributes: true, attributeFilter: ["value"] });
document.querySelector("h1").addEventListener("click", (event) => {
  bench.clicks.push(performance.now() - event.timeStamp);
});
"""


def renderers(driver_pid):
    """The PIDs of the renderer processes under chromedriver's process."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                words = cmdline.read()
            with open("/proc/%s/stat" % entry) as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        # Chromium's own interface has a renderer too; the page's is the other.
        if b"--type=renderer" in words and b"--top-chrome-webui" not in words \
                and descends(parent, driver_pid):
            found.append(int(entry))
    return found


def descends(pid, ancestor):
    while pid > 1:
        if pid == ancestor:
            return True
        try:
            with open("/proc/%d/stat" % pid) as stat:
                pid = int(stat.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            return False
    return False


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def native_ms(exe, path, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run([exe, path], stdout=subprocess.DEVNULL, check=False)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def sample_bytes(path):
    """The size of the data chunk (the samples the command stores)."""
    with open(path, "rb") as wav:
        data = wav.read(4096)
    at = data.index(b"data")
    return int.from_bytes(data[at + 4:at + 8], "little")


def wait_for(driver, script, seconds=600):
    deadline = time.time() + seconds
    while not driver.execute_script(script):
        if time.time() > deadline:
            raise TimeoutError(script)
        time.sleep(0.02)


def measure(args, path, later_runs, native_runs):
    expected = subprocess.run([args.fdswave, path], capture_output=True, check=False).stdout.decode()
    subprocess.run(["cat", path], stdout=subprocess.DEVNULL, check=True)  # the page cache warm
    command = native_ms(args.fdswave, path, native_runs)
    chart_command = native_ms(args.chart, path, max(1, native_runs // 4)) if args.chart else None

    options = webdriver.ChromeOptions()
    options.binary_location = args.chromium
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                 "--window-size=1100,900"):
        options.add_argument(flag)
    service = Service(args.chromedriver)
    driver = webdriver.Chrome(service=service, options=options)
    try:
        driver.get("file://" + os.path.abspath(os.path.join(args.page, "index.html")))
        driver.execute_script(INSTRUMENT)
        files = driver.find_element(By.ID, "files")
        clicks_sent = []
        # A refused file has no chart: its run ends with its report.
        ends = "charted" if expected.startswith("@FM") else "shown"
        for run in range(1 + later_runs):
            files.send_keys(path)
            if run == 0 and os.path.getsize(path) > 512 * MIB:
                # Click the heading while the file converts and is drawn.
                box = driver.execute_script(
                    "const r = document.querySelector('h1').getBoundingClientRect();"
                    "return [r.left + r.width / 2, r.top + r.height / 2];")
                while not driver.execute_script("return bench.%s.length > %d" % (ends, run)):
                    start = time.perf_counter()
                    for kind in ("mousePressed", "mouseReleased"):
                        driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
                            "type": kind, "x": box[0], "y": box[1], "button": "left", "clickCount": 1})
                    clicks_sent.append((time.perf_counter() - start) * 1000)
                    time.sleep(0.1)
            wait_for(driver, "return bench.%s.length > %d" % (ends, run))
            shown = driver.execute_script(
                "const e = document.querySelector('#waves > li:last-child pre'); return e && e.textContent")
            # Each card shows its definition under its own number in the list.
            if shown is None or re.sub(r"^@FM[0-9]+ ", "@FM00 ", shown) != expected:
                raise AssertionError("the page's output differs from the command's on " + path)
        result = driver.execute_script("return bench")
        peak = max(peak_kib(pid) for pid in renderers(service.process.pid))
        reads = []
        for _ in range(min(5, 1 + later_runs)):
            reads.append(driver.execute_async_script(
                """const start = performance.now();
                bench.file.arrayBuffer().then((buffer) => arguments[0](performance.now() - start),
                                              (error) => arguments[0](-1));"""))
        if min(reads) < 0:
            raise AssertionError("the browser did not read " + path)
    finally:
        driver.quit()
    shown, charted = result["shown"], result["charted"]
    later = statistics.median(shown[1:]) if later_runs else float("nan")
    return {
        "file": os.path.basename(path), "size": os.path.getsize(path), "command": command,
        "chart_command": chart_command,
        "first": shown[0], "later": later, "first_chart": charted[0] if charted else float("nan"), "read": statistics.median(reads),
        "progress": result["progressed"][0] if result["progressed"] else None,
        "later_chart": statistics.median(charted[1:]) if later_runs and charted else float("nan"),
        "peak": peak / 1024, "samples": sample_bytes(path) / MIB,
        "click_page": max(result["clicks"]) if result["clicks"] else None,
        "click_sent": max(clicks_sent) if clicks_sent else None, "clicks": len(result["clicks"]),
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--fdswave", required=True)
    parser.add_argument("--chart", help="the native fdswave-chart, timed beside the page's chart")
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    parser.add_argument("files", nargs="+", help="FILE:LATER_RUNS:NATIVE_RUNS")
    args = parser.parse_args()

    print("| file | size | command ms | browser's read ms | page ms, first | page ms, later (median) | "
          "later / command | later / read | later - read ms | first progress ms | "
          "chart shown ms, first / later | chart command ms | page peak MiB | goal MiB | "
          "longest click delay ms (in page / sent to handled) |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    status = 0
    for entry in args.files:
        path, later_runs, native_runs = entry.rsplit(":", 2)
        path = os.path.abspath(path)
        row = measure(args, path, int(later_runs), int(native_runs))
        goal = row["samples"] + 300
        # A file that the page reports on from its header is not read whole:
        # its goal is the command's.
        later = row["later"] if later_runs != "0" else row["first"]
        to_command = later / row["command"]
        to_read = later / row["read"]
        beyond = later - row["read"]
        if (to_read > 1.5 and beyond > 33.4) or row["peak"] > goal:
            status = 1
        click = ("%.0f / %.0f (%d clicks)" % (row["click_page"], row["click_sent"], row["clicks"])
                 if row["click_page"] is not None else "")
        chart_command = "%.0f" % row["chart_command"] if row["chart_command"] is not None else ""
        progress = "%.0f" % row["progress"] if row["progress"] is not None else "-"
        size = ("%.1f MiB" % (row["size"] / MIB) if row["size"] >= MIB / 10 else "%d bytes" % row["size"])
        print("| %s | %s | %.1f | %.1f | %.1f | %.1f | %.2f | %.2f | %.1f | %s | %.0f / %.0f | %s | %.0f | %.0f "
              "| %s |" % (
                  row["file"], size, row["command"], row["read"], row["first"], row["later"], to_command,
                  to_read, beyond, progress, row["first_chart"], row["later_chart"], chart_command,
                  row["peak"], goal, click), flush=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
