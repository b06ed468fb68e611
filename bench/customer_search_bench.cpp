// One keystroke in the customer table's search entry on 250,000 customers:
// read the query, scan the search index, intersect with the segment filter
// and build the rows of page 1.
#include <benchmark/benchmark.h>

#include "customer_table_generator.h"
#include "views/busqueda_clientes.h"
#include "views/vista_clientes.h"

namespace vt {
namespace {

const CustomerTable& tabla() { return bench::shared_customer_table(); }

void BM_SearchIndexBuild(benchmark::State& state) {
  for (auto _ : state) {
    CustomerSearchIndex idx(tabla());
    benchmark::DoNotOptimize(idx);
  }
}
BENCHMARK(BM_SearchIndexBuild)->Unit(benchmark::kMillisecond);

// Queries from the broadest (a letter almost every customer holds) to a
// single phone.
const char* const kQueries[] = {"a", "nu", "pena", "MARÍA GÓ", "cliente12345@", "300 000 37", "zzz"};

void BM_Keystroke(benchmark::State& state) {
  const CustomerSearchIndex idx(tabla());
  VistaClientes vista;
  vista.reiniciar(&tabla(), &idx);
  vista.filtrar(state.range(1) ? "Premium" : "Todos");
  const char* query = kQueries[state.range(0)];
  for (auto _ : state) {
    vista.buscar(query);
    benchmark::DoNotOptimize(vista.filas_pagina());
    benchmark::DoNotOptimize(vista.paginacion());
  }
  state.SetLabel(std::string(query) + (state.range(1) ? " in Premium" : "") + ": " +
                 std::to_string(vista.filas_filtradas().size()) + " rows");
}
BENCHMARK(BM_Keystroke)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vt

BENCHMARK_MAIN();
