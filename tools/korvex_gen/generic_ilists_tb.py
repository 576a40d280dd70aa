"""The testbed's side of the IList and ICol instantiations of a catalogue
(rows whose `ilist` column is set, or whose `icol` is 'type'): the managed
helpers "SiApiCntList_<M8>" and "SiApiCntCollection_<M8>" over one
in-memory collection of the row's collection type, and the registration
that lets producers and the control API make such collections
(testbed/managed/core/generic_ilists.hpp)."""


def collection_type(element):
    """The managed type of the testbed's IList and ICol collections of an
    element (its managed name)."""
    return "System.Collections.ObjectModel.Collection`1[%s]" % element


def testbed_lines(catalogue, row, element):
    """Lines for the testbed's generic unit, in the row's namespace (after
    its `Traits`): the row's helper classes, its collection type and the
    registration of its producer; `element` is the element's managed name."""
    helper = '%s.SiApiCnt%%s_%s' % (catalogue.helpers, row.m8)
    lines = [""]
    if row.ilist:
        lines.append('const char kCntListHelper[] = "%s";' % (helper % "List"))
    lines += ['const char kCntCollectionHelper[] = "%s";' % (helper % "Collection"),
              'const char kCntType[] = "%s";' % collection_type(element),
              "const tbg::ListInfo kCntRow = {kM8, kCntType, &Traits::text};",
              "const tbg::ListRegistration kCntRegistration(&kCntRow, tbs::kIList);"]
    if row.ilist:
        lines.append("TBG_ILIST_ROW(kCntListHelper, kCntCollectionHelper, kCntType, Traits);")
    else:
        lines.append("TBG_ICOL_ROW(kCntCollectionHelper, kCntType, Traits);")
    return lines
