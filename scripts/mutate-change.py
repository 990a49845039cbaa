#!/usr/bin/env python3
"""Shows which small slips in a change the tests miss.

Takes the product lines that a change touched (git diff against a base commit: C++, shell and
Python, test files left out), puts one realistic slip at a time on them (a comparison or logic
operator turned, a condition negated, a flag dropped from a `|` chain, a true/false swapped, a
statement removed, an integer constant off by one), builds, runs the tests named by a ctest
regex, and puts the file back exactly. A slip whose tests all pass survived: the tests do not
see that line. For the developer only; it counts no tests.

    scripts/mutate-change.py BASE -R REGEX [--build-dir build/native] [--max-slips N]
    scripts/mutate-change.py BASE --list
"""

import argparse
import base64
import contextlib
import hashlib
import json
import os
import random
import re
import signal
import subprocess
import sys
import threading
import time
from dataclasses import dataclass
from pathlib import Path

CPP, SHELL, PYTHON = "cpp", "shell", "python"
LANGUAGES = {".cpp": CPP, ".cc": CPP, ".cxx": CPP, ".c": CPP, ".h": CPP, ".hpp": CPP,
             ".sh": SHELL, ".py": PYTHON}
FILL = "\0"  # stands for a character of a comment or a literal in a line's code view
JOURNAL = "mutate-change.journal"


@dataclass(frozen=True)
class Slip:
    path: str
    start: int  # 0-based index of the first line changed
    old: tuple  # the lines as they are
    new: tuple  # the lines with the slip
    kind: str

    def where(self):
        return f"{self.path}:{self.start + 1}"

    def change(self):
        return f"{' '.join(s.strip() for s in self.old)}  ->  {' '.join(s.strip() for s in self.new)}"


@dataclass
class Source:
    """A file's lines, their code views (comments and literals blanked with FILL, same length)
    and whether each line starts or ends inside a comment, literal or here-document."""
    lines: list
    views: list
    opens: list  # line starts inside
    closes_open: list  # line ends inside


# ---------------------------------------------------------------- the lines a change touched

def git(root, *args):
    return subprocess.run(["git", "-c", "core.quotePath=false", *args], cwd=root, check=True,
                          stdout=subprocess.PIPE, text=True,
                          errors="surrogateescape").stdout


def is_product_file(path, wanted):
    parts = path.split("/")
    return (Path(path).suffix in LANGUAGES and "tests" not in parts[:-1]
            and not parts[-1].startswith("tst_") and (wanted is None or wanted.search(path)))


def touched_lines(root, base, head, wanted):
    """{path: sorted 1-based line numbers} of the lines the change added or altered."""
    command = ["diff", "-U0", "-M", "--no-color", "--no-ext-diff", base] + ([head] if head else [])
    touched, path = {}, None
    for line in git(root, *command).splitlines():
        if line.startswith("+++ "):
            name = line[4:]
            path = name[2:] if name.startswith("b/") else None
            path = path if path and is_product_file(path, wanted) else None
        elif line.startswith("@@") and path:
            match = re.match(r"@@ -\S+ \+(\d+)(?:,(\d+))? @@", line)
            first, count = int(match.group(1)), int(match.group(2) or 1)
            touched.setdefault(path, set()).update(range(first, first + count))
    if not head:  # files not yet added to git are new as a whole
        for path in git(root, "ls-files", "--others", "--exclude-standard").splitlines():
            if is_product_file(path, wanted):
                count = len(read_text(root / path).split("\n"))
                touched[path] = set(range(1, count + 1))
    return {path: sorted(lines) for path, lines in sorted(touched.items()) if lines}


def check_work_tree_is_head(root, head, paths):
    if head and paths and subprocess.run(["git", "diff", "--quiet", head, "--", *paths],
                                         cwd=root).returncode != 0:
        sys.exit(f"mutate-change: the work tree differs from {head} in the files to change")


