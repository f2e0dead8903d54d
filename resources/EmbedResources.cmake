# dravik_embed_resources(<target> <type> <id> <file> ...): embeds each listed file in <target> as
# resource <id> of <type> (a ResourceType name: Bitmap, Icon) of the program's resource module.
# The bytes are turned into C++ arrays at build time, so editing a listed file rebuilds them.
set(DRAVIK_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedResourceFiles.cmake")

function(dravik_embed_resources target)
    set(entries "")
    set(files "")
    set(keys "")
    list(LENGTH ARGN count)
    math(EXPR remainder "${count} % 3")
    if(NOT remainder EQUAL 0)
        message(FATAL_ERROR "dravik_embed_resources: expected <type> <id> <file> triples")
    endif()
    while(ARGN)
        list(POP_FRONT ARGN type id file)
        if("${type}:${id}" IN_LIST keys)
            message(FATAL_ERROR "dravik_embed_resources: ${type} ${id} is listed twice")
        endif()
        list(APPEND keys "${type}:${id}")
        get_filename_component(path "${file}" ABSOLUTE)
        list(APPEND entries "${type}" "${id}" "${path}")
        list(APPEND files "${path}")
    endwhile()
    set(output "${CMAKE_CURRENT_BINARY_DIR}/EmbeddedResources.cpp")
    string(REPLACE ";" "|" packed "${entries}")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND ${CMAKE_COMMAND} "-DENTRIES=${packed}" "-DOUTPUT=${output}" -P "${DRAVIK_EMBED_SCRIPT}"
        DEPENDS ${files} "${DRAVIK_EMBED_SCRIPT}"
        COMMENT "Embedding the program's resources"
        VERBATIM)
    target_sources(${target} PRIVATE "${output}")
endfunction()
