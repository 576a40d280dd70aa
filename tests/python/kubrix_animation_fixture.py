"""Shared fixture of the tests that need objects of the 3D animation
namespace: channels of new bind points."""

import korvex.kubrix as k

a = k.animation


def new_channel(name):
    """A channel of a new bind point, added to it by its default value."""
    point = a.BindPoint(None, None)
    point.add_channel(name, 0.0)
    return point.get_channel(name)
