#!/usr/bin/env python3
"""Checks the build's library graph and every include of the project's sources and headers.

Usage: check-library-graph.py               configures the tree afresh in a temporary folder, reads that
       check-library-graph.py --build <dir>   reads a tree configured in <dir>

The link graph is the one the configure writes to <build>/link-graph.txt (cmake/BrivantLinkGraph.cmake):
links only, not build-order dependencies.

A header belongs to the libraries whose include root links it (<build>/include/<library>, made by
cmake/BrivantIncludeRoots.cmake); a header in no root belongs to the targets that name a folder
above it as an include folder of their own (a private header). Headers of a tests, bench or fuzz
folder are fixtures: tests, benchmarks and fuzz targets share them, nothing else may include them.

Faults:
- a circle in the link graph;
- an include, of either form, in a source or in a header, that reaches or names a header of a
  library which the including file's library does not link (a header is read as part of each
  library it belongs to, with that library's include folders, and its quoted includes also from its
  own folder, as a compiler reads them when the header is reached by its real path);
- a header, outside the fixtures, that belongs to no library;
- an include folder given to a target by hand that holds a header of a library the target does not
  link (a way around the include roots);
- a fixture included by anything but a test, benchmark or fuzz target;
- an include that this check cannot read (a macro instead of a name).
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

DIRECTIVE = re.compile(r'^[ \t]*#[ \t]*include(?:_next)?\b[ \t]*(.*)$', re.M)
HEADER_SUFFIXES = (".h", ".hpp")
FIXTURE_FOLDERS = ("tests", "bench", "fuzz")


def read_graph(build):
    """Direct link dependencies between the build's targets, by name."""
    edges = {}
    for line in open(os.path.join(build, "link-graph.txt"), encoding="utf-8"):
        if "\t" in line:
            target, links = line.rstrip("\n").split("\t", 1)
            edges[target] = set(filter(None, links.split(",")))
    return edges


def find_cycle(edges):
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for next_node in sorted(edges.get(node, ())):
            if state.get(next_node) == 1:
                return stack[stack.index(next_node):] + [next_node]
            if next_node not in state:
                cycle = visit(next_node)
                if cycle:
                    return cycle
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(edges):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


def closure(edges, node):
    seen = {node}
    todo = [node]
    while todo:
        for next_node in edges.get(todo.pop(), ()):
            if next_node not in seen:
                seen.add(next_node)
                todo.append(next_node)
    return seen


def strip_comments(text):
    """The text with its comments blanked (newlines kept); string and character literals stay."""
    out = []
    index = 0
    size = len(text)
    while index < size:
        char = text[index]
        pair = text[index:index + 2]
        if pair == "//":
            end = text.find("\n", index)
            end = size if end < 0 else end
            index = end
        elif pair == "/*":
            end = text.find("*/", index + 2)
            end = size if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[index:end]))
            index = end
        elif char == "R" and text[index + 1:index + 2] == '"':
            match = re.match(r'R"([^()\\ ]{0,16})\(', text[index:])
            if not match:
                out.append(char)
                index += 1
                continue
            end = text.find(")" + match.group(1) + '"', index)
            end = size if end < 0 else end + len(match.group(1)) + 2
            out.append(text[index:end])
            index = end
        elif char in "\"'":
            end = index + 1
            while end < size and text[end] not in (char, "\n"):
                end += 2 if text[end] == "\\" else 1
            out.append(text[index:end + 1])
            index = end + 1
        else:
            out.append(char)
            index += 1
    return "".join(out)


