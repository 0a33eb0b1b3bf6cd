# The tests of a cross build, run through the target's runner (Wine).

# Listing the tests of a program starts it under its runner, which takes
# seconds on a busy machine: far more than the module's 5 allow.
set(hw_discovery_timeout 120)

if(WIN32)
  # Tests of the dialog that the Windows run leaves out, by program, and why.
  set(HW_LEFT_OUT_hw_ui_tests
      # Wine's fonts are wider for their average character than the fonts
      # the templates were drawn for: some labels do not fit there.
      "LayoutTest.EveryTextFitsItsControl"
      # A Windows path has at most 259 characters: the box holds no more.
      "PagesTest.TextureBoxesHoldAtMost255CharactersTheMapFileBoxAWholePath")
  set(HW_LEFT_OUT_hw_about_tests
      # POSIX paths; a shell script as the program started.
      "TargetUrl.AddressesStayFilesBecomeFileUrls"
      "DesktopShell.StartsTheProgramWithExactlyTheArgumentsGiven")
  set(HW_LEFT_OUT_hw_load_export_tests
      # Messages and folders spelled as POSIX paths; a name of spaces, which
      # Windows cuts off; a symbolic link; paths longer than Windows takes.
      "ExportTest.ARunThatDoesNotWriteSaysWhyAndLeavesTheFileAsItWas"
      "LoadTest.TheFileDialogStartsInTheFolderOfTheLastImageLoaded"
      "ExportTest.ANameOfSpacesIsAName"
      "ExportTest.TheHeightMapIsNeverTheOutput"
      "ExportTest.LongPathsAreWrittenUnderTheirWholeName"
      # Wine's fonts give an average character of some 16 pixels, and a label
      # that wraps asks for 80 of them: the Edit Heights window comes out wider
      # than Wine's 800-pixel screen, which no placement can hold.
      "EditTest.PanelOpensWhollyOnTheScreen")
endif()

# Programs on Qt's Windows platform (HW_WINDOWS_PLATFORM_RUNNER) go one at a
# time and never for long.
set(HW_WINDOWS_PLATFORM_TEST_PROPERTIES RESOURCE_LOCK wine_windows_platform TIMEOUT 120)

# The same, for whoever runs the programs whole (tests/windows/zip-test.sh):
# one line a program, its name and its filter.
set(HW_LEFT_OUT_FILE ${CMAKE_BINARY_DIR}/tests-left-out.txt)
file(WRITE ${HW_LEFT_OUT_FILE} "")

function(gtest_discover_tests target)
  set(filter "")
  if(HW_LEFT_OUT_${target})
    list(JOIN HW_LEFT_OUT_${target} ":" filter)
    file(APPEND ${HW_LEFT_OUT_FILE} "${target} -${filter}\n")
    set(filter TEST_FILTER "-${filter}")
    message(STATUS "Tests left out on Windows: ${HW_LEFT_OUT_${target}}")
  endif()
  _gtest_discover_tests(${ARGV} DISCOVERY_TIMEOUT ${hw_discovery_timeout} ${filter})
endfunction()
