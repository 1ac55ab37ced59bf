#!/usr/bin/env python3
"""The lab's page in a real browser: headless Chromium driven by its WebDriver, against a
server of the lab's started on a free loopback port. Exits 77 (skipped) when no browser or
driver is installed. Screenshots go to the folder named by the second argument."""

import json
import os
import re
import subprocess
import sys
import time

from browser import check, check_console, chromium, finish, serve
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

LAB = sys.argv[1]
SHOTS = sys.argv[2]
WORST = "1767225702"

server, base = serve(LAB)
try:
    driver = chromium()
    wait = WebDriverWait(driver, 30)

    def lab(*args):
        return subprocess.run([LAB, *args], capture_output=True, text=True, check=True).stdout

    def cell(board, name):
        return driver.find_element(By.CSS_SELECTOR, f"#{board} [data-cell='{name}']")

    def text(element_id):
        return driver.find_element(By.ID, element_id).text

    def settle():
        wait.until(lambda d: d.find_element(By.ID, "progress").get_attribute("hidden") is not None)
        time.sleep(0.2)

    def no_overflow(what):
        wide = driver.execute_script(
            "return [...document.querySelectorAll('body *')].filter(e => e.offsetParent !== null"
            " && e.getBoundingClientRect().right > window.innerWidth + 1).map(e => e.id || e.tagName);")
        check(not wide, f"{what}: elements overflow the window: {wide[:5]}")

    # Play a whole game by clicking, to a win: the worst run loses to a1, b1, c1.
    driver.get(base + "play?second=" + WORST)
    driver.find_element(By.ID, "first").send_keys("you")
    driver.find_element(By.ID, "start").click()
    settle()
    try:
        wait.until(lambda d: "Game 1" in text("turn"))
    except Exception:
        driver.save_screenshot(os.path.join(SHOTS, "failed.png"))
        print(driver.get_log("browser"))
        raise
    names = [e.accessible_name for e in driver.find_elements(By.CSS_SELECTOR, "#board .cell")]
    check(names == ["a1", "b1", "c1", "a2", "b2", "c2", "a3", "b3", "c3"], f"the cells' names: {names}")
    cell("board", "a1").click()
    wait.until(lambda d: text("board").count("A") == 1)
    cell("board", "b1").click()
    wait.until(lambda d: text("board").count("A") == 2)
    driver.find_element(By.ID, "hint").click()
    wait.until(lambda d: "c1" in text("messages"))
    cell("board", "c1").click()
    wait.until(lambda d: "won 1" in text("tally"))
    check(text("tally") == "You won 1, drew 0 and lost 0 of 1 game.", "the tally: " + text("tally"))
    line_cells = [e.get_attribute("data-cell") for e in
                  driver.find_elements(By.CSS_SELECTOR, "#last-game .in-line")]
    check(line_cells == ["a1", "b1", "c1"], f"the winning line: {line_cells}")
    check("You won." in text("last-end"), "the last game's end")
    driver.save_screenshot(os.path.join(SHOTS, "play.png"))
    # Undo in the next game: the learner opens the second game of alternate, you open here.
    cell("board", "b2").click()
    wait.until(lambda d: text("board").count("A") == 1)
    driver.find_element(By.ID, "undo").click()
    wait.until(lambda d: text("board").strip().replace("\n", "") == "")

    # With learning, the answers after three games equal play --learn fed the same moves.
    driver.get(base + "play?second=" + WORST)
    driver.find_element(By.ID, "first").send_keys("you")
    driver.find_element(By.ID, "learn").click()
    driver.find_element(By.ID, "start").click()
    settle()
    moves = ["a1", "b1", "c1", "a1", "b1", "c1", "a1", "b1", "c1", "b2"]
    for move in moves:
        before = text("messages")
        cell("board", move).click()
        wait.until(lambda d: text("messages") != before or "lost" in text("tally"))
        time.sleep(0.3)
    check("Learned from the game: on " in text("learned"), "what a game taught it: " + text("learned"))
    terminal = subprocess.run([LAB, "play", WORST, "--learn", "--first", "you", "--plain"],
                                     input="\n".join(moves) + "\nq\n", capture_output=True,
                                     text=True).stdout
    answer = re.findall(r"The learner takes (\w\d) \(score ([-+.\d]+)", terminal)
    page_answers = re.findall(r"The learner takes (\w\d) \(score ([-+.\d]+)", text("messages"))
    check(len(answer) >= 7 and answer == page_answers, f"answers with learning: {answer} {page_answers}")

    # What it thinks: the cells, the taken cell and the runner-up equal explain's.
    driver.get(base + "explain?second=" + WORST + "&board=.../.C./...")
    settle()
    wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, "#explain-board .taken"))
    terminal = lab("explain", WORST, "--board", ".../.C./...", "--color", "never")
    for name in ["a1", "b1", "c1", "a2", "c2", "a3", "b3", "c3"]:
        score = cell("explain-board", name).find_element(By.CLASS_NAME, "score").text
        check(score in terminal, f"the score of {name}, {score}, is explain's")
    taken = driver.find_element(By.CSS_SELECTOR, "#explain-board .taken").get_attribute("data-cell")
    runner = driver.find_element(By.CSS_SELECTOR, "#explain-board .runner-up").get_attribute("data-cell")
    check(f"It takes {taken}, 0.015 above {runner}" in terminal, f"taken {taken}, runner-up {runner}")
    cell("explain-board", "a1").click()
    settle()
    wait.until(lambda d: "a1: its best" in text("evidence"))
    driver.find_element(By.CSS_SELECTOR, "#evidence .link").click()
    settle()
    wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, "#subject .board"))
    driver.save_screenshot(os.path.join(SHOTS, "explain.png"))

    # Judged: the figures equal evaluate --csv -.
    driver.get(base + "evaluate?second=" + WORST)
    settle()
    wait.until(lambda d: "Against" in text("evaluation-text"))
    check(text("evaluation-text").strip() in lab("evaluate", WORST), "the evaluation's text is evaluate's")
    csv = lab("evaluate", WORST, "--csv", "-").splitlines()
    figures = dict(zip(csv[0].split(","), csv[1].split(",")))
    check(f"on {figures['missed_wins']} and throws a draw away on {figures['thrown_draws']}"
          in text("evaluation-text"), "missed wins and thrown draws")
    driver.find_element(By.CSS_SELECTOR, "#beatings button").click()
    for _ in range(3):
        driver.find_element(By.ID, "beating-step").click()
    check(text("beating-board").count("A") + text("beating-board").count("C") == 3, "the beating game, three moves on")
    driver.save_screenshot(os.path.join(SHOTS, "evaluate.png"))

    # How it got there.
    driver.get(base + "timeline?second=" + WORST)
    settle()
    wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, "#timeline-chart svg"))
    check("At block 10" in text("timeline-row"), "the timeline's last block")
    driver.save_screenshot(os.path.join(SHOTS, "timeline.png"))

    # Watch a run: its score reports are replay's.
    driver.get(base + "watch?second=" + WORST)
    settle()
    driver.execute_script("document.getElementById('watch-speed').value = 100;")
    wait.until(lambda d: text("watch-reports").count("Score in") == 10)
    replay = subprocess.run([LAB, "replay", WORST], input="\n", capture_output=True, text=True).stdout
    replay = re.sub(r"\x1b\[[0-9;]*[A-Za-z]", " ", replay)
    percents = re.findall(r"Score in (\d+) games: *(\d+) %", replay)
    shown = re.findall(r"Score in (\d+) games: (\d+) %", text("watch-reports"))
    check(shown == percents, f"the score reports: {shown} against {percents}")
    driver.save_screenshot(os.path.join(SHOTS, "watch.png"))

    # Narrow and wide: nothing overflows.
    for width in [375, 1280]:
        driver.set_window_size(width, 900)
        for view in ["play", "explain", "evaluate", "timeline", "watch"]:
            driver.get(base + view + "?second=" + WORST)
            settle()
            time.sleep(0.3)
            no_overflow(f"{view} at {width} px")
        if width == 375:
            driver.get(base + "play?second=" + WORST)
            driver.save_screenshot(os.path.join(SHOTS, "play-375.png"))

    # A wrong value is named at its field in the command line's words.
    driver.get(base + "evaluate?second=1767225702&opponent=mixed:200")
    wait.until(lambda d: text("learner-error"))
    check("'--opponent' must be perfect, random or mixed:P" in text("learner-error"), "the field's message")

    check_console(driver, "400")
    driver.quit()
finally:
    server.terminate()
    server.wait(10)

finish()
