"""Imports korvex.tessaline on the platform stand-ins and shows what it built.

Run with ./kx demo [--py X.Y].
"""

import ctypes
import os
import tempfile

# Record every entry point the runtime is asked for (read when it loads).
BIND_LOG = os.path.join(tempfile.mkdtemp(prefix="kx-demo-"), "bind.log")
os.environ["KORVEX_TESTBED_BIND_LOG"] = BIND_LOG

import korvex.tessaline as tessaline  # noqa: E402
import korvex_testbed as tb  # noqa: E402

ASSEMBLY = "WrpInterop.Korvex.Tessaline"

print("korvex.tessaline", tessaline.VERSION, "- backward compatible down to",
      tessaline._BACKWARD_COMPATIBILITY_THRESHOLD)
print("  VERSION > threshold:", tessaline.VERSION > tessaline._BACKWARD_COMPATIBILITY_THRESHOLD)
print("  repr:", repr(tessaline.VERSION))
print("namespaces:", ", ".join(name for name in ("text", "drawing2d", "design", "printing",
                                                  "imaging", "_marlux")
                               if hasattr(tessaline, name)))
print("  _marlux:", tessaline._marlux._interop.__name__, tessaline._marlux._generic.__name__)

control = tb.control()
print("application domain:", control.tb_domain_name(), "with",
      control.tb_domain_property_count(), "properties")
print("managed services initialised:", bool(control.tb_asm_services_initialized(ASSEMBLY)))
print("entry points bound at start-up:")
with open(BIND_LOG) as log:
    for line in log:
        assembly, managed_type, method, status = line.rstrip("\n").split("\t")
        print("  %-36s %-34s status %s" % (managed_type, method, status))

# A managed exception, reported through the callbacks handed over at start-up.
runtime = ctypes.PyDLL(os.path.join(tb.runtime_dir(), tb.RUNTIME_LIBRARY),
                       mode=os.RTLD_NOLOAD | os.RTLD_NOW)
runtime.tb_asm_raise.argtypes = (ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p)
for kind, message in ((b"System.ArgumentException", b"Parameter is not valid."),
                      (None, b"no type name")):
    try:
        runtime.tb_asm_raise(ASSEMBLY.encode(), kind, message)
    except RuntimeError as error:
        print("managed exception surfaced as RuntimeError:", error)
