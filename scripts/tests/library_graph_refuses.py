#!/usr/bin/env python3
"""Plants includes that cross the library graph into a copy of the tree: the layering check must
report each, and the compiler must refuse each with the flags of the including file's library.

Usage: library_graph_refuses.py   (copies the files git knows of, changed or not, to a temporary folder)
"""
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.realpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
graph = __import__("check-library-graph")

# (file to plant into, line planted, the file whose compilation must refuse it, the check's report)
PLANTS = [
    ("uilib/src/colours/BColour.cpp", "#include <widgets/core/Button.h>", "uilib/src/colours/BColour.cpp",
     "uilib/src/colours/BColour.cpp (brivant_ui_skin) includes uilib/src/widgets/core/Button.h of brivant_ui_widgets"),
    ("uilib/src/basictools_xml/xml_tools.cpp", '#include "DeclarativeUI/IParameterController.h"',
     "uilib/src/basictools_xml/xml_tools.cpp",
     "uilib/src/basictools_xml/xml_tools.cpp (brivant_ui_description) includes "
     "uilib/src/DeclarativeUI/IParameterController.h of brivant_ui_engine"),
    ("foundation/include/foundation/Log.h", '#include "conversion/ConversionEngine.h"', "foundation/src/Log.cpp",
     "foundation/include/foundation/Log.h (brivant_foundation) includes "
     "conversion/include/conversion/ConversionEngine.h of brivant_conversion"),
    # What a compiler cannot refuse: a relative include, a folder given by hand, a header of no
    # library, an include through a macro.
    ("uilib/src/drawables/BDrawable.cpp", '#include "../widgets/core/Button.h"', None,
     "uilib/src/drawables/BDrawable.cpp (brivant_ui_skin) includes uilib/src/widgets/core/Button.h of "
     "brivant_ui_widgets"),
    ("uilib/CMakeLists.txt", "target_include_directories(brivant_ui_skin PRIVATE src/widgets)", None,
     "the include folder uilib/src/widgets of brivant_ui_skin holds headers of brivant_ui_widgets, which it does not link"),
    ("uilib/src/DeclarativeUI/Unlisted.h", "#pragma once", None,
     "uilib/src/DeclarativeUI/Unlisted.h belongs to no library"),
    ("uilib/src/fonts/BFont.cpp", "#include BRIVANT_FONT_HEADER", None,
     "uilib/src/fonts/BFont.cpp: an include that names no file (a macro?) cannot be checked"),
    # A build-order dependency is not a link: the skin still may not include the widgets.
    ("uilib/CMakeLists.txt", "add_dependencies(brivant_ui_skin brivant_ui_widgets)", None,
     "uilib/src/colours/BColour.cpp (brivant_ui_skin) includes uilib/src/widgets/core/Button.h of brivant_ui_widgets"),
]


def copy_tree(target):
    listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=ROOT, check=True,
                            stdout=subprocess.PIPE).stdout.decode().split("\0")
    for name in filter(None, listed):
        source = os.path.join(ROOT, name)
        if os.path.isfile(source):
            os.makedirs(os.path.dirname(os.path.join(target, name)), exist_ok=True)
            shutil.copy2(source, os.path.join(target, name))


def plant(tree, name, line):
    """Puts line after the first line of a file (a header's "#pragma once", a source's own header),
    at the end of a CMake file, or into a new file."""
    path = os.path.join(tree, name)
    if not os.path.exists(path):
        text = line + "\n"
    elif name.endswith(".txt"):
        text = open(path, encoding="utf-8").read() + line + "\n"
    else:
        first, rest = open(path, encoding="utf-8").read().split("\n", 1)
        text = first + "\n" + line + "\n" + rest
    open(path, "w", encoding="utf-8").write(text)


def compiles(build, source):
    """Preprocesses source with its own compile command; (succeeded, compiler output)."""
    for entry in json.load(open(os.path.join(build, "compile_commands.json"), encoding="utf-8")):
        if os.path.realpath(os.path.join(entry["directory"], entry["file"])) == os.path.realpath(source):
            words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
            index = words.index("-o")
            words[index:index + 2] = ["-o", os.devnull]
            words = [word for word in words if word != "-c"] + ["-E"]
            result = subprocess.run(words, cwd=entry["directory"], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE)
            return result.returncode == 0, result.stderr.decode(errors="replace")
    raise AssertionError("no compile command for " + source)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        tree = os.path.join(folder, "tree")
        copy_tree(tree)
        for name, line, _, _ in PLANTS:
            plant(tree, name, line)
        build = os.path.join(folder, "build")
        graph.configure(tree, build)
        result = subprocess.run([sys.executable, os.path.join(tree, "scripts", "check-library-graph.py"),
                                 "--build", build], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        report = result.stdout.decode(errors="replace")
        if result.returncode == 0:
            failures.append("the check passed a tree with crossing includes")
        for name, line, _, expected in PLANTS:
            if expected not in report:
                failures.append("the check did not report %s in %s (expected: %s)" % (line, name, expected))
        for name, line, compiled, _ in PLANTS:
            if compiled is None:
                continue  # a relative include: only the check can see it
            succeeded, errors = compiles(build, os.path.join(tree, compiled))
            if succeeded or "No such file" not in errors:
                failures.append("the compiler did not refuse %s in %s:\n%s" % (line, name, errors[-600:]))
        if failures:
            print(report)
    for failure in failures:
        print(failure)
    print("%d planted includes, %d faults" % (len(PLANTS), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