def read_text(path):
    return path.read_bytes().decode("utf-8", "surrogateescape")


# ---------------------------------------------------------------- code views

def blank(chars, start, end):
    chars[start:end] = FILL * (end - start)


def quoted_end(text, i, quote):
    """The index past the literal opened at i, or None when it goes on past the line."""
    j = i + 1
    while j < len(text):
        if text[j] == "\\":
            j += 2
        elif text[j] == quote:
            return j + 1
        else:
            j += 1
    return None


def view_cpp(lines):
    views, opens, closes, closer, preprocessor = [], [], [], None, False
    for text in lines:
        opens.append(closer is not None or preprocessor)
        chars, i = list(text), 0
        if preprocessor or (closer is None and text.lstrip().startswith("#")):
            preprocessor = text.rstrip().endswith("\\")
            i = len(text)
            blank(chars, 0, i)
        while i < len(text):
            if closer:
                j = text.find(closer, i)
                end = len(text) if j < 0 else j + len(closer)
                blank(chars, i, end)
                closer, i = (closer if j < 0 else None), end
            elif text.startswith("//", i):
                blank(chars, i, len(text))
                break
            elif text.startswith("/*", i):
                closer = "*/"
                blank(chars, i, i + 2)
                i += 2
            elif (raw := re.match(r'R"([^()\\\s]{0,16})\(', text[i:])) and (
                    i == 0 or not text[i - 1].isalnum() or text[i - 1] in "uUL8"):
                closer = ")" + raw.group(1) + '"'
                blank(chars, i, i + raw.end())
                i += raw.end()
            elif text[i] in "\"'":
                end = quoted_end(text, i, text[i]) or len(text)
                blank(chars, i + 1, end - 1)
                i = end
            else:
                i += 1
        views.append("".join(chars))
        closes.append(closer is not None or preprocessor)
    return views, opens, closes


def view_python(lines):
    views, opens, closes, closer = [], [], [], None
    for text in lines:
        opens.append(closer is not None)
        chars, i = list(text), 0
        while i < len(text):
            if closer:
                j = text.find(closer, i)
                end = len(text) if j < 0 else j + 3
                blank(chars, i, end)
                closer, i = (closer if j < 0 else None), end
            elif text[i] == "#":
                blank(chars, i, len(text))
                break
            elif text.startswith('"""', i) or text.startswith("'''", i):
                closer = text[i:i + 3]
                blank(chars, i, i + 3)
                i += 3
            elif text[i] in "\"'":
                end = quoted_end(text, i, text[i]) or len(text)
                blank(chars, i + 1, end - 1)
                i = end
            else:
                i += 1
        views.append("".join(chars))
        closes.append(closer is not None)
    return views, opens, closes


HEREDOC = re.compile(r"(?<!<)<<(-?)\s*(['\"]?)([A-Za-z_]\w*)\2")


def view_shell(lines):
    views, opens, closes = [], [], []
    quote, heredoc = None, None  # heredoc: (delimiter, strips tabs)
    for text in lines:
        opens.append(quote is not None or heredoc is not None)
        chars, i = list(text), 0
        if heredoc:
            blank(chars, 0, len(text))
            if (text.lstrip("\t") if heredoc[1] else text) == heredoc[0]:
                heredoc = None
            views.append("".join(chars))
            closes.append(heredoc is not None)
            continue
        while i < len(text):
            c = text[i]
            if quote:
                j = i
                while j < len(text) and text[j] != quote:
                    j += 2 if quote == '"' and text[j] == "\\" else 1
                blank(chars, i, min(j, len(text)))
                quote, i = (quote if j >= len(text) else None), j + 1
            elif c == "\\":
                i += 2
            elif c == "#" and (i == 0 or text[i - 1] in " \t;|&("):
                blank(chars, i, len(text))
                break
            elif c in "'\"":
                quote, i = c, i + 1
            else:
                i += 1
        view = "".join(chars)
        for start in (m.start() for m in re.finditer(r"(?<!<)<<(?!<)", view)):
            if quote is None and (doc := HEREDOC.match(text, start)):
                heredoc = (doc.group(3), doc.group(1) == "-")
        views.append(view)
        closes.append(quote is not None or heredoc is not None)
    return views, opens, closes


