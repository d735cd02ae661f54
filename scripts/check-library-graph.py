#!/usr/bin/env python3
"""Checks the build's library graph: no library depends on itself through others, and no source
includes a header of this project's libraries that its own target does not link (directly or
through the libraries it links).

Usage: check-library-graph.py   (configures the tree afresh in a temporary folder and reads that)

A header belongs to the target that compiles the source of the same name beside it; a header
without such a source belongs to every target that compiles sources in its folder, and including
it needs only one of them. Headers of a tests folder are fixtures: tests, benchmarks and fuzz
targets share them, and nothing else may include them.
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def read_graph(dot):
    """Direct link dependencies between the build's targets, by name."""
    text = open(dot, encoding="utf-8").read()
    names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', text))
    edges = {}
    for source, target in re.findall(r'"(node\d+)" -> "(node\d+)"', text):
        edges.setdefault(names[source], set()).add(names[target])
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


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    with tempfile.TemporaryDirectory() as build:
        dot = os.path.join(build, "graph.dot")
        subprocess.run(["cmake", "-S", root, "-B", build, "-G", "Ninja", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
                        "--graphviz=" + dot], check=True, stdout=subprocess.DEVNULL)
        return check_build(root, build, read_graph(dot))


def check_build(root, build, edges):
    failures = []
    cycle = find_cycle(edges)
    if cycle:
        failures.append("circle of libraries: " + " -> ".join(cycle))

    commands = json.load(open(os.path.join(build, "compile_commands.json"), encoding="utf-8"))
    sources = []  # (source, target, include folders)
    for entry in commands:
        source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        output = entry.get("output") or (words[words.index("-o") + 1] if "-o" in words else "")
        match = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
        if not source.startswith(root + os.sep) or match is None:
            continue
        folders = []
        for index, word in enumerate(words):
            if word in ("-I", "-isystem") and index + 1 < len(words):
                folders.append(words[index + 1])
            elif word.startswith("-I"):
                folders.append(word[2:])
        folders = [os.path.realpath(os.path.join(entry["directory"], f)) for f in folders]
        sources.append((source, match.group(1), folders))

    owners = {}  # header -> targets
    folder_targets = {}
    for source, target, _ in sources:
        owners.setdefault(os.path.splitext(source)[0] + ".h", set()).add(target)
        folder_targets.setdefault(os.path.dirname(source), set()).add(target)

    def owners_of(header):
        if os.path.exists(os.path.splitext(header)[0] + ".cpp"):
            return owners.get(header, set())
        return folder_targets.get(os.path.dirname(header), set())

    def is_test_side(path):
        parts = os.path.relpath(path, root).split(os.sep)
        return any(part in ("tests", "bench", "fuzz") for part in parts)

    test_side = {target for source, target, _ in sources if is_test_side(source)}

    folders_of = {}
    for source, target, folders in sources:
        folders_of.setdefault(target, folders)

    def check(path, target, folders, reachable):
        text = open(path, encoding="utf-8", errors="replace").read()
        for name in INCLUDE.findall(text):
            for folder in [os.path.dirname(path)] + folders:
                header = os.path.realpath(os.path.join(folder, name))
                if os.path.isfile(header):
                    break
            else:
                continue
            if not header.startswith(root + os.sep):
                continue
            if "tests" in os.path.relpath(header, root).split(os.sep):
                if target not in test_side:
                    failures.append("%s (%s) is not a test and includes the test fixture %s" % (
                        os.path.relpath(path, root), target, os.path.relpath(header, root)))
                continue
            holders = owners_of(header)
            if holders and not holders & reachable:
                failures.append("%s (%s) includes %s of %s" % (os.path.relpath(path, root), target,
                                                              os.path.relpath(header, root), ", ".join(sorted(holders))))

    checked = 0
    for source, target, folders in sources:
        check(source, target, folders, closure(edges, target))
        checked += 1
    # A library's own headers may include only what the library links as well.
    for header, targets in sorted(owners.items()):
        if not os.path.isfile(header) or len(targets) != 1:
            continue
        (target,) = targets
        check(header, target, folders_of[target], closure(edges, target))
        checked += 1
    for failure in failures:
        print(failure)
    print("%d files checked, %d faults" % (checked, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
