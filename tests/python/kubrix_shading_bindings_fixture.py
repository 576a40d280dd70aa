"""The fourteen classes of the shading binding tests, as the probe of a
fresh interpreter reads a namespace fixture: the shading classes and the
render data classes with their binding classes, and the Python type of
each."""

import kubrix_render_fixture as render
import kubrix_shading_fixture as shading
from kubrix_shading_fixture import shading_type

# The render data classes beside the shading classes.
RENDER_NAMES = ["StencilState", "TextureData", "Viewport", "WindowHandle"]
# The fourteen classes and their binding classes.
BINDING = dict(shading.BINDING, **dict((n, render.BINDING[n]) for n in RENDER_NAMES))
NAMES = sorted(BINDING)


def any_type(name):
    """The Python type of one of the fourteen classes (for the probe of a
    fresh interpreter, which reads NAMES and BINDING of this module)."""
    return shading_type(name) if name in shading.NAMES else getattr(render.R, name)
