"""The READMEs stay true. The quick start runs as it is written: each
Python block under "Quick start" runs in a fresh interpreter and prints what
its closing comment line says. Every name and path in backticks in README.md
and pyrt/README.md names something of the tree: a path a file or folder of
the sources or of the build (build/gen and the package and runtime
folders), a name a word of the sources or of the generated units (a
pattern's `*`, `...` and `<placeholder>` standing for any part of a word or
path). A name the pages place in a file is defined in that file, not only
used there: `name` (`file`), `name` in `file` or `name` of `file` (and
each name of a list joined by commas or "and" before it, `a`, `b` and `c`
in `file`), `file` (`name`, ...); and every name of a step of the road of
one call whose heading names files (**Step** (`file`, ...)) that is defined
in the runtime is defined in one of them, unless the step places it
elsewhere. pyrt/README.md's layer table is the order the include check
holds, and its table of operation codes lists every code of the generated
names."""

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


# A span that names code: a name, qualified or not, with its template and
# call arguments (`PyShCall_Vector<k_m_draw_line, 4>(self, args)`).
NAME_SPAN = re.compile(r"^(~?[A-Za-z_]\w*(?:::~?[A-Za-z_]\w*)*)(?:<.*>)?(?:\(.*\))?$")
SOURCE_FILE = re.compile(r"^[\w./-]+\.(h|cpp|py)$")
# The folders whose sources define the runtime's names (the heading rule).
RUNTIME = ("pyrt", "generic", "host", "tessaline", "kubrix")
# What a name placed in a file stands between: a parenthesis after the
# name, or "in" / "of"; names of one list are joined by commas or "and".
BEFORE_FILE = re.compile(r"^(?:\s*\(|\)?,?\s+(?:in|of)\s+)$")
IN_LIST = re.compile(r"^\s*(?:,|,?\s*and)\s*$")
NOT_TYPE = {"return", "else", "new", "delete", "throw", "case", "goto", "sizeof", "not",
            "and", "or", "do"}
CODE_NOISE = re.compile(r"//[^\n]*|/\*.*?\*/|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'", re.S)


