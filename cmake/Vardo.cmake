# Build helpers shared by every part of the tree.

# Test executables and test-only modules live apart from the station directory.
set(VARDO_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/test-bin)

# Modules link with --no-undefined, so a missing symbol fails the build rather
# than the load. clang puts a sanitizer's runtime into the program only and
# leaves its symbols in shared objects to be bound when the program loads them;
# such a build cannot make that check and leaves it to the other presets.
set(VARDO_MODULE_LINK_CHECK -Wl,--no-undefined)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang"
   AND "${CMAKE_CXX_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS}" MATCHES "-fsanitize="
   AND NOT "${CMAKE_SHARED_LINKER_FLAGS}" MATCHES "-shared-libsan")
  set(VARDO_MODULE_LINK_CHECK)
endif()

# vardo_module(<FileName> SOURCES ... [RESOURCES <script.rc>...] [LINKS ...])
# A module of the system: a shared object named <FileName>.so in the program
# directory, hidden visibility, linked against the platform layer.
function(vardo_module name)
  cmake_parse_arguments(M "TEST_ONLY" "OUTPUT_DIR" "SOURCES;LINKS;RESOURCES" ${ARGN})
  add_library(${name} SHARED ${M_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME ${name})
  if(M_OUTPUT_DIR)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${M_OUTPUT_DIR})
  elseif(M_TEST_ONLY)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${VARDO_TEST_BIN_DIR}/modules)
  endif()
  target_link_libraries(${name} PRIVATE vardoplat ${M_LINKS})
  target_link_options(${name} PRIVATE ${VARDO_MODULE_LINK_CHECK})
  if(M_RESOURCES)
    vardo_resources(${name} ${M_RESOURCES})
  endif()
endfunction()

# vardo_resources(<target> <script.rc>...)
# Compiles the resource scripts into one table built into <target>; an id used
# twice across them is an error. Scripts may #include headers beside them, in
# the target's source folder and <plat/winuser.h>.
function(vardo_resources target)
  set(scripts)
  set(includes -I ${CMAKE_CURRENT_SOURCE_DIR} -I ${PROJECT_SOURCE_DIR}/platform/include)
  foreach(script ${ARGN})
    get_filename_component(abs ${script} ABSOLUTE)
    get_filename_component(dir ${abs} DIRECTORY)
    list(APPEND scripts ${abs})
    list(APPEND includes -I ${dir})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_res.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND vrc ${scripts} -o ${out} ${includes} --depfile ${out}.d
    DEPENDS vrc ${scripts}
    DEPFILE ${out}.d
    COMMENT "Compiling resources of ${target}")
  target_sources(${target} PRIVATE ${out})
endfunction()

# vardo_test(<name> SOURCES ... [LINKS ...])
# A GoogleTest executable, registered with CTest.
function(vardo_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LINKS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VARDO_TEST_BIN_DIR}
    BUILD_RPATH "${VARDO_BIN_DIR};${VARDO_TEST_BIN_DIR}/modules")
  target_link_libraries(${name} PRIVATE vardoplat vardotest ${T_LINKS} GTest::gtest vardotest_main)
  target_compile_definitions(${name} PRIVATE
    VARDO_BIN_DIR="${VARDO_BIN_DIR}"
    VARDO_TEST_MODULE_DIR="${VARDO_TEST_BIN_DIR}/modules"
    VARDO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# vardo_add_subfolders()
# Adds every subfolder of the current folder that has a CMakeLists.txt, so a
# new part of a folder needs no edit of its parent.
function(vardo_add_subfolders)
  file(GLOB parts LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(d ${parts})
    if(IS_DIRECTORY ${d} AND EXISTS ${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()

# vardo_fuzz(<name> SOURCES ... [LINKS ...] [INCLUDES ...])
# A libFuzzer target (with VARDO_FUZZ only), built into fuzz-bin/ apart from
# the station directory. Its saved corpus is the folder corpus/<name> beside
# its first source; a CTest test runs the target on that corpus for
# VARDO_FUZZ_SECONDS, writing what it finds into the build tree only, so
# `ctest --preset fuzz` keeps every target running.
set(VARDO_FUZZ_BIN_DIR ${CMAKE_BINARY_DIR}/fuzz-bin)
set(VARDO_FUZZ_SECONDS 5 CACHE STRING "How long CTest runs each fuzz target")
function(vardo_fuzz name)
  if(NOT VARDO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LINKS;INCLUDES" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VARDO_FUZZ_BIN_DIR}
    BUILD_RPATH "${VARDO_BIN_DIR}")
  target_link_libraries(${name} PRIVATE vardoplat ${F_LINKS})
  target_include_directories(${name} PRIVATE ${F_INCLUDES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  list(GET F_SOURCES 0 first)
  get_filename_component(first ${first} ABSOLUTE)
  get_filename_component(source_dir ${first} DIRECTORY)
  set(saved ${source_dir}/corpus/${name})
  if(NOT IS_DIRECTORY ${saved})
    message(FATAL_ERROR "The fuzz target ${name} has no saved corpus in ${saved}")
  endif()
  set(found ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${found})
  # libFuzzer adds new inputs to the first folder only; the saved corpus is read.
  add_test(NAME fuzz.${name}
    COMMAND ${name} -max_total_time=${VARDO_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
            -print_final_stats=1 ${found} ${saved}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(fuzz.${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()
