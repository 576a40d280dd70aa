"""Check that no two sources of one unity batch declare the same file-local
name.

    python3 tools/unity_names.py BUILD_DIR

A unity batch (a Unity/unity_*.cxx file that CMake writes under the build
folder) includes several sources into one translation unit, so the names
each of them keeps to itself meet there: names declared in an anonymous
namespace, and at namespace scope `static` functions and variables, const
variables, and the types, aliases and unscoped enumerators a source defines.
Each source of a batch is read on its own (its headers are guarded: they
count once per batch), comments, literals and preprocessor lines left out;
a name is keyed by its named namespaces, so that
`namespace { namespace A { int x; } }` in one source and
`namespace { namespace B { int x; } }` in another do not meet. Overloads
count as the same name; names that a macro declares are not seen. Batches
the build no longer compiles (left behind when the batches changed) are not
read.

Exit status: 0 when no name meets another, 1 when one does, when a source
cannot be read (unbalanced brackets and the like) or when the build folder
holds no batch.
"""

import glob
import os
import re
import sys

KEYWORDS = set("""
alignas alignof and asm auto bool break case catch char char16_t char32_t
class const const_cast constexpr continue decltype default delete do double
dynamic_cast else enum explicit export extern false final float for friend
goto if inline int long mutable namespace new noexcept nullptr operator
override private protected public register reinterpret_cast return short
signed sizeof static static_assert static_cast struct switch template this
thread_local throw true try typedef typeid typename union unsigned using
virtual void volatile wchar_t while __attribute__ __declspec __restrict
__restrict__ __inline __inline__ __extension__ __asm__
""".split())
CLASS_KEYS = ("class", "struct", "union", "enum")
# Keywords whose parenthesised group belongs to the type, not a declarator.
ATTRIBUTE_GROUPS = ("alignas", "__attribute__", "__declspec", "decltype",
                    "noexcept", "throw", "__typeof__", "typeof")
POINTER_OPS = ("*", "&", "&&", "^")
CLOSE = {"(": ")", "[": "]", "{": "}"}
NAME = re.compile(r"[A-Za-z_$][A-Za-z0-9_$]*$")
MACRO = re.compile(r"[A-Z][A-Z0-9_]*$")


class ParseError(Exception):
    pass


def is_name(tok):
    return isinstance(tok, str) and NAME.match(tok) is not None and tok not in KEYWORDS


# ---------------------------------------------------------------------------
# Lexer: [(token, line)] of identifiers and punctuators, each literal as the
# token "0"; comments and preprocessor lines are left out.

LEX = re.compile(r"""
    (?P<nl>\n)
  | (?P<space>[ \t\r\f\v]+|\\\n)
  | (?P<comment>//(?:[^\n\\]|\\[\s\S])*|/\*(?:[\s\S]*?\*/|[\s\S]*))
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^()\\\s]{0,16})\()
  | (?P<literal>(?:u8|u|U|L)?(?:"(?:[^"\\\n]|\\[\s\S])*"|'(?:[^'\\\n]|\\[\s\S])*'))
  | (?P<ident>[A-Za-z_$][A-Za-z0-9_$]*)
  | (?P<number>\.?[0-9](?:[eEpP][+-]|'(?=[0-9A-Za-z_])|[0-9A-Za-z_.])*)
  | (?P<punct>::|->|\.\.\.|&&|\S)
""", re.VERBOSE)
DIRECTIVE = re.compile(r"[ \t]*#(?:[^\n\\/]|\\\n|\\|/\*[\s\S]*?\*/|//[^\n]*|/)*")


def tokens(text):
    out = []
    pos, line, line_start = 0, 1, True
    while pos < len(text):
        if line_start:
            m = DIRECTIVE.match(text, pos)
            if m:
                line += m.group().count("\n")
                pos = m.end()
                line_start = False
                continue
        m = LEX.match(text, pos)
        kind = m.lastgroup
        stop = m.end()
        if kind == "raw":  # up to its closing delimiter
            end = text.find(")" + m.group("delim") + '"', stop)
            if end < 0:
                raise ParseError("line %d: raw string not closed" % line)
            kind, stop = "literal", end + len(m.group("delim")) + 2
        piece = text[pos:stop]
        if kind == "comment" and piece.startswith("/*") and not piece.endswith("*/"):
            raise ParseError("line %d: comment not closed" % line)
        if piece in ("'", '"'):
            raise ParseError("line %d: literal not closed" % line)
        if kind in ("ident", "punct"):
            out.append((piece, line))
        elif kind in ("literal", "number"):
            out.append(("0", line))
        line += piece.count("\n")
        line_start = kind == "nl" or (line_start and kind == "space")
        pos = stop
    return out


