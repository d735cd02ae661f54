# The font registry: installed typefaces and the font files of the resources.
list(APPEND UILIB_SOURCES src/fonts/BFont.cpp)
list(APPEND UILIB_TEST_SOURCES tests/fonts/BFontTest.cpp)
# The font files the tests put into a resources folder: Debian's fonts-dejavu-core and fonts-font-awesome.
find_file(BRIVANT_DEJAVU_SANS_FILE DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
find_file(BRIVANT_FONT_AWESOME_FILE fontawesome-webfont.ttf PATHS /usr/share/fonts/truetype/font-awesome
          /usr/share/fonts-font-awesome/fonts NO_DEFAULT_PATH)
set(brivant_font_test_sources tests/fonts/BFontTest.cpp tests/lookandfeel/LookAndFeelScreenshotTest.cpp
    tests/drawables/BDrawableTest.cpp tests/widgets/ButtonTest.cpp)
set_source_files_properties(${brivant_font_test_sources} PROPERTIES COMPILE_DEFINITIONS
  "BRIVANT_DEJAVU_SANS_FILE=\"${BRIVANT_DEJAVU_SANS_FILE}\";BRIVANT_FONT_AWESOME_FILE=\"${BRIVANT_FONT_AWESOME_FILE}\"")
