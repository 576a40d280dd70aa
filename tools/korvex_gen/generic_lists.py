"""The list instantiations of a catalogue (rows whose `list` column is
set): what the catalogue asks of them. Each function answers for one row
(a generic.Row: `m8`, `form`, `element_class`, `waiting`, `names()`, the
column flags; its row type `row.row_type` carries `Form` and `kListHelper`).
Nothing here is built yet: each answers nothing, and the catalogue then
registers the list type by name and marks alone."""


def header_lines(catalogue, row):
    """Lines for the generic header: the list type object (once a list has
    its own units, `extern PyTypeObject wrpPygn_tyds_ListWrapper_<M8>;`),
    its validity function and converter."""
    return []


def units(catalogue, row, includes):
    """The host and conversion units of the list (each a ctext.Unit; the
    catalogue puts them in the generic group). `includes` opens each unit."""
    return []


def registration(catalogue, row):
    """The symbol of the list's type object for the submodule's table (the
    catalogue adds its name and marks), or None while the list has no units
    of its own."""
    return None


def kind_spec(catalogue, row):
    """The value kind of members that take or return the list
    ('generic.List_<M8>'), or None: such members wait."""
    return None


def testbed_lines(catalogue, row):
    """Lines for the testbed's generic unit, inside the row's namespace
    (kM8, kArrayType, Traits and the row's helper names are there): the
    managed List helper."""
    return []
