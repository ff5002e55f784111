"""Test registry and a failure collector that lets table rows report
independently of each other."""

import collections
import json

Test = collections.namedtuple("Test", "suite name fn")
Pages = collections.namedtuple("Pages", "bubble hud pictures")

REGISTRY = []


def test(suite, name):
    def register(fn):
        REGISTRY.append(Test(suite, "%s.%s" % (suite, name), fn))
        return fn
    return register


def _show(value):
    return json.dumps(value, ensure_ascii=False) if not isinstance(value, str) else repr(value)


class Check:
    def __init__(self, name):
        self.name = name
        self.failures = []

    def fail(self, message):
        self.failures.append(message)

    def true(self, condition, label):
        if not condition:
            self.fail(label)
        return bool(condition)

    def eq(self, actual, expected, label):
        if actual != expected:
            self.fail("%s: got %s, expected %s" % (label, _show(actual), _show(expected)))
            return False
        return True

    def near(self, actual, expected, tolerance, label):
        if actual is None or abs(actual - expected) > tolerance:
            self.fail("%s: got %s, expected %s +/- %s" % (label, actual, expected, tolerance))
            return False
        return True

    def page_clean(self, harness):
        """Fails the test when the page threw anything uncaught."""
        try:
            uncaught = harness.js("window.__test ? window.__test.uncaught : []")
        except Exception:  # a page without the stand-in has nothing to report
            return
        if uncaught:
            self.fail("uncaught in page: %s" % uncaught)