def read_source(path, language):
    lines = read_text(path).split("\n")
    viewer = {CPP: view_cpp, PYTHON: view_python, SHELL: view_shell}[language]
    views, opens, closes = viewer(lines)
    return Source(lines, views, opens, closes)


# ---------------------------------------------------------------- slips on one line

COMPARISONS = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}
SHELL_COMPARISONS = {"-eq": "-ne", "-ne": "-eq", "-lt": "-le", "-le": "-lt", "-gt": "-ge",
                     "-ge": "-gt", "=": "!=", "!=": "=", "==": "!="}


def replaced(text, start, end, new):
    return text[:start] + new + text[end:]


def comparison_slips(language, text, view):
    if language == SHELL:
        pattern, table = r"(?<= )(-eq|-ne|-lt|-le|-gt|-ge|==|!=|=)(?= )", SHELL_COMPARISONS
    else:
        pattern, table = r"(?<= )(<=|>=|==|!=|<|>)(?= )", COMPARISONS
    for m in re.finditer(pattern, view):
        yield replaced(text, m.start(), m.end(), table[m.group(1)])


def logic_slips(language, text, view):
    pairs = {"and": "or", "or": "and"} if language == PYTHON else {"&&": "||", "||": "&&"}
    pattern = r"(?<= )(and|or)(?= )" if language == PYTHON else r"(?<= )(&&|\|\|)(?= )"
    for m in re.finditer(pattern, view):
        yield replaced(text, m.start(), m.end(), pairs[m.group(1)])


def not_dropped_slips(language, text, view):
    if language == CPP:
        pattern = r"(?<![\w)\]!])!(?=[\w(:])"
    elif language == PYTHON:
        pattern = r"(?<!\bis )\bnot (?!in\b)"
    else:
        return
    for m in re.finditer(pattern, view):
        yield replaced(text, m.start(), m.end(), "")


def bool_slips(language, text, view):
    if language == SHELL:
        for m in re.finditer(r"\b(return|exit) (\d+)\b", view):
            yield replaced(text, m.start(2), m.end(2), "1" if m.group(2) == "0" else "0")
        return
    words = ("True", "False") if language == PYTHON else ("true", "false")
    for m in re.finditer(rf"\b({words[0]}|{words[1]})\b", view):
        yield replaced(text, m.start(), m.end(), words[1] if m.group(1) == words[0] else words[0])


def constant_slips(language, text, view):
    if language == SHELL:
        # Not a descriptor of a redirection, a positional parameter, a glob's range, nor the
        # status of return or exit, which true/false swaps already.
        pattern = r"(?<![\w.$#{<>&\[-])(?<!return )(?<!exit )([1-9]\d*|0)(?![\w.<>\]])"
    else:
        pattern = r"(?<![\w.])([1-9]\d*|0)([uUlL]*)(?![\w.'])"
    for m in re.finditer(pattern, view):
        start, value = m.start(1), int(m.group(1))
        if value >= 1000:  # a bound of time or size, where one unit more never shows
            continue
        unary = (language != SHELL and start > 0 and view[start - 1] == "-"
                 and (start < 2 or not re.match(r"[\w)\]]", view[start - 2])))
        if unary:  # the literal's value goes one up: -1 becomes 0
            start, value = start - 1, -value
        yield replaced(text, start, m.end(1), str(value + 1))


def operand_start(view, end):
    i = end
    while i > 0:
        if view[i - 1] == ")":
            depth, j = 0, i - 1
            while j >= 0:
                depth += {")": 1, "(": -1}.get(view[j], 0)
                if depth == 0:
                    break
                j -= 1
            if j < 0:
                break
            i = j
        elif view[i - 1].isalnum() or view[i - 1] in "_:.":
            i -= 1
        elif view[i - 2:i] == "->":
            i -= 2
        else:
            break
    return i


