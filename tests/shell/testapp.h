#pragma once

#include "shell/application.h"

#include <QTest>

// Runs a test object inside the program's own application class, so errors thrown by event
// handlers reach the application-wide handler as they do in the program.
#define SV_TEST_APP_MAIN(TestObject)                                                                         \
    int main(int argc, char** argv) {                                                                        \
        sv::shell::Application app(argc, argv);                                                              \
        TestObject test;                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
