#pragma once

#include <exception>
#include <functional>
#include <utility>

namespace sv {

// Where an error that ends a user's command goes. The application installs its handler; with none
// installed the error goes on to the caller.
using ErrorSink = std::function<void(std::exception_ptr)>;
void installErrorSink(ErrorSink sink);

// Runs one command. Qt's frames between the event loop and a slot are not built to be unwound (an
// error crossing them skips their clean-up), so the error stops here and goes to the sink.
void runCommand(const std::function<void()>& command);

// A slot without arguments that runs `command` through runCommand.
template <class F> auto guarded(F command) {
    return [command = std::move(command)]() { runCommand(command); };
}

} // namespace sv
