# The libFuzzer run over XML loading: it needs the XML library with the strings, paths and
# platform pieces beneath it, and libxml2 and libcurl themselves.
file(GLOB xml_fuzz_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/foundation/strings/*.cpp
    ${PROJECT_SOURCE_DIR}/foundation/core/*.cpp
    ${PROJECT_SOURCE_DIR}/foundation/xml/*.cpp
    ${PROJECT_SOURCE_DIR}/platform/errors/*.cpp
    ${PROJECT_SOURCE_DIR}/platform/files/*.cpp
    ${PROJECT_SOURCE_DIR}/platform/text/*.cpp)
foreach(util_source FileSystem Path ReplacementFile ResolveFile SystemPath)
    list(APPEND xml_fuzz_sources ${PROJECT_SOURCE_DIR}/foundation/util/${util_source}.cpp)
endforeach()
set(xml_fuzz_binary ${CMAKE_CURRENT_BINARY_DIR}/XmlLoadFuzz)
add_custom_command(OUTPUT ${xml_fuzz_binary}
    COMMAND ${DRAVIK_CLANGXX} ${fuzz_flags} -isystem ${LIBXML2_INCLUDE_DIR} "-DDRAVIK_DATA_DIR=\"${DRAVIK_DATA_DIR}\""
            ${CMAKE_CURRENT_SOURCE_DIR}/XmlLoadFuzz.cpp ${xml_fuzz_sources} -o ${xml_fuzz_binary}
            ${LIBXML2_LIBRARIES} ${CURL_LIBRARIES} -lpthread -ldl
    DEPENDS XmlLoadFuzz.cpp ${xml_fuzz_sources}
    COMMENT "Building libFuzzer target XmlLoadFuzz"
    VERBATIM)
list(APPEND fuzz_binaries ${xml_fuzz_binary})
add_test(NAME XmlLoadFuzz COMMAND ${xml_fuzz_binary} -seed=1 -runs=20000 -max_len=512)
set_tests_properties(XmlLoadFuzz PROPERTIES LABELS foundation TIMEOUT 300)
