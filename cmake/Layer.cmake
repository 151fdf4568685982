# Source files of a layer compiled together at most (batches below); a
# smaller batch rebuilds less after an edit: -DORVO_LAYER_UNITY_BATCH=16 while
# working on a layer.
set(ORVO_LAYER_UNITY_BATCH 48 CACHE STRING "Source files of a layer compiled together in one batch")

# One static library per source folder. Sources are picked up from the
# folder, so adding a class means adding its .h/.cpp pair. FOLDER names the
# folder when it is not the layer's name (a layer of its own inside another's
# folder); EXCLUDE names subfolders that are such layers.
function(orvo_add_layer name)
    cmake_parse_arguments(ARG "" "FOLDER" "DEPENDS;EXCLUDE" ${ARGN})
    set(folder ${name})
    if(ARG_FOLDER)
        set(folder ${ARG_FOLDER})
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_SOURCE_DIR}/${folder}/*.h")
    list(FILTER sources EXCLUDE REGEX "/PluginEntry\\.cpp$")
    foreach(sub IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${folder}/${sub}/")
    endforeach()
    set(target orvo_${name})
    add_library(${target} STATIC ${sources})
    if(NOT sources)
        target_sources(${target} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
    endif()
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/${folder}" "${CMAKE_SOURCE_DIR}")
    foreach(dep IN LISTS ARG_DEPENDS)
        if(TARGET orvo_${dep})
            target_link_libraries(${target} PUBLIC orvo_${dep})
        else()
            target_link_libraries(${target} PUBLIC ${dep})
        endif()
    endforeach()
    orvo_own_code(${target})
    if(ORVO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # Our sources compile in batches: JUCE's large headers are parsed (or their
    # precompiled form loaded: 350 MB, some 6 processor-seconds) once per batch
    # instead of once per file. A layer is cut into as few batches as
    # ORVO_LAYER_UNITY_BATCH allows, of equal size, so that no batch is left
    # with a handful of files that pays the load alone: two batches of 16 DSP
    # files take 37 processor-seconds, the same 32 files in one batch 28.
    set(cpp_sources ${sources})
    list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH cpp_sources count)
    set(batch ${ORVO_LAYER_UNITY_BATCH})
    if(count GREATER 0 AND batch GREATER 0)
        math(EXPR batches "(${count} + ${batch} - 1) / ${batch}")
        math(EXPR batch "(${count} + ${batches} - 1) / ${batches}")
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
endfunction()
