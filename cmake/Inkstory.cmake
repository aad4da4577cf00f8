# Shared build helpers: warnings, sanitizers, tests, benchmarks and fuzz targets.
include_guard(GLOBAL)

find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(inkstory_options INTERFACE)
target_compile_options(inkstory_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_include_directories(inkstory_options INTERFACE ${PROJECT_SOURCE_DIR})
if(INKSTORY_SANITIZE)
  target_compile_options(inkstory_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                    -fno-sanitize-recover=undefined)
  target_link_options(inkstory_options INTERFACE -fsanitize=address,undefined)
endif()

function(inkstory_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# inkstory_library(name SOURCES ... LIBS ...): a module library. Registrations of components
# live in static initialisers, so consumers link it whole (see inkstory_link_whole).
function(inkstory_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC inkstory_options ${ARG_LIBS})
endfunction()

# Links libraries so that no object file is dropped: component registrations must survive.
function(inkstory_link_whole target)
  foreach(lib IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()

# inkstory_test(name SOURCES ... LIBS ... [LABEL unit|integration|e2e])
function(inkstory_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE inkstory_options GTest::gtest GTest::gmock GTest::gtest_main)
  inkstory_link_whole(${name} ${ARG_LIBS})
  gtest_discover_tests(${name} PROPERTIES LABELS ${ARG_LABEL} DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()

# inkstory_bench(name SOURCES ... LIBS ...)
function(inkstory_bench name)
  if(NOT INKSTORY_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE inkstory_options benchmark::benchmark benchmark::benchmark_main)
  inkstory_link_whole(${name} ${ARG_LIBS})
endfunction()

# inkstory_fuzz(name SOURCES ... LIBS ...): a libFuzzer target, built only with INKSTORY_FUZZ.
function(inkstory_fuzz name)
  if(NOT INKSTORY_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE inkstory_options)
  inkstory_link_whole(${name} ${ARG_LIBS})
endfunction()
