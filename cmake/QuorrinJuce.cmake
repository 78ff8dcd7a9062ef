# JUCE set-up shared by every target.
#
# quorrin_juce_config   INTERFACE: the JUCE defines every target shares, warnings.
# quorrin_juce_headers  INTERFACE: JUCE module headers (no module sources), for our
#                       static libraries; the final binary supplies one compiled JUCE.
# quorrin_juce          STATIC:    JUCE modules compiled once, for tests, tools and
#                       benchmarks (the plug-ins compile their own copy).

find_package(PkgConfig REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(QUORRIN_CURL REQUIRED IMPORTED_TARGET libcurl)

add_library(quorrin_juce_config INTERFACE)
target_compile_definitions(quorrin_juce_config INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
target_link_libraries(quorrin_juce_config INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB PkgConfig::QUORRIN_CURL)

# Warnings for our own code only (JUCE's sources get JUCE's own flags).
add_library(quorrin_warnings INTERFACE)
target_compile_options(quorrin_warnings INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter)

set(QUORRIN_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_audio_basics juce_audio_processors
    juce_audio_formats juce_graphics juce_gui_basics juce_gui_extra)

add_library(quorrin_juce_headers INTERFACE)
target_link_libraries(quorrin_juce_headers INTERFACE quorrin_juce_config)
foreach(module IN LISTS QUORRIN_JUCE_MODULES)
    target_include_directories(quorrin_juce_headers SYSTEM INTERFACE
        $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(quorrin_juce_headers INTERFACE JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()
target_compile_definitions(quorrin_juce_headers INTERFACE JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)
# A test executable (QUORRIN_LINK_JUCE set) takes the compiled JUCE below through every
# library of ours it links, so the linker meets JUCE after all of them whatever the order
# of the test's own list.
target_link_libraries(quorrin_juce_headers INTERFACE
    "$<$<BOOL:$<TARGET_PROPERTY:QUORRIN_LINK_JUCE>>:quorrin_juce>")
# Same debug switch as the compiled JUCE they link with (JUCE checks it at link time).
target_compile_definitions(quorrin_juce_headers INTERFACE $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>)

# One compiled copy of the JUCE modules for tests, tools and benchmarks.
add_library(quorrin_juce STATIC)
_juce_initialise_target(quorrin_juce)
target_link_libraries(quorrin_juce
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_gui_extra
    PUBLIC
        quorrin_juce_config)
target_compile_definitions(quorrin_juce PUBLIC
    JUCE_STANDALONE_APPLICATION=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_USE_CURL=1
    INTERFACE
    $<TARGET_PROPERTY:quorrin_juce,COMPILE_DEFINITIONS>)
target_include_directories(quorrin_juce INTERFACE
    $<TARGET_PROPERTY:quorrin_juce,INCLUDE_DIRECTORIES>)
set_target_properties(quorrin_juce PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

# Helper: a GoogleTest executable that links the compiled JUCE.
# LABELS: ctest labels; "tsan" marks tests that the ThreadSanitizer build runs.
# NO_ASAN: left out of the AddressSanitizer build (drawing and layout, no outside input);
# the others carry the label "asan" and make up quorrin_asan_tests.
function(quorrin_add_test name)
    cmake_parse_arguments(ARG "NO_MAIN;NO_ASAN" "" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT ARG_NO_ASAN)
        list(APPEND ARG_LABELS asan)
        add_dependencies(quorrin_asan_tests ${name})
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES QUORRIN_LINK_JUCE ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} quorrin_juce quorrin_warnings GTest::gtest GTest::gmock)
    if(NOT ARG_NO_MAIN)
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    # The label list passes through several list expansions on its way into the discovered
    # tests' properties; without this escaping "tsan" would become a property name of its
    # own and no test would carry the label.
    string(REPLACE ";" "\\\\\\\\\\\\\\\\;" labels "${name};${ARG_LABELS}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS "${labels}")
    # The ThreadSanitizer build builds only what it runs.
    if("tsan" IN_LIST ARG_LABELS)
        add_dependencies(quorrin_tsan_tests ${name})
    endif()
endfunction()

add_custom_target(quorrin_tsan_tests)
add_custom_target(quorrin_asan_tests)
