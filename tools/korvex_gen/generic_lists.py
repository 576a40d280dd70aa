"""The list instantiations of a catalogue (rows whose `list` column is
set): what the catalogue asks of them. Each function answers for one row;
nothing here is built yet, so each answers nothing and the catalogue
registers the list type by name and marks alone."""


def header_lines(catalogue, row):
    """Lines for the generic header: the list type, its validity function
    and converter."""
    return []


def units(catalogue, row, includes):
    """The host and conversion units of the list."""
    return []


def registration(catalogue, row):
    """The type object symbol of the list type to register, or None while
    the list has no units of its own."""
    return None


def kind_spec(catalogue, row):
    """The value kind of members that take or return the list
    ('generic.List_<M8>'), or None: such members wait."""
    return None


def testbed_lines(catalogue, row):
    """Lines for the testbed's generic unit: the managed List helper."""
    return []
