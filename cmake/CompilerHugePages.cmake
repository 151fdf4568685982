# Huge pages for the compilers (tools/compiler-hugepages/hugepages.c, loaded
# into every compile through the launcher below): where the kernel hands out
# transparent huge pages on request, GCC's precompiled header and heap take
# 2 MB per page fault instead of 4 KB. On virtual machines whose page faults
# are expensive that is a fifth to a third of a compile's processor time; the
# objects are the same bytes. glibc's allocator is asked for huge pages too
# (the compiler's own buffers, the assembler). ORVO_COMPILER_HUGEPAGES=OFF
# compiles without.
# Sets ORVO_COMPILER_ENV: environment settings for the compiler launcher.
option(ORVO_COMPILER_HUGEPAGES "Offer the compilers transparent huge pages where the kernel gives them on request" ON)
set(ORVO_COMPILER_ENV "")
set(orvo_thp_setting /sys/kernel/mm/transparent_hugepage/enabled)
if(ORVO_COMPILER_HUGEPAGES AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND EXISTS "${orvo_thp_setting}")
    file(READ "${orvo_thp_setting}" orvo_thp)
    if(NOT orvo_thp MATCHES "\\[never\\]")
        set(orvo_shim_source "${CMAKE_SOURCE_DIR}/tools/compiler-hugepages/hugepages.c")
        set(orvo_shim "${CMAKE_BINARY_DIR}/compiler-hugepages.so")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${orvo_shim_source}")
        if(NOT EXISTS "${orvo_shim}" OR "${orvo_shim_source}" IS_NEWER_THAN "${orvo_shim}")
            execute_process(
                COMMAND "${CMAKE_C_COMPILER}" -O2 -shared -fPIC -o "${orvo_shim}" "${orvo_shim_source}" -ldl
                RESULT_VARIABLE orvo_shim_result OUTPUT_QUIET ERROR_QUIET)
            if(NOT orvo_shim_result EQUAL 0)
                file(REMOVE "${orvo_shim}")
            endif()
        endif()
        if(EXISTS "${orvo_shim}")
            set(ORVO_COMPILER_ENV "LD_PRELOAD=${orvo_shim}" GLIBC_TUNABLES=glibc.malloc.hugetlb=1)
        endif()
    endif()
endif()