def operand_end(view, start):
    i = start
    while i < len(view):
        if view[i] == "(":
            depth, j = 0, i
            while j < len(view):
                depth += {"(": 1, ")": -1}.get(view[j], 0)
                if depth == 0:
                    break
                j += 1
            if j >= len(view):
                break
            i = j + 1
        elif view[i].isalnum() or view[i] in "_:.":
            i += 1
        elif view.startswith("->", i):
            i += 2
        else:
            break
    return i


def flag_chains(view):
    """Each chain `a | b | c` on the line: its operands as (start, end) and its bars' places."""
    bars = [m.start() for m in re.finditer(r"(?<![|]) \|(?![|=]) ", view)]
    chains, chain = [], None
    for bar in bars:
        left, right = (operand_start(view, bar), bar), (bar + 3, operand_end(view, bar + 3))
        if left[0] == left[1] or right[0] == right[1]:
            chain = None
            continue
        if chain and chain[0][-1] == left:
            chain[0].append(right)
            chain[1].append(bar)
        else:
            chain = ([left, right], [bar])
            chains.append(chain)
    return chains


def flag_slips(language, text, view):
    if language == SHELL:
        return
    for operands, bars in flag_chains(view):
        yield replaced(text, operands[0][0], bars[0] + 3, "")
        for operand, bar in zip(operands[1:], bars):
            yield replaced(text, bar, operand[1], "")


LINE_SLIPS = [("comparison", comparison_slips), ("logic", logic_slips),
              ("not dropped", not_dropped_slips), ("flag dropped", flag_slips),
              ("true/false", bool_slips), ("constant", constant_slips)]


# ---------------------------------------------------------------- slips over whole statements

def matching_close(source, row, col, limit=8):
    """(row, col) of the bracket closing the one at (row, col), within limit lines."""
    depth = 0
    for r in range(row, min(row + limit, len(source.views))):
        view = source.views[r]
        for c in range(col if r == row else 0, len(view)):
            depth += {"(": 1, ")": -1}.get(view[c], 0)
            if depth == 0:
                return r, c
    return None


def negated_conditions(language, source, row):
    """(rows, new lines) for each if/while condition that starts on row, negated."""
    text, view = source.lines[row], source.views[row]
    if language == PYTHON:
        m = re.match(r"(\s*(?:if|elif|while) )(.*):\s*$", view)
        # "if not x:" negated is "if x:", which dropping the "not" gives already.
        if m and not re.fullmatch(r"not [^\s(\[]*(\(.*\)|\[.*\])?[^\s]*", m.group(2)):
            cond_end = m.start(2) + len(m.group(2))
            yield 1, [f"{text[:m.end(1)]}not ({text[m.start(2):cond_end]}){text[cond_end:]}"]
    elif language == SHELL:
        m = re.match(r"\s*(?:if|elif|while|until) (! )?", view)
        if m:
            yield 1, [text[:m.start(1)] + text[m.end(1):] if m.group(1)
                      else text[:m.end()] + "! " + text[m.end():]]
    else:
        for m in re.finditer(r"\b(?:if|while) \(", view):
            close = matching_close(source, row, m.end() - 1)
            # "if (!x)" negated is "if (x)", which dropping the "!" gives already.
            if close and close[0] == row and view[m.end()] == "!" and operand_end(
                    view, m.end() + 1) == close[1]:
                continue
            if close:
                lines = source.lines[row:close[0] + 1]
                lines[-1] = replaced(lines[-1], close[1], close[1], ")")
                lines[0] = replaced(lines[0], m.end(), m.end(), "!(")
                yield len(lines), lines


