// A segmented customer table of any size with plausible names, e-mails,
// phones, segments and purchase counts, for the campaign and search benchmarks.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "analysis/cliente.h"

namespace vt::bench {

inline CustomerTable generate_customer_table(size_t n, uint64_t seed = 42) {
  static const char* kNombres[] = {"José", "María", "Ana", "Luis", "Carlos", "Lucía", "Andrés",
                                   "Sofía", "Juan", "Valentina", "Ñusta", "Camilo"};
  static const char* kApellidos[] = {"García", "Núñez", "López", "Pérez", "Rodríguez", "Gómez",
                                     "Martínez", "Peña", "Hernández", "Díaz", "Muñoz", "Álvarez"};
  std::mt19937_64 rng(seed);
  CustomerTable t;
  t.segmentado = true;
  t.rows.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    Cliente c;
    c.Nombre = kNombres[rng() % std::size(kNombres)];
    c.Apellido = kApellidos[rng() % std::size(kApellidos)];
    c.NombreCompleto = std::string(c.Nombre.view()) + " " + std::string(c.Apellido.view());
    // Ascending phone texts, as the analysis leaves them.
    c.Telefono = "+57" + std::to_string(3000000000ULL + i * 37);
    c.Correo = "cliente" + std::to_string(i) + "@ejemplo.com";
    c.NumCompras = 1 + static_cast<int64_t>(rng() % 8 == 0 ? rng() % 40 : rng() % 6);
    c.Segmento_ = kSegmentos[rng() % 4];
    c.ScoreRFM = static_cast<int>(rng() % 101);
    t.rows.push_back(std::move(c));
  }
  return t;
}

// The 250,000-customer table the campaign and search benchmarks share, made once.
inline const CustomerTable& shared_customer_table() {
  static const CustomerTable t = generate_customer_table(250'000);
  return t;
}

}  // namespace vt::bench
