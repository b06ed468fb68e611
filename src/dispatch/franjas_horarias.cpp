/*
 * Looks up the slot of an hour in the fixed table franjas_horarias and turns it into display
 * texts. A check before a send first asks for the slot containing the hour, falls back to the next
 * one to start, and builds the warning text only in that case. Nothing is stored between calls.
 */
#include "dispatch/franjas_horarias.h"

#include <cstdio>

namespace vt {
namespace {

// The pointer leads into the constant table, so it stays valid; nullptr for an unknown name.
const Franja* buscar_franja(std::string_view nombre) {
  for (const Franja& f : franjas_horarias) {
    if (f.nombre == nombre) return &f;
  }
  return nullptr;
}

std::string dos_digitos(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", value);
  return buf;
}

}  // namespace

FranjaActual obtener_franja_actual(DateTime now) {
  const int hour = now.time().hour;
  for (const Franja& f : franjas_horarias) {
    // Both ends count, and the slots share no hour: 18 is Tarde, 19 is Noche.
    if (f.inicio <= hour && hour <= f.fin) return {f.nombre, true, std::nullopt};
  }
  return calcular_siguiente_franja(hour);
}

FranjaActual calcular_siguiente_franja(int hour) {
  // Relies on the table being sorted by `inicio`, as the first later start wins: 13 gives Tarde,
  // 15 - 13 = 2.
  for (const Franja& f : franjas_horarias) {
    if (f.inicio > hour) return {f.nombre, false, f.inicio - hour};
  }
  const Franja& manana = franjas_horarias.front();
  // The rest of today plus tomorrow's start: at 22, 24 - 22 + 9 = 11.
  return {manana.nombre, false, 24 - hour + manana.inicio};
}

std::string formatear_horario_franja(std::string_view nombre) {
  const Franja* f = buscar_franja(nombre);
  if (f == nullptr) return {};
  std::string out;
  out.append(f->icono).append(" ").append(f->nombre);
  out.append(" (").append(dos_digitos(f->inicio)).append(":00 - ");
  out.append(dos_digitos(f->fin)).append(":00)");
  return out;
}

VerificacionFranja verificar_franja_horaria(DateTime now) {
  const FranjaActual actual = obtener_franja_actual(now);
  if (actual.recomendada) return {true, std::nullopt};
  const CivilTime t = now.time();
  std::string text = "⏰ HORA ACTUAL: " + dos_digitos(t.hour) + ":" + dos_digitos(t.minute);
  text += "\n\nLa hora actual NO está en una franja horaria recomendada.\n\n";
  text += "❌ Franja actual: Fuera de horario recomendado\n";
  text += "✅ Siguiente franja recomendada: " + formatear_horario_franja(actual.nombre) + "\n";
  text += "⏱️ Tiempo de espera: " + std::to_string(actual.horas_faltantes.value_or(0)) +
          " hora(s)\n\n";
  text += "Las franjas recomendadas para mayor efectividad son:\n";
  for (const Franja& f : franjas_horarias) text += "• " + formatear_horario_franja(f.nombre) + "\n";
  text += "\n¿Desea continuar con el envío de todas formas?";
  return {false, std::move(text)};
}

}  // namespace vt
