# A CH375 printer on a bus emulated by umockdev; the programs using it re-run under its preload.
# Used by the USB tests and by the USB benchmark, which a release build makes without the tests.
include_guard(GLOBAL)
pkg_check_modules(UMOCKDEV REQUIRED IMPORTED_TARGET umockdev-1.0)
# Emulated ioctls came with umockdev 0.16; Debian 11 has 0.15, and there the programs that need
# the emulated printer are left out (if(TARGET qvprt_virtual_ch375) where they are made).
if(UMOCKDEV_VERSION VERSION_LESS 0.16)
  message(STATUS "umockdev ${UMOCKDEV_VERSION} emulates no ioctls: no USB tests against the emulated printer")
  return()
endif()
add_library(qvprt_virtual_ch375 STATIC ${CMAKE_CURRENT_LIST_DIR}/virtual_ch375.cpp)
target_include_directories(qvprt_virtual_ch375 PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(qvprt_virtual_ch375 PUBLIC PkgConfig::UMOCKDEV)
qvprt_target_warnings(qvprt_virtual_ch375)
