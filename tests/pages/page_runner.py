#!/usr/bin/python3
"""Runs the page tests in a real WebKitGTK 4.1 web view.

Usage: page_runner.py --bubble PATH --hud PATH [--suite NAME]... [--filter TEXT]
                      [--artifacts DIR]

Needs a display (run under `xvfb-run -a`), python3-gi and gir1.2-webkit2-4.1.
Pictures go to DIR/pages, DIR defaulting to $IXEL_ARTIFACTS_DIR or
build/artifacts. Exit status 0 when every test passes."""

import argparse
import os
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import checks  # noqa: E402
from harness import Harness  # noqa: E402

SUITES = ("hud", "bubble", "pictures", "still")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bubble", required=True, help="path of bubble.html")
    parser.add_argument("--hud", required=True, help="path of hud.html")
    parser.add_argument("--suite", action="append", choices=SUITES,
                        help="run only this suite (repeatable)")
    parser.add_argument("--filter", default="", help="run only tests whose name holds this text")
    parser.add_argument("--artifacts", default=os.environ.get("IXEL_ARTIFACTS_DIR") or "build/artifacts",
                        help="folder for pictures (written under pages/)")
    args = parser.parse_args()

    for path in (args.bubble, args.hud):
        if not os.path.isfile(path):
            print("missing page file: %s" % path, file=sys.stderr)
            return 2

    import test_bubble  # noqa: F401  (registers its tests)
    import test_calm  # noqa: F401
    import test_hud  # noqa: F401
    import test_pictures  # noqa: F401
    import test_still  # noqa: F401

    pages = checks.Pages(bubble=os.path.abspath(args.bubble), hud=os.path.abspath(args.hud),
                         pictures=os.path.join(os.path.abspath(args.artifacts), "pages"))
    suites = args.suite or list(SUITES)
    selected = [t for t in checks.REGISTRY if t.suite in suites and args.filter in t.name]
    if not selected:
        print("no tests selected", file=sys.stderr)
        return 2

    harness = Harness()
    failed = []
    started = time.monotonic()
    for test in selected:
        check = checks.Check(test.name)
        t0 = time.monotonic()
        try:
            test.fn(harness, pages, check)
            check.page_clean(harness)
        except Exception:  # a crash in one test is reported and the run goes on
            check.fail("raised:\n" + traceback.format_exc())
        took = time.monotonic() - t0
        if check.failures:
            failed.append(test.name)
            print("FAIL %s (%.2fs)" % (test.name, took))
            for line in check.failures:
                print("     " + line.replace("\n", "\n     "))
        else:
            print("ok   %s (%.2fs)" % (test.name, took))
        sys.stdout.flush()

    print("\n%d tests, %d failed, %.1fs" % (len(selected), len(failed), time.monotonic() - started))
    for name in failed:
        print("  failed: " + name)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
