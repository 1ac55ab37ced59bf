#!/usr/bin/env python3
"""The studies' pages in a real browser, against a server of the lab's that serves a folder
of studies made for the test: the list that follows the folder, a study started from the
page and checked against study --csv, one stopped part way, a comparison checked against
compare, and a malformed file's message. Exits 77 (skipped) when no browser or driver is
installed. Screenshots go to the folder named by the second argument."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from browser import check, check_console, chromium, finish, serve
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

LAB = sys.argv[1]
SHOTS = sys.argv[2]
FIRST = "1767225600"

folder = tempfile.mkdtemp(prefix="ttt-studies-")
elsewhere = tempfile.mkdtemp(prefix="ttt-reference-")


def lab(*args, cwd=folder):
    return subprocess.run([LAB, *args], capture_output=True, text=True, cwd=cwd)


def read(path):
    with open(path, "rb") as file:
        return file.read()


lab("study", "--runs", "40", "--first", FIRST, "--quality", "--csv", "perfect.csv")
lab("study", "--runs", "40", "--first", FIRST, "--quality", "--opponent", "random",
    "--csv", "random.csv")
os.makedirs(os.path.join(folder, "cluster"))
for k in range(3):
    lab("study", "--runs", "64", "--first", FIRST, "--shard", f"{k}/4",
        "--csv", f"cluster/part-{k}.csv")
with open(os.path.join(folder, "bad.csv"), "w") as file:
    file.write(open(os.path.join(folder, "perfect.csv")).read().splitlines()[0] + "\n1767225600,7\n")

server, base = serve(LAB, folder)
try:
    driver = chromium()
    wait = WebDriverWait(driver, 60)

    def text(element_id):
        return driver.find_element(By.ID, element_id).text

    def row(name):
        found = driver.find_elements(By.CSS_SELECTOR, f"#studies-table tr[data-file='{name}']")
        return found[0] if found else None

    # The list: every file with what summarize finds, a malformed one with its message.
    driver.get(base + "studies")
    wait.until(lambda d: row("perfect.csv") is not None)
    message = lab("summarize", "bad.csv").stderr
    problem = row("bad.csv").find_element(By.CSS_SELECTOR, "td.problem").text
    check(problem and problem in message, f"the malformed file's message: {problem!r} in {message!r}")
    perfect = row("perfect.csv").text
    check("40" in perfect and "1767225600 to 1767225639" in perfect and "yes" in perfect,
          f"the row of perfect.csv: {perfect!r}")
    check("opponent random" in row("random.csv").text, "random.csv's settings")
    check("3 of 4 parts present, 48 of 64 runs" in text("sharded"), f"the shards: {text('sharded')!r}")

    # A file that another process writes shows up without a reload.
    lab("study", "--runs", "5", "--first", FIRST, "--csv", "from-a-terminal.csv")
    wait.until(lambda d: row("from-a-terminal.csv") is not None)
    # And the last part of the sharded study makes it whole.
    lab("study", "--runs", "64", "--first", FIRST, "--shard", "3/4", "--csv", "cluster/part-3.csv")
    wait.until(lambda d: "4 of 4 parts present, 64 of 64 runs" in text("sharded"))

    def start_study(runs, file, replace=False):
        form = driver.find_element(By.ID, "study-form")
        for name, value in [("runs", runs), ("first", FIRST), ("file", file)]:
            field = form.find_element(By.NAME, name)
            field.clear()
            field.send_keys(value)
        if replace:
            form.find_element(By.NAME, "replace").click()
        form.find_element(By.CSS_SELECTOR, "button[type='submit']").click()

    # A study of 50 runs started from the page, watched to its end, equals study --csv.
    start_study("50", "page.csv")
    wait.until(lambda d: "50 of 50 runs, ended" in text("running-text"))
    wait.until(lambda d: row("page.csv") is not None)
    lab("study", "--runs", "50", "--first", FIRST, "--csv", "reference.csv", cwd=elsewhere)
    check(read(os.path.join(folder, "page.csv")) == read(os.path.join(elsewhere, "reference.csv")),
          "the page's CSV equals study --csv's")
    driver.save_screenshot(os.path.join(SHOTS, "studies.png"))

    # Its page: what summarize prints, the curve, the worst and best runs as links.
    row("page.csv").find_element(By.CSS_SELECTOR, "a").click()
    wait.until(lambda d: text("study-text"))
    check(text("study-text").strip() == lab("summarize", "page.csv").stdout.strip(),
          "the study's page says what summarize prints")
    links = [a.get_attribute("href") for a in driver.find_elements(By.CSS_SELECTOR, "#study-runs a")]
    check(any("/explain?second=" in link for link in links), f"the runs' links: {links}")
    driver.save_screenshot(os.path.join(SHOTS, "study.png"))

    # A study stopped part way on its own page: the file that existed is kept, and the runs
    # completed go beside it.
    before = read(os.path.join(folder, "perfect.csv"))
    driver.get(base + "studies")
    wait.until(lambda d: row("perfect.csv") is not None)
    start_study("20000", "perfect.csv", replace=True)
    wait.until(lambda d: not driver.find_element(By.ID, "running").get_attribute("hidden"))
    driver.get(base + "study?file=perfect.csv")
    wait.until(lambda d: driver.find_element(By.ID, "study-live").is_displayed())
    wait.until(lambda d: driver.find_element(By.ID, "study-curve").is_displayed())
    time.sleep(1.5)
    driver.save_screenshot(os.path.join(SHOTS, "study-live.png"))
    driver.find_element(By.CSS_SELECTOR, "#study-live .stop-study").click()
    wait.until(lambda d: "not lost" in text("study-text") and not d.find_element(By.ID, "study-live").is_displayed())
    check(read(os.path.join(folder, "perfect.csv")) == before, "the stopped study kept the file")
    partial = os.path.join(folder, "perfect.partial.csv")
    check(os.path.exists(partial) and read(partial).startswith(b"start_second,"),
          "the runs completed went beside it")
    stopped = lab("summarize", "perfect.partial.csv")
    check(stopped.returncode == 2 and "are missing" in stopped.stderr,
          f"the partial file reads as a part: {stopped.stderr!r}")

    # Two files compared: compare's table, and the differences in words.
    driver.get(base + "studies")
    wait.until(lambda d: row("perfect.partial.csv") is not None)

    def tick(name):
        # The list is drawn again when the folder changes, the ticks kept.
        for _ in range(10):
            try:
                row(name).find_element(By.CSS_SELECTOR, "input[type='checkbox']").click()
                return
            except StaleElementReferenceException:
                time.sleep(0.2)

    for name in ["perfect.csv", "random.csv"]:
        tick(name)
    driver.find_element(By.ID, "compare-chosen").click()
    wait.until(lambda d: text("compare-text"))
    check(text("compare-text").strip() == lab("compare", "perfect.csv", "random.csv").stdout.strip(),
          "the comparison says what compare prints")
    words = [item.text for item in driver.find_elements(By.CSS_SELECTOR, "#compare-differences li")]
    check(len(words) == 2 and all(w.startswith("Group 2 (random.csv, opponent random)") for w in words),
          f"the differences in words: {words}")
    driver.save_screenshot(os.path.join(SHOTS, "compare.png"))

    # A malformed file's own page says why, in summarize's words.
    driver.get(base + "study?file=bad.csv")
    wait.until(lambda d: d.find_element(By.ID, "study-problem").is_displayed())
    check(text("study-problem") in message, f"the malformed file's page: {text('study-problem')!r}")

    check_console(driver, " 422 ")
    driver.quit()
finally:
    server.terminate()
    server.wait(30)
    shutil.rmtree(folder)
    shutil.rmtree(elsewhere)

finish()
