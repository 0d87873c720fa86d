# pv_add_tests(<dir> LIBS <libs...>): one test executable per *_test.cpp in <dir>.
# Executables run under CMAKE_CROSSCOMPILING_EMULATOR (wine64) in the Windows tier.
function(pv_add_tests dir)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  string(REPLACE "/" "_" prefix "${rel}")
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(name ${prefix}_${stem})
    add_executable(${name} ${src} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main pv_options)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    add_test(NAME ${rel}/${stem} COMMAND ${name})
    set_tests_properties(${rel}/${stem} PROPERTIES TIMEOUT 300
      ENVIRONMENT "PV_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/${dir}/data;PV_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp")
  endforeach()
endfunction()
