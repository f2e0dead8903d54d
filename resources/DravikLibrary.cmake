# The snippet and sample library "Dravik.xml" is looked up in the current directory, then next to
# the running executable, then in the installed data folder. dravik_copy_library(<target>) puts a
# copy next to a target's executable in the build tree, so the program and the tests run from the
# build tree find it without an install. Call it from the directory that defines the target.
set(DRAVIK_LIBRARY_SOURCE "${CMAKE_CURRENT_LIST_DIR}/Dravik.xml")

function(dravik_copy_library target)
    get_target_property(output_dir ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT output_dir)
        set(output_dir "${CMAKE_CURRENT_BINARY_DIR}")
    endif()
    add_custom_command(
        OUTPUT "${output_dir}/Dravik.xml"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${DRAVIK_LIBRARY_SOURCE}" "${output_dir}/Dravik.xml"
        DEPENDS "${DRAVIK_LIBRARY_SOURCE}"
        COMMENT "Copying Dravik.xml next to ${target}")
    add_custom_target(${target}_library DEPENDS "${output_dir}/Dravik.xml")
    add_dependencies(${target} ${target}_library)
endfunction()
