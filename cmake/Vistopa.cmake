# Shared build settings for the project's own targets.

# Warnings are errors in our own code (never in third-party headers).
add_library(vistopa_warnings INTERFACE)
target_compile_options(vistopa_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wshadow -Wconversion -Wno-sign-conversion)

# Every double operation is rounded on its own, everywhere: no fused
# multiply-add. Number text, the converter and the tests that compare their
# results bit for bit all rely on it.
add_compile_options(-ffp-contract=off)

if(VISTOPA_SANITIZE)
  # GCC's "undefined" leaves double-to-integer overflow unchecked; add it.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow
                      -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
endif()

if(VISTOPA_BUILD_FUZZ)
  # Coverage instrumentation for everything the fuzzers link.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# vistopa_core_library(<name> <sources>...)
# A small static library of the core, included as <folder>/<header>.h from the
# project root.
function(vistopa_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE vistopa_warnings)
endfunction()

# vistopa_gtest(<name> SOURCES <files>... LIBS <targets>...)
# A GoogleTest program whose cases are registered with ctest one by one, under
# GoogleTest's own names (a table's rows are named by a generator beside the
# table, never by the bytes of the value).
function(vistopa_gtest name)
  if(NOT VISTOPA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock vistopa_warnings)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS core)
endfunction()

# vistopa_example_seeds(<header> <folder>)
# Writes the input of each worked example that the header lists between
# "// BEGIN EXAMPLES" and "// END EXAMPLES" (the text before " -> ", without
# the quotes around it if it has them) to a file of its own in the folder, as
# inputs a fuzzer starts from.
function(vistopa_example_seeds header folder)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  file(STRINGS ${header} lines ENCODING UTF-8)
  set(inBlock FALSE)
  set(count 0)
  foreach(line IN LISTS lines)
    if(line STREQUAL "// BEGIN EXAMPLES")
      set(inBlock TRUE)
    elseif(line STREQUAL "// END EXAMPLES")
      set(inBlock FALSE)
    elseif(inBlock AND line MATCHES "^//  *(.*[^ ]) +-> ")
      set(input "${CMAKE_MATCH_1}")
      if(input MATCHES "^\"(.*)\"$")  # a quoted text: the text itself
        set(input "${CMAKE_MATCH_1}")
      endif()
      math(EXPR count "${count} + 1")
      file(WRITE ${folder}/example-${count} "${input}")
    endif()
  endforeach()
endfunction()

# vistopa_fuzzer(<name> SOURCES <files>... LIBS <targets>... [SECONDS n]
#                [HEADER <header>])
# A libFuzzer target, run briefly by ctest; it starts from the inputs of the
# header's worked examples when a header is given, from nothing otherwise.
function(vistopa_fuzzer name)
  if(NOT VISTOPA_BUILD_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SECONDS;HEADER" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 15)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vistopa_warnings)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  # New inputs go to the first folder; the seeds are only read.
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  set(seeds)
  if(ARG_HEADER)
    set(seeds ${CMAKE_CURRENT_BINARY_DIR}/${name}-seeds)
    vistopa_example_seeds(${CMAKE_CURRENT_SOURCE_DIR}/${ARG_HEADER} ${seeds})
  endif()
  add_test(NAME ${name}
           COMMAND $<TARGET_FILE:${name}> -max_total_time=${ARG_SECONDS} -print_final_stats=1
                   ${corpus} ${seeds})
  # The corpus folder must exist before libFuzzer starts.
  file(MAKE_DIRECTORY ${corpus})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()
