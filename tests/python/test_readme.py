"""The READMEs stay true. The quick start runs as it is written: each
Python block under "Quick start" runs in a fresh interpreter and prints what
its closing comment line says. Every name and path in backticks in README.md
and pyrt/README.md names something of the tree: a path a file or folder of
the sources or of the build (build/gen and the package and runtime
folders), a name a word of the sources or of the generated units (a
pattern's `*`, `...` and `<placeholder>` standing for any part of a word or
path). pyrt/README.md's layer table is the order the include check holds,
and its table of operation codes lists every code of the generated names."""

import bisect
import os
import re
import sys
import unittest

import korvex_testbed

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
README = os.path.join(ROOT, "README.md")
PYRT_README = os.path.join(ROOT, "pyrt", "README.md")
# The build folder: the parent of the runtime folder the tests run against.
BUILD = os.path.dirname(os.path.abspath(os.environ["NETCORE_WRAPPER_NETCORE_DIR_korvex"]))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import include_layers  # noqa: E402

WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
ANY = "\x01"  # a pattern's wildcard while a span is split
SKIPPED_DIRS = (".git", "__pycache__")


def quick_start_blocks():
    with open(README, encoding="utf-8") as f:
        text = f.read()
    section = text.split("## Quick start", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```python\n(.*?)```", section, re.S)


def spans(path):
    """The backticked spans of a Markdown file, fenced blocks left out."""
    with open(path, encoding="utf-8") as f:
        text = re.sub(r"```.*?```", "", f.read(), flags=re.S)
    return [" ".join(m.split()) for m in re.findall(r"`([^`]+)`", text)]


class Tree(object):
    """The words and the paths of the sources and of the build."""

    def __init__(self):
        self.words = set()
        self.paths = set()
        self.texts = []
        self.generated = []  # the texts of build/gen
        readmes = {os.path.normpath(README), os.path.normpath(PYRT_README)}
        for top, prefix in ((ROOT, ""), (os.path.join(BUILD, "gen"), "build/gen/")):
            for folder, subfolders, files in os.walk(top):
                rel = os.path.relpath(folder, top)
                subfolders[:] = [d for d in subfolders if d not in SKIPPED_DIRS and
                                 not (top == ROOT and rel == "." and d.startswith("build"))]
                base = prefix + ("" if rel == "." else rel.replace(os.sep, "/") + "/")
                self.paths.update(base + d for d in subfolders)
                for name in files:
                    self.paths.add(base + name)
                    path = os.path.join(folder, name)
                    if os.path.normpath(path) in readmes:
                        continue
                    try:
                        with open(path, encoding="utf-8") as f:
                            text = f.read()
                    except (UnicodeDecodeError, OSError):
                        continue
                    self.texts.append(text)
                    if prefix:
                        self.generated.append(text)
                    self.words.update(WORD.findall(text))
        # The package and runtime folders, two levels deep.
        for entry in os.listdir(BUILD):
            if entry.startswith("py") or entry == "runtime":
                self.paths.add("build/" + entry)
                for sub, dirs, files in os.walk(os.path.join(BUILD, entry)):
                    rel = os.path.relpath(sub, BUILD).replace(os.sep, "/")
                    if rel.count("/") > 2:
                        continue
                    self.paths.update("build/%s/%s" % (rel, n) for n in dirs + files)
        self.paths.update(("build", "build/gen"))
        self.parts = set(p for w in self.words for p in w.split("_"))
        self.stems = set(p.rsplit("/", 1)[-1].split(".", 1)[0] for p in self.paths)
        self.sorted_words = sorted(self.words)
        self.sorted_paths = sorted(self.paths)
        self.basenames = set(p.rsplit("/", 1)[-1] for p in self.paths)

    def has_word(self, token):
        """A word of the tree; a word's part (an operation code, `tyds`); a
        suffix (`_GetView`, after the name it shortens); a file's stem."""
        if token.startswith("_") and ANY not in token and token not in self.words:
            token = ANY + token
        if ANY not in token:
            return token in self.words or token in self.parts
        if any(re.match("^" + ".*".join(re.escape(p) for p in token.split(ANY)) + "$", stem)
               for stem in self.stems):
            return True
        literal = token.split(ANY, 1)[0]
        pattern = re.compile("^" + ".*".join(re.escape(p) for p in token.split(ANY)) + "$")
        start = bisect.bisect_left(self.sorted_words, literal)
        for word in self.sorted_words[start:]:
            if not word.startswith(literal):
                break
            if pattern.match(word):
                return True
        return False

    def has_path(self, path, folders):
        if ANY not in path:
            if any(os.path.normpath(f + path).replace(os.sep, "/") in self.paths
                   for f in folders):
                return True
            path += "." + ANY  # a file named without its extension
        for f in folders:
            full = os.path.normpath(f + path.replace(ANY, "@")).replace(os.sep, "/")
            pattern = re.compile("^" + "[^/]*".join(re.escape(p) for p in full.split("@")) + "$")
            if any(pattern.match(p) for p in self.sorted_paths):
                return True
        return False

    def has_file_name(self, name):
        if ANY in name:
            pattern = re.compile("^" + ".*".join(re.escape(p) for p in name.split(ANY)) + "$")
            return any(pattern.match(b) for b in self.basenames)
        return name in self.basenames or any(name in t for t in self.texts)


# Names of what lies outside the tree: tools of the build machine.
OUTSIDE = {"taskset"}

FILE_NAME = re.compile(r"^[\w.\x01-]+\.(h|hpp|cpp|py|api|md|so|png|supp|map|cmake|txt)$")


def unknown_names(tree, readme, folders):
    """The names and paths of a README's spans that name nothing."""
    unknown = []
    for span in spans(readme):
        # Placeholders and wildcards: `<op>`, `*`, `...`.
        marked = re.sub(r"<[^<>]*>", ANY, span).replace("...", ANY).replace("*", ANY)
        marked = marked.replace("NNN", ANY)
        # Template arguments are checked too, placeholders (`<module>`,
        # `<M8>`) are not.
        inner = " ".join(t for t in re.findall(r"[A-Za-z0-9_:]+", " ".join(
            re.findall(r"<([^<>]*)>", span))) if "_" in t and re.search("[a-z]", t))
        for piece in (marked + " " + inner).split():
            piece = piece.strip("()[],;:'\"")
            if "\\" in piece or piece in OUTSIDE:
                continue
            if "/" in piece and not piece.startswith("//"):
                if not tree.has_path(piece.lstrip("./").rstrip("/") if piece.startswith("./")
                                     else piece.rstrip("/"), folders):
                    unknown.append(span)
                continue
            if FILE_NAME.match(piece):
                if not tree.has_file_name(piece):
                    unknown.append(span)
                continue
            for token in re.findall(r"[A-Za-z_\x01][A-Za-z0-9_\x01]*", piece):
                if len(token.replace(ANY, "")) < 2 or token.strip(ANY) == "":
                    continue
                if not tree.has_word(token):
                    unknown.append("%s (%s)" % (span, token.replace(ANY, "*")))
    return unknown


class ReadmeNamesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tree = Tree()

    def test_names_name_something(self):
        # README.md names pyrt/'s folders by their own names as well.
        for readme, folders in ((README, ["", "pyrt/"]), (PYRT_README, ["pyrt/", ""])):
            with self.subTest(os.path.relpath(readme, ROOT)):
                self.maxDiff = None
            self.assertEqual(unknown_names(self.tree, readme, folders), [])

    def test_layer_table_is_the_checked_order(self):
        with open(PYRT_README, encoding="utf-8") as f:
            rows = re.findall(r"^\| (\d+) \| `([^`]+)/` \|", f.read(), re.M)
        self.assertEqual([int(n) for n, _ in rows], list(range(1, len(rows) + 1)))
        folders = [os.path.normpath(os.path.join("pyrt", d)).replace(os.sep, "/")
                   for _, d in rows]
        self.assertEqual(folders, [l for l in include_layers.LAYERS
                                   if l not in include_layers.MODULES])

    def test_every_operation_code_is_keyed(self):
        with open(PYRT_README, encoding="utf-8") as f:
            text = f.read()
        table = text.split("| code | names |", 1)[1].split("\n\n", 1)[0]
        keyed = set(re.findall(r"`([a-z]+)`", "\n".join(
            row.split("|")[1] for row in table.splitlines() if row.startswith("| `"))))
        generated = set()
        for text in self.tree.generated:
            generated.update(re.findall(r"\bwrpPy_([a-z]+)_", text))
        self.assertEqual(keyed, generated)


class QuickStartTest(unittest.TestCase):
    def test_blocks_print_what_they_say(self):
        blocks = quick_start_blocks()
        # One block per module.
        self.assertEqual([m for m in ("korvex.tessaline", "korvex.kubrix")
                          if any("import " + m in code for code in blocks)],
                         ["korvex.tessaline", "korvex.kubrix"])
        for code in blocks:
            expected = code.rstrip("\n").rsplit("\n", 1)[1]
            self.assertTrue(expected.startswith("# "), expected)
            with self.subTest(code.split("\n", 2)[1]):
                result = korvex_testbed.run_fresh(code)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, expected[2:] + "\n")


if __name__ == "__main__":
    unittest.main()
