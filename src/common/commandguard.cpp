/*
 * Holds one process-wide error sink and hands it any exception a command throws; with no sink set,
 * the exception propagates.
 */
#include "common/commandguard.h"

namespace sv {

namespace {
ErrorSink& sink() {
    static ErrorSink instance;
    return instance;
}
} // namespace

void installErrorSink(ErrorSink s) {
    sink() = std::move(s);
}

void runCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (...) {
        if (!sink())
            throw;
        sink()(std::current_exception());
    }
}

} // namespace sv
