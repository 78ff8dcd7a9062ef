# The editors' layout tables (the constexpr headers in each edition's editor folder) read by
# the build: the artwork's window sizes and the host tests' click points come from them.
#
# quorrin_editor_layout(<edition> <header>) sets, for every `LayoutRect <entry>{x, y, w, h}` of
# the header, <edition>_<entry> to "x;y;w;h", and for every `int <name> = <n>` <edition>_<name>
# to n.
function(quorrin_editor_layout edition header)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${header}")
    file(STRINGS "${header}" lines REGEX "constexpr")
    set(space "[ \t]*")
    set(number "${space}([0-9]+)${space}")
    foreach(line IN LISTS lines)
        if(line MATCHES "LayoutRect${space}([A-Za-z0-9_]+)${space}{${number},${number},${number},${number}}")
            set(${edition}_${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} ${CMAKE_MATCH_5}
                PARENT_SCOPE)
        elseif(line MATCHES "int${space}([A-Za-z0-9_]+)${space}=${number};")
            set(${edition}_${CMAKE_MATCH_1} ${CMAKE_MATCH_2} PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

# <out> = "x;y" of a point of a layout rectangle "x;y;w;h": its centre, or with VALUE_BOX <h>
# the centre of the value box of height h at its bottom.
function(quorrin_layout_point out rect)
    cmake_parse_arguments(ARG "" "VALUE_BOX" "" ${ARGN})
    list(GET rect 0 x)
    list(GET rect 1 y)
    list(GET rect 2 w)
    list(GET rect 3 h)
    math(EXPR cx "${x} + ${w} / 2")
    if(ARG_VALUE_BOX)
        math(EXPR cy "${y} + ${h} - ${ARG_VALUE_BOX} / 2")
    else()
        math(EXPR cy "${y} + ${h} / 2")
    endif()
    set(${out} ${cx} ${cy} PARENT_SCOPE)
endfunction()

# <out> = "x;y", the centre of button <index> of a four-button selector (shared/ui's
# ReceiverSelectorComponent) laid out at "x;y;w;h": four columns 4 pixels apart, 4 in from
# the left, the buttons 24 below the top and 28 shorter than the selector.
function(quorrin_selector_button out rect index)
    list(GET rect 0 x)
    list(GET rect 1 y)
    list(GET rect 2 w)
    list(GET rect 3 h)
    math(EXPR column "(${w} - 4 * 4 - 4) / 4")
    math(EXPR cx "${x} + 4 + ${index} * (${column} + 4) + ${column} / 2")
    math(EXPR cy "${y} + 24 + (${h} - 28) / 2")
    set(${out} ${cx} ${cy} PARENT_SCOPE)
endfunction()

# Every edition's table, read once: receiver2_width, send1_sendSelector and so on.
quorrin_editor_layout(receiver2 "${PROJECT_SOURCE_DIR}/receiver2/editor/Receiver2EditorLayout.h")
quorrin_editor_layout(send2 "${PROJECT_SOURCE_DIR}/send2/editor/Send2EditorLayout.h")
quorrin_editor_layout(receiver1 "${PROJECT_SOURCE_DIR}/receiver1/editor/Receiver1EditorLayout.h")
quorrin_editor_layout(send1 "${PROJECT_SOURCE_DIR}/send1/editor/Send1EditorLayout.h")
foreach(edition receiver2 send2 receiver1 send1)
    if(NOT DEFINED ${edition}_width OR NOT DEFINED ${edition}_height)
        message(FATAL_ERROR "the ${edition} editor's layout table gave no window size")
    endif()
endforeach()
