#!/usr/bin/python3
"""Headless Chromium watches the web view while calls arrive on the receiver's pseudo-terminal.

Usage: browser_webview.py PROGRAM MKDB [--screenshot PNG]
PROGRAM is corvalo, run as a station without a window (--headless); MKDB corvalo-mkdb, which
makes its empty database. With --screenshot the page is saved with an assist call, a normal call and a
finished call on it.
"""
import argparse
import os
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time

# The browser the tests share; its import leaves no cache in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "support"))
import headless_chromium  # noqa: E402

headless_chromium.skip_unless_available()

from selenium.webdriver.common.by import By  # noqa: E402
from selenium.common.exceptions import StaleElementReferenceException  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

WAIT = 30  # seconds: a deadline for a stuck run, not a measure of speed
KEY = "Jq3vX0b8Wm2LkR7tYc5NpA"


NAMES = {"0012": "Room 12 Bed A", "0003": "Day Room", "0021": "Bathroom 2"}


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def start_station(program, mkdb, folder, slave):
    """The station as a service runs it: its database, its settings file, no window."""
    database = os.path.join(folder, "Corvalo.mdb")
    subprocess.run([mkdb, database], check=True)
    with sqlite3.connect(database) as db:
        db.executemany("INSERT INTO CallPoints ([Value], DisplayValue) VALUES (?, ?)",
                       NAMES.items())
    port = free_port()
    os.makedirs(os.path.join(folder, "config", "Corvalo"))
    with open(os.path.join(folder, "config", "Corvalo", "Corvalo.conf"), "w") as settings:
        settings.write(f"""[Serial]
COM1={slave}
ReceiverParity=none
[Settings]
AutoRemoveCall=10
NormalReminderAfter=2
NormalEscalateAfter=6
AssistReminderAfter=2
AssistEscalateAfter=600
[Web]
Enabled=true
Address=127.0.0.1
Port={port}
AccessKey={KEY}
""")
    environment = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "config"),
                       XDG_RUNTIME_DIR=folder)
    station = subprocess.Popen([program, "--headless", "--database", folder], env=environment)
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline and station.poll() is None:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return station, port
        except OSError:
            time.sleep(0.1)
    station.kill()
    sys.exit("the station did not start its web view")


def style_of(page, selector, properties):
    """The computed style of the element `selector` finds, read in one go."""
    element = page.find_element(By.CSS_SELECTOR, selector)
    return {name: element.value_of_css_property(name) for name in properties}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("mkdb")
    parser.add_argument("--screenshot")
    args = parser.parse_args()

    master, slave_fd = os.openpty()
    with tempfile.TemporaryDirectory() as folder:
        station, port = start_station(args.program, args.mkdb, folder, os.ttyname(slave_fd))
        page = headless_chromium.browser()
        try:
            # An update may draw a list anew between finding a call and reading it: read again.
            wait = WebDriverWait(page, WAIT, ignored_exceptions=[StaleElementReferenceException])
            page.get(f"http://127.0.0.1:{port}/")
            assert "Access key required" in page.find_element(By.TAG_NAME, "body").text
            # The link a display opens carries the key; the page hands it on to its stream.
            page.get(f"http://127.0.0.1:{port}/?key={KEY}")
            # The first state arrives as soon as the page listens.
            wait.until(lambda p: p.find_element(By.ID, "quiet").is_displayed())
            assert page.find_element(By.ID, "link").is_displayed() is False

            os.write(master, b"NA0012\r")
            # Looked up afresh each time: a later update may draw the list anew.
            assist_call = "#assist .call[data-number='0012']"
            wait.until(lambda p: p.find_element(By.CSS_SELECTOR, assist_call + " .name").text
                       == "Room 12 Bed A")
            assert "finished" not in page.find_element(
                By.CSS_SELECTOR, assist_call).get_attribute("class")
            assert page.find_element(By.ID, "assist-band").is_displayed()
            wait.until(lambda p: p.find_element(By.CSS_SELECTOR, assist_call + " .length").text
                       not in ("", "00:00"))  # runs on in the page

            os.write(master, b"NN0003\r")
            wait.until(lambda p: p.find_element(
                By.CSS_SELECTOR, "#normal .call[data-number='0003'] .name").text == "Day Room")
            # It waits: amber after 2 s, white on red after 6 s.
            wait.until(lambda p: p.find_elements(
                By.CSS_SELECTOR, "#normal .call.reminder[data-number='0003']"))
            escalated = wait.until(lambda p: style_of(
                p, "#normal .call.escalated[data-number='0003']", ("background-color", "color")))
            assert escalated == {"background-color": "rgba(192, 0, 0, 1)",
                                 "color": "rgba(255, 255, 255, 1)"}, escalated
            # The assist call waits as long: black on amber, still bold.
            colours = wait.until(lambda p: style_of(
                p, "#assist .call.reminder[data-number='0012']",
                ("background-color", "color", "font-weight")))
            assert colours == {"background-color": "rgba(255, 191, 0, 1)",
                               "color": "rgba(0, 0, 0, 1)", "font-weight": "700"}, colours

            os.write(master, b"NC0012\r")
            finished = wait.until(lambda p: style_of(
                p, "#assist .call.finished[data-number='0012']", ("background-color",)))
            assert finished == {"background-color": "rgba(0, 160, 0, 1)"}, finished
            wait.until(lambda p: not p.find_element(By.ID, "assist-band").is_displayed())
            counts = page.find_element(By.ID, "counts").text
            assert "Assist Calls: 1" in counts, counts

            if args.screenshot:
                os.write(master, b"NA0021\r")
                wait.until(lambda p: p.find_elements(By.CSS_SELECTOR, ".call[data-number='0021']"))
                page.save_screenshot(args.screenshot)

            station.terminate()
            station.wait(WAIT)
            lost = wait.until(lambda p: p.find_element(By.ID, "link"))
            wait.until(lambda p: lost.is_displayed())
            assert lost.text.lower() == "connection lost", lost.text
        finally:
            page.quit()
            if station.poll() is None:
                station.kill()
                station.wait()
    os.close(master)
    os.close(slave_fd)
    print("browser test: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
