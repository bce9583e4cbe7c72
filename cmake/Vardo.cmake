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
  # The whole program in one run as well, so that a test that depends on what
  # another left behind in the process fails (label "whole"; the test
  # presets run it apart, see CMakePresets.json).
  add_test(NAME ${name}.whole COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name}.whole PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS whole TIMEOUT 1200)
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

# vardo_family_library(<FileName> FUNCTIONALITY|USER_INTERFACE SOURCES ...
#                      [RESOURCES <script.rc>...] [LINKS ...] [FN_LIBRARY <target>]
#                      [PHONE_BUS] [FNCORE] [UICORE])
# One library of a family's pair, <FileName>.so, built with vardo_module. What
# a family library may link is fixed here:
# - always the platform layer (vardoplat), the transfer interface's headers
#   (ktx_headers) and the records shared with the main program
#   (vardo_phonelib);
# - PHONE_BUS: the phone-bus driver HLB_MMT.so, found through $ORIGIN, so
#   the library binds the very instance the transfer interface loads by name;
# - FNCORE (functionality libraries): the second code base's control core,
#   the static library `fncore`;
# - USER_INTERFACE: FN_LIBRARY names the family's functionality library
#   (itself made with FUNCTIONALITY), which is linked and of which only the
#   public face (its include/ folder) is visible; UICORE adds the user
#   interfaces' shared core, the static library `uicore`;
# - LINKS: anything else the library needs (KTX, a layer library of its own).
# The library's own folder and its public face, <folder>/include (holding
# <folder-name>/...), are its include directories; the public face is also
# what a user of the library sees. A family library never includes headers
# of the main program: an include directory under app/, its own or one a
# linked target brings, is a configure error.
function(vardo_family_library name)
  cmake_parse_arguments(F "FUNCTIONALITY;USER_INTERFACE;PHONE_BUS;FNCORE;UICORE" "FN_LIBRARY"
                        "SOURCES;RESOURCES;LINKS" ${ARGN})
  set(where "vardo_family_library(${name})")
  if(F_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${where}: unknown arguments: ${F_UNPARSED_ARGUMENTS}")
  endif()
  if(F_FUNCTIONALITY STREQUAL F_USER_INTERFACE)
    message(FATAL_ERROR "${where}: give exactly one of FUNCTIONALITY and USER_INTERFACE")
  endif()
  if(NOT F_SOURCES)
    message(FATAL_ERROR "${where}: no SOURCES")
  endif()

  set(links ktx_headers vardo_phonelib)
  if(F_FUNCTIONALITY)
    set(kind FUNCTIONALITY)
    if(F_FN_LIBRARY OR F_UICORE)
      message(FATAL_ERROR "${where}: FN_LIBRARY and UICORE are for a user-interface library")
    endif()
  else()
    set(kind USER_INTERFACE)
    if(F_FNCORE)
      message(FATAL_ERROR "${where}: FNCORE is for a functionality library; a user-interface "
                          "library reaches the core through its functionality library")
    endif()
    if(NOT F_FN_LIBRARY)
      message(FATAL_ERROR "${where}: a user-interface library needs FN_LIBRARY <target>")
    endif()
    if(NOT TARGET ${F_FN_LIBRARY})
      message(FATAL_ERROR "${where}: FN_LIBRARY ${F_FN_LIBRARY} is not a target (is its folder "
                          "added before this one?)")
    endif()
    get_target_property(fn_kind ${F_FN_LIBRARY} VARDO_FAMILY_LIBRARY)
    if(NOT fn_kind STREQUAL "FUNCTIONALITY")
      message(FATAL_ERROR "${where}: FN_LIBRARY ${F_FN_LIBRARY} is not a functionality library "
                          "made with vardo_family_library")
    endif()
    list(APPEND links ${F_FN_LIBRARY})
  endif()
  foreach(option_target PHONE_BUS:HLB_MMT FNCORE:fncore UICORE:uicore)
    string(REPLACE ":" ";" pair ${option_target})
    list(GET pair 0 option)
    list(GET pair 1 target)
    if(F_${option})
      if(NOT TARGET ${target})
        message(FATAL_ERROR "${where}: ${option} needs the target ${target}, which is not "
                            "defined (is its folder in the tree and added before this one?)")
      endif()
      list(APPEND links ${target})
    endif()
  endforeach()

  vardo_module(${name} SOURCES ${F_SOURCES} RESOURCES ${F_RESOURCES} LINKS ${links} ${F_LINKS})
  set_target_properties(${name} PROPERTIES VARDO_FAMILY_LIBRARY ${kind})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
                                     PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  # What the public face itself includes comes with it.
  target_link_libraries(${name} INTERFACE ktx_headers vardo_phonelib)
  # Include directories from linked targets are known only once every folder
  # is added: look at them at the end of the top-level folder.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
                            CALL _vardo_refuse_app_includes [[${name}]])")
endfunction()

# Fails the configuration when <target>, or a target it links (directly or
# through others), has an include directory under app/.
function(_vardo_refuse_app_includes target)
  set(app ${PROJECT_SOURCE_DIR}/app)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    # $<LINK_LIBRARY:WHOLE_ARCHIVE,x> and the like name the target last.
    string(REGEX REPLACE "^\\$<LINK_LIBRARY:[^,]*,(.*)>$" "\\1" t "${t}")
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    set(dirs)
    foreach(p INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(d ${t} ${p})
      if(d)
        list(APPEND dirs ${d})
      endif()
    endforeach()
    foreach(d ${dirs})
      cmake_path(IS_PREFIX app "${d}" NORMALIZE under_app)
      if(under_app)
        message(FATAL_ERROR "Family library ${target}: ${t} brings the include directory ${d}; "
                            "a family library never includes the main program's headers")
      endif()
    endforeach()
    foreach(p LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(l ${t} ${p})
      if(l)
        list(APPEND queue ${l})
      endif()
    endforeach()
  endwhile()
endfunction()

# vardo_station_target(<name>)
# A target that builds what the ready station directory holds and nothing
# else: every program and module whose output goes to the station directory
# (test programs, test modules and benchmarks go elsewhere) and its settings
# files. Called once, after every folder is added.
function(vardo_station_target name)
  set(parts)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "EXECUTABLE")
        get_target_property(out ${t} RUNTIME_OUTPUT_DIRECTORY)
      elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
        get_target_property(out ${t} LIBRARY_OUTPUT_DIRECTORY)
      else()
        continue()
      endif()
      if(out STREQUAL "${VARDO_BIN_DIR}")
        list(APPEND parts ${t})
      endif()
    endforeach()
  endwhile()
  add_custom_target(${name})
  add_dependencies(${name} ${parts})
  if(TARGET station)
    add_dependencies(${name} station)
  endif()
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
  # Undefined behaviour ends the run like a crash, so that what the
  # sanitizer reports is a finding and not a line in the output. What system
  # libraries keep for the process's life is not counted as a leak.
  set_tests_properties(fuzz.${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/fuzz_lsan.supp"
    TIMEOUT 120)
endfunction()