# ---------------------------------------------------------------------------
# Parser: walks the namespaces and skips every other body. A declaration
# becomes a list of items (token, line): its top-level tokens, and one tuple
# for each bracketed group: ("()", inner tokens), ("[]",), ("{}",) for an
# initializer, ("<>",) for template arguments, ("attr",), and ("body", index)
# for a class or enum body.

class Parser:
    def __init__(self, toks):
        self.toks = toks
        self.names = []  # (namespaces, name, line)
        # (namespaces, name, line, is a function, is a definition) of the
        # names with linkage (tools/include_layers.py reads them).
        self.linked = []

    def tok(self, i):
        return self.toks[i][0] if i < len(self.toks) else None

    def line(self, i):
        return self.toks[min(i, len(self.toks) - 1)][1] if self.toks else 1

    def skip_group(self, i):
        """Index past the bracketed group opening at i."""
        stack = []
        start = i
        while i < len(self.toks):
            t = self.toks[i][0]
            if t in CLOSE:
                stack.append(CLOSE[t])
            elif t in (")", "]", "}"):
                if stack.pop() != t:
                    raise ParseError("line %d: '%s' closes the '%s' of line %d"
                                     % (self.line(i), t, self.tok(start), self.line(start)))
                if not stack:
                    return i + 1
            i += 1
        raise ParseError("line %d: '%s' not closed" % (self.line(start), self.tok(start)))

    def skip_angles(self, i):
        """Index past the <...> opening at i, or None when it is no such list."""
        depth = 0
        while i < len(self.toks):
            t = self.tok(i)
            if t in CLOSE:
                i = self.skip_group(i)
                continue
            if t == "<":
                depth += 1
            elif t == ">":
                depth -= 1
                if depth == 0:
                    return i + 1
            elif t in (";", "{", "}", ")", "]"):
                return None
            i += 1
        return None

    def skip_statement(self, i):
        while self.tok(i) not in (";", None):
            i = self.skip_group(i) if self.tok(i) in CLOSE else i + 1
        return i + 1

    def parse(self):
        self.scope(0, (), False, top=True)
        return self.names

    def scope(self, i, namespaces, anon, top=False):
        """The declarations of one namespace from i; index past its '}'."""
        while i < len(self.toks):
            t = self.tok(i)
            if t == "}":
                if top:
                    raise ParseError("line %d: '}' closes nothing" % self.line(i))
                return i + 1
            if t == ";":
                i += 1
            elif t == "namespace" or (t == "inline" and self.tok(i + 1) == "namespace"):
                i = self.namespace(i + (t == "inline") + 1, namespaces, anon)
            elif t == "extern" and self.tok(i + 1) == "0" and self.tok(i + 2) == "{":
                i = self.scope(i + 3, namespaces, anon)
            elif t in ("static_assert", "asm", "__asm__"):
                i = self.skip_statement(i)
            elif MACRO.match(t) and self.tok(i + 1) == "(":
                i = self.skip_group(i + 1)  # a macro call: its names are not seen
            else:
                i = self.declaration(i, namespaces, anon)
        if not top:
            raise ParseError("a namespace is not closed at the end of the file")
        return i

    def namespace(self, i, namespaces, anon):
        names = []
        while self.tok(i) not in ("{", "=", None):
            if self.tok(i) == "[":
                i = self.skip_group(i)
                continue
            if is_name(self.tok(i)):
                names.append(self.tok(i))
            i += 1
        if self.tok(i) == "=":  # an alias
            if names:
                self.names.append((namespaces, names[-1], self.line(i)))
            return self.skip_statement(i)
        if self.tok(i) is None:
            raise ParseError("line %d: namespace without a body" % self.line(i))
        return self.scope(i + 1, namespaces + tuple(names), anon or not names)

    def declaration(self, i, namespaces, anon):
        """One declaration or definition at namespace scope; index past it."""
        count = True
        if self.tok(i) == "template":
            if self.tok(i + 1) != "<":  # an explicit instantiation
                return self.skip_statement(i)
            end = self.skip_angles(i + 1)
            if end is None:
                raise ParseError("line %d: template parameters not closed" % self.line(i))
            count = end != i + 3  # template <>: a specialisation, no new name
            i = end
        if self.tok(i) == "using":
            if count and is_name(self.tok(i + 1)) and self.tok(i + 2) == "=":
                self.names.append((namespaces, self.tok(i + 1), self.line(i + 1)))
            return self.skip_statement(i)
        items = []
        saw_params = saw_equal = mem_init = body = False
        operator = False  # between `operator` and its parameters (`operator=`)
        while True:
            t = self.tok(i)
            if t is None:
                raise ParseError("line %d: declaration not ended" % self.line(i))
            if t == ";":
                i += 1
                break
            if t == "}":
                break
            here = self.line(i)
            last = items[-1][0] if items else None
            if t == "{":
                if saw_params and not saw_equal and not (
                        mem_init and (is_name(last) or last == ("<>",))):
                    i = self.skip_group(i)  # a function body ends the definition
                    body = True
                    break
                if not saw_params and not saw_equal and self.class_head(items):
                    items.append((("body", i), here))
                else:
                    items.append((("{}",), here))
                i = self.skip_group(i)
                continue
            if t == "(":
                end = self.skip_group(i)
                if last in ATTRIBUTE_GROUPS:
                    items.append((("attr",), here))
                else:
                    saw_params = saw_params or (not saw_equal and last != "operator")
                    operator = operator and last == "operator"
                    items.append((("()", [u for u, _ in self.toks[i + 1:end - 1]]), here))
                i = end
                continue
            if t == "[":
                items.append((("attr",) if self.tok(i + 1) == "[" else ("[]",), here))
                i = self.skip_group(i)
                continue
            if t == "<" and not saw_equal and is_name(last):
                end = self.skip_angles(i)
                if end is not None:
                    items.append((("<>",), here))
                    i = end
                    continue
            if t == "operator":
                operator = True
            elif t == "=" and not operator:
                saw_equal = True
            elif t == ":" and saw_params and not saw_equal:
                mem_init = True
            items.append((t, here))
            i += 1
        if count:
            for name, line in self.declared(items, anon):
                self.names.append((namespaces, name, line))
            if not anon:
                for name, line, function, defines in self.with_linkage(items, body):
                    self.linked.append((namespaces, name, line, function, defines))
        return i

    @staticmethod
    def class_head(items):
        """(key, name, line) when items are the head of a class or enum
        definition (`struct [[a]] Name final : Base`), else None; name None
        for an unnamed, a nested or a specialised one."""
        toks = [t for t, _ in items]
        for k, t in enumerate(toks):
            if t not in CLASS_KEYS:
                continue
            j = k + 1
            if t == "enum" and j < len(toks) and toks[j] in ("class", "struct"):
                t, j = "enum class", j + 1
            while j < len(toks) and toks[j] == ("attr",):
                j += 1
            name = line = None
            if j < len(toks) and is_name(toks[j]):
                name, line = toks[j], items[j][1]
                j += 1
                if j < len(toks) and toks[j] in ("::", ("<>",)):
                    name = None
                    while j < len(toks) and toks[j] not in (":", "final"):
                        j += 1
            if j < len(toks) and toks[j] == "final":
                j += 1
            if j == len(toks) or toks[j] == ":":
                return (t, name, line)
            return None
        return None

    def declared(self, items, anon):
        """[(name, line)] of the file-local names that a declaration declares."""
        out = []
        toks = [t for t, _ in items]
        ends = [k for k, t in enumerate(toks)
                if t == "=" or (isinstance(t, tuple) and t[0] in ("()", "[]", "{}", "body"))]
        specifiers = toks[:ends[0]] if ends else toks
        body = [k for k, t in enumerate(toks) if isinstance(t, tuple) and t[0] == "body"]
        if body:
            k = body[0]
            key, name, line = self.class_head(items[:k])
            if name:
                out.append((name, line))
            if key == "enum":
                out.extend(self.enumerators(toks[k][1]))
            specifiers = toks[:k]
            items = [(("type",), items[k][1])] + items[k + 1:]
        elif anon:
            head = self.class_head(items)
            if head and head[1]:  # a class declared here, to be defined here
                out.append(head[1:])
        if "typedef" in specifiers:
            local = True
        elif "extern" in specifiers:
            local = anon
        else:
            local = anon or "static" in specifiers
        prefix = specifiers if body else []
        first = None
        for n, seg in enumerate(self.split(items)):
            found = self.declarator(seg, n == 0)
            if found is None:
                continue
            name, line, function, before = found
            if n == 0:
                first = prefix + before
            if local or (not function and "inline" not in specifiers and "extern" not in specifiers
                         and self.const_object(first or [], before, n == 0)):
                out.append((name, line))
        return out

    def with_linkage(self, items, body):
        """[(name, line, is a function, is a definition)] of the functions
        and objects a declaration outside an anonymous namespace names, but
        for the static ones: a function is defined by its body (`body`), an
        object unless it is extern without an initializer. A const object
        counts, as its linkage is that of an extern declaration it may
        follow."""
        toks = [t for t, _ in items]
        if any(isinstance(t, tuple) and t[0] == "body" for t in toks):
            return []  # a class or enum definition, or an object of one
        for k, t in enumerate(toks):
            if t == ":" and any(isinstance(u, tuple) and u[0] == "()" for u in toks[:k]):
                items, toks = items[:k], toks[:k]  # a constructor's member initializers
                break
        ends = [k for k, t in enumerate(toks)
                if t == "=" or (isinstance(t, tuple) and t[0] in ("()", "[]", "{}"))]
        specifiers = toks[:ends[0]] if ends else toks
        if "typedef" in specifiers or "static" in specifiers or "friend" in specifiers:
            return []
        out = []
        for n, seg in enumerate(self.split(items)):
            found = self.declarator(seg, n == 0)
            if found is None:
                continue
            name, line, function, _ = found
            if function:
                defines = body
            else:
                rest = [t for t, _ in seg]
                defines = "extern" not in specifiers or "=" in rest or ("{}",) in rest
            out.append((name, line, function, defines))
        return out

    def enumerators(self, i):
        end = self.skip_group(i) - 1
        out = []
        i += 1
        expect = True
        while i < end:
            t = self.tok(i)
            if t in CLOSE:
                i = self.skip_group(i)
                expect = False
                continue
            if expect and is_name(t):
                out.append((t, self.line(i)))
            expect = t == ","
            i += 1
        return out

    @staticmethod
    def split(items):
        """The declarators: items split at the top-level commas that begin
        one (in an initializer, a comma may also separate template
        arguments)."""
        segs, cur = [], []
        for k, (t, line) in enumerate(items):
            if t == ",":
                rest = [u for u, _ in items[k + 1:]]
                while rest and (rest[0] in POINTER_OPS or rest[0] in ("const", "volatile", ("attr",))):
                    rest = rest[1:]
                in_init = any(u == "=" or u == ("{}",) for u, _ in cur)
                if not in_init or (rest and is_name(rest[0]) and (
                        len(rest) == 1 or rest[1] in ("=", ",", ("[]",), ("{}",))
                        or (isinstance(rest[1], tuple) and rest[1][0] == "()"))):
                    segs.append(cur)
                    cur = []
                    continue
            cur.append((t, line))
        segs.append(cur)
        return segs

    @staticmethod
    def declarator(seg, first):
        """(name, line, is a function, tokens before the name) of the name a
        declarator declares, or None: no name, a qualified one, an operator,
        or a forward declaration of a class."""
        toks = [t for t, _ in seg]
        end = len(toks)
        function = False
        for k, t in enumerate(toks):
            if t in ("=", ("[]",), ("{}",), ":", "->"):
                end = k
                break
            if isinstance(t, tuple) and t[0] == "()":
                inner = t[1]
                if inner[:1] and inner[0] in POINTER_OPS:
                    # (*name)(...) or (*name)[...]: the name is inside
                    head = []
                    for u in inner:
                        if u in ("(", "["):
                            break
                        head.append(u)
                    picks = [j for j, u in enumerate(head) if is_name(u)]
                    if not picks or head[picks[-1] - 1] == "::":
                        return None
                    return head[picks[-1]], seg[k][1], False, toks[:k] + head[:picks[-1]]
                end = k
                function = True
                break
        head = toks[:end]
        if "operator" in head:
            return None
        start = head.index(("type",)) + 1 if ("type",) in head else 0
        picks = [k for k in range(start, end) if is_name(head[k])]
        if not picks:
            return None
        k = picks[-1]
        if k > 0 and head[k - 1] in ("::", "~") + CLASS_KEYS:
            return None
        if first and function and picks == [0]:
            return None  # `name(...)` with no type: a call, not a declaration
        return head[k], seg[k][1], function, head[:k]

    @staticmethod
    def const_object(first, before, is_first):
        """Whether a declarator declares a const object (internal linkage);
        first: the tokens before the first declarator's name."""
        cut = [j for j, t in enumerate(first) if t in POINTER_OPS or isinstance(t, tuple)]
        specifiers = first[:cut[0]] if cut else first
        own = (first[cut[0]:] if cut else []) if is_first else before
        if "constexpr" in specifiers:
            return True
        stars = [j for j, t in enumerate(own) if t in POINTER_OPS]
        if stars:
            return "const" in own[stars[-1]:]
        return "const" in specifiers


