# JUCE is compiled once per build configuration into the static library
# juce_lib. Every target of the configuration (plug-in, host, tools, tests)
# links it; the include paths and the module configuration travel with it
# through juce_api so that every translation unit sees the same JUCE.

set(ORVO_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_opengl juce_audio_basics juce_audio_devices
    juce_audio_formats juce_audio_processors juce_audio_utils juce_dsp)

add_library(juce_api INTERFACE)
target_include_directories(juce_api SYSTEM INTERFACE
    "${JUCE_MODULES_DIR}"
    "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
set(ORVO_JUCE_DEFS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    LINUX=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_DARK_SPLASH_SCREEN=1
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_FLAC=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_VST=1
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_ALSA=1
    JUCE_JACK=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=0)
foreach(m IN LISTS ORVO_JUCE_MODULES)
    list(APPEND ORVO_JUCE_DEFS JUCE_MODULE_AVAILABLE_${m}=1)
endforeach()
target_compile_definitions(juce_api INTERFACE ${ORVO_JUCE_DEFS}
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
target_compile_features(juce_api INTERFACE cxx_std_20)

# The sanitizer configuration compiles JUCE with exactly the release flags
# (only our own code is instrumented), so it links the release build's
# library instead of compiling the same objects again: ORVO_JUCE_LIB_FROM names
# that build folder (tools/build.sh builds juce_lib there first).
set(ORVO_JUCE_LIB_FROM "" CACHE PATH "Build folder whose juce_lib this configuration links instead of compiling JUCE")
find_package(PkgConfig REQUIRED)
pkg_check_modules(ORVO_LINUX_DEPS REQUIRED IMPORTED_TARGET freetype2 fontconfig alsa libpng libjpeg zlib gl)
find_package(Threads REQUIRED)
if(ORVO_JUCE_LIB_FROM)
    add_library(juce_lib STATIC IMPORTED GLOBAL)
    set_target_properties(juce_lib PROPERTIES IMPORTED_LOCATION "${ORVO_JUCE_LIB_FROM}/libjuce_lib.a")
    target_link_libraries(juce_lib INTERFACE juce_api
        PkgConfig::ORVO_LINUX_DEPS Threads::Threads ${CMAKE_DL_LIBS} rt)
else()
    add_library(juce_lib STATIC)
    foreach(m IN LISTS ORVO_JUCE_MODULES)
        target_link_libraries(juce_lib PRIVATE juce::${m})
    endforeach()
    target_link_libraries(juce_lib PUBLIC juce_api)
    # The module interface libraries carry the system libraries JUCE needs on
    # Linux; re-export them without their sources.
    target_link_libraries(juce_lib PUBLIC PkgConfig::ORVO_LINUX_DEPS Threads::Threads ${CMAKE_DL_LIBS} rt)
    target_compile_options(juce_lib PRIVATE -w)
endif()

# VST2 hosting finds pluginterfaces/vst2.x in host/vst2, which wraps Debian's
# fst-dev headers and declares the speaker arrangement and pin properties with
# the layout JUCE sizes its buffers by (fst's are shorter: every VST2 load
# would overrun).
set(ORVO_VST2_INTERFACE_DIR "${CMAKE_SOURCE_DIR}/host/vst2")
if(NOT ORVO_JUCE_LIB_FROM)
    target_include_directories(juce_lib BEFORE PRIVATE "${ORVO_VST2_INTERFACE_DIR}")
    set_target_properties(juce_lib PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endif()

# The convolutions (cabinet, room, reverb) and the spectrum run on FFTW (single
# precision): JUCE's own fallback FFT is several times slower. JUCE declares
# the few functions it calls and serialises planning behind its own lock.
# Only JUCE's FFT source reads the switch.
find_library(ORVO_FFTW3F_LIBRARY fftw3f REQUIRED)
target_link_libraries(juce_lib INTERFACE "${ORVO_FFTW3F_LIBRARY}")
if(NOT ORVO_JUCE_LIB_FROM)
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_dsp/juce_dsp.cpp"
        TARGET_DIRECTORY juce_lib PROPERTIES COMPILE_DEFINITIONS "JUCE_DSP_USE_STATIC_FFTW=1")
endif()
