# Helpers shared by the library modules and their tests.
#
# Every library module is an object library qor_<module>; qor_lib is the static
# archive of all of them. A module names the modules it uses directly in DEPENDS,
# and whoever links a module gets everything below it as well, so a unit test
# names only the module it tests and builds as soon as that module's layers do.
#
# A module sees only the headers of its own folder of lib/ and of the folders of
# the modules below it: each module compiles against a directory of links
# (build/include/qor_<module>/<folder> -> lib/<folder>), so an include that
# reaches up or sideways fails the build.

# qor_module(<module> SOURCES <files...> [DEPENDS <module...>] [LIBS <targets...>])
function(qor_module module)
    cmake_parse_arguments(M "" "" "SOURCES;DEPENDS;LIBS" ${ARGN})
    add_library(qor_${module} OBJECT ${M_SOURCES})
    if(M_LIBS)
        target_link_libraries(qor_${module} PUBLIC ${M_LIBS})
    endif()
    set_property(GLOBAL PROPERTY QOR_DEPENDS_${module} ${M_DEPENDS})
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set_property(GLOBAL PROPERTY QOR_FOLDER_${module} ${folder})
    set_property(GLOBAL APPEND PROPERTY QOR_MODULES ${module})
endfunction()

# qor_module_closure(<out> <module...>) sets <out> to the modules named and all
# the modules they depend on, each once. An unknown module stops the configure.
function(qor_module_closure out)
    set(seen)
    set(todo ${ARGN})
    while(todo)
        list(POP_FRONT todo m)
        if(m IN_LIST seen)
            continue()
        endif()
        if(NOT TARGET qor_${m})
            message(FATAL_ERROR "qor: no library module named '${m}'")
        endif()
        list(APPEND seen ${m})
        get_property(deps GLOBAL PROPERTY QOR_DEPENDS_${m})
        list(APPEND todo ${deps})
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# qor_link_modules(<target> <module...>) links the modules named and everything
# below them into <target>.
function(qor_link_modules target)
    qor_module_closure(modules ${ARGN})
    foreach(m ${modules})
        target_link_libraries(${target} PRIVATE qor_${m})
    endforeach()
endfunction()

# qor_module_views() gives every module declared so far its include directory:
# links to its own folder of lib/ and to the folders of the modules below it.
# Called once, after all modules are declared.
function(qor_module_views)
    get_property(modules GLOBAL PROPERTY QOR_MODULES)
    foreach(module ${modules})
        set(view ${PROJECT_BINARY_DIR}/include/qor_${module})
        file(REMOVE_RECURSE ${view})
        file(MAKE_DIRECTORY ${view})
        qor_module_closure(below ${module})
        set(folders)
        foreach(m ${below})
            get_property(folder GLOBAL PROPERTY QOR_FOLDER_${m})
            list(APPEND folders ${folder})
        endforeach()
        list(REMOVE_DUPLICATES folders)
        foreach(folder ${folders})
            file(CREATE_LINK ${PROJECT_SOURCE_DIR}/lib/${folder} ${view}/${folder} SYMBOLIC)
        endforeach()
        target_include_directories(qor_${module} PUBLIC ${view})
    endforeach()
endfunction()

# qor_unit_test(<name> SOURCES <files...> MODULES <module...> [LIBS <targets...>])
# builds the GoogleTest program <name> and registers each of its tests with CTest.
# MODULES is usually the one module under test; the modules below it come along.
# Its sources may include the shared test helpers as "support/test_files.h".
function(qor_unit_test name)
    cmake_parse_arguments(T "" "" "SOURCES;MODULES;LIBS" ${ARGN})
    find_package(GTest REQUIRED)
    add_executable(${name} ${T_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    qor_link_modules(${name} ${T_MODULES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main ZLIB::ZLIB m)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QOR_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()
