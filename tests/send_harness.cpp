// Test harness (not installed): the program as it starts for real, with
// customers already analysed, a verified session, every message box answered
// at once (yes to every question) and a send started as soon as the window
// is up. The delivery facility waits for real, but each pause takes only
// `scale` of its length, and notes every send key it "presses" in a file.
//
//   send_harness RECORD_FOLDER KEYS_FILE CUSTOMERS SCALE
//
// A GUI test closes its main window mid-send and checks that the process
// ends at once and that the record holds every message whose key was
// pressed. Also used to look at the progress of a send under Xvfb.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "analysis/segmentacion.h"
#include "app/program.h"
#include "base/clock.h"
#include "campaign/audiencia.h"
#include "dispatch/delivery_facility.h"
#include "dispatch/sleeper.h"
#include "platform/browser.h"
#include "platform/console_lines.h"
#include "platform/tk/interp.h"
#include "views/busqueda_clientes.h"

namespace {

// Every pause takes `scale` of its length, and ends at once on a stop.
class ScaledSleeper final : public vt::StoppableSleeper {
 public:
  explicit ScaledSleeper(double scale) : scale_(scale) {}
  bool sleep(std::chrono::milliseconds d) override {
    return inner_.sleep(std::chrono::milliseconds(static_cast<int64_t>(d.count() * scale_)));
  }
  bool stop_requested() const override { return inner_.stop_requested(); }
  void request_stop() override { inner_.request_stop(); }

 private:
  double scale_;
  vt::InterruptibleSleeper inner_;
};

// Waits as the real facility does; its send key is a line in `keys_file`.
class NotingDelivery final : public vt::DeliveryFacility {
 public:
  explicit NotingDelivery(std::string keys_file) : keys_file_(std::move(keys_file)) {}
  bool available() override { return true; }
  vt::Entrega enviar(const std::string& numero, const std::string& /*mensaje*/,
                     int espera_segundos, bool cerrar_pestana, int cierre_segundos,
                     vt::Sleeper& sleeper, const std::function<void()>& al_pulsar_envio) override {
    if (!sleeper.sleep(std::chrono::seconds(espera_segundos))) return vt::Entrega::detenido();
    const std::string line = numero + "\n";
    const int fd = ::open(keys_file_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      (void)!::write(fd, line.data(), line.size());
      ::close(fd);
    }
    al_pulsar_envio();
    if (cerrar_pestana) sleeper.sleep(std::chrono::seconds(cierre_segundos));
    return vt::Entrega::enviado();
  }

 private:
  std::string keys_file_;
};

struct NoBrowser final : vt::platform::BrowserOpener {
  vt::Status open(const std::string&) override { return vt::Ok{}; }
};

vt::CustomerTable customers(int n) {
  vt::CustomerTable table;
  table.segmentado = true;
  for (int i = 0; i < n; ++i) {
    vt::Cliente c;
    c.Telefono = std::to_string(3000000000LL + i);
    c.Nombre = "Cliente" + std::to_string(i + 1);
    c.NombreCompleto = c.Nombre + " Prueba";
    c.NumCompras = 1 + i % 8;
    c.Segmento_ = vt::kSegmentos[static_cast<size_t>(i % 3)];
    c.ScoreRFM = 30 + i % 60;
    table.rows.push_back(c);
  }
  return table;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "uso: %s CARPETA_REGISTROS ARCHIVO_TECLAS CLIENTES ESCALA\n", argv[0]);
    return 2;
  }
  const std::string records = argv[1];
  static NotingDelivery delivery(argv[2]);
  const int n = std::atoi(argv[3]);
  const double scale = std::atof(argv[4]);
  static vt::FixedClock clock(*vt::DateTime::from_civil(2024, 3, 5, 10, 0));
  static NoBrowser browser;

  vt::app::Services services{
      .clock = &clock,
      .browser = &browser,
      .delivery = &delivery,
      .console = &std::cout,
      .pause = [](std::chrono::milliseconds) {},
      .worker_console = vt::platform::write_console_line,
      .make_sleeper = [scale] { return std::make_shared<ScaledSleeper>(scale); },
      .carpeta_envios = records,
  };
  vt::app::run_program(argv[0], services, [n](vt::tk::Interp& tk, vt::app::RetentionFidelityApp& app) {
    tk.create_command("tk_messageBox", [](vt::tk::Args args) {
      std::string title, type;
      for (size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "-title") title = args[i + 1];
        if (args[i] == "-type") type = args[i + 1];
      }
      vt::platform::write_console_line("[cuadro] " + title);
      return std::string(type == "yesno" ? "yes" : "ok");
    });
    app.df_clientes = std::make_shared<const vt::CustomerTable>(customers(n));
    app.audience_index = std::make_shared<const vt::AudienceIndex>(*app.df_clientes);
    app.search_index = std::make_shared<const vt::CustomerSearchIndex>(*app.df_clientes);
    app.segmentos_calculados = vt::calcular_estadisticas_segmentos(*app.df_clientes);
    app.actualizar_checkbuttons_segmentos();
    app.sesion_verificada = true;
    app.actualizar_estado_sesion();
    app.actualizar_boton_envio();
    // Once the window is up: the campaign card's end in view, then the send.
    tk.call({"after", 500, tk.create_callback([&tk, &app] {
               tk.call({app.canvas, "yview", "moveto", 1});
               tk.call({app.main_btn, "invoke"});
             })});
  });
}