class Tree:
    """The project's files as the build sees them."""

    def __init__(self, root, build):
        self.root = root
        self.build = build
        self.includes = {}

    def inside(self, path):
        return path.startswith(self.root + os.sep) and not path.startswith(self.build + os.sep)

    def is_fixture(self, path):
        parts = os.path.relpath(path, self.root).split(os.sep)
        return any(part in FIXTURE_FOLDERS for part in parts[:-1])

    def rel(self, path):
        return os.path.relpath(path, self.root)

    def read_includes(self, path):
        """(quoted, name) of every include of a file; name None where it cannot be read."""
        if path not in self.includes:
            text = strip_comments(open(path, encoding="utf-8", errors="replace").read())
            found = []
            for rest in DIRECTIVE.findall(text):
                match = re.match(r'"([^"]+)"|<([^>]+)>', rest)
                if match is None:
                    found.append((True, None))
                else:
                    found.append((match.group(1) is not None, match.group(1) or match.group(2)))
            self.includes[path] = found
        return self.includes[path]


def include_folders(words, directory):
    """The quote-only, plain and system include folders of one compile command, in order."""
    folders = []
    index = 0
    while index < len(words):
        word = words[index]
        for flag in ("-iquote", "-isystem", "-I"):
            if word == flag and index + 1 < len(words):
                folders.append((flag, words[index + 1]))
                index += 1
                break
            if word.startswith(flag) and len(word) > len(flag):
                folders.append((flag, word[len(flag):]))
                break
        index += 1
    order = {"-iquote": 0, "-I": 1, "-isystem": 2}
    folders.sort(key=lambda item: order[item[0]])
    return [(flag, os.path.normpath(os.path.join(directory, folder))) for flag, folder in folders]


def resolve(quoted, name, own_folder, folders):
    """The path at which a compiler finds an include, or None (a system header, or not found)."""
    searched = ([own_folder] if quoted else []) + [folder for flag, folder in folders
                                                   if quoted or flag != "-iquote"]
    for folder in searched:
        candidate = os.path.normpath(os.path.join(folder, name))
        if os.path.isfile(candidate):
            return candidate
    return None


