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