CPP_NOT_STATEMENTS = {
    "return", "if", "else", "for", "while", "do", "switch", "case", "default", "using",
    "typedef", "namespace", "template", "class", "struct", "union", "enum", "public", "private",
    "protected", "friend", "static_assert", "extern", "static", "const", "constexpr", "inline",
    "virtual", "explicit", "typename", "operator", "auto", "unsigned", "signed", "int", "bool",
    "char", "void", "long", "short", "double", "float", "mutable", "volatile", "thread_local"}
CPP_DECLARATION = re.compile(r"[A-Za-z_][\w:]*(\s*<[^;=()]*>)?[\s*&]+[A-Za-z_]\w*\s*[=({;\[,]")
# A constructor's or a special member's declaration, which looks like a call.
CPP_MEMBER_DECLARATION = re.compile(r"^[A-Z]\w*\(|(=\s*(delete|default)|\boverride|\bconst)\s*;$")
PYTHON_NOT_STATEMENTS = {
    "def", "class", "if", "elif", "else", "for", "while", "try", "except", "finally", "with",
    "return", "import", "from", "raise", "pass", "global", "nonlocal", "assert", "async",
    "lambda", "yield"}
SHELL_NOT_STATEMENTS = {
    "if", "then", "else", "elif", "fi", "for", "while", "until", "do", "done", "case", "esac",
    "function", "select", "{", "}", "in", "!", "return", "exit"}


def bare(view):
    return view.replace(FILL, "").strip()


def previous_code(source, row):
    for r in range(row - 1, -1, -1):
        if bare(source.views[r]):
            return bare(source.views[r])
    return ""


def first_word(code):
    m = re.match(r"[A-Za-z_]\w*|\S", code)
    return m.group() if m else ""


def cpp_statement(source, row):
    """Rows spanned by the C++ statement that starts on row, or 0 when none starts there."""
    code = bare(source.views[row])
    before = previous_code(source, row)
    after_control = re.match(r"(\}\s*)?(else\b|(if|for|while)\s*\()", before) and (
        before.endswith(")") or before.endswith("else"))
    word = first_word(code)
    if (source.opens[row] or not code or not (before == "" or before[-1] in ";{}:" or after_control)
            or word in CPP_NOT_STATEMENTS or word.startswith("Q_") or code[0] in "#~}{"
            or CPP_MEMBER_DECLARATION.search(code)
            or (word not in ("delete", "emit", "throw") and CPP_DECLARATION.match(code))):
        return 0
    depth = 0
    for r in range(row, min(row + 6, len(source.views))):
        view = bare(source.views[r])
        depth += view.count("(") - view.count(")") + view.count("[") - view.count("]")
        if r > row and ("{" in view or "}" in view):
            return 0
        if depth == 0 and view.endswith(";"):
            return 0 if (r > row and "{" in code) else r - row + 1
        if depth < 0:
            return 0
    return 0


def python_statement(source, row, depth_at):
    code = bare(source.views[row])
    before = previous_code(source, row)
    word = first_word(code)
    if (source.opens[row] or source.closes_open[row] or depth_at[row] or depth_at[row + 1]
            or not code.strip("\"'") or word in PYTHON_NOT_STATEMENTS
            or code[0] in "@)]}" or code[-1] in ":\\," or before.endswith("\\")
            or not source.lines[row][:1].isspace()):  # a module's names are no slips
        return 0
    return 1


def shell_statement(source, row):
    code = bare(source.views[row])
    before = previous_code(source, row)
    if (source.opens[row] or source.closes_open[row] or not code
            or first_word(code) in SHELL_NOT_STATEMENTS or ";;" in code
            or re.match(r"\w+\s*\(\)|[^()]*\)\s*$", code)
            or re.search(r"(\\|\||&&|\(|\{|\bthen|\bdo|\belse)$", code)
            or re.search(r"(\\|\||&&|\()$", before)):
        return 0
    return 1


def bracket_depths(source):
    """The depth of open brackets at the start of each line, and past the last."""
    depths, depth = [0], 0
    for view in source.views:
        depth += sum(view.count(c) for c in "([{") - sum(view.count(c) for c in ")]}")
        depths.append(max(depth, 0))
    return depths


