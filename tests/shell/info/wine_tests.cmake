# Tests of the info-tip library (pelminfo.dll), included by shell/wine.cmake.
pelm_wine_script(Shell.Info.RegisteredUsedAndUnregistered ${CMAKE_CURRENT_LIST_DIR}/pelminfo_registry_test.sh)
if(TEST Shell.Info.RegisteredUsedAndUnregistered)
  # Dates of the golden tips: copies stamped in UTC, shown in wine's US English default.
  set_property(TEST Shell.Info.RegisteredUsedAndUnregistered APPEND PROPERTY ENVIRONMENT TZ=UTC)
endif()

find_program(PELM_MINGW_OBJDUMP x86_64-w64-mingw32-objdump)
if(PELM_MINGW_OBJDUMP)
  add_test(NAME Shell.Info.ExportsAndSystemImportsOnly
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/pelminfo_exports_test.sh ${PELM_MINGW_OBJDUMP}
                   ${PELM_SHELL_BIN}/info/pelminfo.dll)
endif()
