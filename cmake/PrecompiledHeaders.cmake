# JUCE's module headers are most of what each of our translation units parses
# (70-85 % of a window or widget file's compile time, half of a unit-test
# batch's). They are compiled once per family of compile flags into a
# precompiled header that every target of the family reuses.
#
# GCC uses a precompiled header only where the flags that shape it match:
# optimisation on or off, sanitizers, debug information, position-independent
# code (-fPIC or -fPIE), target options. It also carries the optimisation
# level it was made with into the files that use it (an -O2 header makes an
# -O1 file's code -O2's), so each level has its own. Each family is one such
# set, with a small object library as its owner; a target names the options
# it adds to our common ones (orvo_own_code, orvo_test_code) and gets the
# family that compiled with exactly those. -Winvalid-pch (added with the
# header) says so where a target's flags drift from its family's. Making a
# family's header costs as much as compiling a dozen of our files, and each
# file that uses it pays seconds to load it: files that need no JUCE skip it
# (SKIP_PRECOMPILE_HEADERS).
#
# The headers are JUCE's, not ours: our own headers change too often to be
# worth it. The OpenGL module stays out (its platform headers bring macros our
# sources do not expect); the few files that need it include it themselves.
option(ORVO_PCH "Precompile JUCE's headers once per family of compile flags" ON)
set(ORVO_PCH_HEADERS
    <juce_audio_utils/juce_audio_utils.h>
    <juce_dsp/juce_dsp.h>)

# The compiler cache serves files built with a precompiled header only when
# told that the header's macros and time stamps are accounted for (it hashes
# the precompiled header itself).
if(ORVO_PCH AND CCACHE_PROGRAM)
    set(ORVO_CCACHE_LAUNCHER env ${ORVO_CCACHE_ENV}
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" "${CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER ${ORVO_CCACHE_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ORVO_CCACHE_LAUNCHER})
endif()

# orvo_precompiled_headers(target [options the target adds to our common ones])
function(orvo_precompiled_headers target)
    if(NOT ORVO_PCH)
        return()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        # Executables' sources are compiled position-independent as the
        # libraries' are (-fPIC, not -fPIE; the link makes a position-independent
        # executable either way), so that both share one family.
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(${target} PRIVATE -fPIC)
    endif()
    string(MAKE_C_IDENTIFIER "lib${ARGN}" family)
    set(owner orvo_pch_${family})
    if(NOT TARGET ${owner})
        add_library(${owner} OBJECT "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
        target_link_libraries(${owner} PRIVATE juce_api)
        target_compile_options(${owner} PRIVATE ${ORVO_OWN_COMPILE_OPTIONS} ${ARGN})
        target_precompile_headers(${owner} PRIVATE ${ORVO_PCH_HEADERS})
        # The owner's empty source, which nothing links, is only preprocessed
        # (the precompiled header is not used for that): compiled, it would
        # spend seconds loading the header for nothing.
        set_source_files_properties("${CMAKE_SOURCE_DIR}/cmake/empty.cpp" TARGET_DIRECTORY ${owner}
            PROPERTIES COMPILE_OPTIONS -E)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${owner})
    # Lets the compiler cache's preprocessor mode see the header too.
    target_compile_options(${target} PRIVATE -fpch-preprocess)
endfunction()
