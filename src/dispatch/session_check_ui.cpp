// The WhatsApp Web session check: opens WhatsApp Web, shows the steps to
// follow and marks the session as verified.
#include "app/retention_fidelity_app.h"

#include <exception>
#include <stdexcept>

#include "platform/browser.h"
#include "platform/system_error_text.h"
#include "platform/tk/widgets.h"

namespace vt::app {

void RetentionFidelityApp::verificar_sesion_activa() {
  const std::string url(kWhatsAppWebUrl);
  try {
    if (services.browser == nullptr) throw std::runtime_error("no hay navegador disponible");
    const Status abierto = services.browser->open(url);
    if (!abierto.ok()) throw std::runtime_error(abierto.error().message);
    show_message("info", "Verificar Sesión Activa",
                 "✅ WhatsApp Web se ha abierto en tu navegador predeterminado.\n\n"
                 "Por favor, sigue estos pasos:\n\n"
                 "1. 📱 Escanea el código QR con tu teléfono\n"
                 "2. ✅ Asegúrate de que tu sesión esté activa\n"
                 "3. 🔄 Mantén la pestaña de WhatsApp Web abierta\n"
                 "4. 🚀 Regresa a esta aplicación y haz clic en 'ENVIAR POR WHATSAPP'\n\n"
                 "⚠️ IMPORTANTE: No cierres la pestaña de WhatsApp Web durante el envío.");
    // Only once the user has dismissed the steps.
    sesion_verificada = true;
    actualizar_estado_sesion();
    actualizar_boton_envio();
  } catch (const std::exception& e) {
    show_message("error", "Error al abrir WhatsApp Web",
                 "No se pudo abrir WhatsApp Web en el navegador:\n\n" + platform::failure_text(e) +
                     "\n\nPor favor, abre manualmente: " + url);
  }
}

void RetentionFidelityApp::actualizar_estado_sesion() {
  if (estado_sesion_label.empty()) return;
  if (sesion_verificada) {
    tk::configure(tk, estado_sesion_label,
                  {"-text", "✅ Sesión WhatsApp verificada", "-foreground", SUCCESS_COLOR, "-font",
                   tk::font(main_font, 10, {"bold"})});
  } else {
    tk::configure(tk, estado_sesion_label,
                  {"-text", "⚠️ Sesión WhatsApp no verificada", "-foreground", WARNING_COLOR,
                   "-font", tk::font(main_font, 10)});
  }
}

}  // namespace vt::app
