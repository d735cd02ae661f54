#!/usr/bin/env python3
"""Plants crossings of the library graph into a copy of the tree: the layering check must report
each, and the compiler must refuse with the flags of the including file's library those it can.
The copy is configured with the default options (the benchmarks too), a few of its libraries are
built, and some of their files are changed after the build, as a developer leaves a tree.

Usage: library_graph_refuses.py   (copies the files git knows of, changed or not, to a temporary folder)
"""
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.realpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
graph = __import__("check-library-graph")

SKIN = "(brivant_ui_skin)"
# (file to plant into, text planted, the file whose compilation must refuse it, the check's reports)
PLANTS = [
    # What the include roots make the compiler refuse.
    ("uilib/skin/src/colours/BColour.cpp", "#include <widgets/core/Button.h>", "uilib/skin/src/colours/BColour.cpp",
     ["uilib/skin/src/colours/BColour.cpp %s includes uilib/widgets/include/widgets/core/Button.h of brivant_ui_widgets" % SKIN]),
    ("uilib/description/src/xml/xml_tools.cpp", '#include "uiengine/IParameterController.h"',
     "uilib/description/src/xml/xml_tools.cpp",
     ["uilib/description/src/xml/xml_tools.cpp (brivant_ui_description) includes "
      "uilib/uiengine/include/uiengine/IParameterController.h of brivant_ui_engine"]),
    ("foundation/foundation/include/foundation/DisplayCheck.h", '#include "conversion/ConversionEngine.h"', "foundation/foundation/src/DisplayCheck.cpp",
     ["foundation/foundation/src/DisplayCheck.cpp (brivant_foundation) includes "
      "conversion/conversion/include/conversion/ConversionEngine.h of brivant_conversion"]),
    # What only the compiler's own account shows: relative paths, every spelling of a directive.
    ("uilib/skin/src/drawables/BDrawable.cpp", '#include "../../../widgets/src/core/DiscreteItems.h"', None,
     ["uilib/skin/src/drawables/BDrawable.cpp %s includes uilib/widgets/src/core/DiscreteItems.h, a private "
      "header of brivant_ui_widgets" % SKIN]),
    ("uilib/skin/src/images/BrivantImageManager.cpp", '%:include "../../../catalogue/include/catalogue/ProcessIdentity.h"', None,
     ["uilib/skin/src/images/BrivantImageManager.cpp %s includes uilib/catalogue/include/catalogue/ProcessIdentity.h of "
      "brivant_ui_catalogue" % SKIN]),
    ("uilib/skin/src/lookandfeel/BLookAndFeel.cpp", '#inc\\\nlude "../../../uiengine/include/uiengine/AnimationClock.h"', None,
     ["uilib/skin/src/lookandfeel/BLookAndFeel.cpp %s includes uilib/uiengine/include/uiengine/AnimationClock.h of "
      "brivant_ui_engine" % SKIN]),
    ("uilib/description/src/TextTools.cpp", '#import "../../uiengine/include/uiengine/Easing.h"', None,
     ["uilib/description/src/TextTools.cpp (brivant_ui_description) includes "
      "uilib/uiengine/include/uiengine/Easing.h of brivant_ui_engine"]),
    ("uilib/skin/src/fonts/BFont.cpp", "#include BRIVANT_FONT_HEADER", None,
     ["uilib/skin/src/fonts/BFont.cpp %s: the compiler cannot read it" % SKIN]),
    # A linked library's private header, reached by a relative path.
    ("apps/updater/src/UpdaterPanel.cpp", '#include "../../../updatemanager/src/JsonFile.h"', None,
     ["apps/updater/src/UpdaterPanel.cpp (brivant_updater_app) includes updatemanager/src/JsonFile.h, "
      "a private header of brivant_updatemanager"]),
    # Third-party headers that the library does not declare.
    ("engine/src/Common/Kernel/HostClock.cpp", "#include <boost/version.hpp>", None,
     ["engine/src/Common/Kernel/HostClock.cpp (brivant_engine) includes /usr/include/boost/version.hpp of Boost, "
      "which brivant_engine does not declare"]),
    ("engine/src/Common/Kernel/KernelPools.cpp", "#include <rapidxml/rapidxml.hpp>", None,
     ["(brivant_engine) includes /usr/include/rapidxml/rapidxml.hpp of RapidXML, which brivant_engine does not "
      "declare"]),
    # A public header that no source includes, and a source generated into the build tree.
    ("uilib/skin/include/skin/colours/ColourTable.h", '#pragma once\n#include "../../../../widgets/src/core/DiscreteItems.h"',
     None, ["uilib/skin/include/skin/colours/ColourTable.h %s includes uilib/widgets/src/core/DiscreteItems.h, a "
            "private header of brivant_ui_widgets" % SKIN]),
    ("uilib/CMakeLists.txt",
     'file(WRITE ${CMAKE_BINARY_DIR}/generated/Planted.cpp '
     '"#include \\"${PROJECT_SOURCE_DIR}/uilib/widgets/src/core/DiscreteItems.h\\"\\n")\n'
     "target_sources(brivant_ui_skin PRIVATE ${CMAKE_BINARY_DIR}/generated/Planted.cpp)", None,
     ["<build>/generated/Planted.cpp %s includes uilib/widgets/src/core/DiscreteItems.h, a private header of "
      "brivant_ui_widgets" % SKIN]),
    # A header of no library, at the top of the tree, included by a relative path.
    ("Planted.h", "#pragma once", None,
     ["uilib/uiengine/src/Layout.cpp (brivant_ui_engine) includes Planted.h, a file of no library"]),
    ("uilib/uiengine/src/Layout.cpp", '#include "../../../Planted.h"', None, []),
    ("uilib/uiengine/src/Unlisted.h", "#pragma once", None, ["uilib/uiengine/src/Unlisted.h belongs to no library"]),
    # Folders given by hand: a folder of another library's headers, a header generated into the build
    # tree on an include folder of the build, -idirafter and -include.
    ("uilib/CMakeLists.txt", "target_include_directories(brivant_ui_skin PRIVATE widgets/src)", None,
     ["the include folder uilib/widgets/src of brivant_ui_skin holds private headers of brivant_ui_widgets"]),
    ("uilib/CMakeLists.txt",
     'file(WRITE ${CMAKE_BINARY_DIR}/generated/Planted.h '
     '"#include \\"${PROJECT_SOURCE_DIR}/uilib/widgets/src/cables/CablePhysicsParameters.h\\"\\n")\n'
     "target_include_directories(brivant_ui_midimap PRIVATE ${CMAKE_BINARY_DIR}/generated)", None,
     ["uilib/midimap/src/MidiConfigManager.cpp (brivant_ui_midimap) opens <build>/generated/Planted.h, a file of "
      "the build tree outside the include roots",
      "uilib/midimap/src/MidiConfigManager.cpp (brivant_ui_midimap) includes "
      "uilib/widgets/src/cables/CablePhysicsParameters.h, a private header of brivant_ui_widgets",
      "the include folder <build>/generated of brivant_ui_midimap lies in the build tree outside the include roots"]),
    ("uilib/midimap/src/MidiConfigManager.cpp", '#include "Planted.h"', None, []),
    ("foundation/presetfiles/CMakeLists.txt",
     "target_compile_options(brivant_presetfiles PRIVATE -idirafter ${PROJECT_SOURCE_DIR}/uilib/widgets/src/editors)",
     None,
     ["foundation/presetfiles/src/PresetSlots.cpp (brivant_presetfiles) includes "
      "uilib/widgets/src/editors/CurveEditHistory.h, a private header of brivant_ui_widgets",
      "the include folder uilib/widgets/src/editors of brivant_presetfiles holds private headers of brivant_ui_widgets"]),
    ("foundation/presetfiles/src/PresetSlots.cpp", '#include "CurveEditHistory.h"', None, []),
    ("foundation/ziptool/CMakeLists.txt",
     "target_compile_options(brivant_ziptool PRIVATE -include ${PROJECT_SOURCE_DIR}/uilib/uiengine/include/uiengine/IToggleComponent.h)",
     None,
     ["foundation/ziptool/src/ZipFile.cpp (brivant_ziptool) includes uilib/uiengine/include/uiengine/IToggleComponent.h "
      "of brivant_ui_engine"]),
    # A build-order dependency is not a link: the skin still may not include the widgets.
    ("uilib/CMakeLists.txt", "add_dependencies(brivant_ui_skin brivant_ui_widgets)", None,
     ["uilib/skin/src/drawables/BDrawable.cpp %s includes uilib/widgets/src/core/DiscreteItems.h" % SKIN]),
    # One owner for every header, one target for every source.
    ("uilib/skin/CMakeLists.txt", "target_sources(brivant_ui_skin PRIVATE ../uiengine/include/uiengine/IDrawableComponent.h)",
     None, ["the folder uilib/uiengine/include/uiengine holds files of brivant_ui_engine, brivant_ui_skin: a folder holds "
            "one library"]),
    ("uilib/skin/CMakeLists.txt", "target_sources(brivant_ui_skin PRIVATE ../uiengine/src/Easing.cpp)", None,
     ["uilib/uiengine/src/Easing.cpp is a source of brivant_ui_engine, brivant_ui_skin: a source has one target"]),
    ("uilib/CMakeLists.txt", "target_sources(brivant_ui_dialogs PRIVATE $<TARGET_OBJECTS:brivant_ui_midimap>)", None,
     ["the archive of brivant_ui_dialogs takes uilib/midimap/CMakeFiles/brivant_ui_midimap.dir/src/MidiConfigFile.cpp.o, "
      "an object of brivant_ui_midimap"]),
    # Libraries linked by their files instead of as targets.
    ("conversion/streams/CMakeLists.txt",
     "target_link_libraries(brivant_conversion_streams PRIVATE ${PROJECT_BINARY_DIR}/foundation/ziptool/libbrivant_ziptool.a)",
     None,
     ["brivant_conversion_streams links brivant_ziptool by its file",
      "the link of conversion_streams_tests takes <build>/foundation/ziptool/libbrivant_ziptool.a of brivant_ziptool, "
      "which it does not link"]),
    ("foundation/basictools/CMakeLists.txt", "target_link_libraries(brivant_basictools PRIVATE -lbrivant_foundation)",
     None, ["brivant_basictools links brivant_foundation by its file (-lbrivant_foundation)"]),
    # A declaration of its own and a call into a library it does not link.
    ("foundation/basictools/src/CheckedNumbers.cpp",
     "namespace Brivant::Processor { struct ScopedDenormalsDisabled { ScopedDenormalsDisabled() noexcept; }; }\n"
     "void* PlantedDenormalsOff() { return new Brivant::Processor::ScopedDenormalsDisabled; }", None,
     ["brivant_basictools calls Brivant::Processor::ScopedDenormalsDisabled::ScopedDenormalsDisabled() of "
      "brivant_processor_core, which it does not link"]),
    # The same through a weak declaration, which leaves a weak undefined symbol (C).
    ("processor/processor_core/src/IHighLevelProcessor.cpp",
     "namespace Brivant { __attribute__((weak)) float MidiValueToNormalized(int midiValue); }\n"
     "float PlantedWeakNormalized() { return &Brivant::MidiValueToNormalized ? Brivant::MidiValueToNormalized(64) : 0; }",
     None, ["brivant_processor_core calls Brivant::MidiValueToNormalized(int) of brivant_basictools, which it does "
            "not link"]),
    # A module that leaves the call to be found when it is loaded (E).
    ("foundation/foundation/tests/TestLibrary.cpp",
     "namespace Brivant { float MidiValueToNormalized(int midiValue); }\n"
     'extern "C" __attribute__((visibility("default"))) float PlantedNormalized() '
     "{ return Brivant::MidiValueToNormalized(64); }", None,
     ["foundation_testlib calls Brivant::MidiValueToNormalized(int) of brivant_basictools, which it does not link"]),
    # A public header judged against its own library, whoever includes it: a skin header that only the
    # widgets include, which reach both (A).
    ("uilib/skin/include/skin/colours/PlantedPalette.h", "#pragma once\n#include <widgets/core/Button.h>", None,
     ["uilib/skin/include/skin/colours/PlantedPalette.h %s includes uilib/widgets/include/widgets/core/Button.h of "
      "brivant_ui_widgets" % SKIN]),
    ("uilib/widgets/src/core/ButtonControlled.cpp", '#include "skin/colours/PlantedPalette.h"', None, []),
    # A link that the declaration does not give: a directory's link_libraries, which the folder's test
    # takes as well (B).
    ("foundation/ziptool/CMakeLists.txt:top", "link_libraries(brivant_updatemanager)", None,
     ["brivant_ziptool links brivant_updatemanager, which its declaration does not give it",
      "conversion_ziptool_tests, a test of brivant_ziptool, links brivant_updatemanager, which brivant_ziptool may "
      "not use"]),
    # Third-party headers declared beside the declaration.
    ("uilib/CMakeLists.txt", "brivant_uses(brivant_ui_midimap PRIVATE Poco)", None,
     ["brivant_ui_midimap declares the headers of Poco outside its declaration (brivant_uses)"]),
    # A test that links a library above its own and includes its header (F).
    ("uilib/CMakeLists.txt", "target_link_libraries(ui_skin_tests PRIVATE brivant_ui_widgets)", None,
     ["ui_skin_tests, a test of brivant_ui_skin, links brivant_ui_widgets, which brivant_ui_skin may not use"]),
    ("uilib/skin/tests/colours/BColourTest.cpp", "#include <widgets/core/Button.h>", None, []),
    # The same through a test of the higher library put into the lower one's test executable.
    ("uilib/widgets/tests/core/PlantedMidimapTest.cpp", "#include <widgets/core/Button.h>", None,
     ["ui_midimap_tests is a test of brivant_ui_midimap, and uilib/widgets/tests/core/PlantedMidimapTest.cpp lies "
      "outside uilib/midimap"]),
    ("uilib/midimap/CMakeLists.txt", "target_sources(ui_midimap_tests PRIVATE ../widgets/tests/core/PlantedMidimapTest.cpp)",
     None, []),
    ("uilib/CMakeLists.txt", "target_link_libraries(ui_midimap_tests PRIVATE brivant_ui_widgets)", None, []),
    # ... or by naming the higher library one that the test tests as well.
    ("uilib/CMakeLists.txt",
     "brivant_test_of(ui_dialogs_tests brivant_ui_widgets)\n"
     "target_link_libraries(ui_dialogs_tests PRIVATE brivant_ui_widgets)", None,
     ["ui_dialogs_tests is named a test of brivant_ui_widgets (brivant_test_of), which stands on brivant_ui_dialogs"]),
    # A source that another library's INTERFACE_SOURCES compiles into the libraries linking it.
    ("testing/riffbytes/PlantedRiff.cpp", "int PlantedRiffValue() { return 3; }", None,
     ["testing/riffbytes/PlantedRiff.cpp is compiled into brivant_legacy_fixtures, whose folders do not "
      "hold it"]),
    ("testing/riffbytes/CMakeLists.txt",
     "target_sources(brivant_riff_bytes INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/PlantedRiff.cpp)",
     None, []),
    # What __has_include tests for is included (K).
    ("uilib/skin/src/drawables/DrawableLine.cpp",
     "#if __has_include(<widgets/core/Button.h>)\n#define BRIVANT_PLANTED_BUTTONS 1\n#endif", None,
     ["uilib/skin/src/drawables/DrawableLine.cpp %s tests for uilib/widgets/include/widgets/core/Button.h of brivant_ui_widgets with "
      "__has_include" % SKIN]),
    ("engine/src/Common/Kernel/KernelGlobals.cpp",
     "#if __has_include(<boost/version.hpp>)\n#define BRIVANT_PLANTED_BOOST 1\n#endif", None,
     ["engine/src/Common/Kernel/KernelGlobals.cpp (brivant_engine) tests for boost/version.hpp of Boost with "
      "__has_include, which brivant_engine does not declare"]),
    # A source of the widgets' folder compiled into the zip library from a third CMakeLists (L2).
    ("uilib/widgets/src/core/planted/PlantedSource.cpp", "int PlantedSourceValue() { return 2; }", None,
     ["uilib/widgets/src/core/planted/PlantedSource.cpp is compiled into brivant_ziptool, whose folders do not hold "
      "it"]),
    ("updatemanager/CMakeLists.txt",
     "target_sources(brivant_ziptool PRIVATE ${PROJECT_SOURCE_DIR}/uilib/widgets/src/core/planted/PlantedSource.cpp)",
     None, []),
    # A copy of the foundation's header in a library folder's include/ under the same name stops the
    # configure (library_declarations.py); one in a library's private folder, ahead of the real one for the library's own units.
    ("conversion/conversion/src/foundation/Log.h", "@copy foundation/foundation/include/foundation/Log.h", None,
     ["the include folder conversion/conversion/src of brivant_conversion gives the include name foundation/Log.h to "
      "conversion/conversion/src/foundation/Log.h, which is foundation/foundation/include/foundation/Log.h of "
      "brivant_foundation"]),
    # Libraries linked past the declaration by linker words and folders (N2).
    ("foundation/basictools/CMakeLists.txt",
     "target_link_options(basictools_tests PRIVATE -Wl,-l,brivant_foundation)\n"
     "target_link_directories(basictools_tests PRIVATE ${PROJECT_BINARY_DIR}/foundation/foundation)", None,
     ["basictools_tests links brivant_foundation by its file (-lbrivant_foundation)",
      "basictools_tests has the link folder <build>/foundation/foundation",
      "the link of basictools_tests takes brivant_foundation (-lbrivant_foundation), which it does not link as a "
      "target",
      "the link of basictools_tests searches the folder <build>/foundation/foundation for libraries"]),
    ("foundation/ziptool/CMakeLists.txt", 'string(APPEND CMAKE_EXE_LINKER_FLAGS " -Wl,-lsqlite3")', None,
     ["the link of conversion_ziptool_tests takes -lsqlite3, which none of the targets it links gives"]),
    ("processor/talvexsynthProcessor/CMakeLists.txt", "target_link_libraries(talvexsynthProcessor PRIVATE -Wl,-l,brivant_juce)",
     None, ["talvexsynthProcessor links brivant_juce by its file (-lbrivant_juce)",
            "talvexsynthProcessor links -Wl,-l,brivant_juce, which its declaration does not give it"]),
]
# What the symbol checks need built in the copy: the libraries that call and those they call.
BUILT = ["brivant_basictools", "brivant_processor_core", "foundation_testlib"]
# Changed once the copy is built, so that the deps of the units built are older than their files (O):
# a source, and a header that built units opened.
CHANGED_AFTER_BUILD = [
    ("foundation/basictools/src/ValueConversion.cpp", '#include "../../ziptool/include/ziptool/ZipFile.h"',
     ["foundation/basictools/src/ValueConversion.cpp (brivant_basictools) includes "
      "foundation/ziptool/include/ziptool/ZipFile.h of brivant_ziptool"]),
    ("foundation/basictools/include/basictools/math/mapping/PotardMapping.h",
     '#include "../../../../../../processor/processor_interface/include/processor_interface/IProcessor.h"',
     ["foundation/basictools/src/math/mapping/PotardMapping.cpp (brivant_basictools) includes "
      "processor/processor_interface/include/processor_interface/IProcessor.h of brivant_processor_interface"]),
]


