"""What the tests of the 3D module's managed collections need beyond the
shared IList and ICol fixture: the element identifiers by short names, the
enumerable and enumerator helpers of an element, and sample elements
distinct by tag."""

from kubrix_generic_fixture import CONTROL, HELPERS
from kubrix_ilist_fixture import (DEFORMER, INT32, INT32_ARRAY, NODE, POSE, STRING, TEXTURE_UNIT,
                                  VECTOR4, arguments, collection_helper, element, list_helper,
                                  names, new_collection, script, wrapper_type)

__all__ = ["COLLECTIONS", "DEFORMER", "INT32", "INTS", "NODE", "POSE", "STR", "UNIT", "VEC4",
           "arguments", "collection_helper", "entries", "enumerable_helper",
           "enumerator_helper", "list_helper", "managed_collection", "own_helper", "sample",
           "script", "throw", "wrapper_type"]

STR, VEC4, INTS, UNIT = STRING, VECTOR4, INT32_ARRAY, TEXTURE_UNIT
COLLECTIONS = (POSE, DEFORMER)
entries = names
managed_collection = new_collection


def enumerable_helper(m8):
    return "SiApiEnumerable_" + m8


def enumerator_helper(m8):
    return "SiApiEnumerator_" + m8


def own_helper(m8):
    """The helper a wrapper type's type helpers call: the collection
    helper of a collection type, the list helper of a list type."""
    return collection_helper(m8) if m8 in COLLECTIONS else list_helper(m8)


_SEEDS = {}


def sample(m8, tag=""):
    """A new element of the row (the same tag gives equal values for the
    value kinds, a new managed object for the others)."""
    return element(m8, _SEEDS.setdefault(tag, len(_SEEDS)))


def throw(helper_name, method, exception="System.InvalidOperationException", text="refused"):
    """The helper's next `method` call raises a managed exception."""
    CONTROL.tb_throw_next(HELPERS + helper_name, method, exception, text)
