# Document loading. Its fuzzer needs whole libraries instrumented, so tests/fuzz/document builds
# them with clang as a build of its own; this target starts that build (incremental after the
# first time). Seeded with the golden documents; new inputs are kept nowhere.
set(document_fuzz_build ${CMAKE_CURRENT_BINARY_DIR}/document)
add_custom_target(app_fuzz ALL
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_SOURCE_DIR}/document -B ${document_fuzz_build} -G Ninja
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=${DRAVIK_CLANGXX}
            -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER} > /dev/null
    COMMAND ${CMAKE_COMMAND} --build ${document_fuzz_build} -j2 --target DocumentLoadFuzz
    COMMENT "Building the document-loading fuzzer with clang"
    VERBATIM)
file(GLOB document_seeds ${PROJECT_SOURCE_DIR}/tests/app/golden/*.DKI)
list(JOIN document_seeds "," document_seed_list)
add_test(NAME DocumentLoadFuzz
    COMMAND ${document_fuzz_build}/DocumentLoadFuzz -seed=1 -runs=5000 -max_len=4096
            -dict=${CMAKE_CURRENT_SOURCE_DIR}/document.dict -seed_inputs=${document_seed_list})
set_tests_properties(DocumentLoadFuzz PROPERTIES LABELS app TIMEOUT 300)
