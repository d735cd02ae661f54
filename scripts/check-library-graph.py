#!/usr/bin/env python3
"""Checks the build's library graph against what the compiler opens and what the objects call.

Usage: check-library-graph.py                 configures the tree afresh in a temporary folder
       check-library-graph.py --build <dir>   reads a tree configured (and perhaps built) in <dir>

What it reads:
- <build>/library-graph.json (cmake/BrivantLibraryGraph.cmake): every target with its folder, sources,
  include root, links, raw link items, declared third-party headers and flavour;
- the files each translation unit opens, from ninja's deps log where the build made them, otherwise
  from the compiler itself (the compile command run with -M), the precompiled header's own files
  included; so every spelling of an include counts (digraphs, line splices, #import, macros, -include,
  -idirafter, generated headers);
- the link lines of build.ninja, and nm over every built library.

A header belongs to the library whose include root links it (a public header), or else to the library
whose folder holds it (a private header, reached by that library alone). Files below a tests, bench or
fuzz folder are fixtures, for tests, benchmarks and fuzz targets only. Flavours of one library
(brivant_flavour_of) count as that library.

Faults:
- a circle in the link graph;
- a file opened by a translation unit that its target may not open: a public header of a library it
  does not reach through its links and their public links, a private header of another library, a
  fixture outside a test, a file of the build tree outside the include roots, a header of no library, a
  third-party header (JUCE, Boost, Poco, RapidXML, SQLite) that it does not declare (brivant_uses, or a
  link to that family's imported targets);
- a translation unit that the compiler cannot read (the header it names is reported with its library);
- a header in the include roots of two libraries, a source compiled for two targets, a folder that
  directly holds files of two libraries, a header of no library;
- an include folder given to a target by hand that holds headers of a library it does not reach, or
  that lies in the build tree outside the include roots;
- a link item that is not a target (a project library linked by its file or by -l), and a link line that
  takes a project library or object from outside the target's link closure;
- an undefined symbol of a library that its link closure does not define and another project library
  does (a call into a library it does not link).
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

FIXTURE_FOLDERS = ("tests", "bench", "fuzz")
HEADER_SUFFIXES = (".h", ".hpp", ".hxx", ".inl")
SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx", ".c")
LIBRARY_TYPES = ("STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY")
PCH = re.compile(r"CMakeFiles/([^/]+)\.dir/cmake_pch\.hxx(\.cxx|\.gch)?$")
FAMILY_PREFIXES = {"Boost::": "Boost", "Poco::": "Poco", "SQLite::": "SQLite", "juce::": "JUCE"}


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
    """Object (relative to the build folder) -> the files its compilation opened, for valid entries."""
    if not os.path.isfile(os.path.join(build, ".ninja_deps")):
        return {}
    result = subprocess.run(["ninja", "-C", build, "-t", "deps"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    deps = {}
    current = None
    for line in result.stdout.decode(errors="replace").splitlines():
        if not line.startswith(" ") and ": #deps" in line:
            name, rest = line.split(": #deps", 1)
            current = [] if "(VALID)" in rest else None
            if current is not None:
                deps[name] = current
        elif line.strip() and current is not None:
            current.append(line.strip())
    return deps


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
    with tempfile.NamedTemporaryFile(suffix=".d", delete=False) as handle:
        deps_file = handle.name
    try:
        # Directives only (GCC): the files opened are the same, without expanding the text between them.
        gcc = not any("clang" in os.path.basename(word) for word in words[:2])
        extra = ["-M", "-MF", deps_file] + (["-fdirectives-only"] if gcc else []) + (["-MG"] if missing_ok else [])
        result = subprocess.run(words + extra, cwd=entry["directory"], stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        error = None
        if result.returncode != 0:
            lines = [line for line in result.stderr.decode(errors="replace").splitlines() if "error" in line]
            error = (lines[0] if lines else "the compiler failed").strip()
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
        elif current is not None and line.startswith("  LINK_LIBRARIES = "):
            current["libraries"] = shlex.split(line.split("=", 1)[1])
        elif current is not None and line.startswith("  LINK_FLAGS = "):
            current["libraries"] += shlex.split(line.split("=", 1)[1])
    return statements


def nm_symbols(path):
    """(defined, undefined) external symbols of an archive or object files."""
    result = subprocess.run(["nm", "-P", "-g", "--no-sort"] + ([path] if isinstance(path, str) else list(path)),
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    defined = set()
    undefined = set()
    for line in result.stdout.decode(errors="replace").splitlines():
        words = line.split()
        if len(words) < 2 or line.endswith(":"):
            continue
        name, kind = words[0], words[1]
        if kind == "U":
            undefined.add(name)
        elif kind not in ("w", "v"):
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
        self.failures = []
        self.notes = []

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
        self.read_graph()
        self.read_ownership()
        self.check_links()
        self.check_translation_units()
        self.check_symbols()
        for failure in sorted(set(self.failures)):
            print(failure)
        for note in self.notes:
            print("note: " + note)
        print("%d translation units and %d libraries checked, %d faults" % (
            self.checked_units, self.checked_libraries, len(set(self.failures))))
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
        self.flavours = {}
        for name in self.targets:
            self.flavours.setdefault(self.canon(name), set()).add(name)

    def link_closure(self, target):
        return closure([target], self.link_edges)

    def usage_closure(self, target):
        """The libraries whose public headers a target's files may include: what it links, then what
        those pass on publicly (not their $<LINK_ONLY:...> links), with their flavours."""
        reached = closure(set(self.targets[target]["links"]), self.usage_edges) | {target}
        return {self.canon(name) for name in reached} | reached

    def declared_families(self, target):
        families = set(self.targets[target]["uses_private"]) | set(self.targets[target]["uses_public"])
        for name in self.usage_closure(target) | set(self.targets[target]["links"]):
            record = self.targets.get(name)
            if record is not None:
                families |= set(record["uses_public"])
            for prefix, family in FAMILY_PREFIXES.items():
                if name.startswith(prefix):
                    families.add(family)
        return families

    # Who owns each file
    def read_ownership(self):
        self.root_owner = {}
        for name, record in sorted(self.targets.items()):
            root = record["root"]
            if not root or not os.path.isdir(root):
                continue
            for folder, _, files in os.walk(root):
                for file_name in files:
                    header = os.path.realpath(os.path.join(folder, file_name))
                    self.root_owner.setdefault(header, set()).add(name)
        for header, owners in sorted(self.root_owner.items()):
            libraries = {self.canon(owner) for owner in owners}
            if len(libraries) > 1:
                self.fail("%s is a header of %s: a header has one library" % (self.rel(header), ", ".join(sorted(libraries))))

        # The folders each library's files lie in, and the library each folder holds (a program's folder
        # holds its private headers as well).
        self.folder_owner = {}
        program_folders = {}
        for name, record in sorted(self.targets.items()):
            files = [os.path.realpath(source) for source in record["sources"] if os.path.exists(source)]
            files += [header for header, owners in self.root_owner.items() if name in owners]
            owners = self.folder_owner if record["type"] in LIBRARY_TYPES else program_folders
            for path in files:
                if self.inside(path):
                    owners.setdefault(os.path.dirname(path), set()).add(self.canon(name))
        for folder, libraries in sorted(self.folder_owner.items()):
            if len(libraries) > 1:
                self.fail("the folder %s holds files of %s: a folder holds one library" % (
                    self.rel(folder), ", ".join(sorted(libraries))))
        for folder, programs in program_folders.items():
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

    def owner(self, path):
        """(library, public) of a project file outside the fixtures, or (None, False)."""
        if path in self.root_owner:
            return self.canon(sorted(self.root_owner[path])[0]), True
        folder = os.path.dirname(path)
        while self.inside(folder + os.sep):
            if folder in self.folder_owner:
                return sorted(self.folder_owner[folder])[0], False
            folder = os.path.dirname(folder)
        return None, False

    def family(self, path):
        for family, prefixes in self.third_party.items():
            for prefix in prefixes:
                if prefix and (path == prefix or path.startswith(prefix.rstrip("/") + "/")):
                    return family
        return None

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
                words = re.split(r"[ ,=]", item)
                if "$<" in item:
                    if is_link_item and re.search(r"\$<TARGET_(LINKER_)?FILE|\$<TARGET_OBJECTS", item):
                        # A target's file where the target belongs.
                        self.fail("%s links %s by its file: link project libraries as targets" % (name, item))
                    # The paths and flags inside a generator expression are read like the others.
                    words = re.split(r"[ ,=:;<>$]", item)
                for word in words:
                    linked = None
                    if word.startswith("-l"):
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
            for word in statement["inputs"] + statement["libraries"]:
                path = os.path.realpath(os.path.join(self.build, word)) if not word.startswith("-") else None
                if word.startswith("-l"):
                    name = files.get(os.path.realpath(os.path.join(self.build, "lib%s.a" % word[2:])))
                    candidates = [n for p, n in files.items() if os.path.basename(p) in ("lib%s.a" % word[2:], "lib%s.so" % word[2:])]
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

    # What each translation unit opens
    def check_translation_units(self):
        commands = json.load(open(os.path.join(self.build, "compile_commands.json"), encoding="utf-8"))
        deps = ninja_deps(self.build)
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
        reported = set()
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
            self.check_opened(source, target, entry, files, fixture_targets, opened_anywhere, reported)
            self.check_folders(target, folders, reported)

        # A public header that no unit opens is read as a unit of its own library, with the flags of one
        # of that library's units (or of a unit that links it, for a library of headers alone).
        unread = sorted(header for header in self.root_owner if header not in opened_anywhere
                        and self.inside(header) and not self.is_fixture(header))
        by_target = {}
        for source, target, entry, words, output in units:
            by_target.setdefault(target, (entry, words))
        header_units = []
        for header in unread:
            owners = sorted(self.root_owner[header])
            readers = [name for name in owners if name in by_target]
            readers += sorted(name for name in by_target if set(owners) & set(self.targets[name]["links"]))
            if not readers:
                continue
            entry, words = by_target[readers[0]]
            header_units.append((header, readers[0], dict(entry, file=header,
                                 command=" ".join(shlex.quote(word) for word in self.header_command(words, header)))))
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
            header_results = list(pool.map(lambda unit: preprocess_deps(unit[2], True), header_units))
        for (header, target, entry), (files, error) in zip(header_units, header_results):
            self.checked_units += 1
            self.check_opened(header, target, entry, files, fixture_targets, opened_anywhere, reported)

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

    def check_opened(self, source, target, entry, files, fixture_targets, opened_anywhere, reported):
        own = self.canon(target)
        reached = None
        families = None
        for name in files:
            if os.path.isabs(name) or os.path.exists(os.path.join(entry["directory"], name)):
                path = os.path.realpath(os.path.join(entry["directory"], name))
            else:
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
        """A unit's compile command turned to read one header as a unit (its own source dropped)."""
        command = []
        skip = False
        for index, word in enumerate(words):
            if skip:
                skip = False
                continue
            if word in ("-o", "-MT", "-MF", "-MQ"):
                skip = True
                continue
            if word in ("-c", "-MD", "-MMD") or (index == len(words) - 1 and not word.startswith("-")):
                continue
            command.append(word)
        return command + ["-x", "c++", "-c", header]

    def header_named(self, name):
        for header in self.root_owner:
            for root_path in [self.targets[owner]["root"] for owner in self.root_owner[header]]:
                if os.path.normpath(os.path.join(root_path, name)) in (header,) or \
                        os.path.realpath(os.path.join(root_path, name)) == header:
                    return header
        return None

    def check_folders(self, target, folders, reported):
        reached = None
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
            for path, _, names in os.walk(real):
                for name in names:
                    header = os.path.realpath(os.path.join(path, name))
                    if header in self.root_owner and not self.is_fixture(header):
                        library = self.canon(sorted(self.root_owner[header])[0])
                        if library not in reached:
                            exposed.setdefault(library, []).append(self.rel(header))
            for library, names in sorted(exposed.items()):
                self.fail("the include folder %s of %s holds headers of %s, which it does not link: %s" % (
                    self.rel(real), target, library, ", ".join(sorted(names)[:3]) + (" ..." if len(names) > 3 else "")))

    # What each library calls
    def check_symbols(self):
        archives = {}
        unbuilt = []
        for name, record in sorted(self.targets.items()):
            if record["type"] == "STATIC_LIBRARY":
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
            symbols = dict(zip(archives, pool.map(lambda paths: nm_symbols(paths), archives.values())))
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
