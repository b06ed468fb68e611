// The message delivery facility as the delivery run sees it: one call per
// message, which opens a WhatsApp Web chat for a number with a text, sends it
// and closes the tab. The X11 implementation lives in platform/delivery.h;
// tests pass recording fakes.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace vt {

class Sleeper;

// What became of one message.
struct Entrega {
  enum class Estado {
    kEnviado,   // the send key was pressed: the message counts as sent
    kFallido,   // no send key was pressed; `error` says why
    kDetenido,  // a stop came before the send key: nothing was sent
    kIncierto,  // the send key went down but nothing confirmed that the
                // message left (nor that it did not); `error` says what was seen
  };
  Estado estado = Estado::kFallido;
  std::string error;        // kFallido, kIncierto: why, in Spanish, naming what was seen
  std::string advertencia;  // kEnviado: something the user should know (tab left open)

  static Entrega enviado(std::string advertencia = {}) {
    return {Estado::kEnviado, {}, std::move(advertencia)};
  }
  static Entrega fallido(std::string error) { return {Estado::kFallido, std::move(error), {}}; }
  static Entrega detenido() { return {Estado::kDetenido, {}, {}}; }
  static Entrega incierto(std::string motivo) {
    return {Estado::kIncierto, std::move(motivo), {}};
  }
};

class DeliveryFacility {
 public:
  virtual ~DeliveryFacility() = default;

  // Whether this machine can deliver at all. Checked once at start-up, on
  // the GUI thread.
  virtual bool available() = 0;

  // Sends `mensaje` to `numero` (normalised: "+" and digits): opens the chat,
  // waits `espera_segundos`, presses the send key in the WhatsApp window,
  // then, when `cerrar_pestana`, waits `cierre_segundos` and closes the tab.
  // Every wait goes through `sleeper`; once it reports a stop, no further key
  // is pressed. Called on the delivery worker, one message at a time.
  //
  // `al_pulsar_envio` is called once, on the calling thread, as soon as the
  // send key has been pressed and before the close wait: from then on the
  // message has gone, whatever enviar() returns or throws afterwards, and the
  // caller records it at once.
  virtual Entrega enviar(const std::string& numero, const std::string& mensaje,
                         int espera_segundos, bool cerrar_pestana, int cierre_segundos,
                         Sleeper& sleeper, const std::function<void()>& al_pulsar_envio) = 0;
};

}  // namespace vt
