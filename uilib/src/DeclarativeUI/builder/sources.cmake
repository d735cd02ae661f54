# brivant_uilib: the concrete builder over the whole library, with the library's own preset store and
# MIDI assignment managers.
list(APPEND brivant_uilib_SOURCES
  src/DeclarativeUI/builder/BasicUIBuilder.cpp)
# What needs every registering library: the concrete builder's own look-ups, and the reference of
# the description tags against the registry.
list(APPEND brivant_uilib_TESTS
  tests/DeclarativeUI/builder/BasicUIBuilderTest.cpp
  tests/DeclarativeUI/builder/TagReferenceTest.cpp)
