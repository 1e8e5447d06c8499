# The system's own code: one static library per layer of LAYERS.md, linked to exactly the layers its line names.
# A line names only layers above it, so the libraries form no cycle and a call against the direction fails to
# link wherever a library is linked without the layers above it (its tests). scripts/check-layers holds the
# includes to the same file.
set(QIRO_PLATFORM_LIBS qiro_foundation qiro_uikit qiro_render qiro_sqlite qiro_network qiro_host qiro_media qiro_sdk)
set(QIRO_LAYERS_FILE "${CMAKE_SOURCE_DIR}/LAYERS.md")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QIRO_LAYERS_FILE}")

# qiro_layer_name(OUT FOLDER): the name a layer's targets take: the top folder (Utility), the subsystem of
# Player/code (PlayProcess), the inner folders joined by '_' (PageBase).
function(qiro_layer_name out folder)
    string(REGEX REPLACE "^Player/code/" "" name "${folder}")
    string(REPLACE "/" "_" name "${name}")
    set(${out} "${name}" PARENT_SCOPE)
endfunction()

# Layers whose targets are declared by their own CMakeLists.txt: platform's libraries, the demo service's library
# and the executable.
set(QIRO_LAYERS_BUILT_ELSEWHERE platform demo/src app)

# qiro_layer_libs(OUT FOLDER): the libraries of a layer.
function(qiro_layer_libs out folder)
    if(folder STREQUAL "platform")
        set(${out} ${QIRO_PLATFORM_LIBS} PARENT_SCOPE)
    elseif(folder STREQUAL "demo/src")
        set(${out} qiro_demo PARENT_SCOPE)
    elseif(folder STREQUAL "app")
        set(${out} "" PARENT_SCOPE)
    else()
        qiro_layer_name(name "${folder}")
        set(${out} qiro_${name} PARENT_SCOPE)
    endif()
endfunction()

# qiro_layer_of(OUT PATH): the layer holding a repository path: the longest layer folder it lies in, or "".
function(qiro_layer_of out path)
    set(best "")
    foreach(folder IN LISTS QIRO_LAYERS)
        string(LENGTH "${folder}/" length)
        string(SUBSTRING "${path}/" 0 ${length} head)
        string(LENGTH "${best}" best_length)
        if(head STREQUAL "${folder}/" AND length GREATER best_length)
            set(best "${folder}")
        endif()
    endforeach()
    set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Read the ```layers block: "folder: layers it builds on  # why" and "allow file -> included file  # why".
file(STRINGS "${QIRO_LAYERS_FILE}" qiro_layer_lines ENCODING UTF-8)
set(QIRO_LAYERS "")
set(inside FALSE)
foreach(line IN LISTS qiro_layer_lines)
    string(STRIP "${line}" line)
    if(line MATCHES "^```")
        if(NOT inside AND line STREQUAL "```layers")
            set(inside TRUE)
        elseif(inside)
            set(inside FALSE)
        endif()
        continue()
    endif()
    if(NOT inside)
        continue()
    endif()
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
        continue()
    endif()
    # An exception is the include check's alone: it adds no link, so the libraries stay free of cycles.
    if(line MATCHES "^allow ")
        continue()
    endif()
    if(NOT line MATCHES "^([A-Za-z0-9_./-]+):(.*)$")
        message(FATAL_ERROR "LAYERS.md: expected 'folder: layers it builds on  # why', got: ${line}")
    endif()
    set(folder "${CMAKE_MATCH_1}")
    separate_arguments(deps UNIX_COMMAND "${CMAKE_MATCH_2}")
    foreach(dep IN LISTS deps)
        if(NOT dep IN_LIST QIRO_LAYERS)
            message(FATAL_ERROR "LAYERS.md: ${folder} builds on ${dep}, which is not a layer listed above it")
        endif()
    endforeach()
    if(folder IN_LIST QIRO_LAYERS)
        message(FATAL_ERROR "LAYERS.md: ${folder} has two lines")
    endif()
    list(APPEND QIRO_LAYERS "${folder}")
    qiro_layer_name(name "${folder}")
    set(QIRO_LAYER_DEPS_${name} ${deps})
endforeach()

# What this file read, for the test that the include check reads the same.
set(qiro_layers_read "")
foreach(folder IN LISTS QIRO_LAYERS)
    qiro_layer_name(name "${folder}")
    list(JOIN QIRO_LAYER_DEPS_${name} " " deps)
    string(APPEND qiro_layers_read "${folder}: ${deps}\n")
endforeach()
file(WRITE "${CMAKE_BINARY_DIR}/layers-read-by-cmake.txt" "${qiro_layers_read}")

# Every subsystem folder of Player/code is a layer of its own and needs its line.
file(GLOB qiro_subsystems LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/Player/code/*")
foreach(path IN LISTS qiro_subsystems)
    if(IS_DIRECTORY "${path}")
        file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${path}")
        if(NOT folder IN_LIST QIRO_LAYERS)
            message(FATAL_ERROR "${folder} is not in LAYERS.md: add the line\n"
                "    ${folder}: <the layers it builds on>   # what it is\n"
                "to its ```layers block, below the layers it names (see the other Player/code lines).")
        endif()
    endif()
endforeach()

# qiro_layer_inner(OUT FOLDER): the layer folders inside FOLDER, whose files are not FOLDER's.
function(qiro_layer_inner out folder)
    set(inner "")
    foreach(other IN LISTS QIRO_LAYERS)
        string(LENGTH "${folder}/" length)
        string(SUBSTRING "${other}" 0 ${length} head)
        if(head STREQUAL "${folder}/")
            list(APPEND inner "${other}")
        endif()
    endforeach()
    set(${out} ${inner} PARENT_SCOPE)
endfunction()

# One library per layer of the client.
set(QIRO_SYSTEM_LIBS "")
foreach(folder IN LISTS QIRO_LAYERS)
    if(folder IN_LIST QIRO_LAYERS_BUILT_ELSEWHERE)
        continue()
    endif()
    qiro_layer_name(name "${folder}")
    set(dep_libs "")
    foreach(dep IN LISTS QIRO_LAYER_DEPS_${name})
        qiro_layer_libs(libs "${dep}")
        list(APPEND dep_libs ${libs})
    endforeach()
    qiro_layer_inner(inner "${folder}")
    qiro_library(qiro_${name} ${folder} DEPS ${dep_libs} EXCLUDE ${inner})
    list(APPEND QIRO_SYSTEM_LIBS qiro_${name})
endforeach()
target_link_libraries(qiro_mediaplayer PUBLIC qiro_ffmpeg_headers) # the software player decodes with FFmpeg

# Everything the app is made of, for the executable, the end-to-end runs and the benchmarks.
add_library(qiro_system INTERFACE)
target_link_libraries(qiro_system INTERFACE ${QIRO_SYSTEM_LIBS} qiro_demo)

# Each layer links with exactly the layers its line names: an executable made of all its library's objects (not
# only those something refers to) fails to link when the layer calls code of a layer it does not build on.
# Built by the target qiro_layer_links (scripts/test builds it), not by default: every change of a low layer
# would relink them all.
add_custom_target(qiro_layer_links)
foreach(lib IN LISTS QIRO_SYSTEM_LIBS)
    add_executable(${lib}_links EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/cmake/link-check.cpp")
    target_link_libraries(${lib}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    add_dependencies(qiro_layer_links ${lib}_links)
endforeach()