def removed_statements(language, source, row, depth_at):
    if language == CPP:
        span, filler = cpp_statement(source, row), ";"
    elif language == PYTHON:
        span, filler = python_statement(source, row, depth_at), "pass"
    else:
        span, filler = shell_statement(source, row), ":"
    if span:
        text = source.lines[row]
        indent = text[:len(text) - len(text.lstrip())]
        yield span, [indent + filler] + [""] * (span - 1)


# ---------------------------------------------------------------- all slips of a change

def slips_of_file(root, path, rows):
    language = LANGUAGES[Path(path).suffix]
    source = read_source(root / path, language)
    depth_at = bracket_depths(source) if language == PYTHON else None
    found, seen = [], set()

    def add(row, span, new, kind):
        old = tuple(source.lines[row:row + span])
        key = (row, old, tuple(new))
        if tuple(new) != old and key not in seen:
            seen.add(key)
            found.append(Slip(path, row, old, tuple(new), kind))

    for number in rows:
        row = number - 1
        if row >= len(source.lines) or not bare(source.views[row]):
            continue
        for kind, maker in LINE_SLIPS:
            for new in maker(language, source.lines[row], source.views[row]):
                add(row, 1, [new], kind)
        for span, new in negated_conditions(language, source, row):
            add(row, span, new, "negated")
        for span, new in removed_statements(language, source, row, depth_at):
            add(row, span, new, "removed")
    return found


def all_slips(root, base, head, wanted):
    touched = touched_lines(root, base, head, wanted)
    check_work_tree_is_head(root, head, list(touched))
    return [slip for path, rows in touched.items() for slip in slips_of_file(root, path, rows)]


def chosen(slips, args):
    """The numbers (1-based) of the slips to try, the same for the same input."""
    numbers = list(range(1, len(slips) + 1))
    if args.only:
        wanted = set()
        for part in args.only.split(","):
            first, _, last = part.partition("-")
            wanted.update(range(int(first), int(last or first) + 1))
        numbers = [n for n in numbers if n in wanted]
    if args.max_slips and len(numbers) > args.max_slips:
        numbers = sorted(random.Random(args.seed).sample(numbers, args.max_slips))
    return numbers


# ---------------------------------------------------------------- putting a slip in and back

def sha256(data):
    return hashlib.sha256(data).hexdigest()


def write_verified(path, data):
    for _ in range(3):
        path.write_bytes(data)
        if sha256(path.read_bytes()) == sha256(data):
            return
    raise RuntimeError(f"{path} could not be written back; its original is in the journal")


STOPPING_SIGNALS = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP}


@contextlib.contextmanager
def signals_held():
    """Holds Ctrl-C and the signals that stop the run until a file is whole again."""
    signal.pthread_sigmask(signal.SIG_BLOCK, STOPPING_SIGNALS)
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_UNBLOCK, STOPPING_SIGNALS)


class SlipInPlace:
    """Puts a slip into its file for the with block and the file back exactly after it, however
    the block ends. A journal in the build folder keeps the original until then, so that a run
    killed outright is mended by the next one (recover_from_journal)."""

    def __init__(self, root, journal, slip, digest):
        self.path, self.journal, self.slip, self.digest = root / slip.path, journal, slip, digest

    def __enter__(self):
        with signals_held():
            self.put_in()

    def __exit__(self, *exception):
        with signals_held():
            write_verified(self.path, self.original)
            self.journal.unlink()

    def put_in(self):
        self.original = self.path.read_bytes()
        if sha256(self.original) != self.digest:
            raise RuntimeError(f"{self.slip.path} changed during the run; stopped")
        lines = self.original.decode("utf-8", "surrogateescape").split("\n")
        start = self.slip.start
        if tuple(lines[start:start + len(self.slip.old)]) != self.slip.old:
            raise RuntimeError(f"{self.slip.where()} is not the line listed; stopped")
        lines[start:start + len(self.slip.old)] = self.slip.new
        note = {"path": str(self.path), "original": base64.b64encode(self.original).decode()}
        temporary = self.journal.with_suffix(".tmp")
        temporary.write_text(json.dumps(note))
        temporary.replace(self.journal)
        self.path.write_bytes("\n".join(lines).encode("utf-8", "surrogateescape"))


