// The program as a whole, from the Tk main window to the end of the process.
#pragma once

#include <functional>

#include "app/retention_fidelity_app.h"

namespace vt::app {

// Creates the Tk main window (scaled 1.25 where the toolkit allows), builds
// the application with `services`, runs `before_loop` (the real program has
// none; a test harness scripts its steps there), then the main loop. When
// the main window is gone, a send in progress is stopped and its worker
// gets a moment to note the message whose send key it had already pressed;
// then the process ends at once, without waiting for anything else.
// Never returns; exits with 1 when Tk cannot start.
[[noreturn]] void run_program(
    const char* argv0, Services services,
    const std::function<void(tk::Interp&, RetentionFidelityApp&)>& before_loop = {});

}  // namespace vt::app
