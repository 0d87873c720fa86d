# libjpeg for the mingw tiers: Debian ships no mingw build, so tools/build_libjpeg_mingw.sh
# builds libjpeg-turbo statically from Debian's source package, once per build tree.
if(TARGET JPEG::JPEG)
  return()
endif()
set(PV_LIBJPEG_PREFIX ${CMAKE_BINARY_DIR}/libjpeg-turbo CACHE PATH "Cross-built libjpeg-turbo")
if(NOT EXISTS ${PV_LIBJPEG_PREFIX}/lib/libjpeg.a)
  message(STATUS "Building libjpeg-turbo for ${CMAKE_SYSTEM_PROCESSOR} into ${PV_LIBJPEG_PREFIX}")
  execute_process(
    COMMAND ${CMAKE_SOURCE_DIR}/tools/build_libjpeg_mingw.sh ${CMAKE_SYSTEM_PROCESSOR} ${PV_LIBJPEG_PREFIX}
    RESULT_VARIABLE rc OUTPUT_FILE ${CMAKE_BINARY_DIR}/libjpeg-build.log ERROR_FILE ${CMAKE_BINARY_DIR}/libjpeg-build.log)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "libjpeg-turbo cross build failed; see ${CMAKE_BINARY_DIR}/libjpeg-build.log")
  endif()
endif()
add_library(JPEG::JPEG STATIC IMPORTED GLOBAL)
set_target_properties(JPEG::JPEG PROPERTIES
  IMPORTED_LOCATION ${PV_LIBJPEG_PREFIX}/lib/libjpeg.a
  INTERFACE_INCLUDE_DIRECTORIES ${PV_LIBJPEG_PREFIX}/include)
