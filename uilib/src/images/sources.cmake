# brivant_ui_skin (with colours/, fonts/, drawables/, lookandfeel/): the image and drawable cache with its
# skin and size placeholders.
list(APPEND brivant_ui_skin_SOURCES
  src/images/BrivantImageManager.cpp
  src/images/PictureDecoding.cpp
  src/images/SvgPreparation.cpp)
list(APPEND brivant_ui_skin_TESTS
  tests/images/BrivantImageManagerTest.cpp
  tests/images/PictureInputsTest.cpp)
