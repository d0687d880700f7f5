# The resource collection that the plug-in embeds as IDR_RCCFILE: every file
# under ":/resource/", built with the build's own Qt tools.
#
#   halvorin_add_rcc(<target> OUTPUT <file> FILES <alias>=<path> ...
#                    [DEPENDS <target> ...] [NO_COMPRESS])
#
# makes the binary collection <file> (target <target>) with each path under
# ":/resource/<alias>"; NO_COMPRESS keeps the files' bytes as they are (for
# tests that change them in the collection). HALVORIN_RCC names the plug-in's collection; for tests
# that build variants of it, HALVORIN_QSS_FILE, HALVORIN_QM_FILES and
# HALVORIN_RCC_INIT_DAT name its parts (a dependency on halvorin_rcc builds
# them), and HALVORIN_UI_RCC_FILES (for the folders below this one) its style
# sheet and images as <alias>=<path> entries (a collection of them depends on
# HALVORIN_UI_RCC_DEPENDS).
function(halvorin_add_rcc target)
    cmake_parse_arguments(ARG "NO_COMPRESS" "OUTPUT" "FILES;DEPENDS" ${ARGN})
    set(options "")
    if(ARG_NO_COMPRESS)
        set(options -no-compress)
    endif()
    set(entries "")
    set(inputs "")
    foreach(item IN LISTS ARG_FILES)
        string(FIND "${item}" "=" at)
        string(SUBSTRING "${item}" 0 ${at} alias)
        math(EXPR from "${at} + 1")
        string(SUBSTRING "${item}" ${from} -1 path)
        string(APPEND entries "        <file alias=\"${alias}\">${path}</file>\n")
        list(APPEND inputs ${path})
    endforeach()
    set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${target}.qrc)
    file(CONFIGURE OUTPUT ${qrc} @ONLY CONTENT "<!DOCTYPE RCC>
<RCC version=\"1.0\">
    <qresource prefix=\"/resource\">
${entries}    </qresource>
</RCC>
")
    add_custom_command(
        OUTPUT ${ARG_OUTPUT}
        COMMAND Qt5::rcc --binary ${options} --output ${ARG_OUTPUT} ${qrc}
        DEPENDS ${qrc} ${inputs} ${ARG_DEPENDS}
        COMMENT "Building the resource collection ${target}"
        VERBATIM)
    add_custom_target(${target} DEPENDS ${ARG_OUTPUT})
endfunction()

# The translations, compiled from their sources.
set(HALVORIN_TRANSLATION_SOURCES "")
foreach(lang ar de en es fr hi id it ja ko ms pl pt_BR ru th tl tr vi zh_CN zh_TW)
    list(APPEND HALVORIN_TRANSLATION_SOURCES ${CMAKE_CURRENT_LIST_DIR}/translations/${lang}.ts)
endforeach()
set_source_files_properties(${HALVORIN_TRANSLATION_SOURCES} PROPERTIES
    OUTPUT_LOCATION ${CMAKE_CURRENT_BINARY_DIR}/translations)
# A fresh name: the cached HALVORIN_QM_FILES below would otherwise be appended to.
set(qmFiles "")
qt5_add_translation(qmFiles ${HALVORIN_TRANSLATION_SOURCES} OPTIONS -silent)

# The style sheet and the images of the windows and the message box.
set(HALVORIN_UI_RCC_FILES launcher.qss=${CMAKE_CURRENT_LIST_DIR}/launcher.qss)
foreach(image min.svg close.svg launch.svg checkbox.svg check_select.svg)
    list(APPEND HALVORIN_UI_RCC_FILES ${image}=${CMAKE_CURRENT_LIST_DIR}/${image})
endforeach()
# The uninstall window's background, logos and environment tag.
foreach(image bg_uninstall.png big_logo.png logo.svg logo_text.svg logo_tag.svg)
    list(APPEND HALVORIN_UI_RCC_FILES ${image}=${CMAKE_CURRENT_LIST_DIR}/${image})
endforeach()
# The images that the build draws (resource/CMakeLists.txt).
list(APPEND HALVORIN_UI_RCC_FILES ${HALVORIN_DRAWN_IMAGES})
set(HALVORIN_UI_RCC_DEPENDS halvorin_images)

set(HALVORIN_RCC_FILES ${HALVORIN_UI_RCC_FILES})
foreach(qm IN LISTS qmFiles)
    get_filename_component(name ${qm} NAME)
    list(APPEND HALVORIN_RCC_FILES ${name}=${qm})
endforeach()
set(HALVORIN_RCC_DEPENDS ${HALVORIN_UI_RCC_DEPENDS})
# The enciphered initialisation file, made from resource/init.json.
if(HALVORIN_INIT_DAT)
    list(APPEND HALVORIN_RCC_FILES init.dat=${HALVORIN_INIT_DAT})
    list(APPEND HALVORIN_RCC_DEPENDS halvorin_init_dat)
endif()

set(HALVORIN_RCC ${CMAKE_CURRENT_BINARY_DIR}/Halvorin.rcc)
halvorin_add_rcc(halvorin_rcc OUTPUT ${HALVORIN_RCC} FILES ${HALVORIN_RCC_FILES}
    DEPENDS ${HALVORIN_RCC_DEPENDS})

set(HALVORIN_QSS_FILE ${CMAKE_CURRENT_LIST_DIR}/launcher.qss CACHE INTERNAL "")
set(HALVORIN_QM_FILES ${qmFiles} CACHE INTERNAL "")
set(HALVORIN_RCC_INIT_DAT "${HALVORIN_INIT_DAT}" CACHE INTERNAL "")
