# The identity of every bundle, in one place. These codes and URIs are stable: hosts use
# them to find saved projects' plug-ins again, so never change one once released.
#
# target              name shown to hosts        plugin code  LV2 URI
set(QUORRIN_MANUFACTURER_NAME "QuorrinDSP")
set(QUORRIN_MANUFACTURER_CODE "Qrrn")
set(QUORRIN_LV2_URI_BASE "urn:quorrindsp")

set(QUORRIN_RECEIVER_II_NAME "RECEIVE+QuorrinPLUS")
set(QUORRIN_RECEIVER_II_CODE "QrR2")
set(QUORRIN_RECEIVER_II_LV2URI "${QUORRIN_LV2_URI_BASE}:QuorrinReceiver_II")

set(QUORRIN_SEND_II_NAME "SEND+QuorrinPLUS")
set(QUORRIN_SEND_II_CODE "QrS2")
set(QUORRIN_SEND_II_LV2URI "${QUORRIN_LV2_URI_BASE}:QuorrinSend_II")

set(QUORRIN_RECEIVER_NAME "RECEIVE-Quorrin")
set(QUORRIN_RECEIVER_CODE "QrR1")
set(QUORRIN_RECEIVER_LV2URI "${QUORRIN_LV2_URI_BASE}:QuorrinReceiver")

set(QUORRIN_SEND_NAME "SEND-Quorrin")
set(QUORRIN_SEND_CODE "QrS1")
set(QUORRIN_SEND_LV2URI "${QUORRIN_LV2_URI_BASE}:QuorrinSend")

# Formats: VST3 and LV2 everywhere, AU where the platform has it.
set(QUORRIN_PLUGIN_FORMATS VST3 LV2)
if(APPLE)
    list(APPEND QUORRIN_PLUGIN_FORMATS AU)
endif()
