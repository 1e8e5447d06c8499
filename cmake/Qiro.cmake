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

# Environment every test runs in: pinned fonts, headless SDL, C numerics for mpv, leak checks with the system
# libraries' start-up allocations suppressed, and the app's XDG folders inside the build tree (runs of the qiro
# executable). Test executables set the same for themselves (tests/support/TestEnvironment.cpp), each with a
# fresh data folder of its own.
set(QIRO_LSAN_SUPPRESSIONS "${CMAKE_SOURCE_DIR}/tests/support/lsan.supp")
set(QIRO_TEST_ENV
    "FONTCONFIG_FILE=${CMAKE_SOURCE_DIR}/resources/fonts.conf"
    "QIRO_RESOURCES=${CMAKE_SOURCE_DIR}/resources"
    "SDL_VIDEODRIVER=dummy"
    "SDL_AUDIODRIVER=dummy"
    "LC_NUMERIC=C"
    "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config"
    "XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-home/cache"
    "ASAN_OPTIONS=abort_on_error=0"
    "LSAN_OPTIONS=suppressions=${QIRO_LSAN_SUPPRESSIONS}:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1")
# Test executables that still leak: leak checks off for them alone (each entry is a fault to fix). None today.
set(QIRO_TESTS_WITHOUT_LEAK_CHECKS "")

# qiro_tests(NAME DIR LIBS targets... [EXCLUDE dirs...]): one GoogleTest executable of every .cpp under DIR (but
# those under the EXCLUDE folders), run by ctest as one test;
# a suite with QIRO_TEST_SHARDS_<NAME> set to N runs as N tests instead (NAME/1 .. NAME/N);
# -DQIRO_TEST_PER_CASE=ON makes one ctest test of each case instead.
option(QIRO_TEST_PER_CASE "One ctest test per GoogleTest case" OFF)
function(qiro_tests name dir)
    cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
    qiro_sources(sources ${dir} EXCLUDE ${ARG_EXCLUDE})
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources} "${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp")
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
    set(detect_leaks 1)
    if(name IN_LIST QIRO_TESTS_WITHOUT_LEAK_CHECKS)
        set(detect_leaks 0)
    endif()
    target_compile_definitions(${name} PRIVATE "QIRO_TEST_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\""
        "QIRO_TEST_LSAN_SUPPRESSIONS=\"${QIRO_LSAN_SUPPRESSIONS}\"" "QIRO_TEST_DETECT_LEAKS=\"${detect_leaks}\"")
    # Tests run through `cmake -E env` with the environment above: a list given as the ENVIRONMENT property of
    # discovered tests loses all but its first entry.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${QIRO_TEST_ENV}")
    set(command ${CMAKE_COMMAND} -E env ${QIRO_TEST_ENV} $<TARGET_FILE:${name}>)
    if(QIRO_TSAN AND name IN_LIST QIRO_TSAN_OWN_RACES_SUITES)
        # Without the suppressions' race: entries, which would also hide races of our callbacks on the media
        # libraries' threads; only races inside the libraries alone pass (tests/scripts/tsan_own_races.py).
        set(command ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/scripts/tsan_own_races.py
            ${CMAKE_SOURCE_DIR}/tests/support/tsan.supp -- ${command})
    endif()
    set(shards 1)
    if(QIRO_TEST_SHARDS_${name})
        set(shards ${QIRO_TEST_SHARDS_${name}})
    endif()
    if(QIRO_TEST_PER_CASE)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    elseif(shards GREATER 1)
        # A long suite as several tests, NAME/1 .. NAME/N, each a process running every Nth case (GoogleTest's
        # sharding): each stays well inside the time limit on a loaded machine, and ctest runs them side by side.
        math(EXPR last "${shards} - 1")
        foreach(index RANGE ${last})
            math(EXPR number "${index} + 1")
            add_test(NAME ${name}/${number} COMMAND ${CMAKE_COMMAND} -E env GTEST_TOTAL_SHARDS=${shards}
                GTEST_SHARD_INDEX=${index} ${command})
        endforeach()
    else()
        # One process per executable: starting a sanitized process costs about a second of CPU, which, paid once
        # per case, was nine tenths of the suite's time.
        add_test(NAME ${name} COMMAND ${command})
    endif()
    set_property(GLOBAL APPEND PROPERTY QIRO_TEST_EXECUTABLES ${name})
endfunction()

# The suites that play through libmpv and FFmpeg run under ThreadSanitizer through the race filter above: the media
# suites and the pages that play (their callbacks run on the same libraries' threads).
set(QIRO_TSAN_OWN_RACES_SUITES qiro_media_tests qiro_mediaplayer_tests qiro_Live_tests qiro_PlayerScreen_tests
    qiro_AppShell_tests qiro_advertising_tests qiro_Detail_tests)
