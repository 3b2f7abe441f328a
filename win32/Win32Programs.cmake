# Builds the Win32 programs in win32/ for both architectures with MinGW-w64, into
# ${SV_OUTPUT_DIR}/win32-<arch>/. The trading host is a 32-bit program; the 64-bit build serves
# 64-bit hosts and proves the other structure layout.
#
# SV_BUILD_WIN32: AUTO builds them when both cross compilers are installed, ON requires them (the
# tests and the package), OFF never builds them.
set(SV_BUILD_WIN32 AUTO CACHE STRING "Build the Win32 bridge and stand-in: AUTO, ON or OFF")
set_property(CACHE SV_BUILD_WIN32 PROPERTY STRINGS AUTO ON OFF)

set(SV_WIN32_ARCHS x86_64 i686)
set(SV_WIN32_MISSING "")
foreach(arch IN LISTS SV_WIN32_ARCHS)
    find_program(SV_MINGW_CXX_${arch} ${arch}-w64-mingw32-g++-posix)
    if(NOT SV_MINGW_CXX_${arch})
        list(APPEND SV_WIN32_MISSING ${arch}-w64-mingw32-g++-posix)
    endif()
endforeach()

if(SV_BUILD_WIN32 STREQUAL "OFF")
    return()
elseif(SV_WIN32_MISSING)
    if(SV_BUILD_WIN32 STREQUAL "ON")
        message(FATAL_ERROR "The Win32 bridge needs ${SV_WIN32_MISSING} (scripts/deps.sh test installs them)")
    endif()
    message(STATUS "Win32 bridge not built: ${SV_WIN32_MISSING} not found")
    return()
endif()

include(ExternalProject)
foreach(arch IN LISTS SV_WIN32_ARCHS)
    ExternalProject_Add(sv_win32_${arch}
        SOURCE_DIR ${CMAKE_SOURCE_DIR}/win32
        BINARY_DIR ${CMAKE_BINARY_DIR}/win32-${arch}
        CMAKE_ARGS
            -DSV_WIN32_ARCH=${arch}
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/MingwToolchain.cmake
            -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${SV_OUTPUT_DIR}/win32-${arch}
            -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
        USES_TERMINAL_BUILD OFF)
endforeach()
add_custom_target(sv_win32 ALL DEPENDS sv_win32_x86_64 sv_win32_i686)