def code_of(path):
    """A source's text without its comments and literals."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if path.endswith(".py"):
        return re.sub(r"#[^\n]*", "", text)
    return CODE_NOISE.sub(lambda m: '""' if m.group(0)[0] in "\"'" else " ", text)


def after_parens(code, start):
    """The index just past the parenthesis that closes the one at `start`."""
    depth = 0
    for i in range(start, len(code)):
        if code[i] == "(":
            depth += 1
        elif code[i] == ")":
            depth -= 1
            if depth == 0:
                return i + 1
    return len(code)


def defines(code, name, python, header=False):
    """Whether a source's code (code_of) defines `name`: a type, alias,
    namespace, macro, enumerator, variable or member, or a function with its
    body (a declaration alone counts in a header only)."""
    if "::" in name:
        outer, inner = name.rsplit("::", 1)
        return ((re.search(r"\b%s\s*::\s*%s\b" % (re.escape(outer), re.escape(inner)), code)
                 is not None or defines(code, outer, python, header)) and
                defines(code, inner, python, header))
    destructor = name.startswith("~")
    name = name.lstrip("~")
    word = re.escape(name)
    if python:
        return re.search(r"(?m)^\s*(?:def|class)\s+%s\b|^%s\s*=" % (word, word), code) is not None
    if re.search(r"\b(?:class|struct|union|enum(?:\s+class|\s+struct)?|namespace)\s+%s\b(?!\s*;)"
                 % word, code) or re.search(r"\busing\s+%s\s*=|#\s*define\s+%s\b" % (word, word),
                                           code):
        return True
    for body in re.findall(r"\benum\b[^{;()]*\{([^}]*)\}", code):
        if name in (item.split("=")[0].strip() for item in body.split(",")):
            return True
    for m in re.finditer(r"(~?)\b%s\b\s*(?:<[^;{}()]*>\s*)?([(={\[;])" % word, code):
        if bool(m.group(1)) != destructor:
            continue
        before = code[:m.start()].rstrip()
        before = re.sub(r"(?:\b\w+\s*::\s*)+$", "", before).rstrip()
        if m.group(1):
            is_declarator = before == "" or before[-1] in ";{}:"
        else:
            last = re.search(r"(\w+)$", before)
            is_declarator = (before != "" and before[-1] in "*&>]" or
                             (last is not None and last.group(1) not in NOT_TYPE))
        if not is_declarator:
            continue
        if m.group(2) != "(":
            if code[m.end(2):m.end(2) + 1] != "=":
                return True
            continue
        rest = code[after_parens(code, m.start(2)):]
        rest = re.sub(r"^(?:\s*(?:const|noexcept|override|final|->\s*[\w:<>*&\s]+?(?=[{;]))|"
                      r"\s*__attribute__\s*\(\(.*?\)\))*", "", rest, flags=re.S).lstrip()
        if rest[:1] == "{" or rest[:1] == ":" or rest.startswith("= default"):
            return True
        if header and rest[:1] == ";":
            return True
    return False


def read_page(readme):
    with open(readme, encoding="utf-8") as f:
        return f.read()


def placed_names(page, resolve):
    """The (name, file) pairs a page's text places, with the index of the
    name's span, the spans and their names: `resolve` gives a file's path
    in the tree, or None."""
    text = " ".join(re.sub(r"```.*?```", "", page, flags=re.S).split())
    parts = re.split(r"(`[^`]+`)", text)
    spans = parts[1::2]
    gaps = parts[0::2]  # gaps[k] lies before spans[k], gaps[k + 1] after it
    names = [NAME_SPAN.match(s[1:-1]) for s in spans]
    placed = []
    for k, span in enumerate(spans):
        path = span[1:-1]
        if not SOURCE_FILE.match(path) or resolve(path) is None:
            continue
        # `name` (`file`), `a`, `b` and `c` in `file`.
        j = k - 1
        if j >= 0 and names[j] and BEFORE_FILE.match(gaps[k]):
            placed.append((names[j].group(1), resolve(path), j))
            while j > 0 and names[j - 1] and IN_LIST.match(gaps[j]) and "(" not in gaps[k]:
                j -= 1
                placed.append((names[j].group(1), resolve(path), j))
        # `file` (`name`, `name`).
        j = k + 1
        if j < len(spans) and names[j] and re.match(r"^\s*\($", gaps[j]):
            placed.append((names[j].group(1), resolve(path), j))
            while j + 1 < len(spans) and names[j + 1] and IN_LIST.match(gaps[j + 1]):
                j += 1
                placed.append((names[j].group(1), resolve(path), j))
    return placed, spans, names


class ReadmeNamesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tree = Tree()
        cls.codes = {}

    def code(self, path):
        if path not in self.codes:
            self.codes[path] = code_of(os.path.join(ROOT, path))
        return self.codes[path]

    def defined(self, name, path):
        """`name` defined in `path`; or the file's own name (a module, a
        test named for its file); or a Python type's name the file gives
        its type (`"korvex._StreamWrapper"`)."""
        if name == path.rsplit("/", 1)[-1].split(".", 1)[0]:
            return True
        if defines(self.code(path), name, path.endswith(".py"), path.endswith(".h")):
            return True
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            return re.search(r'"[\w.]*\b%s"' % re.escape(name), f.read()) is not None

    def resolver(self, folders):
        def resolve(path):
            for f in folders:
                full = os.path.normpath(f + path).replace(os.sep, "/")
                if full in self.tree.paths and os.path.isfile(os.path.join(ROOT, full)):
                    return full
            return None
        return resolve

    def runtime_definers(self, name):
        """The runtime's sources that define `name`."""
        found = []
        for folder in RUNTIME:
            for top, _, files in os.walk(os.path.join(ROOT, folder)):
                for file_name in files:
                    if not re.search(r"\.(h|cpp)$", file_name):
                        continue
                    path = os.path.relpath(os.path.join(top, file_name), ROOT).replace(os.sep, "/")
                    leaf = name.rsplit("::", 1)[-1].lstrip("~")
                    if leaf in self.code(path) and self.defined(name, path):
                        found.append(path)
        return found

    def test_names_name_something(self):
        # README.md names pyrt/'s folders by their own names as well.
        self.maxDiff = None
        for readme, folders in ((README, ["", "pyrt/"]), (PYRT_README, ["pyrt/", ""])):
            with self.subTest(os.path.relpath(readme, ROOT)):
                self.assertEqual(unknown_names(self.tree, readme, folders), [])

    def test_names_are_defined_where_placed(self):
        self.maxDiff = None
        for readme, folders in ((README, ["", "pyrt/"]), (PYRT_README, ["pyrt/", ""])):
            placed, _, _ = placed_names(read_page(readme), self.resolver(folders))
            with self.subTest(os.path.relpath(readme, ROOT)):
                self.assertTrue(placed)
                self.assertEqual(["%s (%s)" % (name, path) for name, path, _ in placed
                                  if not self.defined(name, path)], [])

    def test_road_steps_hold_what_their_headings_say(self):
        self.maxDiff = None
        road = read_page(PYRT_README).split("## The road of one call", 1)[1].split("\n## ", 1)[0]
        resolve = self.resolver(["pyrt/", ""])
        steps = re.findall(r"(?ms)^\d+\. \*\*.*?(?=^\d+\. \*\*|\Z)", road)
        headed = 0
        for step in steps:
            heading = re.match(r"\d+\. \*\*([^*]+)\*\*\s*\(((?:`[^`]+`(?:,\s*)?)+)\)", step)
            if heading is None:
                continue
            headed += 1
            files = [resolve(p) for p in re.findall(r"`([^`]+)`", heading.group(2))]
            with self.subTest(heading.group(1)):
                self.assertNotIn(None, files)
                # The step's own placements stand for themselves.
                placed, _, names = placed_names(step[heading.end():], resolve)
                elsewhere = set(j for _, _, j in placed)
                astray = []
                for j, match in enumerate(names):
                    if match is None or j in elsewhere:
                        continue
                    definers = self.runtime_definers(match.group(1))
                    if definers and not set(definers) & set(files):
                        astray.append("%s (%s)" % (match.group(1), ", ".join(definers)))
                self.assertEqual(astray, [])
        self.assertGreater(headed, 0)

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