def recover_from_journal(journal):
    if journal.exists():
        note = json.loads(journal.read_text())
        write_verified(Path(note["path"]), base64.b64decode(note["original"]))
        journal.unlink()
        print(f"mutate-change: put {note['path']} back as it was before an interrupted run")


# ---------------------------------------------------------------- building and testing

class Stopped(Exception):
    pass


def stop_on_signal(number, _frame):
    raise Stopped(f"signal {number}")


def copy_output(output, log, fails, failed):
    for line in output:
        log.write(line.decode("utf-8", "replace"))
        if fails and fails.search(line):
            failed.set()


def run_bounded(command, log, timeout, cwd=None, fails=None):
    """The status of command, run in a session of its own with its output in log; None when it
    ran past timeout. With fails, a bytes regex, it is ended at the first line of its output
    that matches, as failed (-1). Its process group is ended with it when it has to stop."""
    log.write(f"\n$ {' '.join(command)}\n")
    log.flush()
    process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, start_new_session=True)
    failed = threading.Event()
    copier = threading.Thread(target=copy_output, args=(process.stdout, log, fails, failed),
                              daemon=True)
    copier.start()
    deadline = time.monotonic() + timeout
    try:
        while process.poll() is None:
            if failed.wait(0.2):
                return -1
            if time.monotonic() > deadline:
                return None
        return -1 if failed.is_set() else process.returncode
    finally:
        end_group(process)
        # What the command started may hold its output open a while longer.
        copier.join(timeout=10)
        log.flush()


def end_group(process):
    # Signalled only while its leader is unreaped, so the group's id is still this one's.
    for number, grace in ((signal.SIGTERM, 15), (signal.SIGKILL, 60)):
        if process.poll() is not None:
            return
        os.killpg(process.pid, number)
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            pass


def build(args, log):
    command = ["cmake", "--build", str(args.build_dir), "--parallel", str(args.jobs)]
    for target in args.target or []:
        command += ["--target", target]
    return run_bounded(command, log, args.build_timeout) == 0


# ctest's line for a test that failed, timed out or crashed; the first one decides.
FAILED_TEST = re.compile(rb"^\s*\d+/\d+ Test +#\d+: .*(\*\*\*|Subprocess aborted)")


def run_tests(args, log):
    """'passed', 'failed' or 'timed out'."""
    command = ["ctest", "-R", args.tests, "--output-on-failure", "-j", str(args.test_jobs)]
    if args.own_pid_namespace:
        command = ["unshare", "--pid", "--fork", "--kill-child", "--mount-proc"] + command
    status = run_bounded(command, log, args.timeout, cwd=args.build_dir, fails=FAILED_TEST)
    return "timed out" if status is None else "passed" if status == 0 else "failed"


def count_tests(args):
    listing = subprocess.run(["ctest", "-N", "-R", args.tests], cwd=args.build_dir,
                             stdout=subprocess.PIPE, text=True).stdout
    m = re.search(r"Total Tests: (\d+)", listing)
    return int(m.group(1)) if m else 0


def try_slip(root, args, log, slip, digest):
    with SlipInPlace(root, args.build_dir / JOURNAL, slip, digest):
        if not build(args, log):
            return "not built"
        outcome = run_tests(args, log)
    return "survived" if outcome == "passed" else f"caught ({outcome})"


# ---------------------------------------------------------------- the run

def print_slip(number, slip, prefix=""):
    print(f"{prefix}{number:4}  {slip.where()}  [{slip.kind}]  {slip.change()}", flush=True)


