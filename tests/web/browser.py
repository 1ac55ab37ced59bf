"""What the browser tests share: the skip where no browser is installed, a server of the
lab's on a free loopback port, headless Chromium driven by its WebDriver, and the checks
that are counted at the end."""

import os
import re
import subprocess
import sys

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service as ChromeService
except ImportError:
    print("python3-selenium is not installed: the page is not tested in a browser")
    sys.exit(77)
if not os.path.exists("/usr/bin/chromium") or not os.path.exists("/usr/bin/chromedriver"):
    print("chromium and chromium-driver are not installed: the page is not tested in a browser")
    sys.exit(77)

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def check_console(driver, refused):
    """No error in the browser's console but the answers of requests refused on purpose,
    those whose message holds `refused`."""
    errors = [entry for entry in driver.get_log("browser")
              if entry["level"] == "SEVERE" and refused not in entry["message"]]
    check(not errors, f"the browser's console: {errors}")


def finish():
    if failures:
        print(f"{len(failures)} checks failed")
        sys.exit(1)
    print("every check passed")


def serve(lab, *args):
    """Starts `lab serve --port 0 ARGS...`; returns the process and the page's address."""
    server = subprocess.Popen([lab, "serve", "--port", "0", *args], stdout=subprocess.PIPE,
                              text=True)
    line = server.stdout.readline()
    return server, re.search(r"http://127\.0\.0\.1:\d+/", line).group(0)


def chromium():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"]:
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=ChromeService("/usr/bin/chromedriver"), options=options)
    driver.set_window_size(1280, 1000)
    return driver
