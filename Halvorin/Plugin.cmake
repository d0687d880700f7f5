# The plug-in library: the entry points (Exports.cpp, compiled once) over the
# whole of halvorin_app and of the downloader (whose class it exports), with a
# resource collection embedded as the resource (256, "IDR_RCCFILE") of the
# library. The library is always named Halvorin
# (Halvorin.dll, libHalvorin.so), as the installer script calls it.
#
#   halvorin_add_plugin(<target> [RCC <file> RCC_TARGET <target>]
#                       [OUTPUT_DIRECTORY <dir>])
#
# Without RCC the library has no resource collection. Tests build variants of
# the plug-in this way, each in its own folder.
add_library(halvorin_exports OBJECT ${CMAKE_CURRENT_LIST_DIR}/Exports.cpp)
halvorin_set_warnings(halvorin_exports)
target_link_libraries(halvorin_exports PRIVATE halvorin::app)
set_target_properties(halvorin_exports PROPERTIES CXX_VISIBILITY_PRESET hidden)

function(halvorin_add_plugin target)
    cmake_parse_arguments(ARG "" "RCC;RCC_TARGET;OUTPUT_DIRECTORY" "" ${ARGN})
    add_library(${target} SHARED $<TARGET_OBJECTS:halvorin_exports>)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME Halvorin)
    if(ARG_OUTPUT_DIRECTORY)
        set_target_properties(${target} PROPERTIES
            LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
            RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
    endif()
    target_link_libraries(${target} PRIVATE
        "$<LINK_LIBRARY:WHOLE_ARCHIVE,halvorin::app>"
        "$<LINK_LIBRARY:WHOLE_ARCHIVE,halvorin::downloader>")
    if(ARG_RCC_TARGET)
        add_dependencies(${target} ${ARG_RCC_TARGET})
    endif()
    if(WIN32)
        # A resource script names the collection: IDR_RCCFILE 256 "<file>".
        if(ARG_RCC)
            set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_resource.rc)
            file(CONFIGURE OUTPUT ${rc} CONTENT "IDR_RCCFILE 256 \"${ARG_RCC}\"\n")
            target_sources(${target} PRIVATE ${rc})
        endif()
    else()
        if(ARG_RCC)
            halvorin_embed_resource(${target} TYPE 256 NAME IDR_RCCFILE FILE ${ARG_RCC})
        endif()
        # The loader's call of DllMain, last so that the library's own
        # objects come first.
        target_sources(${target} PRIVATE ${HALVORIN_WIN32_DLL_ENTRY})
        # Only the DLL's exports leave the library, so that unloading it
        # unloads it, as on Windows.
        set(exports ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/PluginExports_linux.map)
        target_link_options(${target} PRIVATE "LINKER:--version-script=${exports}")
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${exports})
    endif()
endfunction()
