# Helpers shared by the library modules and their tests.
#
# Every library module is an object library qor_<module>; qor_lib is the static
# archive of all of them. A unit test links only the modules it names, so a test
# builds as soon as the modules it needs do.

# qor_module(<module> SOURCES <files...> [LIBS <targets...>])
function(qor_module module)
    cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
    add_library(qor_${module} OBJECT ${M_SOURCES})
    target_include_directories(qor_${module} PUBLIC ${PROJECT_SOURCE_DIR}/lib)
    if(M_LIBS)
        target_link_libraries(qor_${module} PUBLIC ${M_LIBS})
    endif()
    set_property(GLOBAL APPEND PROPERTY QOR_MODULES qor_${module})
endfunction()

# qor_unit_test(<name> SOURCES <files...> MODULES <module...> [LIBS <targets...>])
# builds the GoogleTest program <name> and registers each of its tests with CTest.
# Its sources may include the shared test helpers as "support/test_files.h".
function(qor_unit_test name)
    cmake_parse_arguments(T "" "" "SOURCES;MODULES;LIBS" ${ARGN})
    find_package(GTest REQUIRED)
    add_executable(${name} ${T_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    foreach(module ${T_MODULES})
        target_link_libraries(${name} PRIVATE qor_${module})
    endforeach()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main ZLIB::ZLIB m)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QOR_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()
