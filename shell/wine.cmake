# Tests of the cross-built Windows programs and libraries, run under wine in one prefix
# of the build's own. Included by tests/CMakeLists.txt when the shell project is built.
find_program(PELM_WINE wine)
find_program(PELM_XVFB Xvfb)
set(PELM_SHELL_BIN ${PROJECT_BINARY_DIR}/shell)
set(PELM_WINE_PREFIX ${PROJECT_BINARY_DIR}/wineprefix)
if(NOT PELM_WINE OR NOT PELM_XVFB)
  message(STATUS "No wine or Xvfb: the shell extensions are built but not tested")
endif()

function(_pelm_wine_add name)
  if(NOT PELM_WINE OR NOT PELM_XVFB)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-run ${PELM_WINE_PREFIX} ${ARGN})
  # One at a time: they share a prefix, whose wine processes keep the display they met first.
  set_tests_properties(${name} PROPERTIES LABELS wine TIMEOUT 300 RESOURCE_LOCK wine
                       ENVIRONMENT "PELM_SHELL_BIN=${PELM_SHELL_BIN};PELM_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# pelm_wine_test(NAME PROGRAM [ARGS...]): PROGRAM is relative to the shell build folder.
function(pelm_wine_test name program)
  _pelm_wine_add(${name} ${PELM_SHELL_BIN}/${program} ${ARGN})
endfunction()

# pelm_wine_script(NAME SCRIPT [ARGS...]): a shell script run with WINEPREFIX and
# PELM_SHELL_BIN set, where wine, `wine reg` and `wine regsvr32` may be used.
function(pelm_wine_script name script)
  _pelm_wine_add(${name} --script ${script} ${ARGN})
endfunction()

pelm_wine_script(Shell.CoreReadsHeadersUnderWindows ${PROJECT_SOURCE_DIR}/tests/shell/pelmhead_test.sh)
pelm_wine_test(Shell.FileLayerAsksLongNamesInTheOpensForm binfile_win32_test.exe)
pelm_wine_script(Shell.FileTypeRegistrationInWineRegistry ${PROJECT_SOURCE_DIR}/tests/shell/registration_test.sh)

# The tests of each shell extension.
foreach(_part info prop)
  include(${PROJECT_SOURCE_DIR}/tests/shell/${_part}/wine_tests.cmake OPTIONAL)
endforeach()
