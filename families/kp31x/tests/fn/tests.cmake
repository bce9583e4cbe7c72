# Included by families/kp31x/CMakeLists.txt.
set(fn_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/fn)

# The frame, core and classes over the simulated phone behind the fake
# transfer interface (with its open, registration and close added).
file(GLOB fn_tests CONFIGURE_DEPENDS ${fn_dir}/*_test.cpp)
vardo_test(kp31x_fn_tests SOURCES ${fn_tests} ${fn_dir}/fake_open.cpp ${fn_dir}/fn_fixture.cpp
           ${CMAKE_CURRENT_SOURCE_DIR}/tests/fake_ktx.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/fixture.cpp
           LINKS kp31x_layers simphone_kp31x)
target_include_directories(kp31x_fn_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${fn_dir})

# The library as the station loads it: a test user-interface library linking
# it, and a library of another code base with the same class names.
# The probe sees the library's public face only, as a user-interface library does.
vardo_module(Kp31xUiProbe SOURCES ${fn_dir}/lib/ui_probe.cpp ${fn_dir}/lib/public_face.cpp
             LINKS KP31X TEST_ONLY)
vardo_module(Kp31xOtherBase SOURCES ${fn_dir}/lib/other_base.cpp TEST_ONLY)
vardo_module(Kp31xSameBase SOURCES ${fn_dir}/lib/other_base.cpp TEST_ONLY)
target_compile_definitions(Kp31xSameBase PRIVATE SAME_CODE_BASE)
set(fn_lib_deps KP31X KTX Kp31xUiProbe Kp31xOtherBase Kp31xSameBase)
foreach(t TV_MMT HLB_MMT vardosim)
  if(TARGET ${t})
    list(APPEND fn_lib_deps ${t})
  endif()
endforeach()
vardo_test(kp31x_lib_tests SOURCES ${fn_dir}/lib/library_test.cpp DEPENDS ${fn_lib_deps})
target_include_directories(kp31x_lib_tests PRIVATE ${fn_dir}/lib)

# The flash sequence against the stand-in flash programmer library, with
# this test in the place of the user-interface library (it links KP31X.so).
if(TARGET qlx)
  vardo_test(kp31x_flash_tests SOURCES ${fn_dir}/lib/flash_test.cpp LINKS KP31X KTX ktx_headers
             DEPENDS ${fn_lib_deps} qlx)
  target_include_directories(kp31x_flash_tests PRIVATE ${fn_dir}/lib)
endif()
