# brivant_ui_skin (with colours/, images/, drawables/, lookandfeel/): the library's fonts.
list(APPEND brivant_ui_skin_SOURCES
  src/fonts/BFont.cpp)
list(APPEND brivant_ui_skin_TESTS
  tests/fonts/BFontTest.cpp)
# The font files the tests put into a resources folder: Debian's fonts-dejavu-core and fonts-font-awesome.
find_file(BRIVANT_DEJAVU_SANS_FILE DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
find_file(BRIVANT_FONT_AWESOME_FILE fontawesome-webfont.ttf PATHS /usr/share/fonts/truetype/font-awesome
          /usr/share/fonts-font-awesome/fonts NO_DEFAULT_PATH)
set_source_files_properties(tests/fonts/BFontTest.cpp tests/lookandfeel/LookAndFeelScreenshotTest.cpp
    tests/drawables/BDrawableTest.cpp tests/widgets/core/ButtonTest.cpp PROPERTIES COMPILE_DEFINITIONS
  "BRIVANT_DEJAVU_SANS_FILE=\"${BRIVANT_DEJAVU_SANS_FILE}\";BRIVANT_FONT_AWESOME_FILE=\"${BRIVANT_FONT_AWESOME_FILE}\"")
