# The control's property-stream loader. Its fuzzer needs the platform and connector libraries
# instrumented, so tests/fuzz/property_stream builds them with clang as a build of its own; this
# target (named like the test executables, so that the sanitizer builds of CI build it too) starts
# that build, incremental after the first time. Seeded with streams a control saves, so that the
# runs reach every value of the stream.
# The serial port's termios helper is C.
find_program(DRAVIK_CLANG NAMES clang clang-14 REQUIRED)
set(property_stream_fuzz_build ${CMAKE_CURRENT_BINARY_DIR}/property_stream)
add_custom_target(connector_fuzz_tests ALL
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_SOURCE_DIR}/property_stream -B ${property_stream_fuzz_build}
            -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=${DRAVIK_CLANG}
            -DCMAKE_CXX_COMPILER=${DRAVIK_CLANGXX} -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
            > /dev/null
    COMMAND ${CMAKE_COMMAND} --build ${property_stream_fuzz_build} -j2 --target PropertyStreamFuzz
    COMMENT "Building the property-stream fuzzer with clang"
    VERBATIM)
file(GLOB property_stream_seeds ${CMAKE_CURRENT_SOURCE_DIR}/property_stream/seeds/*.bin)
list(JOIN property_stream_seeds "," property_stream_seed_list)
add_test(NAME PropertyStreamFuzz
    COMMAND ${property_stream_fuzz_build}/PropertyStreamFuzz -seed=1 -runs=200000 -max_len=1024
            -seed_inputs=${property_stream_seed_list})
set_tests_properties(PropertyStreamFuzz PROPERTIES LABELS connector TIMEOUT 300)
