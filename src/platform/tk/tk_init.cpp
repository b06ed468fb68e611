#include "platform/tk/tk_init.h"

#include <tk.h>

namespace vt::tk {

Tcl_Interp* create_tk_interpreter(std::string* error) {
  Tcl_Interp* interp = Tcl_CreateInterp();
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
    if (error) *error = Tcl_GetStringResult(interp);
    Tcl_DeleteInterp(interp);
    return nullptr;
  }
  return interp;
}

void run_main_loop() { Tk_MainLoop(); }

}  // namespace vt::tk
