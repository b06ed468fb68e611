// The record of one send, kept on disk as the send goes: a workbook whose
// first sheet, "Enviados", lists every message that went out (column
// "Telefono", the phone as stored), whose second, "Fallidos", lists the
// failed numbers with their errors, and whose third, "Inciertos", lists the
// messages whose send key went down without anything confirming that they
// left, with what was seen. It is rewritten in full, atomically, after every message, so a
// crash, a stop or a closed window never loses what was sent, and loading it
// as restricted numbers keeps the customers already reached out of the next
// send.
//
// Thread: one record belongs to one send's worker; not shared.
#pragma once

#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/result.h"

namespace vt::platform {

// `$XDG_DATA_HOME/velorin-tambrix/envios`, or `~/.local/share/...` when
// XDG_DATA_HOME is unset, empty or not an absolute path. Empty when neither
// that nor HOME gives a folder.
std::string carpeta_envios_predeterminada();

class RegistroEnvios {
 public:
  // Creates `carpeta` if needed and writes the empty record of a send started
  // at `inicio`: "envio_YYYYmmdd_HHMMSS.xlsx", with "_2", "_3", ... when a
  // record of that name already exists.
  static Result<RegistroEnvios> crear(const std::string& carpeta, DateTime inicio);

  const std::string& ruta() const { return ruta_; }

  // Each adds one row and rewrites the file; on failure the file on disk
  // still holds every earlier row, and the row stays for the next rewrite.
  Status anotar_enviado(const std::string& telefono, DateTime hora);
  Status anotar_fallido(const std::string& telefono, const std::string& error, DateTime hora);
  // The message to `telefono` came back uncertain: its row joins
  // "Inciertos", and leaves "Enviados" if it was noted there when its send
  // key went down.
  Status anotar_incierto(const std::string& telefono, const std::string& motivo, DateTime hora);

 private:
  explicit RegistroEnvios(std::string ruta) : ruta_(std::move(ruta)) {}
  Status escribir() const;

  struct Fila {
    std::string telefono;
    std::string error;
    DateTime hora;
  };
  std::string ruta_;
  std::vector<Fila> enviados_;
  std::vector<Fila> fallidos_;
  std::vector<Fila> inciertos_;
};

}  // namespace vt::platform
