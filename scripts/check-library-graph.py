#!/usr/bin/env python3
"""Checks the build's library graph against the libraries' declarations, what the compiler opens and
what the objects call.

Usage: check-library-graph.py                 configures the tree afresh (default options) in a temporary
                                              folder and checks it unbuilt
       check-library-graph.py --build <dir>   reads a tree configured (and perhaps built) in <dir>

What it reads:
- <build>/library-graph.json (cmake/BrivantLibraryGraph.cmake): every target with its folder, sources,
  include root (a folder of links to its headers, or a FOLDER library's own include/), links, raw link
  items, link options and folders, its declaration (brivant_library: what it may use, the sources it was
  made with, whether it is test support), declared third-party headers and flavour, the library a test
  is declared of; the third-party imported targets linked;
- the files each translation unit opens, from ninja's deps log where it describes the unit as it is (the
  object built with today's command, after the last change of every file it opened), otherwise from the
  compiler itself (the compile command run with -M; GCC's -fdirectives-only first, in full when that
  fails), the precompiled header's own files included; so every spelling of an include counts (digraphs,
  line splices, #import, macros, -include, -idirafter, generated headers); __has_include counts too;
- the link lines of build.ninja, and nm over every built library (shared ones and modules by their
  dynamic symbols);
- the tables of docs/libraries.md.

A header belongs to the library whose include root holds it (a public header), or else to the library
whose folder holds it (a private header, reached by that library alone and the tests declared of it).
Files below a tests, bench or fuzz folder are fixtures, for tests, benchmarks and fuzz targets only.
Flavours of one library (brivant_flavour_of) count as that library.

Faults:
- a library without a declaration, a link its declaration does not give it (whatever made it), a link
  passed on publicly that it declares privately, third-party headers declared beside the declaration
  (brivant_uses), a library of the product using test support, a link option that names a library, a
  link folder; a test linking more than its own library (that of the folder its tests mirror) and what
  that may use, test support aside, or holding the tests of two libraries; a program or tool linking
  more than its own library and what that may use; a source that the library's own folders do not
  hold; a row of docs/libraries.md missing, saying other than the declaration, or before what it uses;
- a circle in the link graph;
- a file opened by a translation unit that its target may not open: a public header of a library it
  does not reach through its links and their public links, a private header of another library, a
  fixture outside a test, a file of the build tree outside the include roots, a header of no library, a
  third-party header (JUCE, Boost, Poco, RapidXML, SQLite, X11, GoogleTest, zlib, expat) that it does not
  declare; the same for a header named by __has_include;
- a public header that reaches what its own library may not, whoever includes it;
- a translation unit that the compiler cannot read (the header it names is reported with its library);
- a header in the include roots of two libraries, one include name for two headers (in roots or in
  folders given by hand), a source compiled for two targets, a folder that directly holds files of two
  libraries, a header of no library;
- an include folder given to a target by hand that holds headers of a library it does not reach or
  private headers of another library, or that lies in the build tree outside the include roots;
- a link item that is not a target (a project library linked by its file, by -l or -Wl,-l), a link line
  that takes a project library or object from outside the target's link closure, searches a folder, or
  takes a library that none of the targets it links gives;
- an undefined symbol (weak ones too) of a library, shared library or module that its link closure does
  not define and another project library does (a call into a library it does not link).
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

FIXTURE_FOLDERS = ("tests", "bench", "fuzz")
HEADER_SUFFIXES = (".h", ".hpp", ".hxx", ".inl")
SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx", ".c")
LIBRARY_TYPES = ("STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY")
PCH = re.compile(r"CMakeFiles/([^/]+)\.dir/cmake_pch\.hxx(\.cxx|\.gch)?$")
FAMILY_PREFIXES = {"Boost::": "Boost", "Poco::": "Poco", "SQLite::": "SQLite", "juce::": "JUCE", "X11::": "X11",
                   "GTest::": "GoogleTest", "ZLIB::": "zlib", "EXPAT::": "expat"}
# Compile options alone, which every project target may link without naming it.
WARNINGS = "brivant_warnings"
# The folders of executables that stand above every library: they may link any of them.
TOP_FOLDERS = ("bench", "fuzz")
DOCS = os.path.join("docs", "libraries.md")
TABLES = {"## From the bottom up": False, "## Test support": True}
HAS_INCLUDE = re.compile(r"__has_include(?:_next)?\s*\(\s*(<[^>\n]+>|\"[^\"\n]+\")\s*\)")


def configure(root, build, extra=()):
    """Configures the tree in build."""
    subprocess.run(["cmake", "-S", root, "-B", build, "-G", "Ninja", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", *extra],
                   check=True, stdout=subprocess.DEVNULL)


def closure(start, edges):
    seen = set(start)
    todo = list(start)
    while todo:
        for next_node in edges.get(todo.pop(), ()):
            if next_node not in seen:
                seen.add(next_node)
                todo.append(next_node)
    return seen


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


def read_make_deps(text):
    """The files of a make-style dependency file (the first one is the source itself)."""
    text = text.replace("\\\n", " ")
    if ":" not in text:
        return []
    body = text.split(":", 1)[1] if not re.match(r"^[A-Za-z]:\\", text) else text
    words = re.split(r"(?<!\\)\s+", body.strip())
    return [word.replace("\\ ", " ") for word in words if word]


def ninja_deps(build):
    """Object (relative to the build folder) -> (the time the deps were recorded in ns, the files its
    compilation opened), for the entries ninja holds valid."""
    if not os.path.isfile(os.path.join(build, ".ninja_deps")):
        return {}
    result = subprocess.run(["ninja", "-C", build, "-t", "deps"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    deps = {}
    current = None
    for line in result.stdout.decode(errors="replace").splitlines():
        if not line.startswith(" ") and ": #deps" in line:
            name, rest = line.split(": #deps", 1)
            recorded = re.search(r"deps mtime (\d+)", rest)
            current = [] if "(VALID)" in rest and recorded else None
            if current is not None:
                deps[name] = (int(recorded.group(1)), current)
        elif line.strip() and current is not None:
            current.append(line.strip())
    return deps


def ninja_hash(command):
    """ninja's hash of a command line (MurmurHash64A with its seed), as its build log keeps it."""
    multiplier = 0xc6a4a7935bd1e995
    mask = (1 << 64) - 1
    value = (0xDECAFBADDECAFBAD ^ (len(command) * multiplier)) & mask
    whole = len(command) // 8 * 8
    for index in range(0, whole, 8):
        word = int.from_bytes(command[index:index + 8], "little")
        word = (word * multiplier) & mask
        word ^= word >> 47
        word = (word * multiplier) & mask
        value = ((value ^ word) * multiplier) & mask
    rest = command[whole:]
    if rest:
        for index in range(len(rest) - 1, -1, -1):
            value ^= rest[index] << (8 * index)
        value = (value * multiplier) & mask
    value ^= value >> 47
    value = (value * multiplier) & mask
    return value ^ (value >> 47)


