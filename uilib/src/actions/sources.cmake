# brivant_ui_behaviours (with Midi/learn/ and modulations/): the behaviour objects of the actions
# section, registering their tags.
list(APPEND brivant_ui_behaviours_SOURCES
  src/actions/ActionTags.cpp
  src/actions/DataDispatcher.cpp
  src/actions/DiscreteParamConverter.cpp
  src/actions/GroupVoiceManager.cpp
  src/actions/LinkedComponentParamDispatcher.cpp
  src/actions/MouseDispatcher.cpp
  src/actions/ParamCopier.cpp
  src/actions/SignalDispatcher.cpp)
list(APPEND brivant_ui_behaviours_HEADERS
  actions/ActionAttributes.h)
list(APPEND brivant_ui_behaviours_TESTS
  tests/actions/BehaviourTagsTest.cpp
  tests/actions/DataDispatcherTest.cpp
  tests/actions/DiscreteParamConverterTest.cpp
  tests/actions/GroupVoiceManagerTest.cpp
  tests/actions/LinkedComponentParamDispatcherTest.cpp
  tests/actions/MouseDispatcherTest.cpp
  tests/actions/ParamCopierTest.cpp
  tests/actions/SignalDispatcherTest.cpp)
