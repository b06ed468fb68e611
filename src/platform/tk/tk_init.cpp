#include "platform/tk/tk_init.h"

#include <tk.h>

#include "platform/tk/interp.h"

namespace vt::tk {

Tcl_Interp* create_tk_interpreter(std::string* error) {
  Tcl_Interp* interp = Tcl_CreateInterp();
  // File names on this system are UTF-8 whatever the locale says (a "C"
  // locale would make Tcl read them as Latin-1): the names Tcl's dialogs
  // list must be the names the rest of the program opens.
  if (Tcl_SetSystemEncoding(interp, "utf-8") != TCL_OK || Tcl_Init(interp) != TCL_OK ||
      Tk_Init(interp) != TCL_OK) {
    if (error) *error = text_of(Tcl_GetObjResult(interp));
    Tcl_DeleteInterp(interp);
    return nullptr;
  }
  return interp;
}

void run_main_loop() { Tk_MainLoop(); }

}  // namespace vt::tk
