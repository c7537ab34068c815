#!/usr/bin/python3
"""Times Make one cycle in the built page in headless Chromium, and how free
the page's thread stays meanwhile.

For each sound file: a fresh Chromium opens the page from disk, the file is
chosen, and once its card is settled, Make one cycle is pressed. Measured
from the press: the time to the first progress shown, and to the cycle's
definition shown on its card; during it, the longest task of the page's
thread by the Long Tasks API (which reports tasks of 50 ms and more; "-"
when there was none), the longest gap between ticks of a 5 ms timer, and
the longest answer of the page to a script that WebDriver sends it every
100 ms (the wait of anything a user does, on top of WebDriver's own round
trip of a few milliseconds).

  web_one_cycle.py --page DIR FILE...

Prints one table row per file. Goal: no task of the page's thread over
50 ms while it decodes, mixes and reads a sound of any length.
"""
import argparse
import os
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

WATCH = """window.longest = 0; window.gap = 0; window.firstProgress = null;
    new PerformanceObserver((list) => list.getEntries().forEach((e) =>
        window.longest = Math.max(window.longest, e.duration))).observe({ type: "longtask" });
    let last = performance.now();
    setInterval(() => { const now = performance.now(); window.gap = Math.max(window.gap, now - last);
                        last = now; }, 5);
    new MutationObserver(() => { if (window.firstProgress === null && document.querySelector('.one-cycle progress'))
        window.firstProgress = performance.now(); })
        .observe(document.getElementById('waves'), { subtree: true, childList: true });"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    print("| file | size | to first progress | to the cycle's definition | longest task | longest timer gap "
          "| longest answer |")
    print("|---|---|---|---|---|---|---|")
    for path in args.files:
        options = webdriver.ChromeOptions()
        options.binary_location = args.chromium
        for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1100,900"):
            options.add_argument(flag)
        driver = webdriver.Chrome(service=Service(args.chromedriver), options=options)
        try:
            driver.get("file://" + os.path.abspath(os.path.join(args.page, "index.html")))
            driver.find_element(By.ID, "files").send_keys(os.path.abspath(path))
            deadline = time.time() + 120
            while not driver.find_elements(By.CSS_SELECTOR, "button.make-cycle") and time.time() < deadline:
                time.sleep(0.05)
            driver.execute_script(WATCH)
            start = driver.execute_script(
                "document.querySelector('button.make-cycle').click(); return performance.now();")
            done = None
            answer = 0
            deadline = time.time() + 600
            while done is None and time.time() < deadline:
                asked = time.perf_counter()
                done = driver.execute_script(
                    "const d = document.querySelectorAll('#waves > li')[1];"
                    "return d && d.querySelector('pre.definition') ? performance.now() : null;")
                answer = max(answer, time.perf_counter() - asked)
                time.sleep(0.1)
            first, longest, gap = driver.execute_script("return [window.firstProgress, window.longest, window.gap]")
            print("| %s | %.1f MiB | %s | %s | %s | %.0f ms | %.0f ms |" % (
                os.path.basename(path), os.path.getsize(path) / (1 << 20),
                "%.0f ms" % (first - start) if first else "-",
                "%.2f s" % ((done - start) / 1000) if done else "no cycle",
                "%.0f ms" % longest if longest else "-", gap, answer * 1000), flush=True)
        finally:
            driver.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main())
