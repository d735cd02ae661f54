#!/usr/bin/env python3
"""Configures small projects of one library each with cmake/BrivantLibraryGraph.cmake: a declaration that
could hide what a library links, or a library folder that holds what is not its own, stops the configure;
a library folder gives its include/ to what links it and its src/ to itself alone.

Usage: library_declarations.py
"""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

TOP = """cmake_minimum_required(VERSION 3.24)
project(declarations CXX)
list(APPEND CMAKE_MODULE_PATH %s/cmake)
include(BrivantWarnings)
include(BrivantLibraryGraph)
add_subdirectory(clock)
%s
"""

# (what the case shows, files {path: text}, top-level CMake after the library, a text the configure's
# errors hold, or None where it must succeed)
CASES = [
    ("a generator expression in MAY_USE",
     {"clock/CMakeLists.txt": "brivant_library(brivant_clock STATIC MAY_USE PUBLIC $<$<BOOL:1>:brivant_other> "
                              "SOURCES src/Clock.cpp)\n"},
     "", "is a generator expression"),
    ("a source outside the folder's src/",
     {"clock/CMakeLists.txt": "brivant_library(brivant_clock STATIC SOURCES Clock.cpp)\n", "clock/Clock.cpp": ""},
     "", "lies outside"),
    ("an include/ holding another prefix than the folder's name",
     {"clock/CMakeLists.txt": "brivant_library(brivant_clock STATIC SOURCES src/Clock.cpp)\n",
      "clock/include/other/Other.h": ""},
     "", "holds other"),
    ("an include/ holding a header beside the prefix",
     {"clock/CMakeLists.txt": "brivant_library(brivant_clock STATIC SOURCES src/Clock.cpp)\n",
      "clock/include/Loose.h": ""},
     "", "holds Loose.h"),
    ("a library folder's roots",
     {"clock/CMakeLists.txt": "brivant_library(brivant_clock STATIC SOURCES src/Clock.cpp)\n"},
     "add_executable(user user.cpp)\ntarget_link_libraries(user PRIVATE brivant_clock)\n"
     "add_executable(prying prying.cpp)\ntarget_link_libraries(prying PRIVATE brivant_clock)\n"
     "get_target_property(own brivant_clock INCLUDE_DIRECTORIES)\n"
     "get_target_property(given brivant_clock INTERFACE_INCLUDE_DIRECTORIES)\n"
     "get_target_property(root brivant_clock BRIVANT_ROOT)\n"
     "file(WRITE ${CMAKE_BINARY_DIR}/roots.txt \"own=${own}\\ngiven=${given}\\nroot=${root}\\n\")\n",
     None),
]
COMMON = {"clock/src/Clock.cpp": "#include \"clock/Clock.h\"\n#include \"Private.h\"\n",
          "clock/src/Private.h": "", "clock/include/clock/Clock.h": "",
          "user.cpp": "#include \"clock/Clock.h\"\nint main() {}\n",
          "prying.cpp": "#include \"Private.h\"\nint main() {}\n"}


def configure(folder, files, top):
    for path, text in list(COMMON.items()) + list(files.items()):
        os.makedirs(os.path.dirname(os.path.join(folder, path)), exist_ok=True)
        with open(os.path.join(folder, path), "w") as out:
            out.write(text)
    with open(os.path.join(folder, "CMakeLists.txt"), "w") as out:
        out.write(TOP % (ROOT, top))
    build = os.path.join(folder, "build")
    result = subprocess.run(["cmake", "-S", folder, "-B", build, "-G", "Ninja"], capture_output=True, text=True)
    return build, result


def main():
    faults = []
    for what, files, top, refusal in CASES:
        with tempfile.TemporaryDirectory(prefix="declarations-") as folder:
            faults += check_case(folder, what, files, top, refusal)
    for fault in faults:
        print(fault)
    print("%d cases, %d faults" % (len(CASES), len(faults)))
    return 1 if faults else 0


def check_case(folder, what, files, top, refusal):
    faults = []
    build, result = configure(folder, files, top)
    if refusal is not None:
        if result.returncode == 0 or refusal not in " ".join(result.stderr.split()):
            faults.append("%s: the configure should stop with \"%s\"; it %s:\n%s" % (
                what, refusal, "succeeded" if result.returncode == 0 else "failed otherwise", result.stderr))
        return faults
    if result.returncode != 0:
        faults.append("%s: the configure failed:\n%s" % (what, result.stderr))
        return faults
    roots = dict(line.split("=", 1) for line in open(os.path.join(build, "roots.txt")).read().split("\n") if line)
    include, src = os.path.join(folder, "clock", "include"), os.path.join(folder, "clock", "src")
    if roots["root"] != include:
        faults.append("%s: the include root is %s, not %s" % (what, roots["root"], include))
    if src not in roots["own"] or include not in roots["own"]:
        faults.append("%s: the library does not see its src/ and include/: %s" % (what, roots["own"]))
    if src in roots["given"] or include not in roots["given"]:
        faults.append("%s: what links the library is given %s" % (what, roots["given"]))
    built = subprocess.run(["cmake", "--build", build, "--target", "user"], capture_output=True, text=True)
    if built.returncode != 0:
        faults.append("%s: the library and a user of its public header do not build:\n%s" % (what, built.stdout))
    prying = subprocess.run(["cmake", "--build", build, "--target", "prying"], capture_output=True, text=True)
    if prying.returncode == 0 or "No such file" not in prying.stdout:
        faults.append("%s: a user of the library reads its private header:\n%s" % (what, prying.stdout))
    return faults


if __name__ == "__main__":
    sys.exit(main())
