# Warnings are errors in our own code. Built hardened as Debian builds its packages: checked
# memory and string calls (they need the optimiser, and the sanitizers check more), a stack
# guard, relocations resolved at start and then read-only.
function(sv_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -fstack-protector-strong)
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY)
    if(NOT SV_SANITIZE)
        set(optimised $<NOT:$<CONFIG:Debug>>)
        target_compile_options(${target} PRIVATE $<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=2>)
    endif()
    target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now)
endfunction()

# sv_add_library(name SOURCES ... LIBS ...): a static library of one src/ folder.
function(sv_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    sv_target_defaults(${name})
endfunction()

# sv_add_qtest(name SOURCES ... LIBS ... [GUI]): a QtTest executable run by CTest.
# Each test gets a fresh program folder through STRATOVAULT_HOME and a private desktop folder.
function(sv_add_qtest name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE SV_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources"
                                               SV_TESTDATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
                                               SV_BIN_DIR="${SV_OUTPUT_DIR}")
    sv_target_defaults(${name})
    add_test(NAME ${name} COMMAND ${name})
    if(ARG_GUI)
        set(platform "")
    else()
        set(platform "QT_QPA_PLATFORM=offscreen")
    endif()
    set(environment ${platform})
    if(SV_SANITIZE)
        list(APPEND environment "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
endfunction()
