// Process start: the Tk main window, the application object, the main loop.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "app/retention_fidelity_app.h"
#include "platform/browser.h"
#include "platform/delivery.h"
#include "platform/system_clock.h"
#include "platform/tk/interp.h"
#include "platform/tk/tk_init.h"
#include "platform/x11_connection.h"

int main(int /*argc*/, char** argv) {
  // Before Tk opens its display: the delivery worker talks to X on its own
  // connection while Tk uses its one on this thread.
  vt::platform::init_xlib_threads();
  Tcl_FindExecutable(argv[0]);
  std::string error;
  Tcl_Interp* raw = vt::tk::create_tk_interpreter(&error);
  if (raw == nullptr) {
    std::fprintf(stderr, "No se pudo iniciar Tcl/Tk: %s\n", error.c_str());
    return 1;
  }
  vt::tk::set_gui_thread();
  vt::tk::Interp tk(raw);
  // Scaling is a nicety: without it the window is built at the toolkit's own.
  tk.try_call({"tk", "scaling", 1.25});

  vt::platform::SystemClock clock;
  vt::platform::XdgOpenBrowser browser;
  vt::platform::X11DeliveryFacility delivery;
  vt::app::Services services{&clock, &browser, &delivery, &std::cout,
                             [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }};
  // Never destroyed: the process ends straight after the main loop.
  new vt::app::RetentionFidelityApp(tk, services);

  vt::tk::run_main_loop();
  // Ends at once, a send in progress included: a worker thread still sleeping
  // must neither keep the process alive nor run into torn-down state.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}
