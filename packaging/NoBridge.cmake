# Run by CPack when the build has no Win32 bridge to put into the package.
message(FATAL_ERROR "The package needs the Wine bridge: configure with -DSV_BUILD_WIN32=ON "
                    "after scripts/deps.sh test has installed the MinGW-w64 cross compilers")