def file_local_names(path):
    """{(namespaces, name): line} of a source's file-local names."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    names = {}
    for namespaces, name, line in Parser(tokens(text)).parse():
        names.setdefault((namespaces, name), line)
    return names


# ---------------------------------------------------------------------------
# The batches of a build folder.

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)


def batches(build):
    """The unity batches in build that its build files compile."""
    found = []
    for folder, subfolders, files in os.walk(build):
        subfolders.sort()
        if os.path.basename(folder) == "Unity":
            found.extend(os.path.join(folder, f) for f in sorted(files)
                         if re.match(r"unity_.*\.(cxx|c)$", f))
    ninja = ""
    for path in glob.glob(os.path.join(build, "build*.ninja")):
        with open(path) as f:
            ninja += f.read()
    live = []
    for batch in found:
        rel = os.path.relpath(batch, build).replace(os.sep, "/")
        make = os.path.join(os.path.dirname(os.path.dirname(batch)), "build.make")
        if ninja:
            compiled = rel in ninja
        elif os.path.isfile(make):
            with open(make) as f:
                compiled = "Unity/" + os.path.basename(batch) in f.read()
        else:
            compiled = True
        if compiled:
            live.append(batch)
    return live


def sources(batch):
    with open(batch) as f:
        return [os.path.normpath(os.path.join(os.path.dirname(batch), s))
                for s in INCLUDE.findall(f.read())]


def shown(path):
    rel = os.path.relpath(path)
    return path if rel.startswith("..") else rel


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: unity_names.py BUILD_DIR\n")
        return 2
    build = os.path.abspath(argv[1])
    same = {}  # the batches of each list of sources
    for batch in batches(build):
        same.setdefault(tuple(sources(batch)), []).append(batch)
    if not same:
        print("unity_names: no unity batch under %s" % shown(build))
        return 1
    names = {}
    failures = []
    for srcs in same:
        for src in srcs:
            if src in names:
                continue
            try:
                names[src] = file_local_names(src)
            except (IOError, OSError) as e:
                failures.append("cannot read %s: %s" % (shown(src), e.strerror or e))
                names[src] = {}
            except ParseError as e:
                failures.append("cannot read the names of %s: %s" % (shown(src), e))
                names[src] = {}
    for srcs, group in sorted(same.items(), key=lambda s: s[1][0]):
        batch = shown(group[0])
        if len(group) > 1:
            batch += " (and %d more of the same sources)" % (len(group) - 1)
        owner = {}
        for src in srcs:
            for key, line in sorted(names[src].items(), key=lambda n: n[1]):
                if key not in owner:
                    owner[key] = (src, line)
                    continue
                other, other_line = owner[key]
                failures.append("batch %s: the file-local name '%s' is declared in both %s:%d and %s:%d"
                                % (batch, "::".join(key[0] + (key[1],)),
                                   shown(other), other_line, shown(src), line))
    for failure in failures:
        print("unity_names: " + failure)
    batch_count = sum(len(group) for group in same.values())
    print("unity_names: %d batches (%d distinct) of %d sources: %d file-local names, %s"
          % (batch_count, len(same), len(names), sum(len(n) for n in names.values()),
             "%d problems (above)" % len(failures) if failures else "none declared twice in one batch"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
