# Unity builds of our own targets.
#
# Parsing the JUCE headers (and GoogleTest's) took about two thirds of the time it took to
# compile one of our sources. Compiling a target's sources in batches parses them once per batch.
# Precompiled headers did not help: gcc's precompiled JUCE is about 300 MB, and loading it took
# nearly as long as parsing. Sources in one batch share one translation unit, so the names in a
# source's anonymous namespace must not clash with another's of the same target.
#
# Left alone: targets that compile JUCE's module sources (they set macros before including the
# headers), the plug-ins' own targets (compiled with each plug-in's identity) and the embedded
# binary data.

option(QUORRIN_UNITY_BUILD "Compile our own targets' sources in batches" ON)

# True when <target> takes the compile usage of <wanted>: linked directly, or through the
# interface of what it links.
function(_quorrin_uses target wanted out)
    set(${out} FALSE PARENT_SCOPE)
    get_target_property(pending ${target} LINK_LIBRARIES)
    set(seen)
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen OR NOT TARGET "${current}")
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            set(current ${aliased})
        endif()
        if(current STREQUAL wanted)
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND pending ${interface})
        endif()
    endwhile()
endfunction()

function(_quorrin_targets_in dir out)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        _quorrin_targets_in("${subdir}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Call once, after every target is defined.
function(quorrin_unity_build_own_targets)
    if(NOT QUORRIN_UNITY_BUILD)
        return()
    endif()
    _quorrin_targets_in("${CMAKE_SOURCE_DIR}" targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(plugin_formats ${target} JUCE_FORMATS)
        if(plugin_formats OR NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        _quorrin_uses(${target} juce_core module_sources)
        _quorrin_uses(${target} quorrin_juce compiled_juce)
        _quorrin_uses(${target} quorrin_juce_headers juce_headers)
        if(NOT module_sources AND (compiled_juce OR juce_headers))
            # Our targets hold a few dozen sources at most: one batch each, so each parses
            # the headers once.
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 32)
            # gcc takes the sources a batch includes for headers, and warns that a test's
            # fixture in an anonymous namespace is the base of a class outside it.
            target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
        endif()
    endforeach()
endfunction()
