# With CMAKE_UNITY_BUILD (the test preset) each target compiles its sources eight to a unit: the headers they share
# are parsed once per unit instead of once per file, which halves a clean build. A file whose file-local names
# (anonymous namespaces, statics) clash with another file's in its unit compiles on its own: list it here, by its
# path in the source tree (cmake/unity-skips.txt). Include before the targets; call qiro_unity_skips once all folders
# are added.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC reports a test fixture in an anonymous namespace as a base of the test's class once the file is included
    # into a unit; it is the file's own fixture, as without the unit.
    add_compile_options(-Wno-subobject-linkage)
endif()

function(qiro_unity_skips)
    if(NOT CMAKE_UNITY_BUILD)
        return()
    endif()
    file(STRINGS "${CMAKE_SOURCE_DIR}/cmake/unity-skips.txt" skips REGEX "^[^#]")
    list(TRANSFORM skips PREPEND "${CMAKE_SOURCE_DIR}/")
    set(folders "${CMAKE_SOURCE_DIR}")
    foreach(folder app demo platform tests tests/fuzz bench)
        if(EXISTS "${CMAKE_BINARY_DIR}/${folder}")
            list(APPEND folders "${CMAKE_SOURCE_DIR}/${folder}")
        endif()
    endforeach()
    set_source_files_properties(${skips} DIRECTORY ${folders} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
