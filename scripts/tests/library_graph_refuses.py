#!/usr/bin/env python3
"""Plants one crossing of the library graph of each kind into a copy of the tree, and shows that each is
refused, by whom it says: the compiler (the unit's own command stops at the include), the linker (the
target does not link), the configure (brivant_library stops it), or a rule of the layering check
(scripts/check-library-graph.py, which must report the line given). The copy's files are git's, the
plants added to its index; what the configure makes stays untracked. A few libraries are built, for the
rules on symbols, and one of their sources is changed afterwards with its time kept.

Usage: library_graph_refuses.py
"""
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
graph = __import__("check-library-graph")

SKIN = "(brivant_ui_skin)"
DENORMALS = "namespace Brivant::Processor { struct ScopedDenormalsDisabled { ScopedDenormalsDisabled() noexcept; " \
            "~ScopedDenormalsDisabled() noexcept; }; }\n"
VERIFY = "its headers as its users see them"
# (the crossing, who refuses it, [(file, text planted)], what shows the refusal: lines of the check's
# report (a line holding the parts between " … " in their order), "compile:<file>:<header>" (its unit
# stops with "No such file" for the header), "link:<target>:<symbol>" (an undefined reference to the
# symbol), "configure:<text>" (a configure of the copy's build stops with it) or "stale:<line>" (the check
# run after that configure refuses with the line))
PLANTS = [
    ("an include of a library it does not link", "compiler",
     [("uilib/skin/src/images/PictureDecoding.cpp", "#include <widgets/core/Button.h>")],
     ["compile:uilib/skin/src/images/PictureDecoding.cpp:widgets/core/Button.h"]),
    ("a build-order dependency taken for a link", "compiler",
     [("uilib/midimap/CMakeLists.txt", "add_dependencies(brivant_ui_midimap brivant_ui_widgets)"),
      ("uilib/midimap/src/MidiConfigFile.cpp", "#include <widgets/core/Button.h>")],
     ["compile:uilib/midimap/src/MidiConfigFile.cpp:widgets/core/Button.h"]),
    ("inline code of a library it does not link", "compiler",
     [("engine/src/Common/Kernel/KernelBase.cpp", '#include "basictools/math/mapping/PotardMapping.h"')],
     ["compile:engine/src/Common/Kernel/KernelBase.cpp:basictools/math/mapping/PotardMapping.h"]),
    ("a relative path", "K5",
     [("uilib/skin/src/drawables/BDrawable.cpp", '#include "../../../uiengine/include/uiengine/Easing.h"')],
     ["K5 uilib/skin/src/drawables/BDrawable.cpp %s opens uilib/uiengine/include/uiengine/Easing.h of "
      "brivant_ui_engine, which it does not reach" % SKIN]),
    ("a digraph", "K5",
     [("uilib/skin/src/images/BrivantImageManager.cpp", '%:include "../../../catalogue/include/catalogue/ProcessIdentity.h"')],
     ["K5 uilib/skin/src/images/BrivantImageManager.cpp %s opens uilib/catalogue/include/catalogue/ProcessIdentity.h "
      "of brivant_ui_catalogue, which it does not reach" % SKIN]),
    ("a line splice", "K5",
     [("uilib/skin/src/lookandfeel/BLookAndFeel.cpp", '#inc\\\nlude "../../../uiengine/include/uiengine/AnimationClock.h"')],
     ["K5 uilib/skin/src/lookandfeel/BLookAndFeel.cpp %s opens uilib/uiengine/include/uiengine/AnimationClock.h of "
      "brivant_ui_engine, which it does not reach" % SKIN]),
    ("#import", "K5",
     [("uilib/description/src/TextTools.cpp", '#import "../../uiengine/include/uiengine/Easing.h"')],
     ["K5 uilib/description/src/TextTools.cpp (brivant_ui_description) opens uilib/uiengine/include/uiengine/Easing.h "
      "of brivant_ui_engine, which it does not reach"]),
    ("a macro", "K5",
     [("uilib/skin/src/colours/BColour.cpp",
       '#define PLANTED_HEADER "../../../uiengine/include/uiengine/Easing.h"\n#include PLANTED_HEADER')],
     ["K5 uilib/skin/src/colours/BColour.cpp %s opens uilib/uiengine/include/uiengine/Easing.h of brivant_ui_engine, "
      "which it does not reach" % SKIN]),
    ("__has_include through a macro, then the include", "K5",
     [("uilib/skin/src/drawables/DrawableLine.cpp",
       '#define PLANTED_PROBE "../../../catalogue/include/catalogue/ProcessIdentity.h"\n'
       "#if __has_include(PLANTED_PROBE)\n#include PLANTED_PROBE\n#endif")],
     ["K5 uilib/skin/src/drawables/DrawableLine.cpp %s opens uilib/catalogue/include/catalogue/ProcessIdentity.h of "
      "brivant_ui_catalogue, which it does not reach" % SKIN]),
    ("an include planted after the build with the source's time kept", "K5",
     [("@after processor/processor_core/src/ScopedDenormalsDisabled.cpp",
       '#include "../../../foundation/ziptool/include/ziptool/ZipFile.h"')],
     ["K5 processor/processor_core/src/ScopedDenormalsDisabled.cpp (brivant_processor_core) opens "
      "foundation/ziptool/include/ziptool/ZipFile.h of brivant_ziptool, which it does not reach"]),
    ("#include of a macro that does not preprocess", "K5",
     [("uilib/skin/src/fonts/BFont.cpp", "#define PLANTED_NAME <widgets/core/Button.h>\n#include PLANTED_NAME")],
     ["K5 uilib/skin/src/fonts/BFont.cpp %s does not preprocess … it names widgets/core/Button.h, a header of "
      "brivant_ui_widgets" % SKIN]),
    ("a linked library's private header by a relative path", "K5",
     [("apps/updater/src/UpdaterPanel.cpp", '#include "../../../updatemanager/src/JsonFile.h"')],
     ["K5 apps/updater/src/UpdaterPanel.cpp (brivant_updater_app) opens updatemanager/src/JsonFile.h, a file of "
      "brivant_updatemanager outside its include/"]),
    ("a third-party header not declared", "K5",
     [("engine/src/Common/Kernel/HostClock.cpp", "#include <boost/version.hpp>")],
     ["K5 engine/src/Common/Kernel/HostClock.cpp (brivant_engine) opens /usr/include/boost/version.hpp of Boost, "
      "which brivant_engine does not declare"]),
    ("a third-party header of a family not declared", "K5",
     [("foundation/basictools/src/CheckedNumbers.cpp", "#include <png.h>")],
     ["K5 foundation/basictools/src/CheckedNumbers.cpp (brivant_basictools) opens /usr/include/libpng16/png.h of "
      "libpng, which brivant_basictools does not declare"]),
    ("a header outside the tree of no family and not the toolchain's", "K5",
     [("foundation/basictools/src/ValueConversion.cpp", "#include <ogg/ogg.h>")],
     ["K5 foundation/basictools/src/ValueConversion.cpp (brivant_basictools) opens /usr/include/ogg/ogg.h, outside "
      "the tree and of no third-party family"]),
    ("a public header reaching what its library does not pass on", "K5 (verify unit)",
     [("processor/processor_common/include/processor_common/PlantedState.h", '#pragma once\n#include "foundation/Log.h"')],
     ["K5 processor/processor_common/include/processor_common/PlantedState.h (brivant_processor_common, %s) does not "
      "preprocess … it names foundation/Log.h, a header of brivant_foundation" % VERIFY]),
    ("a test-support header that none of its own tests includes", "K5 (verify unit)",
     [("testing/ui_testsupport/include/ui_testsupport/PlantedFixture.h", '#pragma once\n#include "uiengine/Easing.h"')],
     ["K5 testing/ui_testsupport/include/ui_testsupport/PlantedFixture.h (brivant_ui_testsupport, %s) does not "
      "preprocess … it names uiengine/Easing.h, a header of brivant_ui_engine" % VERIFY]),
    ("test support standing above the tested library", "K6",
     [("uilib/skin/CMakeLists.txt", "target_link_libraries(ui_skin_tests PRIVATE brivant_ui_engine_testsupport)")],
     ["K6 ui_skin_tests, of brivant_ui_skin, links brivant_ui_engine, which brivant_ui_skin may not use"]),
    ("a test's source in another library's tests/", "K6",
     [("uilib/widgets/tests/core/PlantedMidimapTest.cpp", "int PlantedMidimapTest() { return 1; }"),
      ("uilib/midimap/CMakeLists.txt",
       "target_sources(ui_midimap_tests PRIVATE ${PROJECT_SOURCE_DIR}/uilib/widgets/tests/core/PlantedMidimapTest.cpp)")],
     ["K6 ui_midimap_tests is a test of brivant_ui_midimap, and uilib/widgets/tests/core/PlantedMidimapTest.cpp lies "
      "outside uilib/midimap/tests/"]),
    ("another library's folder given by hand", "K4",
     [("uilib/skin/CMakeLists.txt", "target_include_directories(brivant_ui_skin PRIVATE ${PROJECT_SOURCE_DIR}/uilib/widgets/src)")],
     ["%s is given the include folder uilib/widgets/src" % SKIN]),
    ("-idirafter", "K4",
     [("foundation/presetfiles/CMakeLists.txt",
       "target_compile_options(brivant_presetfiles PRIVATE -idirafter ${PROJECT_SOURCE_DIR}/uilib/widgets/src/editors)")],
     ["(brivant_presetfiles) is given -idirafter uilib/widgets/src/editors"]),
    ("-include", "K4",
     [("foundation/jucetext/CMakeLists.txt",
       "target_compile_options(brivant_juce_text PRIVATE -include ${PROJECT_SOURCE_DIR}/uilib/uiengine/include/uiengine/Easing.h)")],
     ["K4 foundation/jucetext/src/JuceText.cpp (brivant_juce_text) is given -include uilib/uiengine/include/uiengine/Easing.h"]),
    ("a copy of a header outside the tree", "K4, K5",
     [("@outside foundation/Log.h", "@copy foundation/foundation/include/foundation/Log.h"),
      ("uilib/midimap/CMakeLists.txt",
       "target_include_directories(brivant_ui_midimap BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/../outside)")],
     ["(brivant_ui_midimap) is given the include folder @outside", "(brivant_ui_midimap) opens @outside/foundation/Log.h, "
      "outside the tree and of no third-party family"]),
    ("an include folder of the build tree", "K4, K5",
     [("uilib/catalogue/CMakeLists.txt",
       'file(WRITE ${CMAKE_BINARY_DIR}/generated/PlantedGenerated.h "#pragma once\\n")\n'
       "target_include_directories(brivant_ui_catalogue PRIVATE ${CMAKE_BINARY_DIR}/generated)"),
      ("uilib/catalogue/src/PlaylistFile.cpp", '#include "PlantedGenerated.h"')],
     ["K4 uilib/catalogue/src/PlaylistFile.cpp (brivant_ui_catalogue) is given the include folder <build>/generated",
      "K5 uilib/catalogue/src/PlaylistFile.cpp (brivant_ui_catalogue) opens <build>/generated/PlantedGenerated.h, a "
      "file of the build tree"]),
    ("a source generated into the build tree", "K8",
     [("uilib/skin/CMakeLists.txt",
       'file(WRITE ${CMAKE_BINARY_DIR}/generated/PlantedSource.cpp "int PlantedSourceValue() { return 2; }\\n")\n'
       "target_sources(brivant_ui_skin PRIVATE ${CMAKE_BINARY_DIR}/generated/PlantedSource.cpp)")],
     ["K8 <build>/generated/PlantedSource.cpp is a source of brivant_ui_skin"]),
    ("a header added to two libraries", "K8",
     [("uilib/dialogs/CMakeLists.txt",
       "target_sources(brivant_ui_dialogs PRIVATE ${PROJECT_SOURCE_DIR}/uilib/uiengine/include/uiengine/Easing.h)")],
     ["K8 uilib/uiengine/include/uiengine/Easing.h is a source of brivant_ui_dialogs"]),
    ("another library's objects ($<TARGET_OBJECTS>)", "K8, K7b",
     [("foundation/xmlcheck/CMakeLists.txt", "target_sources(brivant_xml_check PRIVATE $<TARGET_OBJECTS:brivant_ziptool>)")],
     ["K8 the archive of brivant_xml_check takes foundation/ziptool/CMakeFiles/brivant_ziptool.dir/src/ZipFile.cpp.o, "
      "an object of brivant_ziptool", "K7 brivant_xml_check defines … which brivant_ziptool defines"]),
    ("an object made by add_custom_command", "K8, K7b",
     [("foundation/xmlcheck/CMakeLists.txt",
       "add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/Planted.o COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 "
       "-I${PROJECT_SOURCE_DIR}/foundation/basictools/include -c ${PROJECT_SOURCE_DIR}/foundation/basictools/src/"
       "CheckedNumbers.cpp -o ${CMAKE_CURRENT_BINARY_DIR}/Planted.o)\n"
       "target_sources(brivant_xml_check PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/Planted.o)")],
     ["K8 <build>/foundation/xmlcheck/Planted.o is a source of brivant_xml_check",
      "K7 brivant_xml_check defines … which brivant_basictools defines"]),
    ("a library linked by its file", "K3",
     [("conversion/streams/CMakeLists.txt",
       "target_link_libraries(brivant_conversion_streams PRIVATE ${PROJECT_BINARY_DIR}/foundation/ziptool/libbrivant_ziptool.a)")],
     ["K3 brivant_conversion_streams links @build/foundation/ziptool/libbrivant_ziptool.a by a link option or file"]),
    ("-l", "K3",
     [("foundation/basictools/CMakeLists.txt", "target_link_libraries(brivant_basictools PRIVATE -lbrivant_foundation)")],
     ["K3 brivant_basictools links -lbrivant_foundation by a link option or file"]),
    ("a link folder", "K3",
     [("foundation/basictools/CMakeLists.txt",
       "target_link_directories(basictools_tests PRIVATE ${PROJECT_BINARY_DIR}/foundation/foundation)")],
     ["K3 basictools_tests has the link folder <build>/foundation/foundation",
      "K3 the link of basictools_tests searches the folder"]),
    ("a library named in the linker flags", "K3",
     [("foundation/ziptool/CMakeLists.txt", 'string(APPEND CMAKE_EXE_LINKER_FLAGS " -Wl,-lsqlite3")')],
     ["K3 the link of ziptool_tests takes -lsqlite3, which none of the targets it links gives"]),
    ("a directory's link_libraries", "K2",
     [("foundation/ziptool/CMakeLists.txt:top", "link_libraries(brivant_updatemanager)")],
     ["K2 brivant_ziptool links brivant_updatemanager, which its declaration does not give it"]),
    ("a declaration of its own and a call into a library it does not link", "K7a",
     [("foundation/basictools/src/CheckedNumbers.cpp",
       DENORMALS + "void* PlantedDenormalsOff() { return new Brivant::Processor::ScopedDenormalsDisabled; }")],
     ["K7 brivant_basictools calls Brivant::Processor::ScopedDenormalsDisabled::ScopedDenormalsDisabled() of "
      "brivant_processor_core, which it does not link"]),
    ("a weak declaration", "K7a",
     [("processor/processor_core/src/IHighLevelProcessor.cpp",
       "namespace Brivant { __attribute__((weak)) float MidiValueToNormalized(int midiValue); }\n"
       "float PlantedWeakNormalized() { return &Brivant::MidiValueToNormalized ? Brivant::MidiValueToNormalized(64) : 0; }")],
     ["K7 brivant_processor_core calls Brivant::MidiValueToNormalized(int) of brivant_basictools, which it does not link"]),
    ("a module resolving a call at load time", "K7a",
     [("foundation/foundation/tests/TestLibrary.cpp",
       "namespace Brivant { float MidiValueToNormalized(int midiValue); }\n"
       'extern "C" __attribute__((visibility("default"))) float PlantedNormalized() { return Brivant::MidiValueToNormalized(64); }')],
     ["K7 foundation_testlib calls Brivant::MidiValueToNormalized(int) of brivant_basictools, which it does not link"]),
    ("a module linked with --no-undefined calling what it does not link", "linker",
     [("processor/talvexsynthProcessor/tests/RampPlugin.cpp",
       "namespace Brivant { float MidiValueToNormalized(int midiValue); }\n"
       'extern "C" __attribute__((visibility("default"))) float PlantedNormalized() { return Brivant::MidiValueToNormalized(64); }')],
     ["link:processor_ramp_plugin:Brivant::MidiValueToNormalized(int)"]),
    ("a weak definition over another library's symbol", "K7b",
     [("foundation/basictools/src/CException.cpp",
       DENORMALS + "__attribute__((weak)) Brivant::Processor::ScopedDenormalsDisabled::~ScopedDenormalsDisabled() noexcept {}")],
     ["K7 brivant_basictools defines weakly Brivant::Processor::ScopedDenormalsDisabled::~ScopedDenormalsDisabled() … "
      "which brivant_processor_core defines"]),
    ("dlsym into another library", "K7c",
     [("processor/processor_core/src/NKSHostNotifier.cpp",
       '#include <dlfcn.h>\nvoid* PlantedFind() { return dlsym(RTLD_DEFAULT, "BrivantLog"); }')],
     ["K7 brivant_processor_core refers to dlsym: only the foundation's loader opens shared libraries"]),
    ("a second loader: JUCE's", "K7c",
     [("foundation/basictools/src/ValueConversion.cpp",
       "namespace juce { class String; class DynamicLibrary { public: bool open(const String&); }; }\n"
       "bool PlantedOpen(juce::DynamicLibrary& library, const juce::String& name) { return library.open(name); }")],
     ["K7 brivant_basictools refers to juce::DynamicLibrary::open(juce::String const&): only the foundation's loader "
      "opens shared libraries"]),
    ("a source another library's INTERFACE_SOURCES compiles into its users", "K8",
     [("testing/riffbytes/src/PlantedRiff.cpp", "int PlantedRiffValue() { return 3; }"),
      ("testing/riffbytes/CMakeLists.txt", "target_sources(brivant_riff_bytes INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/src/PlantedRiff.cpp)")],
     ["K8 testing/riffbytes/src/PlantedRiff.cpp is compiled into brivant_legacy_fixtures, outside its own folder"]),
    ("file(CREATE_LINK)", "K8",
     [("uilib/dialogs/CMakeLists.txt",
       "file(CREATE_LINK ${PROJECT_SOURCE_DIR}/uilib/widgets/include/widgets ${CMAKE_CURRENT_SOURCE_DIR}/src/widgets SYMBOLIC)")],
     ["K8 uilib/dialogs/src/widgets is a symbolic link", "K8 uilib/dialogs/src/widgets is named after a library"]),
    ("a hard link of another library's header", "K8",
     [("foundation/ziptool/src/PlantedTypes.h", "@link processor/processor_interface/include/processor_interface/ProcessorTypes.h"),
      ("foundation/ziptool/src/ZipFile.cpp", '#include "PlantedTypes.h"')],
     ["K8 foundation/ziptool/src/PlantedTypes.h is a hard link", "K8 foundation/ziptool/src/PlantedTypes.h, "
      "processor/processor_interface/include/processor_interface/ProcessorTypes.h hold the same bytes"]),
    ("a tracked copy of another library's header", "K8",
     [("uilib/dialogs/src/PlantedButton.h", "@copy uilib/widgets/include/widgets/core/Button.h")],
     ["K8 uilib/dialogs/src/PlantedButton.h, uilib/widgets/include/widgets/core/Button.h hold the same bytes"]),
    ("a linked library's header in a header set of its own", "K8",
     [("foundation/ziptool/CMakeLists.txt",
       "target_sources(brivant_ziptool PUBLIC FILE_SET planted TYPE HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}/foundation/"
       "foundation/include FILES ${PROJECT_SOURCE_DIR}/foundation/foundation/include/foundation/Log.h)")],
     ["K8 foundation/foundation/include/foundation/Log.h is in a header set of brivant_ziptool"]),
    ("a configure_file copy", "K8",
     [("uilib/description/CMakeLists.txt",
       "configure_file(${PROJECT_SOURCE_DIR}/uilib/uiengine/include/uiengine/Easing.h "
       "${CMAKE_CURRENT_SOURCE_DIR}/src/PlantedEasing.h COPYONLY)"),
      ("uilib/description/src/LogLocation.cpp", '#include "PlantedEasing.h"')],
     ["K8 uilib/description/src/LogLocation.cpp (brivant_ui_description) opens uilib/description/src/PlantedEasing.h, "
      "which git does not track"]),
    ("a circle of links", "K9",
     [("foundation/basictools/CMakeLists.txt", "target_link_libraries(brivant_basictools PRIVATE brivant_ziptool)")],
     ["K9 circle of libraries: brivant_basictools -> brivant_ziptool -> brivant_basictools"]),
    ("a generator expression in MAY_USE", "configure",
     [("@second foundation/ziptool/CMakeLists.txt", "@replace MAY_USE PUBLIC brivant_foundation@MAY_USE PUBLIC "
       "$<1:brivant_foundation>")],
     ["configure:in MAY_USE is a generator expression",
      "stale:K0 <build>/library-graph.json is older than … foundation/ziptool/CMakeLists.txt … configure again"]),
]
# What the rules on symbols need built in the copy.
BUILT = ["brivant_basictools", "brivant_processor_core", "brivant_ziptool", "brivant_xml_check", "foundation_testlib"]