def current_commands(build):
    """Outputs (relative to the build folder) whose last build ran the command that the build would run
    now: the build log's hash of it is that of ninja's command today."""
    log = os.path.join(build, ".ninja_log")
    if not os.path.isfile(log):
        return set()
    logged = {}
    for line in open(log, encoding="utf-8", errors="replace"):
        fields = line.rstrip("\n").split("\t")
        if len(fields) == 5:
            try:
                logged[fields[3]] = int(fields[4], 16)
            except ValueError:
                continue
    result = subprocess.run(["ninja", "-C", build, "-t", "commands"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    current = set()
    for command in result.stdout.split(b"\n"):
        match = re.search(rb" -o (\S+)", command)
        if match:
            output = match.group(1).decode(errors="replace")
            if output in logged and logged[output] == ninja_hash(command):
                current.add(output)
    return current


def trusted_deps(build):
    """Object -> the files its compilation opened, for the objects whose deps describe the unit as it is:
    ninja holds them valid, the object was built with today's command, and they were recorded after the
    last change of the source and of every file it opened (an edit since the build, or a file gone,
    makes the unit be read afresh)."""
    deps = ninja_deps(build)
    commands = current_commands(build)
    times = {}

    def changed(path):
        if path not in times:
            try:
                times[path] = os.stat(os.path.join(build, path)).st_mtime_ns
            except OSError:
                times[path] = None
        return times[path]

    trusted = {}
    for output, (recorded, files) in deps.items():
        if output not in commands or not files:
            continue
        if all(changed(path) is not None and changed(path) <= recorded for path in files):
            trusted[output] = files
    return trusted


def compile_words(entry):
    return list(entry["arguments"]) if "arguments" in entry else shlex.split(entry["command"])


def output_of(entry, words):
    if entry.get("output"):
        return entry["output"]
    return words[words.index("-o") + 1] if "-o" in words else ""


def preprocess_deps(entry, missing_ok):
    """Runs the compile command as the preprocessor with -M: (files opened, first error or None).
    With missing_ok (-MG), a header that is not found is listed by the name it is included by."""
    words = compile_words(entry)
    if "-o" in words:
        index = words.index("-o")
        del words[index:index + 2]
    words = [word for word in words if word not in ("-c", "-MD", "-MMD")]
    for flag in ("-MT", "-MF", "-MQ"):
        while flag in words:
            index = words.index(flag)
            del words[index:index + 2]
    # clang's precompiled header, not built yet: its header, given with -include as well, is read instead.
    index = 0
    while index + 3 < len(words):
        if words[index:index + 3] == ["-Xclang", "-include-pch", "-Xclang"] and \
                not os.path.exists(os.path.join(entry["directory"], words[index + 3])):
            del words[index:index + 4]
            continue
        index += 1
    with tempfile.NamedTemporaryFile(suffix=".d", delete=False) as handle:
        deps_file = handle.name
    try:
        # Directives only (GCC) is faster and opens the same files, but refuses some directives (Google
        # Benchmark's __COUNTER__ in an #if): a unit it fails on is read again in full.
        gcc = not any("clang" in os.path.basename(word) for word in words[:2])
        for directives_only in ([True, False] if gcc else [False]):
            extra = ["-M", "-MF", deps_file] + (["-fdirectives-only"] if directives_only else []) + \
                (["-MG"] if missing_ok else [])
            result = subprocess.run(words + extra, cwd=entry["directory"], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE)
            error = None
            if result.returncode != 0:
                lines = [line for line in result.stderr.decode(errors="replace").splitlines() if "error" in line]
                error = (lines[0] if lines else "the compiler failed").strip()
            if error is None:
                break
        text = open(deps_file, encoding="utf-8", errors="replace").read() if os.path.exists(deps_file) else ""
        return read_make_deps(text), error
    finally:
        os.unlink(deps_file)


def include_options(words, directory):
    """The include folders (flag, folder) and the files given with -include, of one compile command."""
    folders = []
    forced = []
    index = 0
    while index < len(words):
        word = words[index]
        if word == "-Xclang" and index + 3 < len(words) and words[index + 1] == "-include" \
                and words[index + 2] == "-Xclang":
            # clang's form of a precompiled header's -include.
            forced.append(os.path.normpath(os.path.join(directory, words[index + 3])))
            index += 4
            continue
        for flag in ("-iquote", "-isystem", "-idirafter", "-I", "-include"):
            value = None
            if word == flag and index + 1 < len(words):
                value = words[index + 1]
                index += 1
            elif word.startswith(flag) and len(word) > len(flag) and flag != "-include":
                value = word[len(flag):]
            if value is not None:
                path = os.path.normpath(os.path.join(directory, value))
                (forced if flag == "-include" else folders).append((flag, path) if flag != "-include" else path)
                break
        index += 1
    return folders, forced


def parse_ninja_links(build):
    """Link statements of build.ninja: (rule's target name, kind, explicit inputs, LINK_LIBRARIES words)."""
    path = os.path.join(build, "build.ninja")
    if not os.path.isfile(path):
        return []
    statements = []
    current = None
    for line in open(path, encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        if line.startswith("build "):
            current = None
            match = re.match(r"build (.*?)(?<!\$): (\S+)(.*)$", line)
            if not match:
                continue
            rule = match.group(2)
            kind = re.match(r"(?:C|CXX)_(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)_LINKER__(.+)_[A-Za-z]+$",
                            rule)
            if not kind:
                continue
            inputs = match.group(3).split("||")[0].split("|")[0]
            words = [word.replace("$ ", " ").replace("$:", ":") for word in re.split(r"(?<!\$) ", inputs.strip()) if word]
            current = {"target": kind.group(2), "kind": kind.group(1), "inputs": words, "libraries": []}
            statements.append(current)
        elif current is not None and re.match(r"  (LINK_LIBRARIES|LINK_FLAGS|LINK_PATH|FLAGS|LANGUAGE_COMPILE_FLAGS) = ", line):
            current["libraries"] += shlex.split(line.split("=", 1)[1])
    return statements


def linker_words(words):
    """The words of a link line as the linker takes them: -Wl,a,b and -Xlinker a split apart, -l and -L
    (and their long forms) joined to their argument."""
    result = []
    index = 0
    while index < len(words):
        word = words[index]
        if word.startswith("-Wl,"):
            result += [part for part in word[4:].split(",") if part]
        elif word == "-Xlinker" and index + 1 < len(words):
            index += 1
            result.append(words[index])
        else:
            result.append(word)
        index += 1
    joined = []
    index = 0
    while index < len(result):
        word = result[index]
        if word in ("-l", "-L", "--library", "--library-path") and index + 1 < len(result):
            index += 1
            word = ("-l" if word in ("-l", "--library") else "-L") + result[index]
        elif word.startswith("--library="):
            word = "-l" + word.split("=", 1)[1]
        elif word.startswith("--library-path="):
            word = "-L" + word.split("=", 1)[1]
        joined.append(word)
        index += 1
    return joined


def nm_symbols(paths, dynamic=False):
    """(defined, undefined) external symbols of an archive or object files, or with dynamic of a shared
    library or module (its dynamic symbols; the weak ones it defines, copies of inline code, left out).
    A weak undefined symbol (a weak declaration) is undefined like any other."""
    result = subprocess.run(["nm", "-P", "-g", "--no-sort"] + (["-D"] if dynamic else []) + list(paths),
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    defined = set()
    undefined = set()
    for line in result.stdout.decode(errors="replace").splitlines():
        words = line.split()
        if len(words) < 2 or line.endswith(":"):
            continue
        name, kind = words[0], words[1]
        if kind in ("U", "w", "v"):
            undefined.add(name)
        elif not dynamic or kind not in ("W", "V", "u", "i"):
            defined.add(name)
    return defined, undefined - defined


def demangle(names):
    result = subprocess.run(["c++filt"], input="\n".join(names).encode(), stdout=subprocess.PIPE)
    return result.stdout.decode(errors="replace").splitlines()


class Check:
    def __init__(self, root, build):
        self.root = os.path.realpath(root)
        self.build = os.path.realpath(build)
        graph = json.load(open(os.path.join(self.build, "library-graph.json"), encoding="utf-8"))
        self.targets = graph["targets"]
        self.third_party = graph["third_party"]
        self.imported = graph.get("imported", {})
        self.aliases = graph.get("aliases", {})
        self.complete = graph.get("complete", False)
        self.failures = []
        self.notes = []
        self.owners = {}
        self.usage = {}
        self.families = {}
        self.path_families = {}
        self.real_paths = {}

    # Paths
    def inside(self, path):
        return path.startswith(self.root + os.sep) and not self.in_build(path)

    def in_build(self, path):
        return path == self.build or path.startswith(self.build + os.sep)

    def rel(self, path):
        if self.in_build(path):
            return "<build>/" + os.path.relpath(path, self.build)
        return os.path.relpath(path, self.root) if path.startswith(self.root + os.sep) else path

    def is_fixture(self, path):
        parts = os.path.relpath(path, self.root).split(os.sep)
        return any(part in FIXTURE_FOLDERS for part in parts[:-1])

    def fail(self, text):
        self.failures.append(text)

    def canon(self, target):
        flavour = self.targets.get(target, {}).get("flavour_of")
        return flavour or target

    def run(self):
        started = time.monotonic()
        self.read_graph()
        self.read_ownership()
        self.check_declarations()
        self.check_tables()
        self.check_links()
        self.check_translation_units()
        self.check_symbols()
        for failure in sorted(set(self.failures)):
            print(failure)
        for note in self.notes:
            print("note: " + note)
        print("%d translation units and %d libraries checked, %d faults (%.0f s)" % (
            self.checked_units, self.checked_libraries, len(set(self.failures)), time.monotonic() - started))
        return 1 if self.failures else 0

    # The graph
    def read_graph(self):
        self.link_edges = {}
        self.usage_edges = {}
        for name, record in self.targets.items():
            self.link_edges[name] = set(record["links"])
            # What a target's files may include: its own links, then what those pass on publicly.
            self.usage_edges[name] = set(record["interface"])
        cycle = find_cycle(self.link_edges)
        if cycle:
            self.fail("circle of libraries: " + " -> ".join(cycle))
        # The library each test declared of one tests.
        self.tested = {name: self.canon(record["test_library"]) for name, record in self.targets.items()
                       if record.get("test_library")}
        # A program whose sources lie in a library's own folder (its generator, its tests' children) is
        # that library's as well.
        roots = {os.path.realpath(record["folder"]) + os.sep: name for name, record in self.targets.items()
                 if record.get("folder")}
        for name, record in self.targets.items():
            sources = [os.path.realpath(source) for source in record["sources"]]
            if record["type"] in LIBRARY_TYPES or name in self.tested or not sources:
                continue
            holders = {roots[root] for root in roots for source in sources if source.startswith(root)}
            if len(holders) == 1 and all(any(source.startswith(root) for root in roots) for source in sources):
                self.tested[name] = self.canon(holders.pop())
        self.flavours = {}
        for name in self.targets:
            self.flavours.setdefault(self.canon(name), set()).add(name)
        # What each declared library may use (its declaration's libraries, whatever their visibility).
        self.may_use_edges = {}
        for name, record in self.targets.items():
            declaration = record.get("declaration")
            if declaration:
                self.may_use_edges[name] = {item for item in self.declared_names(name) if item in self.targets}

    def declared_items(self, name):
        """What a library's declaration names, as it is written (aliases as they are)."""
        declaration = self.targets[name]["declaration"]
        return declaration["public"] + declaration["interface"] + declaration["private"]

    def declared_names(self, name, visibilities=("public", "interface", "private")):
        """What a library's declaration names, aliases resolved to the targets they stand for."""
        declaration = self.targets[name]["declaration"]
        return [self.aliases.get(item, item) for visibility in visibilities for item in declaration[visibility]]

    def is_project_library(self, name):
        record = self.targets.get(name)
        return record is not None and record["type"] in LIBRARY_TYPES and not record.get("third_party") \
            and name != WARNINGS

    def is_test_support(self, name):
        declaration = self.targets.get(name, {}).get("declaration")
        return bool(declaration and declaration["for_tests"])

    def may_use_closure(self, libraries):
        """The libraries that these may use, directly or through what they may use, with their flavours."""
        reached = closure(set(libraries), self.may_use_edges)
        return reached | {self.canon(name) for name in reached} | \
            {member for name in list(reached) for member in self.flavours.get(self.canon(name), ())}

    def link_closure(self, target):
        return closure([target], self.link_edges)

    def usage_closure(self, target):
        """The libraries whose public headers a target's files may include: what it links, then what
        those pass on publicly (not their $<LINK_ONLY:...> links), with their flavours."""
        if target not in self.usage:
            reached = closure(set(self.targets[target]["links"]), self.usage_edges) | {target}
            self.usage[target] = {self.canon(name) for name in reached} | reached
        return self.usage[target]

    def declared_families(self, target):
        if target not in self.families:
            self.families[target] = self.find_families(target)
        return self.families[target]

    def find_families(self, target):
        families = set(self.targets[target]["uses_private"]) | set(self.targets[target]["uses_public"])
        names = self.usage_closure(target) | set(self.targets[target]["links"])
        for name in list(names):
            record = self.targets.get(name)
            if record is not None:
                # Imported targets seen only in their own folder are raw items here.
                names |= {item for item in record["raw_links"] if "::" in item}
        for name in names:
            record = self.targets.get(name)
            if record is not None:
                families |= set(record["uses_public"])
                if record.get("third_party"):
                    families.add("JUCE")
            for prefix, family in FAMILY_PREFIXES.items():
                if name.startswith(prefix):
                    families.add(family)
        return families

    # Who owns each file
    def read_ownership(self):
        # Each header of an include root, and each include name (its path in a root) with the headers it
        # names: a copy of another library's header under the same name in a root would shadow the real
        # one for whatever finds that root first.
        self.root_owner = {}
        names = {}
        for name, record in sorted(self.targets.items()):
            root = record["root"]
            if not root or not os.path.isdir(root):
                continue
            for folder, _, files in os.walk(root):
                for file_name in files:
                    link = os.path.join(folder, file_name)
                    header = os.path.realpath(link)
                    self.root_owner.setdefault(header, set()).add(name)
                    names.setdefault(os.path.relpath(link, root), {}).setdefault(header, set()).add(self.canon(name))
        for header, owners in sorted(self.root_owner.items()):
            libraries = {self.canon(owner) for owner in owners}
            if len(libraries) > 1:
                self.fail("%s is a header of %s: a header has one library" % (self.rel(header), ", ".join(sorted(libraries))))
        self.include_names = names
        for include, headers in sorted(names.items()):
            if len(headers) > 1:
                self.fail("the include name %s is %s: an include name has one header" % (include, " and ".join(
                    "%s of %s" % (self.rel(header), ", ".join(sorted(libraries)))
                    for header, libraries in sorted(headers.items()))))

        # The folders each library's files lie in, and the library each folder holds (a program's folder
        # holds its private headers as well).
        self.folder_owner = {}
        self.library_folders = {}
        program_folders = {}
        for name, record in sorted(self.targets.items()):
            files = [os.path.realpath(source) for source in record["sources"] if os.path.exists(source)]
            files += [header for header, owners in self.root_owner.items() if name in owners]
            owners = self.folder_owner if record["type"] in LIBRARY_TYPES else program_folders
            for path in files:
                if self.inside(path):
                    owners.setdefault(os.path.dirname(path), set()).add(self.canon(name))
            # A library's own folders: those of the sources it was declared with and of its headers.
            declaration = record.get("declaration")
            if declaration:
                declared = [os.path.realpath(source) for source in declaration["sources"]]
                declared += [header for header, owners in self.root_owner.items() if name in owners]
                self.library_folders.setdefault(self.canon(name), set()).update(
                    os.path.dirname(path) for path in declared if self.inside(path))
        for folder, libraries in sorted(self.folder_owner.items()):
            if len(libraries) > 1:
                self.fail("the folder %s holds files of %s: a folder holds one library" % (
                    self.rel(folder), ", ".join(sorted(libraries))))
        # A program whose files lie in a library's own folder (its generator, its tests' children) is
        # that library's: its folder names no owner of its own.
        library_roots = [record["folder"] + os.sep for record in self.targets.values() if record.get("folder")]
        for folder, programs in program_folders.items():
            if not any((folder + os.sep).startswith(root) for root in library_roots):
                self.folder_owner.setdefault(folder, programs)

        # A source is compiled for one target, or for flavours of one library.
        self.source_targets = {}
        for name, record in self.targets.items():
            for source in record["sources"]:
                source = os.path.realpath(source)
                if source.endswith(SOURCE_SUFFIXES) and self.inside(source):
                    self.source_targets.setdefault(source, set()).add(name)
        for source, names in sorted(self.source_targets.items()):
            if len({self.canon(name) for name in names}) > 1:
                self.fail("%s is a source of %s: a source has one target" % (self.rel(source), ", ".join(sorted(names))))

    # What each library may use, declared once
    def check_declarations(self):
        for name, record in sorted(self.targets.items()):
            declaration = record.get("declaration")
            if not declaration:
                if self.is_project_library(name):
                    self.fail("%s is a library with no declaration of what it may use: make it with brivant_library"
                              % name)
                elif record["type"] in ("EXECUTABLE", "MODULE_LIBRARY", "SHARED_LIBRARY"):
                    self.check_program_links(name)
                continue
            declared = set(self.declared_names(name))
            passed_on = set(self.declared_names(name, ("public", "interface")))
            for item in record["links"] + record["raw_links"]:
                if item in declared or item == WARNINGS:
                    continue
                self.fail("%s links %s, which its declaration does not give it (brivant_library ... MAY_USE)" % (
                    name, item))
            for item in record["interface"]:
                if item in declared and item not in passed_on:
                    self.fail("%s passes %s on to what links it, which its declaration gives it privately" % (
                        name, item))
            families = {item for item in declared if item in self.third_party}
            for family in sorted(set(record["uses_public"]) | set(record["uses_private"])):
                if family not in families:
                    self.fail("%s declares the headers of %s outside its declaration (brivant_uses): name them in its "
                              "MAY_USE" % (name, family))
            for item in sorted(declared):
                if self.is_test_support(item) and not declaration["for_tests"]:
                    self.fail("%s uses the test support %s: only tests, benchmarks, tools and other test support may"
                              % (name, item))
            for source in record["sources"]:
                self.check_source_folder(os.path.realpath(source), name)
        for name, record in sorted(self.targets.items()):
            for folder in record["link_folders"]:
                self.fail("%s has the link folder %s: link libraries as targets" % (name, self.rel(folder)))
            for option in record["link_options"]:
                for word in linker_words(re.split(r"[ ;]", option)):
                    if word.startswith(("-l", "-L")) or word.endswith((".a", ".so", ".o")) or re.search(r"\.so\.\d", word):
                        self.fail("%s links %s by a link option (%s): link libraries as targets, as its declaration "
                                  "gives them" % (name, word, option))

    def check_source_folder(self, path, name):
        """A declared library compiles the sources of its own folders (those of the sources it was made
        with and of its headers), below the folder that declares it."""
        record = self.targets[name]
        if not record.get("declaration") or not path.endswith(SOURCE_SUFFIXES) or not self.inside(path):
            return
        folders = self.library_folders.get(self.canon(name), set())
        below = path.startswith(os.path.realpath(record["dir"]) + os.sep)
        if os.path.dirname(path) not in folders or not below:
            self.fail("%s is compiled into %s, whose folders do not hold it: a library compiles the sources "
                      "of its own folders" % (self.rel(path), name))

    def own_libraries(self, name):
        """The libraries that each source of a program, test or tool belongs to, as a map from the set of
        libraries to the sources: those of the folder a source is in, or for a source below a tests folder,
        those of the folder its tests mirror (<x>/tests/<y> tests <x>/<y> or <x>/src/<y>, a support folder
        aside; every library below <x> when no such folder holds one)."""
        own = {}
        for source in self.targets[name]["sources"]:
            path = os.path.realpath(source)
            if self.inside(path):
                own.setdefault(frozenset(self.source_libraries(path)), []).append(path)
        return own

    def source_libraries(self, path):
        parts = os.path.relpath(os.path.dirname(path), self.root).split(os.sep)
        if "tests" not in parts:
            folder = os.path.dirname(path)
            while self.inside(folder + os.sep):
                found = {owner for owner in self.folder_owner.get(folder, ()) if self.is_project_library(owner)}
                if found:
                    return found
                folder = os.path.dirname(folder)
            return set()
        index = parts.index("tests")
        base = parts[:index]
        rest = [part for part in parts[index + 1:] if part != "support"]
        for length in range(len(rest), -1, -1):
            for prefix in (base + rest[:length], base + ["src"] + rest[:length]):
                folder = os.path.join(self.root, *prefix)
                found = {owner for owner in self.folder_owner.get(folder, ()) if self.is_project_library(owner)}
                if found:
                    return found
        below = os.path.join(self.root, *base) + os.sep
        found = {library for library, folders in self.library_folders.items()
                 if any((folder + os.sep).startswith(below) for folder in folders)}
        found |= {library for library in self.library_folders
                  if (os.path.realpath(self.targets[library]["dir"]) + os.sep).startswith(below)}
        return found

    def check_program_links(self, name):
        """A program or tool links its own library and what that may use; a test may link test support as
        well. Benchmarks and fuzz targets stand above every library."""
        record = self.targets[name]
        sources = [os.path.relpath(os.path.realpath(source), self.root).split(os.sep) for source in record["sources"]
                   if self.inside(os.path.realpath(source))]
        if not sources or any(parts[0] in TOP_FOLDERS for parts in sources):
            return
        test = any("tests" in parts[:-1] for parts in sources)
        mirrored = self.own_libraries(name)
        tested = record.get("test_library") or self.tested.get(name)
        if tested:
            # A test declared of its library (brivant_add_test ... OF) is that library's, its sources in the
            # library's folder.
            folder = self.targets.get(tested, {}).get("folder")
            outside = [os.path.join(*parts) for parts in sources
                       if folder and not os.path.join(self.root, *parts).startswith(os.path.realpath(folder) + os.sep)]
            if outside:
                self.fail("%s is a test of %s, and %s lies outside %s" % (
                    name, tested, outside[0], self.rel(os.path.realpath(folder))))
            mirrored = {frozenset({self.canon(tested)}): []}
        if len(mirrored) > 1:
            self.fail("%s holds the %s of %s: an executable %s one library, from the folder that %s it" % (
                name, "tests" if test else "sources", " and of ".join(
                    "%s (%s)" % (", ".join(sorted(libraries)) or "no library", self.rel(sorted(paths)[0]))
                    for libraries, paths in sorted(mirrored.items(), key=lambda item: sorted(item[0]))),
                "tests" if test else "is a program of", "mirrors" if test else "holds"))
        own = set().union(*mirrored)
        for library in record["test_of"]:
            above = sorted(mine for mine in own if mine in self.may_use_closure({library}))
            if above:
                self.fail("%s is named a test of %s (brivant_test_of), which stands on %s: a test links no library "
                          "above its own" % (name, library, ", ".join(above)))
        own |= set(record["test_of"])
        allowed = self.may_use_closure(own)
        reached = closure(set(record["links"]), self.link_edges)
        for library in sorted(reached):
            if not self.is_project_library(library) or library in allowed or self.canon(library) in allowed:
                continue
            if test and self.is_test_support(library):
                continue
            if not own:
                self.fail("%s links %s, and no library's folder holds its sources" % (name, library))
            else:
                self.fail("%s, a %s of %s, links %s, which %s may not use" % (
                    name, "test" if test else "program", ", ".join(sorted(own)), library,
                    " or ".join(sorted(own))))

    # The tables of docs/libraries.md
    def may_use_text(self, name):
        """The declaration's uses as the tables show them: project libraries by name (without brivant_),
        imported targets by namespace, families of headers alone, system libraries."""
        parts = []
        groups = {}
        for item in self.declared_items(name):
            if item in self.targets and not self.targets[item].get("third_party") and item != WARNINGS:
                parts.append("`%s`" % re.sub(r"^brivant_", "", item))
            elif "::" in item:
                space, member = item.split("::", 1)
                if space not in groups:
                    groups[space] = []
                    parts.append(space)
                groups[space].append(member)
            elif item in self.third_party:
                parts.append("%s headers" % item)
            else:
                parts.append("lib%s" % item)
        text = []
        for part in parts:
            if part in groups:
                members = [re.sub("^%s_" % re.escape(part), "", member) for member in groups[part]]
                text.append(part if groups[part] == [part] else "%s (%s)" % (part, ", ".join(members)))
            else:
                text.append(part)
        return ", ".join(text) if text else "–"

    def check_tables(self):
        """Every declared library has a row in docs/libraries.md, in its table (the product's from the bottom
        up, or test support), with what its declaration gives it, after the libraries it may use."""
        path = os.path.join(self.root, DOCS)
        if not self.complete or not os.path.isfile(path):
            return
        rows = {}
        order = []
        table = None
        for line in open(path, encoding="utf-8"):
            line = line.rstrip("\n")
            if line.startswith("## "):
                table = line if line in TABLES else None
                continue
            cells = [cell.strip() for cell in line.strip().strip("|").split("|")] if line.startswith("|") else []
            if table is None or len(cells) != 4 or not re.match(r"^`[^`]+`$", cells[0]):
                continue
            library = cells[0].strip("`")
            rows[library] = (table, cells[3])
            order.append(library)
        expected = {}
        for name in self.targets:
            # A flavour is its library built again: the library's row stands for it.
            if self.targets[name].get("declaration") and not self.targets[name]["flavour_of"]:
                expected[name] = (self.is_test_support(name), self.may_use_text(name))
        for name, (for_tests, text) in sorted(expected.items()):
            if name not in rows:
                self.fail("%s has no row in %s (%s): | `%s` | <folder> | <what it holds> | %s |" % (
                    name, DOCS, "## Test support" if for_tests else "## From the bottom up", name, text))
                continue
            table, shown = rows[name]
            if TABLES[table] != for_tests:
                self.fail("%s is in the table %s of %s, but is %s" % (
                    name, table, DOCS, "test support" if for_tests else "no test support"))
            if shown != text:
                self.fail("%s may use, by its declaration: %s; %s says: %s" % (name, text, DOCS, shown))
            before = set(order[:order.index(name)])
            for item in self.declared_names(name):
                if item in expected and item not in before and item != name:
                    self.fail("%s comes before %s in %s, which it uses: the tables go from the bottom up" % (
                        name, item, DOCS))
        for name in rows:
            if name not in expected:
                self.fail("%s has a row in %s but no declaration (brivant_library)" % (name, DOCS))

    def owner(self, path):
        """(library, public) of a project file outside the fixtures, or (None, False)."""
        if path not in self.owners:
            self.owners[path] = self.find_owner(path)
        return self.owners[path]

    def find_owner(self, path):
        if path in self.root_owner:
            return self.canon(sorted(self.root_owner[path])[0]), True
        folder = os.path.dirname(path)
        while self.inside(folder + os.sep):
            if folder in self.folder_owner:
                return sorted(self.folder_owner[folder])[0], False
            folder = os.path.dirname(folder)
        return None, False

    def family(self, path):
        if path not in self.path_families:
            self.path_families[path] = None
            for family, prefixes in self.third_party.items():
                for prefix in prefixes:
                    if prefix and (path == prefix or path.startswith(prefix.rstrip("/") + "/")):
                        self.path_families[path] = family
        return self.path_families[path]

    def real(self, directory, name):
        """The real path of a file that a unit run in directory opened by name, or None when it is not
        there (a name the compiler did not find). The units of a build open mostly the same files."""
        key = (directory, name) if not os.path.isabs(name) else name
        if key not in self.real_paths:
            path = os.path.join(directory, name)
            self.real_paths[key] = os.path.realpath(path) if os.path.isabs(name) or os.path.exists(path) else None
        return self.real_paths[key]

    # Links
    def project_files(self):
        """Output file (real path) -> target, for every built or buildable project library."""
        files = {}
        for name, record in self.targets.items():
            if record["file"]:
                files[os.path.realpath(record["file"])] = name
        return files

    def check_links(self):
        files = self.project_files()
        by_name = {}
        for path, name in files.items():
            by_name[os.path.basename(path)] = name
        for name, record in sorted(self.targets.items()):
            items = [(item, True) for item in record["raw_links"]] + [(item, False) for item in record["link_options"]]
            for item, is_link_item in items:
                words = linker_words(re.split(r"[ ;]", item))
                words += [word.split("=", 1)[1] for word in words if "=" in word]
                if "$<" in item:
                    if is_link_item and re.search(r"\$<TARGET_(LINKER_)?FILE|\$<TARGET_OBJECTS", item):
                        # A target's file where the target belongs.
                        self.fail("%s links %s by its file: link project libraries as targets" % (name, item))
                    # The paths and flags inside a generator expression are read like the others.
                    words = re.split(r"[ ,=:;<>$]", item)
                for word in words:
                    linked = None
                    if word.startswith("-l:"):
                        linked = by_name.get(word[3:])
                    elif word.startswith("-l"):
                        linked = by_name.get("lib%s.a" % word[2:]) or by_name.get("lib%s.so" % word[2:])
                    elif "/" in word or word.endswith((".a", ".so", ".o")):
                        path = os.path.realpath(os.path.join(record["dir"], word))
                        if path in files:
                            linked = files[path]
                        elif os.path.basename(path) in by_name:
                            linked = by_name[os.path.basename(path)]
                        elif is_link_item and (self.inside(path) or self.in_build(path)):
                            linked = self.rel(path)
                    if linked is not None:
                        self.fail("%s links %s by its file (%s): link project libraries as targets" % (
                            name, linked, word))
        # What the link lines really take.
        for statement in parse_ninja_links(self.build):
            target = statement["target"]
            if target not in self.targets:
                continue
            allowed = self.link_closure(target)
            allowed_canon = {self.canon(name) for name in allowed}
            words = statement["inputs"] + linker_words(statement["libraries"])
            self.check_third_party_link(target, words, files)
            for word in words:
                path = os.path.realpath(os.path.join(self.build, word)) if not word.startswith("-") else None
                if word.startswith("-L"):
                    self.fail("the link of %s searches the folder %s for libraries: link libraries as targets" % (
                        target, self.rel(os.path.realpath(os.path.join(self.build, word[2:])))))
                    continue
                if word.startswith("-l"):
                    names = (word[3:],) if word.startswith("-l:") else ("lib%s.a" % word[2:], "lib%s.so" % word[2:])
                    candidates = [n for p, n in files.items() if os.path.basename(p) in names]
                    if candidates:
                        self.fail("the link of %s takes %s (%s), which it does not link as a target" % (
                            target, candidates[0], word))
                    continue
                if path is None:
                    continue
                match = re.search(r"CMakeFiles/([^/]+)\.dir/", word)
                if match and word.endswith(".o"):
                    owner = match.group(1)
                    if owner == target or self.canon(owner) == self.canon(target):
                        continue
                    # A program takes the objects of the object libraries it links; a library holds its own.
                    linked_objects = statement["kind"] == "EXECUTABLE" and owner in allowed and \
                        self.targets.get(owner, {}).get("type") == "OBJECT_LIBRARY"
                    if not linked_objects:
                        self.fail("the %s of %s takes %s, an object of %s" % (
                            "link" if statement["kind"] != "STATIC_LIBRARY" else "archive", target, word, owner))
                elif path in files:
                    owner = files[path]
                    if owner != target and owner not in allowed and self.canon(owner) not in allowed_canon:
                        self.fail("the link of %s takes %s of %s, which it does not link" % (
                            target, self.rel(path), owner))

    def check_third_party_link(self, target, words, files):
        """A link takes no library that none of the targets it links gives (a link option, a linker flag
        of the configuration): each comes from a target or imported target of its link closure. Where
        the closure holds an imported target seen only in its own folder, what it gives is not known."""
        given = set()
        names = set(self.link_closure(target))
        for name in names:
            record = self.targets.get(name, {})
            if any("::" in item and item not in self.imported for item in record.get("raw_links", [])):
                return
        todo = [name for name in names if name in self.imported]
        for name in list(names):
            record = self.targets.get(name)
            if record is not None:
                todo += [item for item in record["links"] if item in self.imported]
        seen = set()
        while todo:
            name = todo.pop()
            if name in seen:
                continue
            seen.add(name)
            names.add(name)
            todo += [item for item in self.imported[name]["links"] if item in self.imported]
        for name in names:
            record = self.targets.get(name) or self.imported.get(name) or {}
            for item in record.get("raw_links", []) + record.get("files", []):
                given.add(os.path.realpath(item) if "/" in item else item)
                if not item.startswith("-") and "/" not in item:
                    given.add("-l" + item)
        for word in words:
            library = word.startswith("-l") or (not word.startswith("-") and (
                word.endswith((".a", ".so")) or re.search(r"\.so\.\d", word)))
            if not library:
                continue
            path = os.path.realpath(os.path.join(self.build, word)) if not word.startswith("-") else word
            if path in files or self.in_build(path) or path in given or word in given:
                continue
            if word.startswith("-l") and any(os.path.basename(p) in ("lib%s.a" % word[2:], "lib%s.so" % word[2:])
                                             for p in files):
                continue
            self.fail("the link of %s takes %s, which none of the targets it links gives: link libraries as "
                      "targets" % (target, word))

    # What each translation unit opens
    def check_translation_units(self):
        commands = json.load(open(os.path.join(self.build, "compile_commands.json"), encoding="utf-8"))
        deps = trusted_deps(self.build)
        units = []
        pch_entries = {}
        for entry in commands:
            source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
            words = compile_words(entry)
            output = output_of(entry, words)
            pch = PCH.search(source)
            match = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
            if pch:
                pch_entries[pch.group(1)] = (entry, output)
                continue
            if match is None or match.group(1) not in self.targets or self.family(source) == "JUCE":
                continue
            # Sources generated into the build tree or lying outside the tree count like the others.
            units.append((source, match.group(1), entry, words, output))

        def opened_by(entry, output, missing_ok=False):
            key = os.path.relpath(os.path.join(entry["directory"], output), self.build)
            if not missing_ok and key in deps:
                return deps[key], None
            return preprocess_deps(entry, missing_ok)

        jobs = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
            for source, target, entry, words, output in units:
                jobs[(source, target)] = pool.submit(opened_by, entry, output)
            pch_jobs = {owner: pool.submit(opened_by, entry, output.replace(".hxx.cxx.o", ".hxx.gch")
                                           if output.endswith(".hxx.cxx.o") else output)
                        for owner, (entry, output) in pch_entries.items()}
            results = {key: job.result() for key, job in jobs.items()}
            pch_files = {owner: job.result()[0] for owner, job in pch_jobs.items()}
            # Units the compiler cannot read: again, listing what it does not find by its name.
            retry = {key: pool.submit(opened_by, entry, output, True)
                     for (source, target, entry, words, output) in units
                     for key in [(source, target)] if results[key][1] is not None}
            missing = {key: job.result()[0] for key, job in retry.items()}

        self.checked_units = len(units)
        fixture_targets = {target for source, target, _, _, _ in units if self.is_fixture(source)}
        opened_anywhere = set()
        opened_by_own = set()
        reported = set()
        # Who each file of the tree is judged as, for what it tests with __has_include.
        readers = {}
        for source, target, entry, words, output in units:
            files, error = results[(source, target)]
            folders, forced = include_options(words, entry["directory"])
            files = list(files)
            for path in forced:
                pch = PCH.search(path)
                if pch and pch.group(1) in pch_files:
                    files += pch_files[pch.group(1)]
                else:
                    files.append(path)
            if error is not None:
                self.fail("%s (%s): the compiler cannot read it: %s" % (self.rel(source), target, error))
                files += missing.get((source, target), [])
            self.check_opened(source, target, entry, files, fixture_targets, opened_anywhere, reported, opened_by_own)
            self.check_folders(target, folders, reported)
            # However it came into the library (another target's INTERFACE_SOURCES, say).
            self.check_source_folder(source, target)
            readers.setdefault(source, set()).add(target)

        # Each public header is judged against its own library, whoever includes it. A unit of its library
        # that opens it has judged everything it opens; a header that none does is read as a unit of its
        # library (with the flags of one of that library's units, or of a unit that reaches it for a library
        # of headers alone, the precompiled headers left out) and judged as that library.
        by_target = {}
        for source, target, entry, words, output in units:
            by_target.setdefault(target, (entry, words))
        header_units = []
        for header in sorted(self.root_owner):
            if header in opened_by_own or not self.inside(header) or self.is_fixture(header):
                continue
            library = self.canon(sorted(self.root_owner[header])[0])
            candidates = sorted(name for name in by_target if self.canon(name) == library)
            candidates += sorted(name for name in by_target if library in self.usage_closure(name))
            if not candidates:
                continue
            entry, words = by_target[candidates[0]]
            header_units.append((header, library, dict(entry, file=header,
                                 command=" ".join(shlex.quote(word) for word in self.header_command(words, header)))))
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
            header_results = list(pool.map(lambda unit: preprocess_deps(unit[2], True), header_units))
        for (header, library, entry), (files, error) in zip(header_units, header_results):
            self.checked_units += 1
            self.check_opened(header, library, entry, files, fixture_targets, opened_anywhere, reported, opened_by_own)
        for path in opened_anywhere:
            if path not in readers:
                library, _ = self.owner(path)
                if library is not None:
                    readers[path] = {library}
        self.check_has_include(readers)

        # Every header of the configured folders belongs to a library: in an include root, or opened by
        # its library.
        configured = {os.path.realpath(record["dir"]) for record in self.targets.values()} - {self.root}
        for path, folders, file_names in os.walk(self.root):
            if not any(path == folder or path.startswith(folder + os.sep) or folder.startswith(path + os.sep)
                       for folder in configured):
                folders[:] = []
                continue
            if not any(path == folder or path.startswith(folder + os.sep) for folder in configured):
                # Above every configured folder (the top of the tree, say): only walk on.
                file_names = []
            folders[:] = [name for name in folders if not name.startswith(".")
                          and not self.in_build(os.path.realpath(os.path.join(path, name)))
                          and not os.path.isfile(os.path.join(path, name, "CMakeCache.txt"))]
            for name in file_names:
                header = os.path.realpath(os.path.join(path, name))
                if not name.endswith(HEADER_SUFFIXES) or self.is_fixture(header) or header in self.root_owner:
                    continue
                library, _ = self.owner(header)
                if library is None or header not in opened_anywhere:
                    self.fail("%s belongs to no library: name it in its library's include root, or include it "
                              "from its library's sources" % self.rel(header))

    def check_opened(self, source, target, entry, files, fixture_targets, opened_anywhere, reported, opened_by_own):
        own = self.canon(target)
        reached = None
        families = None
        for name in files:
            path = self.real(entry["directory"], name)
            if path is None:
                # Not found by the compiler: whose header does the name name?
                path = self.header_named(name)
                if path is None:
                    continue
            if path == source:
                continue
            if self.in_build(path):
                if PCH.search(path):
                    continue
                self.fail("%s (%s) opens %s, a file of the build tree outside the include roots" % (
                    self.rel(source), target, self.rel(path)))
                continue
            if not self.inside(path):
                family = self.family(path)
                if family:
                    families = self.declared_families(target) if families is None else families
                    if family not in families:
                        key = (target, family)
                        if key not in reported:
                            reported.add(key)
                            self.fail("%s (%s) includes %s of %s, which %s does not declare (brivant_uses)" % (
                                self.rel(source), target, path, family, target))
                continue
            if self.is_fixture(path):
                if target not in fixture_targets:
                    self.fail("%s (%s) is not a test and includes the test fixture %s" % (
                        self.rel(source), target, self.rel(path)))
                continue
            opened_anywhere.add(path)
            library, public = self.owner(path)
            if library is None:
                self.fail("%s (%s) includes %s, a file of no library" % (self.rel(source), target, self.rel(path)))
                continue
            if library == own:
                if public:
                    opened_by_own.add(path)
                continue
            if not public and library == self.tested.get(target):
                # A library's own tests read its private headers.
                continue
            if not public:
                self.fail("%s (%s) includes %s, a private header of %s" % (
                    self.rel(source), target, self.rel(path), library))
                continue
            reached = self.usage_closure(target) if reached is None else reached
            if library not in reached:
                self.fail("%s (%s) includes %s of %s" % (self.rel(source), target, self.rel(path), library))

    @staticmethod
    def header_command(words, header):
        """A unit's compile command turned to read one header as a unit (its own source and precompiled
        headers dropped)."""
        command = []
        skip = 0
        for index, word in enumerate(words):
            if skip:
                skip -= 1
                continue
            if word in ("-o", "-MT", "-MF", "-MQ") or (word == "-include" and index + 1 < len(words)
                                                         and PCH.search(words[index + 1])):
                skip = 1
                continue
            if word == "-Xclang" and index + 3 < len(words) and words[index + 1] in ("-include", "-include-pch") \
                    and PCH.search(words[index + 3]):
                skip = 3
                continue
            if word in ("-c", "-MD", "-MMD", "-Winvalid-pch") or (index == len(words) - 1 and not word.startswith("-")):
                continue
            command.append(word)
        return command + ["-x", "c++", "-c", header]

    def check_has_include(self, readers):
        """A header named in __has_include is treated as included: another library's header that the
        file's library may not include, or a third-party header of a family it does not declare."""
        for path, targets in sorted(readers.items()):
            if not self.inside(path):
                continue
            try:
                text = open(path, encoding="utf-8", errors="replace").read()
            except OSError:
                continue
            if "__has_include" not in text:
                continue
            text = re.sub(r"\\\n", "", text)
            text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
            text = re.sub(r"//[^\n]*", "", text)
            for match in HAS_INCLUDE.finditer(text):
                name = match.group(1)[1:-1]
                header = None
                if match.group(1).startswith('"'):
                    local = os.path.realpath(os.path.join(os.path.dirname(path), name))
                    header = local if os.path.isfile(local) else None
                header = header or self.header_named(name)
                family = None if header else self.family_named(name)
                for target in sorted(targets):
                    if header is not None and self.inside(header) and not self.is_fixture(header):
                        library, public = self.owner(header)
                        if library is None or library == self.canon(target):
                            continue
                        if not public or library not in self.usage_closure(target):
                            self.fail("%s (%s) tests for %s of %s with __has_include, which it may not include" % (
                                self.rel(path), target, self.rel(header), library))
                    elif family is not None and family not in self.declared_families(target):
                        self.fail("%s (%s) tests for %s of %s with __has_include, which %s does not declare "
                                  "(brivant_uses)" % (self.rel(path), target, name, family, target))

    def family_named(self, name):
        """The third-party family whose headers an include name names, if any."""
        for family, prefixes in self.third_party.items():
            for prefix in prefixes:
                if not prefix:
                    continue
                if os.path.isdir(prefix) and os.path.basename(prefix) == name.split("/")[0] and \
                        os.path.exists(os.path.join(os.path.dirname(prefix), name)):
                    return family
                if os.path.isdir(prefix) and os.path.exists(os.path.join(prefix, name)) and family == "JUCE":
                    return family
                if os.path.isfile(prefix) and os.path.basename(prefix) == name:
                    return family
        return None

    def header_named(self, name):
        """The header of an include root that an include name names, or None."""
        headers = self.include_names.get(os.path.normpath(name))
        return sorted(headers)[0] if headers else None

    def check_folders(self, target, folders, reported):
        reached = None
        own = None
        roots = {record["root"] for record in self.targets.values() if record["root"]}
        for flag, folder in folders:
            real = os.path.realpath(folder)
            if folder in roots or real in roots or (target, folder) in reported:
                continue
            reported.add((target, folder))
            if self.in_build(real):
                if os.path.isdir(real):
                    self.fail("the include folder %s of %s lies in the build tree outside the include roots" % (
                        self.rel(real), target))
                continue
            if not self.inside(real + os.sep) or not os.path.isdir(real):
                continue
            reached = self.usage_closure(target) if reached is None else reached
            exposed = {}
            private = {}
            for path, _, names in os.walk(real):
                for name in names:
                    header = os.path.realpath(os.path.join(path, name))
                    if header in self.root_owner and not self.is_fixture(header):
                        library = self.canon(sorted(self.root_owner[header])[0])
                        if library not in reached:
                            exposed.setdefault(library, []).append(self.rel(header))
                    elif name.endswith(HEADER_SUFFIXES) and not self.is_fixture(header):
                        # Another library's src/: its private headers, for itself and its own tests alone.
                        library, _ = self.owner(header)
                        if own is None:
                            own = {self.canon(target), self.tested.get(target)} | \
                                set().union(*self.own_libraries(target))
                        if library and library not in own:
                            private.setdefault(library, []).append(self.rel(header))
                    # A header here under the include name of another library's header shadows it, or is
                    # shadowed by it, depending on the order of the folders.
                    include = os.path.relpath(os.path.join(path, name), real)
                    if name.endswith(HEADER_SUFFIXES) and include in self.include_names and \
                            header not in self.include_names[include]:
                        mine, _ = self.owner(header)
                        for other, libraries in sorted(self.include_names[include].items()):
                            if mine not in libraries:
                                self.fail("the include folder %s of %s gives the include name %s to %s, which is %s "
                                          "of %s: an include name has one header" % (
                                              self.rel(real), target, include, self.rel(header), self.rel(other),
                                              ", ".join(sorted(libraries))))
            for library, names in sorted(exposed.items()):
                self.fail("the include folder %s of %s holds headers of %s, which it does not link: %s" % (
                    self.rel(real), target, library, ", ".join(sorted(names)[:3]) + (" ..." if len(names) > 3 else "")))
            for library, names in sorted(private.items()):
                self.fail("the include folder %s of %s holds private headers of %s: %s" % (
                    self.rel(real), target, library, ", ".join(sorted(names)[:3]) + (" ..." if len(names) > 3 else "")))

    # What each library calls
    def check_symbols(self):
        archives = {}
        unbuilt = []
        for name, record in sorted(self.targets.items()):
            if record["type"] in ("STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY"):
                path = record["file"]
                if os.path.isfile(path):
                    archives[name] = [path]
                elif any(self.inside(os.path.realpath(source)) for source in record["sources"]):
                    unbuilt.append(name)
            elif record["type"] == "OBJECT_LIBRARY":
                objects = [path for path in record["objects"] if path]
                if objects and all(os.path.isfile(path) for path in objects):
                    archives[name] = objects
                elif objects:
                    unbuilt.append(name)
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
            # A shared library or module is read by its dynamic symbols: what it exports and what it leaves
            # to be found when it is loaded.
            symbols = dict(zip(archives, pool.map(
                lambda name: nm_symbols(archives[name], self.targets[name]["type"] != "STATIC_LIBRARY"
                                        and self.targets[name]["type"] != "OBJECT_LIBRARY"), archives)))
        self.checked_libraries = len(symbols)
        if unbuilt:
            self.notes.append("%d libraries are not built, their calls are not checked: %s" % (
                len(unbuilt), ", ".join(unbuilt)))
        definers = {}
        for name, (defined, _) in symbols.items():
            for symbol in defined:
                definers.setdefault(symbol, set()).add(name)
        for name, (defined, undefined) in sorted(symbols.items()):
            reach = self.link_closure(name)
            reach |= {member for library in list(reach) for member in self.flavours.get(self.canon(library), ())}
            crossing = {}
            for symbol in undefined:
                owners = definers.get(symbol)
                if owners and not owners & reach:
                    crossing.setdefault(", ".join(sorted(owners)), []).append(symbol)
            for owners, names in sorted(crossing.items()):
                shown = demangle(sorted(names)[:3])
                self.fail("%s calls %s of %s, which it does not link" % (
                    name, "; ".join(shown) + (" ..." if len(names) > 3 else ""), owners))


def main():
    root = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
    if len(sys.argv) == 3 and sys.argv[1] == "--build":
        return Check(root, sys.argv[2]).run()
    with tempfile.TemporaryDirectory() as build:
        configure(root, build)
        return Check(root, build).run()


if __name__ == "__main__":
    sys.exit(main())
