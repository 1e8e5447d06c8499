# The system's own code: one static library per top folder. The folders call into each other (pages into
# processes, processes back through delegates), so every one links the others; the linker resolves the cycle.
set(QIRO_PLATFORM_LIBS qiro_foundation qiro_uikit qiro_render qiro_sqlite qiro_network qiro_host qiro_media qiro_sdk)
set(QIRO_SYSTEM_DIRS Utility service ui Player mediaplayer advertising statistics WeiBo MultiScreen)
set(QIRO_SYSTEM_LIBS "")
foreach(dir IN LISTS QIRO_SYSTEM_DIRS)
    qiro_library(qiro_${dir} ${dir} DEPS ${QIRO_PLATFORM_LIBS})
    list(APPEND QIRO_SYSTEM_LIBS qiro_${dir})
endforeach()
foreach(lib IN LISTS QIRO_SYSTEM_LIBS)
    set(others ${QIRO_SYSTEM_LIBS})
    list(REMOVE_ITEM others ${lib})
    target_link_libraries(${lib} PUBLIC ${others})
    set_property(TARGET ${lib} PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
endforeach()
# Everything the app is made of, for the executable and the tests of the system's code.
add_library(qiro_system INTERFACE)
target_link_libraries(qiro_system INTERFACE ${QIRO_SYSTEM_LIBS} qiro_demo)
