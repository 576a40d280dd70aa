"""Value kinds in emitted code: the headers a kind needs, the thunk tag,
converter, preparation and pre-conversion tests of a parameter, and the
result form of an entry point.
"""

import re

from .ctext import names_of
from .model import ENUM_BASES, is_record_byref, is_struct_byref


def needed_headers(module, kinds):
    result = set()
    for kind in kinds:
        if kind is None or kind.waiting or kind.cls is not None:
            continue
        if "header" in kind.spec:
            result.add(kind.spec["header"])
        for symbol in kind.spec.get("needs", []):
            h = module.header_of(symbol)
            if h:
                result.add(h)
    return result


def param_tag(kind):
    if is_struct_byref(kind):
        return "pysh::byref_array"
    if is_record_byref(kind):
        return "pysh::byref_bytes" if kind.byref.name == "bytes" else "pysh::byref_array"
    if kind.byref is not None:
        return "pysh::byref<%s>" % kind.native
    if kind.cls is not None:
        return "pysh::ref<VariantArg>" if kind.cls.is_variant else "pysh::val<void*>"
    if kind.enum is not None:
        return "pysh::val<%s>" % ENUM_BASES[kind.enum.underlying][1]
    return kind.spec["tag"]


def param_convert(kind):
    if kind.byref is not None:
        return "&%s" % byref_converter_name(kind)
    if kind.cls is not None:
        return "PYSH_CONV(%s, %s)" % ("VariantArg" if kind.cls.is_variant else "void*",
                                      names_of(kind.cls)["to_clr"])
    return kind.spec["convert"]


def param_prep(kind):
    if kind.byref is not None:
        return "ByRefBytes" if kind.byref.name == "bytes" else "ByRef"
    if kind.cls is not None or kind.enum is not None:
        return "Zero"
    return kind.spec["prep"]


# The dispatcher's pre-conversion test of a class parameter, by class kind.
ACCEPTS_OF_CLASS = {"class": "&PyShAccepts_ClassArg", "struct": "&PyShAccepts_StructArg",
                    "interface": "&PyShAccepts_InterfaceArg"}


def param_accepts(kind):
    """The `accepts` test of a parameter (None: no test)."""
    if kind.byref is not None or kind.enum is not None:
        return None
    if kind.cls is not None:
        return ACCEPTS_OF_CLASS.get(kind.cls.kind)
    if "exact" in kind.spec:
        return "&PyShAccepts_Exact<&%s>" % kind.spec["exact"]
    return kind.spec.get("accepts")


def param_may_convert(kind):
    """The `may_convert` test of a parameter (None: no test)."""
    if kind.byref is not None or kind.cls is not None:
        return None
    if kind.enum is not None:
        return "&PyShMayConvert_Integer"
    return kind.spec.get("may_convert")


def param_quick(kind):
    """(PyShQuick kind, its type object or None) of the dispatcher's quick
    way for a parameter; None: the general way only. A class parameter takes
    None or an instance of the class (its handle) quickly; a value record
    names its exact type, which the quick way tests in line."""
    if kind.byref is not None:
        return None
    if kind.cls is not None:
        if kind.cls.kind == "class" and not kind.cls.is_variant:
            return "Class", names_of(kind.cls)["type"]
        return None
    quick = kind.spec.get("quick")
    return (quick, kind.spec.get("exact")) if quick else None


def param_fields(convert, prep, accepts, may_convert, quick):
    """The initialiser fields of a PyShParam, every one written out: with a
    field left to its default the compiler initialises the table when the
    module loads (the converter's cast is then no constant), and the
    dispatcher's tests of the record become loads at run time."""
    return [convert, "PyShArgPrep::" + prep, accepts or "nullptr", may_convert or "nullptr",
            "PyShQuick::" + (quick[0] if quick else "None"),
            "&" + quick[1] if quick and quick[1] else "nullptr"]


def result_of(kind):
    """(thunk tag, PyShResult initialiser) of a result kind (None: void)."""
    if kind is None:
        return "pysh::none", "{PyShResKind::Void, nullptr}"
    if kind.cls is not None and kind.cls.kind == "interface":
        return interface_result_of(kind.cls)
    if kind.cls is not None and not kind.cls.converts("to_py"):
        # A constructor of a class without a result converter: the new
        # handle is stored, never converted.
        return "pysh::ret<void*>", "{PyShResKind::Handle, nullptr}"
    if kind.cls is not None:
        # The class's own converter (PyShClass_OwnHandleToPy) gives the
        # handle back itself when an error is pending.
        return ("pysh::ret<void*>", "{PyShResKind::Handle, PYSH_TOPY(%s), nullptr, true}"
                % names_of(kind.cls)["to_py"])
    spec = kind.spec
    convert = "nullptr"
    if spec["result"] == "Record":
        return spec["ret"], record_result(spec["record"], spec["to_py"], spec.get("release"))
    if spec["result"] == "Handle":
        convert = "PYSH_TOPY(%s)" % spec["to_py"]
    return spec["ret"], "{PyShResKind::%s, %s}" % (spec["result"], convert)


def interface_result_of(cls):
    """An interface result: the managed side fills a PyObjectOutArg."""
    return ("pysh::out<PyObjectOutArg>",
            record_result("PyObjectOutArg", names_of(cls)["to_py"], "&PyShObjectOut_Release"))


def record_result(record, to_py, release):
    """The PyShResult initialiser of a record result: `release` gives back
    what the record holds (None: a value record, which owns nothing)."""
    return "{PyShResKind::Record, PYSH_RECORD_TOPY(%s, %s), %s}" % (
        record, to_py, release or "nullptr")


def byref_converter_name(kind):
    return "k_byref_" + re.sub(r"[^A-Za-z0-9_]", "_", kind.byref.name)
