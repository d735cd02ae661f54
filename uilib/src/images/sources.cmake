# The process-wide image and drawable cache.
list(APPEND UILIB_SOURCES src/images/BrivantImageManager.cpp)
