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
            juce::juce_audio_processors
            quorrin_juce_config
            juce::juce_recommended_config_flags)

    quorrin_lv2_bundle(${target} URI "${uri}" NAME "${name}" PARAMETERS ${ARG_PARAMETERS})
endfunction()
