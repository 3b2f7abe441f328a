# Builds the Win32 programs in win32/ for both architectures with MinGW-w64, into
# ${SV_OUTPUT_DIR}/win32-<arch>/. The trading host is a 32-bit program; the 64-bit build serves
# 64-bit hosts and proves the other structure layout.
include(ExternalProject)

foreach(arch x86_64 i686)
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
