# On Linux the four plug-ins share one compiled copy of the JUCE modules. The modules read no
# identity of a plug-in there (its name reaches only the macOS and Windows accessibility code),
# so compiling them once per plug-in cost build time and nothing else. The objects go into each
# plug-in's shared-code library, as JUCE's own per-plug-in copy did. Elsewhere each plug-in
# compiles its own copy, as JUCE sets it up.
if(QUORRIN_BUILD_PLUGINS AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    add_library(quorrin_plugin_juce OBJECT)
    _juce_initialise_target(quorrin_plugin_juce)
    _juce_add_plugin_definitions(quorrin_plugin_juce PRIVATE ${QUORRIN_PLUGIN_FORMATS})
    target_link_libraries(quorrin_plugin_juce
        PRIVATE juce::juce_audio_processors quorrin_juce_headers
        PUBLIC quorrin_juce_config)
    # The flags juce_add_plugin gives a plug-in's shared code, less its identity.
    target_compile_definitions(quorrin_plugin_juce PRIVATE
        JUCE_SHARED_CODE=1
        JUCE_STANDALONE_APPLICATION=JucePlugin_Build_Standalone
        JucePlugin_Enable_ARA=0)
    target_include_directories(quorrin_plugin_juce INTERFACE
        $<TARGET_PROPERTY:quorrin_plugin_juce,INCLUDE_DIRECTORIES>)
    set_target_properties(quorrin_plugin_juce PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
    set(QUORRIN_PLUGIN_JUCE quorrin_plugin_juce)
else()
    set(QUORRIN_PLUGIN_JUCE juce::juce_audio_processors)
endif()

# One plug-in bundle: a thin target around its engine library, with the identity given in
# PluginIdentity.cmake under IDENTITY (RECEIVER_II, SEND_II, RECEIVER, SEND).
#
# quorrin_add_plugin(<target> IDENTITY <key> ENGINE <engine library> PARAMETERS <count>
#                    SOURCES <plug-in entry sources...>)
function(quorrin_add_plugin target)
    cmake_parse_arguments(ARG "" "IDENTITY;ENGINE;PARAMETERS" "SOURCES" ${ARGN})
    set(name "${QUORRIN_${ARG_IDENTITY}_NAME}")
    set(uri "${QUORRIN_${ARG_IDENTITY}_LV2URI}")

    juce_add_plugin(${target}
        PRODUCT_NAME "${target}"
        PLUGIN_NAME "${name}"
        COMPANY_NAME "${QUORRIN_MANUFACTURER_NAME}"
        PLUGIN_MANUFACTURER_CODE "${QUORRIN_MANUFACTURER_CODE}"
        PLUGIN_CODE "${QUORRIN_${ARG_IDENTITY}_CODE}"
        LV2URI "${uri}"
        FORMATS ${QUORRIN_PLUGIN_FORMATS}
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT FALSE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS FALSE
        COPY_PLUGIN_AFTER_BUILD FALSE)
    target_sources(${target} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${target}
        PRIVATE
            ${ARG_ENGINE}
            ${QUORRIN_PLUGIN_JUCE}
            quorrin_juce_config
            juce::juce_recommended_config_flags)

    quorrin_lv2_bundle(${target} URI "${uri}" NAME "${name}" PARAMETERS ${ARG_PARAMETERS})
endfunction()
