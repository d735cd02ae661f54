#!/usr/bin/env python3
"""Checks what the compiler and the linker cannot see of the library graph (docs/libraries.md).

Usage: check-library-graph.py                 configures the tree afresh (default options) in a temporary
                                              folder and checks it unbuilt
       check-library-graph.py --build <dir>   checks a tree configured (and perhaps built) in <dir>

A library is one folder F named N: F/include/N/ its public headers, F/src/ its sources and private
headers, F/tests/ its tests and their fixtures. A target sees the include/ of what it links and nothing
else, so the compiler refuses an include of a library it does not link. It reads
<build>/library-graph.json (cmake/BrivantLibraryGraph.cmake), compile_commands.json, build.ninja, nm of
the built libraries and the tables of docs/libraries.md. It refuses to run (K0) on a library-graph.json
older than an input of the configure (edited since, or a configure that failed after it); otherwise it
fails on:
K1 declarations against docs: a declared library without its row in its table (from the bottom up, or
   test support), a row of no library, a row whose folder or "may use" is not the declaration's, or that
   comes before a library it uses.
K2 links = declaration: a project library made without brivant_library; a link its declaration does not
   give it; a link passed on that it declares private; third-party headers declared beside the
   declaration; a product library using test support (FOR_TESTS).
K3 link options: -l, -L, a library file or a link folder among a target's link items and options; a link
   line of build.ninja that takes a project library, an object or a third-party library from outside
   the target's link closure, or searches a folder.
K4 include folders: a folder given to a unit that is none of: the include/ of a library it reaches
   (its links and what they pass on), its library's src/ (for the library, its tests and programs), a
   folder of the system (/usr); -isystem, -iquote, -idirafter or -iwithprefix naming the tree;
   -include or -imacros of anything but CMake's precompiled header.
K5 opened files: every unit of compile_commands.json (the header-set verify units too) is run with -M
   (GCC's -fdirectives-only first); each file it opens lies in its own library's folder, in the
   include/ of a library it reaches, among the files of a third-party family it declares, in the
   toolchain's own headers (the files of SYSTEM_PACKAGES, the folders the compiler searches of its own
   and of its C++ library), or is its precompiled header: no other file outside the tree. A unit that
   does not preprocess is reported with the header it names. A header's unit is judged with what its
   library passes on, and opens of its own library its include/ alone; a library's units its include/
   and src/.
K6 test support judged like any library: a test's or program's sources lie in one library's folder (a
   test declared OF a library in its tests/); its link closure, through test support too, holds only
   what that library may use and test support; FOR_TESTS exactly for libraries in testing/ and modules
   in a library's tests/.
K7 symbols (nm): (a) an undefined symbol of a library, shared library or module that a project library
   outside its link closure defines; (b) a symbol defined strongly by two libraries, or weakly by one
   over another's strong one (flavours of one library aside); (c) among the product's libraries only
   brivant_foundation refers to dlopen, dlmopen, dlsym, dlvsym (or JUCE's DynamicLibrary), and a library
   that refers to the foundation's loader declares what it LOADS.
K8 plain tree rules: include/ holds only N/, and a library's header sets only its include/N/; no
   top-level entry of a src/ or tests/ is named after a library; no symbolic link or hard link in the
   tree, no header of the same bytes in two libraries; every file of the tree a unit opens is tracked
   by git; a library's sources are tracked C/C++ files of its src/ (an archive takes no object of
   another target), and a unit's source lies in its own folder however it came there; every source
   under a library's src/ is compiled by a target of its folder.
K9 circles in the link graph.
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

DOCS = os.path.join("docs", "libraries.md")
TABLES = {"## From the bottom up": False, "## Test support": True}
ARCHIVES = ("STATIC_LIBRARY", "OBJECT_LIBRARY")
LIBRARIES = ARCHIVES + ("SHARED_LIBRARY", "MODULE_LIBRARY", "INTERFACE_LIBRARY")
CODE = (".cpp", ".cc", ".c", ".h", ".hpp")
SOURCES = (".cpp", ".cc", ".c")
PCH = re.compile(r"CMakeFiles/([^/]+)\.dir/cmake_pch\.hxx(\.cxx|\.gch|\.pch)?$")
VERIFY = "_verify_interface_header_sets"
FAMILY_PREFIXES = {"Boost::": "Boost", "Poco::": "Poco", "SQLite::": "SQLite", "juce::": "JUCE", "X11::": "X11",
                   "GTest::": "GoogleTest", "ZLIB::": "zlib", "EXPAT::": "expat", "OpenSSL::": "OpenSSL",
                   "fmt::": "fmt", "spdlog::": "spdlog", "benchmark::": "benchmark"}
# The toolchain's own headers: the C library's and the kernel's (the files of these packages), and the
# folders of the compiler and of its C++ library, as the compiler searches them.
SYSTEM_PACKAGES = ("libc6-dev", "linux-libc-dev")
WARNINGS = "brivant_warnings"
LOADER = ("dlopen", "dlmopen", "dlsym", "dlvsym")
JUCE_LOADER = re.compile(r"^_ZN4juce14DynamicLibrary")
JOBS = int(os.environ.get("BRIVANT_CHECK_JOBS", min(8, os.cpu_count() or 4)))


def configure(root, build, extra=()):
    subprocess.run(["cmake", "-S", root, "-B", build, "-G", "Ninja", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", *extra],
                   check=True, stdout=subprocess.DEVNULL)


def closure(start, edges):
    seen, todo = set(start), list(start)
    while todo:
        for node in edges.get(todo.pop(), ()):
            if node not in seen:
                seen.add(node)
                todo.append(node)
    return seen


def find_cycle(edges):
    state, stack = {}, []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for after in sorted(edges.get(node, ())):
            if state.get(after) == 1:
                return stack[stack.index(after):] + [after]
            if after not in state:
                found = visit(after)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def compile_words(entry):
    return list(entry["arguments"]) if "arguments" in entry else shlex.split(entry["command"])


def preprocess(entry):
    """The compile command run with -M: (the files it opens, the first error or None, the headers it
    names that are not found)."""
    words = [w for w in compile_words(entry) if w not in ("-c", "-MD", "-MMD")]
    for flag in ("-o", "-MT", "-MF", "-MQ"):
        while flag in words:
            del words[words.index(flag):words.index(flag) + 2]
    # clang's precompiled header: made by no -M run; not built yet, the header given with -include is read.
    for index in range(len(words) - 1, -1, -1):
        if words[index:index + 2] == ["-Xclang", "-emit-pch"]:
            del words[index:index + 2]
        elif words[index:index + 3] == ["-Xclang", "-include-pch", "-Xclang"] and \
                not os.path.exists(os.path.join(entry["directory"], words[index + 3])):
            del words[index:index + 4]
    gcc = not any("clang" in os.path.basename(word) for word in words[:2])
    error = None
    # Directives only is faster, but refuses some directives (__COUNTER__ in an #if): then in full.
    for extra in ([["-fdirectives-only"], []] if gcc else [[]]) + [["-MG"]]:
        with tempfile.NamedTemporaryFile(suffix=".d") as deps:
            result = subprocess.run(words + ["-M", "-MF", deps.name] + extra, cwd=entry["directory"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            text = open(deps.name, encoding="utf-8", errors="replace").read().replace("\\\n", " ").split(":", 1)[-1]
        files = [f.replace("\\ ", " ") for f in re.split(r"(?<!\\)\s+", text) if f]
        if result.returncode == 0 and extra != ["-MG"]:
            return files, None, []
        if error is None:
            lines = [line for line in result.stderr.decode(errors="replace").splitlines() if "error" in line]
            error = (lines[0] if lines else "the compiler failed").strip()
    return files, error, [f for f in files if not os.path.exists(os.path.join(entry["directory"], f))]


def include_options(words):
    """(flag, value) of every include folder and forced include of one compile command."""
    found = []
    for index, word in enumerate(words):
        if word == "-Xclang" and words[index + 1:index + 3] == ["-include", "-Xclang"]:
            found.append(("-include", words[index + 3]))
        if index and words[index - 1] == "-Xclang":
            continue
        for flag in ("-iquote", "-isystem", "-idirafter", "-iwithprefix", "-iwithprefixbefore", "-include", "-imacros", "-I"):
            if word == flag and index + 1 < len(words):
                found.append((flag, words[index + 1]))
            elif flag == "-I" and word.startswith(flag) and len(word) > 2:
                found.append((flag, word[2:]))
    return found


def linker_words(words):
    """The words of a link line as the linker takes them: -Wl,a,b and -Xlinker a apart, -l and -L joined."""
    split = []
    for index, word in enumerate(words):
        if word.startswith("-Wl,"):
            split += [part for part in word[4:].split(",") if part]
        elif word != "-Xlinker":
            split.append(word)
    joined, index = [], 0
    while index < len(split):
        word = split[index]
        if word in ("-l", "-L", "--library", "--library-path") and index + 1 < len(split):
            index += 1
            word = ("-l" if word in ("-l", "--library") else "-L") + split[index]
        elif word.startswith(("--library=", "--library-path=")):
            word = ("-l" if word.startswith("--library=") else "-L") + word.split("=", 1)[1]
        joined.append(word)
        index += 1
    return joined


def names_library(word):
    return word.startswith(("-l", "-L")) or word.endswith((".a", ".so", ".o")) or re.search(r"\.so\.\d", word)


def ninja_links(build):
    """(target, kind, words) of every link and archive statement of build.ninja."""
    statements, current = [], None
    for line in open(os.path.join(build, "build.ninja"), encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        if line.startswith("build "):
            current = None
            match = re.match(r"build (.*?)(?<!\$): (?:C|CXX)_(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)"
                             r"_LINKER__(.+)_[A-Za-z]+ (.*)$", line)
            if match:
                inputs = match.group(4).split("||")[0].split("|")[0]
                current = (match.group(3), match.group(2), [w.replace("$ ", " ").replace("$:", ":")
                                                            for w in re.split(r"(?<!\$) ", inputs.strip()) if w])
                statements.append(current)
        elif current and re.match(r"  (LINK_LIBRARIES|LINK_FLAGS|LINK_PATH) = ", line):
            current[2].extend(shlex.split(line.split("=", 1)[1]))
    return statements


def nm_symbols(paths, dynamic):
    """member -> (strong, weak, undefined) external symbols of an archive or objects, or with dynamic of a
    shared library or module (its dynamic symbols, a member of its own)."""
    result = subprocess.run(["nm", "-A", "-P", "-g", "--no-sort"] + (["-D"] if dynamic else []) + list(paths),
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    members = {}
    for line in result.stdout.decode(errors="replace").splitlines():
        member, _, rest = line.rpartition(": ")
        words = rest.split()
        if len(words) < 2:
            continue
        strong, weak, undefined = members.setdefault(member, (set(), set(), set()))
        kind = words[1]
        (undefined if kind in "Uwv" else weak if kind in "WVuC" else strong).add(words[0])
    return members


def toolchain_headers(build):
    """(files, folders) of the toolchain's own headers: the files of SYSTEM_PACKAGES, and the folders that
    each compiler of compile_commands.json searches of its own (its built-in folder, its C++ library's)."""
    listed = subprocess.run(["dpkg", "-L", *SYSTEM_PACKAGES], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    files = {os.path.realpath(line) for line in listed.stdout.decode(errors="replace").splitlines()
             if line.startswith("/usr/include/")}
    entries = json.load(open(os.path.join(build, "compile_commands.json"), encoding="utf-8"))
    folders = set()
    for compiler in {compile_words(entry)[0] for entry in entries}:
        for language in ("c", "c++"):
            result = subprocess.run([compiler, "-x", language, "-E", "-v", os.devnull], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE)
            text = result.stderr.decode(errors="replace")
            searched = text.split("#include <...> search starts here:", 1)[-1].split("End of search list.")[0]
            for folder in (os.path.realpath(line.strip()) for line in searched.splitlines() if line.strip()):
                if "/c++/" in folder + "/":
                    folders.add(folder + os.sep)
                elif folder.startswith(("/usr/lib/gcc/", "/usr/lib/llvm")):
                    # The compiler's own folder (clang's sanitizer lists beside its headers).
                    folders.add(os.path.dirname(folder) + os.sep)
    return files, folders


def demangle(names):
    return subprocess.run(["c++filt"], input="\n".join(names).encode(), stdout=subprocess.PIPE).stdout.decode().split("\n")


class Check:
    def __init__(self, root, build):
        self.root, self.build = os.path.realpath(root), os.path.realpath(build)
        graph = json.load(open(os.path.join(self.build, "library-graph.json"), encoding="utf-8"))
        self.targets, self.third_party = graph["targets"], graph["third_party"]
        self.imported, self.aliases, self.complete = graph["imported"], graph["aliases"], graph["complete"]
        self.faults, self.paths, self.owners, self.path_families = set(), {}, {}, {}
        self.units = self.libraries = 0
        self.links = {n: set(r["links"]) for n, r in self.targets.items()}
        self.passed = {n: set(r["interface"]) for n, r in self.targets.items()}
        self.folder = {n: os.path.realpath(r["folder"]) for n, r in self.targets.items() if r["folder"]}
        self.library_of_folder = {f: self.canon(n) for n, f in self.folder.items()}
        self.names = {os.path.basename(f) for f in self.folder.values()}
        self.flavours = {}
        for name in self.targets:
            self.flavours.setdefault(self.canon(name), set()).add(name)
        self.may_use = {n: {self.aliases.get(i, i) for i in self.declared(n)} & set(self.targets)
                        for n, r in self.targets.items() if r["declaration"]}
        listed = subprocess.run(["git", "ls-files", "-z"], cwd=self.root, stdout=subprocess.PIPE)
        self.tracked = {os.path.join(self.root, n) for n in listed.stdout.decode().split("\0") if n} \
            if listed.returncode == 0 else None
        self.home = {name: self.find_home(name) for name in self.targets}

    # What is what
    def fail(self, text):
        self.faults.add(text)

    def canon(self, name):
        return self.targets.get(name, {}).get("flavour_of") or name

    def declared(self, name, kinds=("public", "interface", "private")):
        return [item for kind in kinds for item in self.targets[name]["declaration"][kind]]

    def for_tests(self, name):
        declaration = self.targets.get(name, {}).get("declaration")
        return bool(declaration and declaration["for_tests"])

    def inside(self, path):
        return path.startswith(self.root + os.sep) and not self.in_build(path)

    def in_build(self, path):
        return path.startswith(self.build + os.sep)

    def rel(self, path):
        if self.in_build(path):
            return "<build>/" + os.path.relpath(path, self.build)
        return os.path.relpath(path, self.root) if self.inside(path) else path

    def owner(self, path):
        """The library whose folder holds a path, or None."""
        folder = os.path.dirname(path)
        if folder not in self.owners:
            self.owners[folder] = self.library_of_folder.get(folder) or (
                self.owner(folder) if folder.startswith(self.root + os.sep) else None)
        return self.owners[folder]

    def find_home(self, name):
        """The library a target is, or a test, program or module of: its own, the one it is declared OF, or
        the one whose folder holds its sources (None for benchmarks, fuzz targets and the JUCE builds)."""
        record = self.targets[name]
        if record["folder"]:
            return self.canon(name)
        if record["test_library"]:
            return self.canon(record["test_library"])
        owners = {self.owner(os.path.realpath(s)) for s in record["sources"] if self.inside(os.path.realpath(s))}
        return owners.pop() if len(owners) == 1 else None

    def reach(self, name, passed_only=False):
        """The libraries whose include/ a target sees: what it links (or with passed_only what it passes on),
        then what those pass on, with their flavours."""
        start = self.passed[name] if passed_only else self.links[name]
        found = closure(start, self.passed) | {name}
        return found | {self.canon(n) for n in found}

    def link_closure(self, name):
        found = closure([name], self.links)
        return found | {m for n in list(found) for m in self.flavours.get(self.canon(n), ())}

    def may_use_closure(self, names):
        found = closure(set(names), self.may_use)
        return found | {m for n in list(found) for m in self.flavours.get(self.canon(n), ())}

    def families(self, name, passed_only=False):
        record = self.targets[name]
        found = set(record["uses_public"]) | (set() if passed_only else set(record["uses_private"]))
        names = self.reach(name, passed_only) | (set(record["interface"] if passed_only else record["links"]))
        for item in list(names):
            names |= {raw for raw in self.targets.get(item, {}).get("raw_links", []) if "::" in raw}
        # An imported target brings the families of what it links (Poco's NetSSL OpenSSL, say).
        names |= closure({n for n in names if n in self.imported}, {n: r["links"] for n, r in self.imported.items()})
        for item in names:
            other = self.targets.get(item)
            if other is not None:
                found |= set(other["uses_public"]) | ({"JUCE"} if other["third_party"] else set())
            found |= {family for prefix, family in FAMILY_PREFIXES.items() if item.startswith(prefix)}
        return found

    def family(self, path):
        if path not in self.path_families:
            self.path_families[path] = next((family for family, places in self.third_party.items() if any(
                place and (path == place or path.startswith(place.rstrip("/") + "/")) for place in
                {p for q in places if q for p in (q, os.path.realpath(q))})), None)
        return self.path_families[path]

    def run(self):
        started = time.monotonic()
        stale = self.stale()
        if stale:
            print("K0 %s: configure again (cmake -S %s -B %s)" % (stale, self.root, self.build))
            return 1
        self.system = toolchain_headers(self.build)
        cycle = find_cycle(self.links)
        if cycle:
            start = cycle.index(min(cycle[:-1]))
            self.fail("K9 circle of libraries: " + " -> ".join(cycle[start:-1] + cycle[:start + 1]))
        self.check_tables()
        self.check_declarations()
        self.check_tests()
        self.check_links()
        self.check_tree()
        self.check_units()
        self.check_symbols()
        for fault in sorted(self.faults):
            print(fault)
        print("%d translation units and %d libraries checked, %d faults (%.0f s)" % (
            self.units, self.libraries, len(self.faults), time.monotonic() - started))
        return 1 if self.faults else 0

    def stale(self):
        """Why library-graph.json is not the last configure's, or None: an input of the configure is newer
        (edited since, or a configure failed after it)."""
        graph = os.path.join(self.build, "library-graph.json")
        written = os.stat(graph).st_mtime_ns
        for line in open(os.path.join(self.build, "build.ninja"), encoding="utf-8", errors="replace"):
            if line.startswith("build build.ninja: RERUN_CMAKE "):
                inputs = [w.replace("$ ", " ").replace("$:", ":") for w in
                          re.split(r"(?<!\$) ", line.rstrip("\n").split(" | ", 1)[-1]) if w]
                paths = [os.path.join(self.build, name) for name in inputs]
                newer = sorted(self.rel(os.path.realpath(p)) for p in paths
                               if os.path.exists(p) and os.stat(p).st_mtime_ns > written)
                return "<build>/library-graph.json is older than %s" % ", ".join(newer) if newer else None
        return "<build>/build.ninja names no inputs of the configure"

    # K1
    def may_use_text(self, name):
        """A declaration's uses as the tables show them."""
        parts, groups = [], {}
        for item in self.declared(name):
            if item in self.targets and not self.targets[item]["third_party"] and item != WARNINGS:
                parts.append("`%s`" % re.sub(r"^brivant_", "", item))
            elif "::" in item:
                space, member = item.split("::", 1)
                if space not in groups:
                    parts.append(space)
                groups.setdefault(space, []).append(re.sub("^%s_" % re.escape(space), "", member))
            else:
                parts.append("%s headers" % item if item in self.third_party else "lib%s" % item)
        text = [p if p not in groups else p if groups[p] == [p] else "%s (%s)" % (p, ", ".join(groups[p])) for p in parts]
        return ", ".join(text) or "–"

    def check_tables(self):
        if not self.complete:
            return
        rows, order, table = {}, [], None
        for line in open(os.path.join(self.root, DOCS), encoding="utf-8"):
            if line.startswith("## "):
                table = line.strip() if line.strip() in TABLES else None
            cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
            if table and line.startswith("|") and len(cells) == 4 and re.match(r"^`[^`]+`$", cells[0]):
                rows[cells[0].strip("`")] = (table, cells[1], cells[3])
                order.append(cells[0].strip("`"))
        expected = {n for n, r in self.targets.items() if r["declaration"] and not r["flavour_of"]}
        for name in sorted(expected):
            record = self.targets[name]
            if name not in rows:
                self.fail("K1 %s has no row in %s (%s): | `%s` | `%s/` | <what it holds> | %s |" % (
                    name, DOCS, "## Test support" if self.for_tests(name) else "## From the bottom up", name,
                    self.rel(self.folder.get(name, record["dir"])), self.may_use_text(name)))
                continue
            table, folder, shown = rows[name]
            if TABLES[table] != self.for_tests(name):
                self.fail("K1 %s is in the table %s of %s" % (name, table, DOCS))
            if name in self.folder and folder != "`%s/`" % self.rel(self.folder[name]):
                self.fail("K1 %s lies in %s/; %s says %s" % (name, self.rel(self.folder[name]), DOCS, folder))
            if shown != self.may_use_text(name):
                self.fail("K1 %s may use, by its declaration: %s; %s says: %s" % (name, self.may_use_text(name), DOCS, shown))
            before = set(order[:order.index(name)])
            for item in self.declared(name):
                if item in expected and item not in before and item != name:
                    self.fail("K1 %s comes before %s in %s, which it uses" % (name, item, DOCS))
        for name in sorted(set(rows) - expected):
            self.fail("K1 %s has a row in %s but no declaration (brivant_library)" % (name, DOCS))

    # K2
    def check_declarations(self):
        for name, record in sorted(self.targets.items()):
            declaration = record["declaration"]
            if not declaration:
                if record["type"] in LIBRARIES and not record["third_party"] and name != WARNINGS:
                    self.fail("K2 %s is a library made without brivant_library" % name)
                continue
            declared = {self.aliases.get(i, i) for i in self.declared(name)} | set(self.declared(name))
            passed_on = {self.aliases.get(i, i) for i in self.declared(name, ("public", "interface"))}
            for item in record["links"] + record["raw_links"]:
                if item not in declared and item != WARNINGS:
                    self.fail("K2 %s links %s, which its declaration does not give it" % (name, item))
            for item in record["interface"]:
                if item in declared and item not in passed_on:
                    self.fail("K2 %s passes %s on, which its declaration gives it privately" % (name, item))
            for family in sorted(set(record["uses_public"]) | set(record["uses_private"])):
                if family not in declared:
                    self.fail("K2 %s declares the headers of %s outside its declaration (brivant_uses)" % (name, family))
            for item in sorted(declared):
                if self.for_tests(item) and not declaration["for_tests"]:
                    self.fail("K2 %s, a library of the product, uses the test support %s" % (name, item))

    # K6
    def check_tests(self):
        for name, record in sorted(self.targets.items()):
            sources = [os.path.realpath(s) for s in record["sources"] if self.inside(os.path.realpath(s))]
            if record["declaration"] and record["folder"]:
                in_testing = record["folder"].startswith(os.path.join(self.root, "testing") + os.sep)
                if in_testing != self.for_tests(name):
                    self.fail("K6 %s lies in %s and is %s" % (name, self.rel(record["folder"]), "test support" if
                              self.for_tests(name) else "no test support (FOR_TESTS)"))
                continue
            if record["type"] not in ("EXECUTABLE", "MODULE_LIBRARY", "SHARED_LIBRARY") or not sources:
                continue
            if os.path.relpath(sources[0], self.root).split(os.sep)[0] in ("bench", "fuzz"):
                continue
            home = self.home[name]
            module = self.for_tests(name)
            if home is None:
                self.fail("K6 %s has sources in the folders of %s: a test or program is one library's" % (
                    name, ", ".join(sorted(str(self.owner(s)) for s in set(sources)))))
                continue
            if record["type"] == "MODULE_LIBRARY" and not module:
                self.fail("K6 %s is a module of %s without FOR_TESTS" % (name, home))
            tests = os.path.join(self.folder[home], "tests") + os.sep
            for source in sources:
                if (record["test_library"] or module) and not source.startswith(tests):
                    self.fail("K6 %s is a test of %s, and %s lies outside %s/" % (name, home, self.rel(source), self.rel(tests)))
            own = {home} | set(record["test_of"])
            for library in record["test_of"]:
                if home in self.may_use_closure({library}):
                    self.fail("K6 %s is named a test of %s (brivant_test_of), which stands on %s" % (name, library, home))
            if module:
                continue  # test support, linked as its declaration says
            allowed = self.may_use_closure(own)
            for library in sorted(self.link_closure(name) - {name}):
                other = self.targets.get(library)
                if other and other["declaration"] and library not in allowed and self.canon(library) not in allowed \
                        and not self.for_tests(library):
                    self.fail("K6 %s, of %s, links %s, which %s may not use" % (name, home, library, home))

    # K3
    def check_links(self):
        files = {os.path.realpath(r["file"]): n for n, r in self.targets.items() if r["file"]}
        by_name = {os.path.basename(path): name for path, name in files.items()}
        for name, record in sorted(self.targets.items()):
            if record["third_party"]:
                continue
            for folder in record["link_folders"]:
                self.fail("K3 %s has the link folder %s" % (name, self.rel(folder)))
            for item in record["raw_links"] + record["link_options"]:
                for word in linker_words(re.split(r"[ ;]", item)) if "$<" not in item else [item]:
                    if names_library(word) or "$<TARGET" in word:
                        self.fail("K3 %s links %s by a link option or file (%s)" % (name, word, item))
        for target, kind, words in ninja_links(self.build):
            if target not in self.targets:
                continue
            reach = self.link_closure(target)
            given = self.given(reach)
            for word in linker_words(words):
                path = os.path.realpath(os.path.join(self.build, word)) if not word.startswith("-") else None
                owner = files.get(path) or (by_name.get(word[3:] if word.startswith("-l:") else "lib%s.a" % word[2:])
                                            if word.startswith("-l") else None)
                match = re.search(r"CMakeFiles/([^/]+)\.dir/", word)
                if word.startswith("-L"):
                    self.fail("K3 the link of %s searches the folder %s" % (
                        target, self.rel(os.path.realpath(os.path.join(self.build, word[2:])))))
                elif match and word.endswith(".o"):
                    other = match.group(1)
                    if self.canon(other) != self.canon(target) and not (
                            kind != "STATIC_LIBRARY" and other in reach and self.targets[other]["type"] == "OBJECT_LIBRARY"):
                        self.fail("K8 the %s of %s takes %s, an object of %s" % (
                            "archive" if kind == "STATIC_LIBRARY" else "link", target, word, other))
                elif owner and owner not in reach:
                    self.fail("K3 the link of %s takes %s of %s, which it does not link" % (target, word, owner))
                elif not owner and names_library(word) and not word.endswith(".o") and \
                        word not in given and path not in given and not (path and self.in_build(path)):
                    self.fail("K3 the link of %s takes %s, which none of the targets it links gives" % (target, word))

    def given(self, names):
        """The library files and -l words that these targets and the imported targets they link give."""
        todo, seen, given = list(names), set(), set()
        while todo:
            name = todo.pop()
            if name in seen:
                continue
            seen.add(name)
            record = self.targets.get(name) or self.imported.get(name) or {}
            todo += [n for n in record.get("links", []) + record.get("raw_links", []) if n in self.imported]
            for item in record.get("raw_links", []) + record.get("files", []):
                if "::" in item and item not in self.imported:
                    return _Everything()
                given |= {os.path.realpath(item), "-l" + item} if "/" in item or not item.startswith("-") else {item}
        return given

    # K8
    def check_tree(self):
        for name, folder in sorted(self.folder.items()):
            base = os.path.basename(folder)
            include = os.path.join(folder, "include")
            if os.path.isdir(include) and os.listdir(include) != [base]:
                self.fail("K8 %s holds %s: it holds %s/ alone" % (self.rel(include), ", ".join(sorted(
                    set(os.listdir(include)) - {base})), base))
            for part in ("src", "tests"):
                entries = set(os.listdir(os.path.join(folder, part))) if os.path.isdir(os.path.join(folder, part)) else set()
                for entry in sorted(entries & self.names):
                    self.fail("K8 %s/%s/%s is named after a library" % (self.rel(folder), part, entry))
            record = self.targets[name]
            for header in record.get("header_sets", []):
                if not os.path.realpath(header).startswith(os.path.join(include, base) + os.sep):
                    self.fail("K8 %s is in a header set of %s: its sets hold its own %s/ alone" % (
                        self.rel(os.path.realpath(header)), name, self.rel(os.path.join(include, base))))
            if not record["declaration"]:
                continue
            for source in record["sources"]:
                path = os.path.realpath(source)
                if not path.startswith(os.path.join(folder, "src") + os.sep) or not path.endswith(CODE) or \
                        (self.tracked is not None and path not in self.tracked):
                    self.fail("K8 %s is a source of %s: a library's sources are tracked C/C++ files of its src/" % (
                        self.rel(path), name))
        for path, folders, files in os.walk(self.root):
            folders[:] = [f for f in folders if f != ".git" and not self.in_build(os.path.join(path, f) + os.sep)
                          and not os.path.isfile(os.path.join(path, f, "CMakeCache.txt"))]
            for entry in folders + files:
                if os.path.islink(os.path.join(path, entry)):
                    self.fail("K8 %s is a symbolic link" % self.rel(os.path.join(path, entry)))
        if self.tracked is None:
            self.fail("K8 %s is no git work tree: which files are the tree's is unknown" % self.root)
        else:
            self.check_copies()
        if self.tracked is not None and self.complete:
            compiled = {}
            for name, record in self.targets.items():
                for source in record["sources"]:
                    compiled.setdefault(os.path.realpath(source), set()).add(os.path.realpath(record["dir"]))
            for folder in sorted(self.folder.values()):
                for path in sorted(p for p in self.tracked if p.startswith(folder + "/src/") and p.endswith(SOURCES)):
                    if not any(d == folder or d.startswith(folder + os.sep) for d in compiled.get(path, ())):
                        self.fail("K8 %s is compiled by no target of %s" % (self.rel(path), self.rel(folder)))

    def check_copies(self):
        """One header, one file: no file of the tree linked twice (a hard link), no two libraries holding
        the same bytes."""
        by_size = {}
        for path in sorted(self.tracked):
            try:
                info = os.lstat(path)
            except OSError:
                continue
            if info.st_nlink > 1:
                self.fail("K8 %s is a hard link: one file under %d names" % (self.rel(path), info.st_nlink))
            if path.endswith(CODE) and not path.endswith(SOURCES) and self.owner(path):
                by_size.setdefault(info.st_size, []).append(path)
        for paths in by_size.values():
            by_bytes = {}
            for path in paths if len(paths) > 1 else ():
                by_bytes.setdefault(open(path, "rb").read(), []).append(path)
            for same in by_bytes.values():
                if len({self.owner(p) for p in same}) > 1:
                    self.fail("K8 %s hold the same bytes: a header lies in one library" % ", ".join(self.rel(p) for p in same))

    # K4, K5
    def check_units(self):
        entries = json.load(open(os.path.join(self.build, "compile_commands.json"), encoding="utf-8"))
        units = []
        for entry in entries:
            source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
            words = compile_words(entry)
            output = entry.get("output") or (words[words.index("-o") + 1] if "-o" in words else "")
            match = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
            if not match or self.family(source) == "JUCE":
                continue
            target, verify = match.group(1), match.group(1).endswith(VERIFY)
            target = target[:-len(VERIFY)] if verify else target
            if target in self.targets:
                units.append((source, target, verify, entry, words))
        with concurrent.futures.ThreadPoolExecutor(max_workers=JOBS) as pool:
            results = list(pool.map(lambda unit: preprocess(unit[3]), units))
        self.units = len(units)
        for (source, target, verify, entry, words), (files, error, missing) in zip(units, results):
            home = self.home[target]
            if verify and home in self.folder:
                # The unit of one public header, named by it.
                header = os.path.join(self.folder[home], "include", source.split(VERIFY + os.sep, 1)[-1][:-len(".cxx")])
                name = "%s (%s, its headers as its users see them)" % (self.rel(header), target)
            else:
                name = "%s (%s)" % (self.rel(source), target)
            # What a unit opens of its own: a library's include/ and src/ (a header's unit its include/ alone),
            # all of its library's folder for a test or program, its folder for a benchmark or fuzz target.
            folder = self.folder.get(home) or os.path.realpath(self.targets[target]["dir"])
            own = [os.path.join(folder, part) for part in (["include"] if verify else ["include", "src"] if
                                                           self.targets[target]["folder"] else [""])]
            reach = self.reach(target, verify)
            if not verify and not PCH.search(source) and not any(source.startswith(os.path.join(m, "")) for m in own):
                # However it came there (another library's INTERFACE_SOURCES, say).
                self.fail("K8 %s is compiled into %s, outside its own folder" % (self.rel(source), target))
            self.check_folders(name, target, home, reach, words, entry["directory"])
            if error is not None:
                named = ["%s%s" % (m, self.whose(m)) for m in missing]
                self.fail("K5 %s does not preprocess: %s%s" % (name, error, "; it names " + ", ".join(named) if named else ""))
            families = None
            for opened in files:
                path = self.real(entry["directory"], opened)
                if path is None or path == source:
                    continue
                if self.in_build(path):
                    if not PCH.search(path):
                        self.fail("K5 %s opens %s, a file of the build tree" % (name, self.rel(path)))
                elif not self.inside(path):
                    family = self.family(path)
                    families = self.families(target, verify) if families is None else families
                    if family and family not in families:
                        self.fail("K5 %s opens %s of %s, which %s does not declare" % (name, path, family, target))
                    elif not family and not self.system_header(path):
                        self.fail("K5 %s opens %s, outside the tree and of no third-party family" % (name, path))
                else:
                    if self.tracked is not None and path not in self.tracked:
                        self.fail("K8 %s opens %s, which git does not track" % (name, self.rel(path)))
                    if any(path.startswith(os.path.join(mine, "")) for mine in own):
                        continue
                    library = self.owner(path)
                    if library is None:
                        self.fail("K5 %s opens %s, a file of no library" % (name, self.rel(path)))
                    elif not path.startswith(os.path.join(self.folder[library], "include") + os.sep):
                        self.fail("K5 %s opens %s, a file of %s outside its include/" % (name, self.rel(path), library))
                    elif library not in reach:
                        self.fail("K5 %s opens %s of %s, which it does not reach" % (name, self.rel(path), library))

    def system_header(self, path):
        files, folders = self.system
        return path in files or any(path.startswith(folder) for folder in folders)

    def real(self, directory, name):
        """The real path of a file a unit opened, or None when it is not there (the units open mostly the
        same files)."""
        key = name if os.path.isabs(name) else (directory, name)
        if key not in self.paths:
            path = os.path.join(directory, name)
            self.paths[key] = os.path.realpath(path) if os.path.exists(path) else None
        return self.paths[key]

    def whose(self, name):
        for library, folder in sorted(self.folder.items()):
            if os.path.isfile(os.path.join(folder, "include", name)):
                return ", a header of " + library
        return ""

    def check_folders(self, name, target, home, reach, words, directory):
        for flag, value in include_options(words):
            path = os.path.realpath(os.path.join(directory, value))
            ours = self.inside(path) or self.in_build(path)
            if flag in ("-include", "-imacros"):
                if not (self.in_build(path) and PCH.search(path)):
                    self.fail("K4 %s is given %s %s" % (name, flag, self.rel(path)))
            elif ours and flag != "-I":
                self.fail("K4 %s is given %s %s" % (name, flag, self.rel(path)))
            elif not ours and not path.startswith("/usr/"):
                self.fail("K4 %s is given the include folder %s, outside the tree and the system's" % (name, path))
            elif ours:
                library = self.library_of_folder.get(os.path.dirname(path))
                public = os.path.basename(path) == "include" and library in reach
                private = home in self.folder and path == os.path.join(self.folder[home], "src")
                if not public and not private:
                    self.fail("K4 %s is given the include folder %s" % (name, self.rel(path)))

    # K7
    def check_symbols(self):
        read = {}
        for name, record in sorted(self.targets.items()):
            paths = [record["file"]] if record["type"] != "OBJECT_LIBRARY" else [p for p in record["objects"] if p]
            if record["type"] in LIBRARIES and paths and all(os.path.isfile(p) for p in paths):
                read[name] = paths
        with concurrent.futures.ThreadPoolExecutor(max_workers=JOBS) as pool:
            members = dict(zip(read, pool.map(lambda n: nm_symbols(read[n], self.targets[n]["type"] not in ARCHIVES), read)))
        self.libraries = len(members)
        symbols = {}
        for name, found in members.items():
            strong, weak, undefined = set(), set(), set()
            for s, w, u in found.values():
                strong |= s
                weak |= w
                undefined |= u
            symbols[name] = (strong, weak - strong, undefined - strong - weak)
        definers, strong_definers = {}, {}
        for name, (strong, weak, _) in symbols.items():
            for symbol in strong | weak:
                definers.setdefault(symbol, set()).add(name)
            if self.targets[name]["type"] in ARCHIVES and self.targets[name]["folder"]:
                for symbol in strong:
                    strong_definers.setdefault(symbol, set()).add(self.canon(name))
        loader = {s for member in members.get("brivant_foundation", {}).values() if member[2] & set(LOADER)
                  for s in member[0]}
        for name, (strong, weak, undefined) in sorted(symbols.items()):
            reach = self.link_closure(name)
            crossing = {}
            for symbol in undefined:
                owners = definers.get(symbol, set())
                if owners and not owners & reach:
                    crossing.setdefault(", ".join(sorted(owners)), []).append(symbol)
            for owners, names in sorted(crossing.items()):
                self.fail("K7 %s calls %s of %s, which it does not link" % (name, "; ".join(demangle(sorted(names)[:3])), owners))
            if self.targets[name]["type"] not in ARCHIVES or not self.targets[name]["folder"]:
                continue
            twice = {s for s in strong if strong_definers[s] - {self.canon(name)}}
            over = {s for s in weak if strong_definers.get(s, set()) - {self.canon(name)}}
            for kind, found in (("defines", twice), ("defines weakly", over)):
                by_other = {}
                for symbol in found:
                    for other in strong_definers[symbol] - {self.canon(name)}:
                        by_other.setdefault(other, []).append(symbol)
                for other, names in sorted(by_other.items()):
                    self.fail("K7 %s %s %s, which %s defines" % (name, kind, "; ".join(demangle(sorted(names)[:3])), other))
            opening = sorted(s for s in undefined if s in LOADER or JUCE_LOADER.match(s))
            if self.canon(name) != "brivant_foundation" and not self.for_tests(name) and opening:
                self.fail("K7 %s refers to %s: only the foundation's loader opens shared libraries" % (
                    name, ", ".join(demangle(opening[:3]))))
            if undefined & loader and not self.targets[name]["loads"] and self.canon(name) != "brivant_foundation":
                self.fail("K7 %s refers to the foundation's loader and declares nothing it LOADS" % name)


class _Everything(set):
    """What a link closure gives when it holds an imported target seen only in its own folder: unknown."""

    def __contains__(self, item):
        return True


def main():
    root = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
    if len(sys.argv) == 3 and sys.argv[1] == "--build":
        return Check(root, sys.argv[2]).run()
    with tempfile.TemporaryDirectory() as build:
        configure(root, build)
        return Check(root, build).run()


if __name__ == "__main__":
    sys.exit(main())