def copy_tree(target):
    listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=ROOT, check=True,
                            stdout=subprocess.PIPE).stdout.decode().split("\0")
    for name in filter(None, listed):
        if os.path.isfile(os.path.join(ROOT, name)) and not os.path.islink(os.path.join(ROOT, name)):
            os.makedirs(os.path.dirname(os.path.join(target, name)), exist_ok=True)
            shutil.copy2(os.path.join(ROOT, name), os.path.join(target, name))


def plant(tree, name, text):
    """Puts text after the first line of a source or header (at the end of one that starts with no
    directive), at the end of a CMake file (at its top for "<file>:top"), or into a new file; "@copy <file>"
    is a copy of a file of the tree, "@link <file>" a hard link of it, "@replace <old>@<new>" replaces a
    text."""
    top = name.endswith(":top")
    path = os.path.join(tree, name[:-len(":top")] if top else name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
    if text.startswith("@link "):
        os.link(os.path.join(tree, text[len("@link "):]), path)
        return
    if text.startswith("@copy "):
        content = open(os.path.join(tree, text[len("@copy "):]), encoding="utf-8").read()
    elif text.startswith("@replace "):
        before, after = text[len("@replace "):].split("@")
        assert before in old, (name, before)
        content = old.replace(before, after)
    elif old is None:
        content = text + "\n"
    elif top:
        content = text + "\n" + old
    elif path.endswith((".txt", ".cmake")) or not text.lstrip().startswith(("#", "%:")):
        content = old + text + "\n"
    else:
        first, rest = old.split("\n", 1)
        content = first + "\n" + text + "\n" + rest
    open(path, "w", encoding="utf-8").write(content)


def said(text, line):
    """Whether a line of the report says line: its parts between " … " in their order."""
    at = 0
    for part in line.split(" … "):
        at = text.find(part, at)
        if at < 0:
            return False
        at += len(part)
    return True


def preprocesses(build, source):
    """(whether the unit of source preprocesses with its own command, the compiler's output)."""
    for entry in json.load(open(os.path.join(build, "compile_commands.json"), encoding="utf-8")):
        if os.path.realpath(os.path.join(entry["directory"], entry["file"])) == os.path.realpath(source):
            words = graph.compile_words(entry)
            words[words.index("-o"):words.index("-o") + 2] = ["-o", os.devnull]
            result = subprocess.run([w for w in words if w != "-c"] + ["-E"], cwd=entry["directory"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            return result.returncode == 0, result.stderr.decode(errors="replace")
    raise AssertionError("no compile command for " + source)


def main():
    faults = []
    with tempfile.TemporaryDirectory() as folder:
        tree, build, outside = (os.path.join(folder, name) for name in ("tree", "build", "outside"))
        copy_tree(tree)
        later = []
        for _, _, edits, _ in PLANTS:
            for name, text in edits:
                if name.startswith(("@after ", "@second ")):
                    later.append((name, text))
                else:
                    plant(outside if name.startswith("@outside ") else tree, name.split(" ")[-1], text.replace(
                        "@copy ", "@copy " + ("../tree/" if name.startswith("@outside ") else "")))
        subprocess.run(["git", "init", "-q"], cwd=tree, check=True)
        subprocess.run(["git", "add", "-A"], cwd=tree, check=True)
        graph.configure(tree, build)
        built = subprocess.run(["cmake", "--build", build, "-j4", "--target", *BUILT], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
        if built.returncode != 0:
            faults.append("the libraries the rules on symbols read did not build:\n" + built.stdout.decode()[-3000:])
        linked = subprocess.run(["cmake", "--build", build, "-j4", "--target", "processor_ramp_plugin"],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        for name, text in later:
            if name.startswith("@after "):
                path = os.path.join(tree, name.split(" ")[-1])
                times = os.stat(path)
                plant(tree, name.split(" ")[-1], text)
                os.utime(path, ns=(times.st_atime_ns, times.st_mtime_ns))
        result = subprocess.run([sys.executable, os.path.join(tree, "scripts", "check-library-graph.py"), "--build", build],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        report = result.stdout.decode(errors="replace")
        if result.returncode == 0:
            faults.append("the check passed a tree with crossings")
        for name, text in later:
            if name.startswith("@second "):
                plant(tree, name.split(" ")[-1], text)
        # The failed configure in the checked build, then the check once more.
        second = subprocess.run(["cmake", "-S", tree, "-B", build], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT).stdout.decode(errors="replace")
        second = " ".join(second.split())
        stale = subprocess.run([sys.executable, os.path.join(tree, "scripts", "check-library-graph.py"), "--build", build],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if stale.returncode == 0:
            faults.append("the check passed a build whose configure failed")
        for what, who, edits, shown in PLANTS:
            for line in shown:
                kind, _, rest = line.partition(":")
                if kind == "compile":
                    source, header = rest.split(":")
                    ok, errors = preprocesses(build, os.path.join(tree, source))
                    if ok or "%s: No such file" % header not in errors:
                        faults.append("the compiler did not refuse %s in %s:\n%s" % (what, source, errors[-600:]))
                elif kind == "link":
                    target, symbol = rest.split(":", 1)
                    output = linked.stdout.decode(errors="replace")
                    if linked.returncode == 0 or "undefined reference to `%s'" % symbol not in output:
                        faults.append("the linker did not refuse %s (%s):\n%s" % (what, target, output[-600:]))
                elif kind == "configure":
                    if rest not in second:
                        faults.append("the configure did not refuse %s:\n%s" % (what, second[-600:]))
                elif kind == "stale":
                    if not any(said(text, rest) for text in stale.stdout.decode(errors="replace").splitlines()):
                        faults.append("the check did not refuse the graph of a failed configure: it should say %r\n%s" % (
                            rest, stale.stdout.decode(errors="replace")[-600:]))
                elif not any(said(text, line.replace("@outside", outside).replace("@build", build))
                             for text in report.splitlines()):
                    faults.append("the check did not refuse %s (%s): it should say %r" % (what, who, line))
        if faults:
            print(report)
    for fault in faults:
        print(fault)
    print("%d planted crossings, %d faults" % (len(PLANTS), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
