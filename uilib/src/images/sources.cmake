# The process-wide image and drawable cache.
list(APPEND UILIB_SOURCES src/images/BrivantImageManager.cpp)
list(APPEND UILIB_TEST_SOURCES tests/images/BrivantImageManagerTest.cpp)
