# Behaviour objects of the actions section, registering their tags.
list(APPEND UILIB_SOURCES
  src/actions/ActionTags.cpp
  src/actions/DiscreteParamConverter.cpp
  src/actions/GroupVoiceManager.cpp
  src/actions/LinkedComponentParamDispatcher.cpp
  src/actions/MouseDispatcher.cpp
  src/actions/ParamCopier.cpp
  src/actions/SignalDispatcher.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_actions")
list(APPEND UILIB_TEST_SOURCES
  tests/actions/BehaviourTagsTest.cpp
  tests/actions/DiscreteParamConverterTest.cpp
  tests/actions/GroupVoiceManagerTest.cpp
  tests/actions/LinkedComponentParamDispatcherTest.cpp
  tests/actions/MouseDispatcherTest.cpp
  tests/actions/ParamCopierTest.cpp
  tests/actions/SignalDispatcherTest.cpp)
