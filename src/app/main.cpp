// Process start: the Tk main window, the application object, the main loop.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "app/retention_fidelity_app.h"
#include "dispatch/sleeper.h"
#include "platform/browser.h"
#include "platform/console_lines.h"
#include "platform/delivery.h"
#include "platform/registro_envios.h"
#include "platform/system_clock.h"
#include "platform/tk/interp.h"
#include "platform/tk/tk_init.h"

int main(int /*argc*/, char** argv) {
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
  vt::app::Services services{
      .clock = &clock,
      .browser = &browser,
      .delivery = &delivery,
      .console = &std::cout,
      .pause = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); },
      .worker_console = vt::platform::write_console_line,
      .make_sleeper = [] { return std::make_shared<vt::InterruptibleSleeper>(); },
      .carpeta_envios = vt::platform::carpeta_envios_predeterminada(),
  };
  // Never destroyed: the process ends straight after the main loop.
  auto* app = new vt::app::RetentionFidelityApp(tk, services);

  vt::tk::run_main_loop();
  // A send in progress is stopped; its worker gets a moment to note the
  // message whose send key it had already pressed, and no more.
  app->stop_send_and_wait(std::chrono::milliseconds(600));
  // Ends at once, a send in progress included: a worker thread still sleeping
  // must neither keep the process alive nor run into torn-down state.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}
