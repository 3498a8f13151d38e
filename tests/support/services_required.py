#!/usr/bin/python3
"""A test whose service is missing is skipped by hand, and fails under CI and ./build.sh test.

Usage: services_required.py TST_TESTSERVICES
TST_TESTSERVICES is the Qt test that needs a service installed nowhere; the browser's helper is
run with Chromium looked for nowhere as well.
"""
import os
import subprocess
import sys

SUPPORT = os.path.dirname(os.path.abspath(__file__))
BROWSER_NOWHERE = ("import headless_chromium as h; h.CHROMIUM = '/nonexistent/chromium'; "
                   "h.skip_unless_available(); print('ran without a browser')")


def run(command, settings):
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("CI", "CORVALO_REQUIRE_TEST_SERVICES")}
    environment.update(settings, PYTHONPATH=SUPPORT, PYTHONDONTWRITEBYTECODE="1")
    done = subprocess.run(command, env=environment, capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout + done.stderr


def main():
    qt_test = [sys.argv[1]]
    browser_test = [sys.executable, "-c", BROWSER_NOWHERE]
    ways = [("by hand", {}, False), ("CI", {"CI": "true"}, True),
            ("./build.sh test", {"CORVALO_REQUIRE_TEST_SERVICES": "1"}, True)]
    failures = []
    checks = 0
    for name, settings, required in ways:
        code, output = run(qt_test, settings)
        checks += 1
        said = "FAIL!  : tst_TestServices::needsAMissingService()" if required else \
            "SKIP   : tst_TestServices::needsAMissingService()"
        if (code != 0) != required or said not in output:
            failures.append(f"Qt test {name}: exit code {code}\n{output}")
        code, output = run(browser_test, settings)
        checks += 1
        if code != (1 if required else 77) or "chromium" not in output:
            failures.append(f"browser test {name}: exit code {code}\n{output}")
    for failure in failures:
        print(failure)
    print(f"services check: {checks - len(failures)} passed, {len(failures)} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
