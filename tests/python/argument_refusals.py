"""CPython's own texts for the arguments of a call it refuses: patterns that
accept each version's words for one refusal, and the running version's exact
text for a required argument not given."""

import sys


# CPython words its own refusals differently between versions; these
# patterns accept each version's words for one refusal.
def too_many(at_most, given):
    return r"(function )?takes at most %d (keyword )?arguments? \(%d given\)" % (at_most, given)


def missing_pattern(name, pos):
    return (r"(function missing required argument '%s' \(pos %d\)"
            r"|Required argument '%s' \(pos %d\) not found)" % (name, pos, name, pos))


def missing(name, position):
    """The interpreter's own text for a required argument not given."""
    if sys.version_info < (3, 7):
        return "Required argument '%s' (pos %d) not found" % (name, position)
    return "function missing required argument '%s' (pos %d)" % (name, position)
