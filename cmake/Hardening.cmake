# The flags Debian builds its packages with, every hardening feature on: the stack protector,
# fortified C library calls, relocations made read-only (relro) and bound at start (bindnow),
# and a position-independent program. dpkg-buildflags is asked from the source folder, whose
# path it maps away in the debug information.
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(TARNWICK_${kind} UNIX_COMMAND "${flags}")
endforeach()
add_compile_options(${TARNWICK_CPPFLAGS} ${TARNWICK_CXXFLAGS})
add_link_options(${TARNWICK_LDFLAGS})
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
message(STATUS "Hardening: ${TARNWICK_CPPFLAGS} ${TARNWICK_CXXFLAGS} ${TARNWICK_LDFLAGS}")
