# Tests of the property-sheet library (PelmProp.dll), included by shell/wine.cmake. The
# registration round trip leaves it registered in the shared prefix; then the test host
# drives it as the shell does.
pelm_wine_script(Shell.Prop.RegistersOnceAndUnregistersCleanly
                 ${CMAKE_CURRENT_LIST_DIR}/pelmprop_registration_test.sh)
pelm_wine_test(Shell.Prop.PagesAsTheShellShowsThem prop/pelmprop_test.exe --gtest_filter=-PelmPropGermanUser.*)
pelm_wine_script(Shell.Prop.DatesFollowTheUsersLocale ${CMAKE_CURRENT_LIST_DIR}/pelmprop_locale_test.sh)
if(TEST Shell.Prop.PagesAsTheShellShowsThem)
  set_tests_properties(Shell.Prop.RegistersOnceAndUnregistersCleanly PROPERTIES FIXTURES_SETUP pelmprop_registered)
  set_tests_properties(Shell.Prop.PagesAsTheShellShowsThem Shell.Prop.DatesFollowTheUsersLocale PROPERTIES
                       FIXTURES_REQUIRED pelmprop_registered)
  # wineserver holds one user locale for the prefix and every process that starts under
  # another Unix locale changes it: tests that start wine under German and those that
  # start it under the default or expect its US English dates must not overlap.
  set_property(TEST Shell.Prop.RegistersOnceAndUnregistersCleanly Shell.Prop.PagesAsTheShellShowsThem
               Shell.Prop.DatesFollowTheUsersLocale APPEND PROPERTY RESOURCE_LOCK pelm_wine_user_locale)
  if(TEST Shell.Info.RegisteredUsedAndUnregistered)
    set_property(TEST Shell.Info.RegisteredUsedAndUnregistered APPEND PROPERTY RESOURCE_LOCK pelm_wine_user_locale)
  endif()
endif()

find_program(PELM_MINGW_OBJDUMP x86_64-w64-mingw32-objdump)
if(PELM_MINGW_OBJDUMP)
  add_test(NAME Shell.Prop.ExportsFourEntriesAndImportsSystemLibraries
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/pelmprop_binary_test.sh)
  set_tests_properties(Shell.Prop.ExportsFourEntriesAndImportsSystemLibraries PROPERTIES
                       ENVIRONMENT "PELM_SHELL_BIN=${PELM_SHELL_BIN}")
endif()
