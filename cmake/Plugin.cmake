# The VST3 instrument. JUCE's VST3 client wrapper is compiled for this target
# only; everything else comes from juce_lib and the layer libraries.
juce_add_plugin(NorvikOrvo
    PRODUCT_NAME "Norvik Orvo"
    COMPANY_NAME "Norvik"
    VERSION 3.5.0
    PLUGIN_MANUFACTURER_CODE Nvrk
    PLUGIN_CODE Orvo
    FORMATS VST3
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Instrument Synth
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(NorvikOrvo PRIVATE "${CMAKE_SOURCE_DIR}/editor/PluginEntry.cpp")
set_source_files_properties("${CMAKE_SOURCE_DIR}/editor/PluginEntry.cpp" PROPERTIES
    COMPILE_OPTIONS "${ORVO_OWN_COMPILE_OPTIONS}")
target_link_libraries(NorvikOrvo PUBLIC orvo_editor)
set_target_properties(NorvikOrvo NorvikOrvo_VST3 PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
target_link_options(NorvikOrvo_VST3 PRIVATE -Wl,-Bsymbolic
    "-Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/PluginExports.map")

# Where the bundle lands in the build tree, for the tools and tests.
get_target_property(ORVO_VST3_DIR NorvikOrvo_VST3 LIBRARY_OUTPUT_DIRECTORY)
set(ORVO_VST3_BUNDLE "${CMAKE_BINARY_DIR}/NorvikOrvo_artefacts/$<CONFIG>/VST3/Norvik Orvo.vst3")
