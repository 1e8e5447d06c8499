# qiro_sources(OUT DIR [EXCLUDE dirs...]): every .cpp under DIR but those under the EXCLUDE folders (all paths
# relative to the source tree).
function(qiro_sources out dir)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
    foreach(inner IN LISTS ARG_EXCLUDE)
        set(prefix "${CMAKE_SOURCE_DIR}/${inner}/")
        string(LENGTH "${prefix}" length)
        foreach(source IN LISTS sources)
            string(SUBSTRING "${source}" 0 ${length} head)
            if(head STREQUAL prefix)
                list(REMOVE_ITEM sources "${source}")
            endif()
        endforeach()
    endforeach()
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# qiro_library(NAME DIR [DEPS targets...] [PRIVATE_DEPS targets...] [EXCLUDE dirs...]): one static library of
# every .cpp under DIR (but those under the EXCLUDE folders); an empty folder, or none, makes an empty library.
function(qiro_library name dir)
    cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
    qiro_sources(sources ${dir} EXCLUDE ${ARG_EXCLUDE})
    if(NOT sources)
        set(sources "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# Environment every test runs in: pinned fonts, headless SDL, C numerics for mpv.
set(QIRO_TEST_ENV
    "FONTCONFIG_FILE=${CMAKE_SOURCE_DIR}/resources/fonts.conf"
    "QIRO_RESOURCES=${CMAKE_SOURCE_DIR}/resources"
    "SDL_VIDEODRIVER=dummy"
    "SDL_AUDIODRIVER=dummy"
    "LC_NUMERIC=C"
    "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0"
    "UBSAN_OPTIONS=print_stacktrace=1")

# qiro_tests(NAME DIR LIBS targets... [EXCLUDE dirs...]): one GoogleTest executable of every .cpp under DIR (but
# those under the EXCLUDE folders), run by ctest as one test;
# -DQIRO_TEST_PER_CASE=ON makes one ctest test of each case instead.
option(QIRO_TEST_PER_CASE "One ctest test per GoogleTest case" OFF)
function(qiro_tests name dir)
    cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
    qiro_sources(sources ${dir} EXCLUDE ${ARG_EXCLUDE})
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
    # Tests run through `cmake -E env` with the environment above: a list given as the ENVIRONMENT property of
    # discovered tests loses all but its first entry.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${QIRO_TEST_ENV}")
    if(QIRO_TEST_PER_CASE)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    else()
        # One process per executable: starting a sanitized process costs about a second of CPU, which, paid once
        # per case, was nine tenths of the suite's time.
        add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E env ${QIRO_TEST_ENV} $<TARGET_FILE:${name}>)
    endif()
endfunction()
