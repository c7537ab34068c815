"""What the page's tests in headless Chromium share, beside testlib's counts:
Chromium started with its downloads kept in a folder, the waits, a card found
by its file's name, the announcements, a definition's entries, and the checks
that each state of the page takes at a width and a colour scheme (nothing
scrolls sideways, the contrasts, axe-core).

Run by Debian's /usr/bin/python3, whose selenium it uses.
"""
import json
import os
import re
import subprocess
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

AXE_VERSION = "4.14.1"


def start_chromium(args, downloads, count_requests=False):
    """Headless Chromium (args.chromium, driven by args.chromedriver) that
    downloads into `downloads` without asking. With `count_requests`,
    Chromium's own traffic is off and the performance log is kept, so that
    the requests counted are the page's."""
    options = webdriver.ChromeOptions()
    options.binary_location = args.chromium
    flags = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
             "--disable-background-networking", "--disable-component-update", "--no-first-run",
             "--window-size=1100,900"]
    if count_requests:
        flags += ["--disable-default-apps", "--disable-sync", "--disable-domain-reliability",
                  "--disable-client-side-phishing-detection", "--disable-breakpad", "--metrics-recording-only",
                  "--no-pings",
                  "--disable-features=OptimizationHints,Translate,MediaRouter,"
                  "AutofillServerCommunication,CertificateTransparencyComponentUpdater"]
    for flag in flags:
        options.add_argument(flag)
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False,
                                              # every download, without asking
                                              "profile.default_content_setting_values."
                                              "automatic_downloads": 1})
    logs = {"performance": "ALL", "browser": "ALL"} if count_requests else {"browser": "ALL"}
    options.set_capability("goog:loggingPrefs", logs)
    driver = webdriver.Chrome(service=Service(args.chromedriver), options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    return driver


def page_url(folder):
    """The page of a build's page folder, opened from the disk."""
    return "file://" + os.path.abspath(os.path.join(folder, "index.html"))


def wait_for(condition, seconds=120):
    """CONDITION's value once it is true, or its last value after `seconds`."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    return condition()


def wait_settled(driver, seconds=120):
    """Waits until no file waits or converts and no chart is being drawn."""
    deadline = time.time() + seconds
    while driver.execute_script(
            "return document.querySelectorAll('#waves .pending, #waves .chart .hint').length") \
            and time.time() < deadline:
        time.sleep(0.1)


def card(driver, name):
    """The card of the file NAME, or None."""
    for item in driver.find_elements(By.CSS_SELECTOR, "#waves > li"):
        if item.find_element(By.TAG_NAME, "h3").text == name:
            return item
    return None


def card_text(item, selector):
    """The text of the first element of a card that SELECTOR finds, or None."""
    found = item.find_elements(By.CSS_SELECTOR, selector)
    return found[0].get_attribute("textContent") if found else None


def announced(driver):
    """The lines that the page's live region holds now (its last 20)."""
    return driver.execute_script(
        "return [...document.querySelectorAll('#log p')].map((p) => p.textContent)")


def keep_announcements(driver):
    """From now on, every line announced is kept for all_announced()."""
    driver.execute_script("""window.allSaid = [];
        new MutationObserver((changes) => changes.forEach((change) => change.addedNodes.forEach(
            (node) => window.allSaid.push(node.textContent)))).observe(
            document.getElementById("log"), { childList: true });""")


def all_announced(driver):
    """Every line announced since keep_announcements() (the page keeps the
    last 20 only)."""
    return driver.execute_script("return window.allSaid")


def unnumbered(definition):
    """A definition as the converter prints it, numbered @FM00."""
    return re.sub(r"^@FM\d\d", "@FM00", definition or "")


def entries_of(definition):
    """A definition's 64 entries, as numbers."""
    inside = definition[definition.index("{") + 1:definition.index("}")]
    return [int(word) for word in inside.split()]


def contrast(first, second):
    """The contrast ratio of two "rgb(r, g, b)" colours."""
    def luminance(colour):
        channels = [int(part) / 255 for part in colour[colour.index("(") + 1:-1].split(",")[:3]]
        linear = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    high, low = sorted((luminance(first), luminance(second)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def axe_source(folder):
    """axe-core's script, installed from npm at the pinned version if needed."""
    package = os.path.join(folder, "node_modules", "axe-core")
    try:
        with open(os.path.join(package, "package.json"), encoding="utf-8") as manifest:
            installed = json.load(manifest)["version"]
    except OSError:
        installed = None
    if installed != AXE_VERSION:
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["npm", "install", "--no-save", "--no-audit", "--no-fund", "--prefix", folder,
                        "axe-core@" + AXE_VERSION], check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(package, "axe.min.js"), encoding="utf-8") as script:
        return script.read()


def run_axe(driver, source, what, checks):
    """axe-core's rules on the page as it stands, one check."""
    if not driver.execute_script("return typeof axe === 'object'"):
        driver.execute_script(source)
    result = driver.execute_async_script(
        """axe.run(document).then((result) => arguments[0]({ passes: result.passes.length,
            violations: result.violations.map((v) => v.id + " (" + v.impact + "): " + v.help + " at " +
                v.nodes.map((n) => n.target.join(" ")).join(", ")) }),
            (error) => arguments[0]({ passes: 0, violations: ["axe failed: " + error] }));""")
    checks.check(result["violations"] == [] and result["passes"] > 0,
                 "axe-core finds no violation %s (%d rules passed)" % (what, result["passes"]),
                 "\n".join(result["violations"]))


def layout_checks(driver, width, scheme, axe, checks):
    """At a width and a colour scheme: nothing scrolls sideways, every card
    and its buttons are on screen, the drop target's edge stands out, axe."""
    check = checks.check
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": 800, "deviceScaleFactor": 1,
                            "mobile": width < 600})
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                           {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
    time.sleep(0.2)
    what = "at %d CSS pixels, %s" % (width, scheme)
    sizes = driver.execute_script("""const root = document.documentElement;
        const right = [...document.querySelectorAll('#waves > li, #waves button, #pick, #together button')]
            .map((e) => e.getBoundingClientRect().right);
        return { scroll: root.scrollWidth, client: root.clientWidth, right: Math.max(...right) };""")
    check(sizes["scroll"] <= sizes["client"] and sizes["right"] <= sizes["client"],
          "nothing scrolls sideways and every button is on screen " + what, str(sizes))
    colours = driver.execute_script("""const style = getComputedStyle(document.getElementById('drop'));
        return [style.borderTopColor, style.backgroundColor,
                getComputedStyle(document.documentElement).backgroundColor];""")
    ratio = min(contrast(colours[0], colours[1]), contrast(colours[0], colours[2]))
    check(ratio >= 3, "the drop target's edge has a contrast of %.2f:1 %s" % (ratio, what), str(colours))
    # The charts: text drawn at least 9 pixels high, in the page's colours
    # (white paper and black ink in the light scheme only).
    charts = driver.execute_script("""return [...document.querySelectorAll('.chart svg')].map((svg) => {
        const texts = [...svg.querySelectorAll('text')];
        const style = (node) => getComputedStyle(node);
        return { height: Math.min(...texts.map((t) => t.getBoundingClientRect().height)),
                 paper: style(svg.querySelector('rect')).fill,
                 ink: [...new Set(texts.map((t) => style(t).fill))] }; });""")
    check(len(charts) >= 3 and min(chart["height"] for chart in charts) >= 9,
          "the charts' text is drawn 9 pixels high or more " + what, str([c["height"] for c in charts]))
    page_paper = driver.execute_script("return getComputedStyle(document.querySelector('.wave')).backgroundColor")
    check(all(chart["paper"] == page_paper for chart in charts)
          and all(contrast(ink, chart["paper"]) >= 4.5 for chart in charts for ink in chart["ink"]),
          "the charts are drawn on the card's colour, their text with a contrast of 4.5:1 or more " + what,
          str(charts[:1]) + " card " + page_paper)
    run_axe(driver, axe, what, checks)
