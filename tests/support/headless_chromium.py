"""Headless Chromium as the browser tests drive it through Selenium.

A browser test calls skip_unless_available() before it imports Selenium: without the browser
it is skipped (exit code SKIPPED) for a developer who runs it by hand, and fails under CI
(CI=true) and ./build.sh test (CORVALO_REQUIRE_TEST_SERVICES=1), where every test must run.
"""
import importlib.util
import os
import sys

CHROMIUM = "/usr/lib/chromium/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
SKIPPED = 77  # the browser tests' SKIP_RETURN_CODE


def required():
    """Whether a missing service fails a test instead of skipping it."""
    return (os.environ.get("CI") == "true" or
            os.environ.get("CORVALO_REQUIRE_TEST_SERVICES") == "1")


def missing():
    """The packages of the browser that are not installed."""
    gone = []
    if not os.path.exists(CHROMIUM):
        gone.append("chromium")
    if not os.path.exists(CHROMEDRIVER):
        gone.append("chromium-driver")
    if importlib.util.find_spec("selenium") is None:
        gone.append("python3-selenium")
    return gone


def skip_unless_available():
    gone = missing()
    if not gone:
        return
    needed = ", ".join(gone) + " needed"
    if required():
        sys.exit(f"browser test failed: {needed} (every test must run here)")
    print(f"browser test skipped: {needed}")
    sys.exit(SKIPPED)


def browser():
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service

    options = Options()
    options.binary_location = CHROMIUM
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                     "--disable-gpu", "--window-size=1280,800"):
        options.add_argument(argument)
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
