#!/usr/bin/python3
"""Headless Chromium for a C++ test, driven through Selenium the way browser_webview.py drives it.

One JSON command a line on standard input, one JSON answer a line on standard output:
  {"open": URL}                          -> {"ok": true}
  {"until": EXPRESSION, "timeout": S}    -> {"ok": true, "value": ...} once the JavaScript
                                            expression is truthy, else {"ok": false, ...}
The browser closes when standard input does.
"""
import json
import os
import sys

from selenium.common.exceptions import TimeoutException, WebDriverException
from selenium.webdriver.support.ui import WebDriverWait

# The browser the tests share; its import leaves no cache in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "support"))
from headless_chromium import browser  # noqa: E402


def answer(**fields):
    sys.stdout.write(json.dumps(fields) + "\n")
    sys.stdout.flush()


def main():
    page = browser()
    try:
        answer(ok=True)  # ready
        for line in sys.stdin:
            command = json.loads(line)
            try:
                if "open" in command:
                    page.get(command["open"])
                    answer(ok=True)
                else:
                    script = "return (" + command["until"] + ");"
                    value = WebDriverWait(page, command.get("timeout", 60)).until(
                        lambda p: p.execute_script(script))
                    answer(ok=True, value=value)
            except TimeoutException:
                answer(ok=False, error="timed out", page=page.find_element(
                    "tag name", "body").get_attribute("innerHTML"))
            except WebDriverException as error:
                answer(ok=False, error=str(error))
    finally:
        page.quit()


if __name__ == "__main__":
    main()
