"""Check that the hand-written sources follow the runtime's layer order: a
source may include a header of its own folder or of a folder below it,
never one above, and a folder declares no function or object that only a
folder above it defines.

    python3 tools/include_layers.py [ROOT] [--pairs]

The folders, bottom first, are LAYERS (pyrt/README.md shows the same order
and says what each folder holds). The host layer (host/) is below them all.
Every `#include "..."` line of a source of these folders is read: a name
with a folder (`objects/py_clr_object.h`) is a runtime header, a bare name
a header of the including file's own folder, of generic/ or of the host
layer, and a name with `../` a header of another module folder. Generated
headers (build/gen) and system headers are not read; a bare name that
names no file of the tree is taken for a generated header, but only the
module folders may include one.

The declarations and definitions of functions and objects at namespace
scope (outside anonymous namespaces; not static) are read as well, with the
parser of tools/unity_names.py, from the same folders and the host layer: a
name declared in a folder and defined in folders above it only is a tie up
the order, as an include up it is (a name is its namespaces and its
identifier: overloads count as one name, and members of classes are not
read). A source the parser cannot read fails the check.

An include or a tie that runs up the order fails the check, naming both
files; so does a folder of pyrt/ that has no place in the order.

--pairs prints, for every two folders that include each other, the number
of includes each way.

Exit status: 0 when every include and every declaration follows the
order, 1 otherwise.
"""

import collections
import os
import re
import sys

import unity_names

# Bottom first: each folder may include the folders before it.
LAYERS = [
    "pyrt/errors",
    "pyrt/base",
    "pyrt/convert",
    "pyrt/objects",
    "pyrt/dispatch",
    "pyrt/placeholders",
    "pyrt/callbacks",
    "generic",
    "pyrt/start",
    "tessaline",
    "kubrix",
]
# Below every layer.
HOST = "host"
# The module folders: the only ones that include generated headers.
MODULES = ("tessaline", "kubrix")

SOURCE = re.compile(r".*\.(h|hpp|cpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folders(root):
    """The folders that are read: every folder of pyrt/, generic/ and the
    module folders that exist."""
    found = []
    pyrt = os.path.join(root, "pyrt")
    if os.path.isdir(pyrt):
        found += ["pyrt/" + d for d in sorted(os.listdir(pyrt))
                  if os.path.isdir(os.path.join(pyrt, d))]
    found += [d for d in ("generic",) + MODULES if os.path.isdir(os.path.join(root, d))]
    return found


def resolve(root, folder, name):
    """The header that `name`, included from a source of `folder`, names
    (from the root), or None when it is not a file of the tree."""
    candidates = []
    if name.startswith("../"):
        candidates.append(os.path.normpath(os.path.join(folder, name)))
    elif "/" in name:
        candidates.append("pyrt/" + name)
    else:
        candidates += [folder + "/" + name, "generic/" + name, HOST + "/" + name]
    for path in candidates:
        if os.path.isfile(os.path.join(root, path)):
            return path.replace(os.sep, "/")
    return None


def includes(root):
    """[(source, line number, included name, header or None)] of every
    folder read."""
    rows = []
    for folder in folders(root):
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not SOURCE.match(name):
                continue
            source = folder + "/" + name
            with open(os.path.join(root, source), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if match:
                        rows.append((source, number, match.group(1),
                                     resolve(root, folder, match.group(1))))
    return rows


def folder_of(path):
    return path.rsplit("/", 1)[0]


def level(folder):
    if folder == HOST:
        return -1
    return LAYERS.index(folder) if folder in LAYERS else None


def faults(root):
    """The text of every include against the order, and of every folder
    without a place in it."""
    found = ["%s/: a folder without a place in the layer order (tools/include_layers.py)" % f
             for f in folders(root) if f not in LAYERS]
    for source, number, name, header in includes(root):
        own = folder_of(source)
        if header is None:
            if own not in MODULES:
                found.append('%s:%d: includes "%s", which names no file of the tree'
                             % (source, number, name))
            continue
        target = folder_of(header)
        if target == own or level(own) is None:
            continue
        if level(target) is None or level(target) > level(own):
            found.append("%s:%d: includes %s, and %s/ stands above %s/"
                         % (source, number, header, target, own))
    return found + ties(root)


def declarations(root):
    """({name: [(source, line)]} declared, the same defined, the faults of
    the sources that cannot be read) over the folders read and the host
    layer; a name is "namespace::identifier"."""
    declared = collections.defaultdict(list)
    defined = collections.defaultdict(list)
    unread = []
    for folder in folders(root) + [HOST]:
        if not os.path.isdir(os.path.join(root, folder)):
            continue
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not SOURCE.match(name):
                continue
            source = folder + "/" + name
            with open(os.path.join(root, source), encoding="utf-8") as f:
                text = f.read()
            try:
                parser = unity_names.Parser(unity_names.tokens(text))
                parser.parse()
            except unity_names.ParseError as error:
                unread.append("%s: cannot be read for its declarations (%s)" % (source, error))
                continue
            for namespaces, ident, line, _, defines in parser.linked:
                key = "::".join(namespaces + (ident,))
                (defined if defines else declared)[key].append((source, line))
    return declared, defined, unread


def ties(root):
    """The text of every name declared in a folder and defined only in
    folders above it, and of every source that cannot be read."""
    declared, defined, found = declarations(root)
    for name, places in sorted(declared.items()):
        levels = sorted((level(folder_of(s)), s, n) for s, n in defined.get(name, [])
                        if level(folder_of(s)) is not None)
        for source, number in places:
            own = level(folder_of(source))
            if own is None or not levels or levels[0][0] <= own:
                continue
            _, definer, line = levels[0]
            found.append("%s:%d: declares %s, which %s:%d defines, and %s/ stands above %s/"
                         % (source, number, name, definer, line, folder_of(definer),
                            folder_of(source)))
    return found


def pairs(root):
    """{(a, b): (includes of a into b, includes of b into a)} for every two
    folders that include each other."""
    counts = collections.Counter()
    for source, _, _, header in includes(root):
        if header is not None and folder_of(header) != folder_of(source):
            counts[(folder_of(source), folder_of(header))] += 1
    return {(a, b): (n, counts[(b, a)]) for (a, b), n in sorted(counts.items())
            if a < b and counts[(b, a)]}


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    if "--pairs" in argv:
        table = pairs(root)
        for (a, b), (ab, ba) in table.items():
            print("%s/ and %s/: %d/%d" % (a, b, ab, ba))
        print("%d pairs of folders include each other" % len(table))
        return 0
    found = faults(root)
    for text in found:
        print(text)
    if found:
        print("%d includes and ties against the layer order" % len(found))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
