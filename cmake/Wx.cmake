# wxWidgets 3.2 (GTK3) as one interface target, `wx`. CMake 3.25's FindwxWidgets gives only
# directory-scoped variables, and its headers must not turn our warnings into errors, so they
# are included as SYSTEM headers here, once, for every target that links `wx`.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS stc core base)

add_library(wx INTERFACE)
target_include_directories(wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(wx INTERFACE ${wxWidgets_DEFINITIONS})
separate_arguments(wx_cxx_flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
target_compile_options(wx INTERFACE ${wx_cxx_flags})
target_link_libraries(wx INTERFACE ${wxWidgets_LIBRARIES})
