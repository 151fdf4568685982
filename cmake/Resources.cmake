# The embedded resources (synthesised impulse and reverb responses, the
# amplifier's state snapshots, the user interface's fonts and images, the
# host's thumbnails) are plain data, the same in every configuration. The
# sanitizer configurations link the archives another build made
# (tools/build.sh: the release build) instead of building the generators,
# running them and compiling the data again; ORVO_RESOURCES_FROM names that
# build's folder.
set(ORVO_RESOURCES_FROM "" CACHE PATH "Build folder whose embedded-resource archives this configuration links instead of making them")

# Defines <target> as the archive <archive> of ORVO_RESOURCES_FROM, its header
# in the folder <include_dir> there (both relative to that build folder).
function(orvo_import_resources target archive include_dir)
    if(NOT EXISTS "${ORVO_RESOURCES_FROM}/${archive}")
        message(FATAL_ERROR "${ORVO_RESOURCES_FROM}/${archive} is missing: build the target ${target} there first")
    endif()
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${ORVO_RESOURCES_FROM}/${archive}"
        INTERFACE_INCLUDE_DIRECTORIES "${ORVO_RESOURCES_FROM}/${include_dir}")
endfunction()

# The targets tools/build.sh builds in the release folder before a sanitizer
# configuration uses it.
set(ORVO_RESOURCE_TARGETS BinaryDataCab BinaryDataReverb BinaryDataAmpStates BinaryDataFont BinaryDataCommon
    BinaryDataLocal BinaryDataAMP quadrel_resources)