def run(root, args, slips, numbers):
    if count_tests(args) == 0:
        sys.exit(f"mutate-change: no test of {args.build_dir} matches -R {args.tests!r}")
    digests = {s.path: sha256((root / s.path).read_bytes()) for s in slips}
    results = {}
    with open(args.build_dir / "mutate-change.log", "a") as log:
        print(f"mutate-change: {len(numbers)} of {len(slips)} slips; output in {log.name}")
        try:
            if not args.no_baseline and not (build(args, log) and run_tests(args, log) == "passed"):
                sys.exit("mutate-change: without any slip the build or the tests fail already")
            for done, number in enumerate(numbers, 1):
                slip = slips[number - 1]
                results[number] = try_slip(root, args, log, slip, digests[slip.path])
                print_slip(number, slip, f"[{done}/{len(numbers)}] {results[number]:18} ")
        except (KeyboardInterrupt, Stopped) as stop:
            print(f"mutate-change: stopped ({stop or 'interrupted'}); every file is as it was")
    report(slips, results)
    return 0


def report(slips, results):
    survivors = [n for n, r in results.items() if r == "survived"]
    caught = sum(r.startswith("caught") for r in results.values())
    unbuilt = sum(r == "not built" for r in results.values())
    if survivors:
        print("\nSurvived (the tests passed with the slip in):")
        for number in survivors:
            print_slip(number, slips[number - 1], "  ")
    print(f"\nslips tried: {len(results)}, caught: {caught}, survived: {len(survivors)}, "
          f"did not build: {unbuilt} (not counted)")


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("base", help="the commit the change is measured from")
    parser.add_argument("--head", help="measure base..HEAD (the work tree must match it there); "
                                       "by default the change is the work tree's")
    parser.add_argument("-R", "--tests", help="ctest regex of the tests that should see the slips")
    parser.add_argument("--build-dir", default="build/native", type=Path)
    parser.add_argument("--target", action="append", help="build only this target (repeatable)")
    parser.add_argument("--files", type=re.compile, help="regex: only paths that match it")
    parser.add_argument("--list", action="store_true", help="list the slips; build nothing")
    parser.add_argument("--max-slips", type=int, help="try at most this many, a fixed sample")
    parser.add_argument("--seed", type=int, default=1, help="of that sample (default 1)")
    parser.add_argument("--only", help="the slips of these numbers, as listed: 3,7-9")
    parser.add_argument("--timeout", type=float, default=900, help="seconds for one test run")
    parser.add_argument("--build-timeout", type=float, default=3600)
    parser.add_argument("--jobs", type=int, default=4, help="build jobs (default 4)")
    parser.add_argument("--test-jobs", type=int, default=1, help="ctest -j (default 1)")
    parser.add_argument("--own-pid-namespace", action="store_true",
                        help="run the tests in a process namespace of their own (needs root or "
                             "user namespaces): a slip in code that signals processes may "
                             "otherwise signal any process the tests may signal")
    parser.add_argument("--no-baseline", action="store_true",
                        help="skip the build and test run without any slip first")
    return parser.parse_args()


def main():
    args = parse_arguments()
    root = Path(git(Path.cwd(), "rev-parse", "--show-toplevel").strip())
    args.build_dir = (root / args.build_dir).resolve()
    for number in STOPPING_SIGNALS - {signal.SIGINT}:
        signal.signal(number, stop_on_signal)
    recover_from_journal(args.build_dir / JOURNAL)
    slips = all_slips(root, args.base, args.head, args.files)
    numbers = chosen(slips, args)
    if args.list:
        for number in numbers:
            print_slip(number, slips[number - 1])
        print(f"{len(numbers)} of {len(slips)} slips")
        return 0
    if not args.tests:
        sys.exit("mutate-change: name the tests with -R REGEX (or --list)")
    return run(root, args, slips, numbers)


if __name__ == "__main__":
    sys.exit(main())