def configure(root, build):
    """Configures the tree in build, with its compile commands."""
    subprocess.run(["cmake", "-S", root, "-B", build, "-G", "Ninja", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"],
                   check=True, stdout=subprocess.DEVNULL)


def main():
    root = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
    if len(sys.argv) == 3 and sys.argv[1] == "--build":
        build = os.path.realpath(sys.argv[2])
        return check_build(root, build, read_graph(build))
    with tempfile.TemporaryDirectory() as build:
        configure(root, build)
        build = os.path.realpath(build)
        return check_build(root, build, read_graph(build))


def check_build(root, build, edges):
    tree = Tree(root, build)
    failures = []
    cycle = find_cycle(edges)
    if cycle:
        failures.append("circle of libraries: " + " -> ".join(cycle))

    # The include roots: which libraries each header belongs to.
    roots_folder = os.path.join(build, "include")
    root_owners = {}
    roots = {}
    for library in sorted(os.listdir(roots_folder)) if os.path.isdir(roots_folder) else []:
        roots[library] = os.path.join(roots_folder, library)
        for folder, _, files in os.walk(roots[library]):
            for name in files:
                root_owners.setdefault(os.path.realpath(os.path.join(folder, name)), set()).add(library)

    # The compiled sources, their targets and the include folders of each target.
    commands = json.load(open(os.path.join(build, "compile_commands.json"), encoding="utf-8"))
    sources = []
    target_folders = {}
    for entry in commands:
        source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        output = entry.get("output") or (words[words.index("-o") + 1] if "-o" in words else "")
        match = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
        if not tree.inside(source) or match is None:
            continue
        folders = include_folders(words, entry["directory"])
        sources.append((source, match.group(1), folders))
        target_folders.setdefault(match.group(1), folders)
    fixture_targets = {target for source, target, _ in sources if tree.is_fixture(source)}

    def hand_folders(target):
        """The project folders given to a target by hand, not through an include root."""
        return [folder for _, folder in target_folders.get(target, [])
                if tree.inside(os.path.realpath(folder))]

    private_owners = {}
    for target in target_folders:
        for folder in hand_folders(target):
            private_owners.setdefault(os.path.realpath(folder), set()).add(target)

    def owners(header):
        if header in root_owners:
            return root_owners[header]
        found = set()
        folder = os.path.dirname(header)
        while tree.inside(folder + os.sep):
            found |= private_owners.get(folder, set())
            folder = os.path.dirname(folder)
        return found

    every_root = [("-I", roots[name]) for name in sorted(roots)]

    def context_folders(library):
        """The folders a library's headers are read with: its own and those of what it links."""
        if library in target_folders:
            return target_folders[library]
        return [("-I", roots[name]) for name in sorted(closure(edges, library)) if name in roots]

    unowned = set()
    seen = set()

    def check(path, context, folders, reached):
        """Checks the includes of one file read as part of context; returns the headers it reaches."""
        for quoted, name in tree.read_includes(path):
            if name is None:
                failures.append("%s: an include that names no file (a macro?) cannot be checked" % tree.rel(path))
                continue
            found = resolve(quoted, name, os.path.dirname(path), folders)
            if found is None:
                # Not among its own folders (the compiler refuses it): whose header does it name?
                found = resolve(False, name, None, every_root)
            if found is None:
                continue
            header = os.path.realpath(found)
            if not tree.inside(header):
                continue
            if tree.is_fixture(header):
                if context not in fixture_targets:
                    failures.append("%s (%s) is not a test and includes the test fixture %s" % (
                        tree.rel(path), context, tree.rel(header)))
                elif (header, context) not in seen:
                    # A fixture is read as part of the test that includes it.
                    seen.add((header, context))
                    check(header, context, folders, reached)
                continue
            holders = owners(header)
            if not holders:
                unowned.add(header)
            elif not holders & reached:
                failures.append("%s (%s) includes %s of %s" % (
                    tree.rel(path), context, tree.rel(header), ", ".join(sorted(holders))))

    checked = 0
    for source, target, folders in sources:
        check(source, target, folders, closure(edges, target))
        checked += 1

    # Every header is read as part of each library it belongs to.
    headers = set(root_owners)
    for folder in private_owners:
        for path, _, files in os.walk(folder):
            headers |= {os.path.realpath(os.path.join(path, name)) for name in files if name.endswith(HEADER_SUFFIXES)}
    for header in sorted(headers):
        if tree.is_fixture(header) or not tree.inside(header):
            continue
        for library in sorted(owners(header)):
            check(header, library, context_folders(library), closure(edges, library))
            checked += 1

    # Every header of the tree belongs to a library.
    for path, folders, files in os.walk(root):
        folders[:] = [name for name in folders if not name.startswith(".")
                      and not os.path.realpath(os.path.join(path, name)).startswith(build)
                      and not os.path.isfile(os.path.join(path, name, "CMakeCache.txt"))]
        for name in files:
            header = os.path.realpath(os.path.join(path, name))
            if name.endswith(HEADER_SUFFIXES) and not tree.is_fixture(header) and not owners(header):
                unowned.add(header)
    for header in sorted(unowned):
        failures.append("%s belongs to no library: name it in its library's include root" % tree.rel(header))

    # No folder given by hand opens a way to the headers of a library the target does not link.
    for target in sorted(target_folders):
        reached = closure(edges, target)
        for folder in sorted(set(hand_folders(target))):
            exposed = {}
            for path, _, files in os.walk(folder):
                for name in files:
                    header = os.path.realpath(os.path.join(path, name))
                    holders = root_owners.get(header, set())
                    if holders and not holders & reached and not tree.is_fixture(header):
                        exposed.setdefault(", ".join(sorted(holders)), []).append(tree.rel(header))
            for library, names in sorted(exposed.items()):
                failures.append("the include folder %s of %s holds headers of %s, which it does not link: %s" % (
                    tree.rel(folder), target, library, ", ".join(sorted(names)[:3]) +
                    (" ..." if len(names) > 3 else "")))

    for failure in failures:
        print(failure)
    print("%d files checked, %d faults" % (checked, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
