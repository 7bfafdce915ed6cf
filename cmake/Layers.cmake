# One library a layer, and a layer's headers reachable only from what links it.
#
# Every include names a header by its folder ("scalers/AreaGrid.h"), but no target sees the
# source tree as a whole: each layer puts a link to its own folder in a folder of its own under
# the build tree and hands that folder to what links it. An include of a layer that a target
# does not link, directly or through the layers below it, names a file that is not there, and
# the build fails. The links between layers are the layering.
#
# korvel_layer(<target> <folder> [SOURCES <files...>] [LINKS <targets...>])
#   folder   the layer's folder (or header file) relative to the project's root
#   SOURCES  its sources, relative to the calling CMakeLists.txt; none makes a header-only layer
#   LINKS    the layers and libraries below it
function(korvel_layer target folder)
    cmake_parse_arguments(LAYER "" "" "SOURCES;LINKS" ${ARGN})
    set(root ${PROJECT_BINARY_DIR}/layers/${target})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    if(LAYER_SOURCES)
        add_library(${target} STATIC ${LAYER_SOURCES})
        target_include_directories(${target} PUBLIC ${root})
        target_link_libraries(${target} PUBLIC ${LAYER_LINKS})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${root})
        target_link_libraries(${target} INTERFACE ${LAYER_LINKS})
    endif()
endfunction()
