// The message as the saved files and the send read it from the campaign card.
#include "app/retention_fidelity_app.h"

#include "reports/mensaje_archivo.h"

namespace vt::app {

std::string RetentionFidelityApp::mensaje_recortado_actual() const {
  if (message_text.empty()) return {};
  return mensaje_recortado(tk.call({message_text, "get", "1.0", "end-1c"}));
}

}  // namespace vt::app
