// Benchmark of the campaign card's refreshes with 250,000 customers, outside
// the default suite. Run it explicitly, on one line:
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/<dir>/gui_tests
//       --gtest_also_run_disabled_tests --gtest_filter='CampaignBench.*'
// It reports the GUI thread's CPU time per strategy pick (the pick with all
// its notifications, the chart redraw and the idle redisplay) and per slider
// move (the move handler run by the slider, the redraw and the redisplay).
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "campaign/campaign_ui_test_util.h"
#include "gui_fixture.h"

namespace vt::testing {
namespace {

double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Figures {
  double median = 0, p95 = 0, max = 0;
};

Figures summarise(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  Figures f;
  f.median = samples[samples.size() / 2];
  f.p95 = samples[samples.size() * 95 / 100];
  f.max = samples.back();
  return f;
}

// 250,000 customers spread over the four segments and 1 to 30 purchases.
std::shared_ptr<const CustomerTable> many_customers() {
  auto tabla = std::make_shared<CustomerTable>();
  tabla->segmentado = true;
  tabla->rows.resize(250'000);
  for (size_t i = 0; i < tabla->rows.size(); ++i) {
    Cliente& c = tabla->rows[i];
    char phone[32];
    std::snprintf(phone, sizeof phone, "573%09zu", i);
    c.Telefono = phone;
    c.Segmento_ = kSegmentos[i % 4];
    c.NumCompras = static_cast<int64_t>(1 + (i * 7919) % 30);
  }
  return tabla;
}

using CampaignBench = AppTest;

TEST_F(CampaignBench, DISABLED_StrategyPickAndSliderMove) {
  pump();
  cargar_clientes(app(), many_customers());
  app().verificar_sesion_activa();
  tk::Interp& tk = *tk_;
  const std::string combo = app().estrategia_combo;
  const char* strategies[] = {"Retención VIP", "Reactivación", "Conversión agresiva",
                              "Crecimiento Balanceado"};

  std::vector<double> picks, handlers;
  for (int i = 0; i < 400; ++i) {
    tk.call({combo, "set", strategies[i % 4]});
    const double start = thread_cpu_ms();
    tk.call({"event", "generate", combo, "<<ComboboxSelected>>"});
    handlers.push_back(thread_cpu_ms() - start);
    tk.update_idletasks();
    picks.push_back(thread_cpu_ms() - start);
  }

  std::vector<double> moves;
  const std::string slider = app().sliders.at("recurrentes_max");
  for (int i = 0; i < 1000; ++i) {
    const double start = thread_cpu_ms();
    tk.call({slider, "set", 4 + i % 16});
    tk.update_idletasks();
    moves.push_back(thread_cpu_ms() - start);
  }
  // The moves did run the handler and redraw from the whole table.
  ASSERT_FALSE(app().modo_inteligente_activo);
  ASSERT_NE(text_of(app().label_audiencia), "🎯 Audiencia alcanzada: 0 clientes");

  const Figures p = summarise(picks), h = summarise(handlers), m = summarise(moves);
  std::printf("customers: %zu\n", app().df_clientes->size());
  std::printf("strategy pick, GUI thread CPU ms: median %.3f  p95 %.3f  max %.3f  (%zu picks)\n",
              p.median, p.p95, p.max, picks.size());
  std::printf("  of which the handler before the idle redisplay: median %.3f  p95 %.3f\n", h.median,
              h.p95);
  std::printf("slider move,   GUI thread CPU ms: median %.3f  p95 %.3f  max %.3f  (%zu moves)\n",
              m.median, m.p95, m.max, moves.size());
  EXPECT_LT(p.median, 5.0);
  EXPECT_LT(m.median, 1.0);
}

}  // namespace
}  // namespace vt::testing