def copy_tree(target):
    listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=ROOT, check=True,
                            stdout=subprocess.PIPE).stdout.decode().split("\0")
    for name in filter(None, listed):
        source = os.path.join(ROOT, name)
        if os.path.isfile(source):
            os.makedirs(os.path.dirname(os.path.join(target, name)), exist_ok=True)
            shutil.copy2(source, os.path.join(target, name))


def plant(tree, name, text):
    """Puts text after the first line of a source or header (a header's "#pragma once", a source's own
    header; at the end of a source that has no include), at the end of a CMake file (at its top when the
    name ends in ":top"), or into a new file ("@copy <file>": a copy of that file of the tree)."""
    top = name.endswith(":top")
    name = name[:-len(":top")] if top else name
    path = os.path.join(tree, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if text.startswith("@copy "):
        content = open(os.path.join(tree, text[len("@copy "):]), encoding="utf-8").read()
    elif not os.path.exists(path):
        content = text + "\n"
    elif top:
        content = text + "\n" + open(path, encoding="utf-8").read()
    elif name.endswith((".txt", ".cmake")):
        content = open(path, encoding="utf-8").read() + text + "\n"
    elif not text.lstrip().startswith(("#", "%:")):
        content = open(path, encoding="utf-8").read() + text + "\n"
    else:
        first, rest = open(path, encoding="utf-8").read().split("\n", 1)
        content = first + "\n" + text + "\n" + rest
    open(path, "w", encoding="utf-8").write(content)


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
        for name, text, _, _ in PLANTS:
            plant(tree, name, text)
        build = os.path.join(folder, "build")
        graph.configure(tree, build)
        # Other plants break some of what these stand on: build what can be built.
        subprocess.run(["cmake", "--build", build, "--target", *BUILT, "--", "-k", "0"], stdout=subprocess.DEVNULL)
        archives = json.load(open(os.path.join(build, "library-graph.json"), encoding="utf-8"))["targets"]
        for name in BUILT:
            if not os.path.isfile(archives[name]["file"]):
                failures.append("%s was not built in the planted tree" % name)
        # The deps that the build recorded are older than these files from now on.
        time.sleep(0.05)
        for name, text, _ in CHANGED_AFTER_BUILD:
            plant(tree, name, text)
        result = subprocess.run([sys.executable, os.path.join(tree, "scripts", "check-library-graph.py"),
                                 "--build", build], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        report = result.stdout.decode(errors="replace")
        if result.returncode == 0:
            failures.append("the check passed a tree with crossings")
        for name, text, expected in [(name, text, expected) for name, text, _, expected in PLANTS] + CHANGED_AFTER_BUILD:
            for line in expected:
                if line not in report:
                    failures.append("the check did not report %r in %s (expected: %s)" % (text, name, line))
        for name, text, compiled, _ in PLANTS:
            if compiled is None:
                continue
            succeeded, errors = compiles(build, os.path.join(tree, compiled))
            if succeeded or "No such file" not in errors:
                failures.append("the compiler did not refuse %s in %s:\n%s" % (text, name, errors[-600:]))
        if failures:
            print(report)
    for failure in failures:
        print(failure)
    print("%d planted crossings, %d faults" % (len(PLANTS) + len(CHANGED_AFTER_BUILD), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
