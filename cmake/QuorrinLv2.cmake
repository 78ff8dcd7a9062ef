# LV2 bundles: JUCE 7.0.5's helper writes Turtle that the LV2 schemas reject in a few places
# and that hosts misread in others; every bundle gets it corrected after the build, and a
# CTest check that hosts find it as it is. The maker's site is QUORRIN_SITE_URL (shared/ping).
#
# quorrin_lv2_bundle(<plug-in target> URI <uri> NAME <name shown to hosts> PARAMETERS <count>)
function(quorrin_lv2_bundle target)
    cmake_parse_arguments(ARG "" "URI;NAME;PARAMETERS" "" ${ARGN})
    if(NOT TARGET ${target}_LV2)
        return()
    endif()
    # Debian's JUCE 7.0.5 would otherwise publish the plug-in name as the LV2 URI.
    target_compile_definitions(${target} PUBLIC JucePlugin_LV2URI="${ARG_URI}")
    # Our entry points wrap JUCE's LV2 client: the parameters become control ports, and a
    # stored state is checked before the client decodes it.
    target_compile_definitions(${target}_LV2 PRIVATE
        lv2_descriptor=juce_lv2_descriptor lv2ui_descriptor=juce_lv2ui_descriptor)
    target_sources(${target}_LV2 PRIVATE
        ${PROJECT_SOURCE_DIR}/shared/host/Lv2Entry.cpp
        ${PROJECT_SOURCE_DIR}/shared/state/Lv2StateRestoreGuard.cpp)
    target_link_libraries(${target}_LV2 PRIVATE quorrin_state quorrin_host)
    add_custom_command(TARGET ${target}_LV2 POST_BUILD
        COMMAND ${PROJECT_SOURCE_DIR}/cmake/lv2/fix-lv2-description.sh
                $<TARGET_FILE_DIR:${target}_LV2> "${ARG_URI}" "${QUORRIN_SITE_URL}"
        VERBATIM)
    if(QUORRIN_BUILD_TESTS)
        add_test(NAME ${target}_lv2_bundle
            COMMAND ${PROJECT_SOURCE_DIR}/cmake/lv2/check-lv2-bundle.sh
                    $<TARGET_FILE_DIR:${target}_LV2> "${ARG_URI}" "${ARG_NAME}" ${ARG_PARAMETERS})
        set_tests_properties(${target}_lv2_bundle PROPERTIES LABELS "${target};lv2")
    endif()
endfunction()
