# One static library per source folder. Sources are picked up from the
# folder, so adding a class means adding its .h/.cpp pair.
function(orvo_add_layer name)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_SOURCE_DIR}/${name}/*.cpp" "${CMAKE_SOURCE_DIR}/${name}/*.h")
    list(FILTER sources EXCLUDE REGEX "/PluginEntry\\.cpp$")
    set(target orvo_${name})
    add_library(${target} STATIC ${sources})
    if(NOT sources)
        target_sources(${target} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
    endif()
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/${name}" "${CMAKE_SOURCE_DIR}")
    foreach(dep IN LISTS ARG_DEPENDS)
        if(TARGET orvo_${dep})
            target_link_libraries(${target} PUBLIC orvo_${dep})
        else()
            target_link_libraries(${target} PUBLIC ${dep})
        endif()
    endforeach()
    orvo_own_code(${target})
    # Our sources compile in batches: JUCE's large headers are parsed once per
    # batch instead of once per file.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
endfunction()
