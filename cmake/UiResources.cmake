# The user interface's fonts and images, embedded as BinaryDataFont,
# BinaryDataCommon and BinaryDataLocal and linked by the ui layer, and the
# amplifier page's pictures, BinaryDataAMP, linked by the window's layer.
#
# Files are named temp_binary_data_<n> without extension, and the resource
# identifiers are exactly those names. JUCE's encoder names its own arrays
# temp_binary_data_<index>, which collides with such names, so tools/orvo-embed
# writes the same interface (extern const char* NAME; const int NAMESize).
set(ORVO_UI_RES_DIR "${CMAKE_BINARY_DIR}/ui-resources")
set(ORVO_IMAGE_MANIFEST "${CMAKE_SOURCE_DIR}/resources/images/manifest.txt")
if(ORVO_RESOURCES_FROM)
    foreach(set Font Common Local AMP)
        orvo_import_resources(BinaryData${set} libBinaryData${set}.a embedded/BinaryData${set})
    endforeach()
else()

function(orvo_add_embedded_data target)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    set(dir "${CMAKE_BINARY_DIR}/embedded/${target}")
    file(MAKE_DIRECTORY "${dir}")
    set(outputs "${dir}/${target}.h" "${dir}/${target}_index.cpp" "${dir}/${target}_data.cpp")
    add_custom_command(OUTPUT ${outputs}
        COMMAND orvo-embed ${target} ${target}.h "${dir}" ${ARG_SOURCES}
        DEPENDS orvo-embed ${ARG_SOURCES}
        COMMENT "Embedding ${target}"
        VERBATIM)
    add_library(${target} STATIC ${outputs})
    target_include_directories(${target} INTERFACE "${dir}")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# Fonts: free faces from Debian's packages under the resource numbers of the
# faces they stand for; the notation face is generated. One CJK face serves
# both Chinese faces (face 7 reuses resource 6).
set(ORVO_FONT_DIR "${ORVO_UI_RES_DIR}/Font")
file(MAKE_DIRECTORY "${ORVO_FONT_DIR}")
set(ORVO_SYSTEM_FONTS
    "3|dejavu/DejaVuSansCondensed.ttf|fonts-dejavu-extra"
    "2|dejavu/DejaVuSansCondensed-Bold.ttf|fonts-dejavu-extra"
    "1|dejavu/DejaVuSans-Bold.ttf|fonts-dejavu-core"
    "8|liberation/LiberationSans-Regular.ttf|fonts-liberation"
    "7|liberation/LiberationSans-Bold.ttf|fonts-liberation"
    "9|liberation/LiberationSansNarrow-Bold.ttf|fonts-liberation"
    "6|droid/DroidSansFallbackFull.ttf|fonts-droid-fallback")
set(ORVO_FONT_FILES "${ORVO_FONT_DIR}/temp_binary_data_0")
foreach(entry IN LISTS ORVO_SYSTEM_FONTS)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 number)
    list(GET parts 1 relative)
    list(GET parts 2 package)
    set(source "/usr/share/fonts/truetype/${relative}")
    if(NOT EXISTS "${source}")
        message(FATAL_ERROR "Font ${source} is missing: install the Debian package ${package} (tools/install-deps.sh)")
    endif()
    configure_file("${source}" "${ORVO_FONT_DIR}/temp_binary_data_${number}" COPYONLY)
    list(APPEND ORVO_FONT_FILES "${ORVO_FONT_DIR}/temp_binary_data_${number}")
endforeach()
add_custom_command(
    OUTPUT "${ORVO_FONT_DIR}/temp_binary_data_0"
    COMMAND orvo-fontgen "${ORVO_FONT_DIR}/temp_binary_data_0"
    DEPENDS orvo-fontgen
    COMMENT "Generating the notation face"
    VERBATIM)
orvo_add_embedded_data(BinaryDataFont SOURCES ${ORVO_FONT_FILES})

# Images: every manifest entry, drawn by orvo-imagegen.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ORVO_IMAGE_MANIFEST}")
file(STRINGS "${ORVO_IMAGE_MANIFEST}" manifest_lines REGEX "^[A-Za-z]")
set(ORVO_IMAGES_Common "")
set(ORVO_IMAGES_Local "")
set(ORVO_IMAGES_AMP "")
foreach(line IN LISTS manifest_lines)
    string(REGEX MATCH "^([A-Za-z]+)[ \t]+([0-9]+)" _ "${line}")
    set(ns "${CMAKE_MATCH_1}")
    set(file "${ORVO_UI_RES_DIR}/${ns}/temp_binary_data_${CMAKE_MATCH_2}")
    list(APPEND ORVO_IMAGES_${ns} "${file}")
endforeach()
add_custom_command(
    OUTPUT ${ORVO_IMAGES_Common} ${ORVO_IMAGES_Local} ${ORVO_IMAGES_AMP}
    COMMAND orvo-imagegen "${ORVO_IMAGE_MANIFEST}" "${ORVO_UI_RES_DIR}"
    DEPENDS orvo-imagegen "${ORVO_IMAGE_MANIFEST}"
    COMMENT "Drawing the user interface's images"
    VERBATIM)
orvo_add_embedded_data(BinaryDataCommon SOURCES ${ORVO_IMAGES_Common})
orvo_add_embedded_data(BinaryDataLocal SOURCES ${ORVO_IMAGES_Local})
orvo_add_embedded_data(BinaryDataAMP SOURCES ${ORVO_IMAGES_AMP})
endif()
target_link_libraries(orvo_ui PUBLIC BinaryDataFont BinaryDataCommon BinaryDataLocal)
# The widget gallery also shows the amplifier page's widgets in their pictures.
if(TARGET orvo-gallery)
    target_link_libraries(orvo-gallery PRIVATE BinaryDataAMP)
endif()
