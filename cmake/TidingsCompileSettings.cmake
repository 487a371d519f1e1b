# One interface target carries the compile settings of every target of the project.
add_library(tidings_compile_settings INTERFACE)
target_compile_options(tidings_compile_settings INTERFACE -Wall -Wextra -Wpedantic)
# Project headers are included by their path from the source root ("common/config/profilefile.h").
target_include_directories(tidings_compile_settings INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(tidings_compile_settings INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
  TIDINGS_VERSION="${PROJECT_VERSION}")
if(TIDINGS_WERROR)
  target_compile_options(tidings_compile_settings INTERFACE -Werror)
endif()
# AddressSanitizer and UBSan; undefined behaviour aborts the program like a memory error does, so that a
# test that meets either fails (scripts/sanitize sets the run-time options).
if(TIDINGS_SANITIZE)
  target_compile_options(tidings_compile_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(tidings_compile_settings INTERFACE -fsanitize=address,undefined)
endif()
