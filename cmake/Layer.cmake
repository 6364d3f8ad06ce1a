# vorn_layer(<name> SOURCES <file>... [USES <target or system library>...])
#
# One folder, one static library. A layer sees only the headers of the layers that it names, so an
# include that points the wrong way does not compile.
function(vorn_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES")
    add_library(${name} STATIC ${arg_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${arg_USES} PRIVATE vorn_warnings)
endfunction()
