"""Binding failures of the drawing module's generated types, each in a fresh
interpreter whose interop assembly lacks an entry point: what each line of
uses raised, and the binding text of a missing entry point."""

import korvex_testbed

ASSEMBLY = "WrpInterop.Korvex.Tessaline"


# Runs `code` after the import; prints a JSON list of what each line raised,
# followed, when COUNT is true, by the change of the live managed handles
# over the lines.
PROBE = r"""
import gc, json
results = []
def live_handles():
    import korvex_testbed
    gc.collect()
    return korvex_testbed.control().tb_live_handles()
def attempt(call):
    try:
        call()
        results.append(None)
    except BaseException as error:
        chain = []
        while error is not None:
            chain.append([type(error).__name__, str(error)])
            error = error.__cause__
        results.append(chain)
try:
    import korvex.tessaline as t
except ImportError as error:
    attempt(lambda: (_ for _ in ()).throw(error))
else:
    live = live_handles() if COUNT else 0
%s
    if COUNT:
        results.append(live_handles() - live)
print(json.dumps(results))
"""


def text(binding_class, method):
    return ("While initializing the host for the '%s (Assembly=%s)' type, an error occurred - "
            "Method '%s' not found (error=%d)" % (binding_class, ASSEMBLY, method, 0x80131513 - 2 ** 32))


def run(removed, lines, count_handles=False):
    body = "\n".join("    attempt(lambda: %s)" % line for line in lines) or "    pass"
    env = {"KORVEX_TESTBED_REMOVE": "%s!%s" % (ASSEMBLY, removed)}
    return korvex_testbed.run_fresh_json("COUNT = %r\n" % count_handles + PROBE % body, env=env)
