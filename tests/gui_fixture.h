// Support for GUI tests: a real Tk application under the test's X display
// (Xvfb in the test command), dialog stand-ins, a settable clock and fakes for
// the browser and the delivery facility.
#pragma once

#include <gtest/gtest.h>
#include <tcl.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/retention_fidelity_app.h"
#include "base/clock.h"
#include "platform/browser.h"
#include "platform/delivery.h"
#include "platform/tk/interp.h"

namespace vt::testing {

// One call of tk_messageBox, tk_getOpenFile or tk_getSaveFile.
struct DialogCall {
  std::string command;                        // "tk_messageBox", ...
  std::map<std::string, std::string> options;  // "-title" -> "Éxito", ...
  std::string title() const { return get("-title"); }
  std::string message() const { return get("-message"); }
  std::string icon() const { return get("-icon"); }
  std::string get(const std::string& key) const {
    auto it = options.find(key);
    return it == options.end() ? std::string() : it->second;
  }
};

// Replaces the three dialog commands with recorders that answer from
// per-command queues: message boxes answer "ok" (or "yes" to yes/no
// questions) unless told otherwise; file dialogs answer "" (cancel).
class DialogStandIns {
 public:
  explicit DialogStandIns(tk::Interp& tk);
  void answer_message(const std::string& answer) { message_answers_.push_back(answer); }
  void answer_open_file(const std::string& path) { open_answers_.push_back(path); }
  void answer_save_file(const std::string& path) { save_answers_.push_back(path); }
  const std::vector<DialogCall>& calls() const { return calls_; }
  // The message boxes shown so far.
  std::vector<DialogCall> messages() const;
  void clear() { calls_.clear(); }

 private:
  std::vector<DialogCall> calls_;
  std::deque<std::string> message_answers_, open_answers_, save_answers_;
};

class FakeBrowser final : public platform::BrowserOpener {
 public:
  Status open(const std::string& url) override;
  std::vector<std::string> opened;
  std::string fail_with;  // non-empty: opening fails with this text
};

class FakeDelivery final : public DeliveryFacility {
 public:
  bool available() override { return is_available; }
  Entrega enviar(const std::string& numero, const std::string& mensaje, int espera_segundos,
                 bool cerrar_pestana, int cierre_segundos, Sleeper& sleeper) override;
  bool is_available = true;
};

// A segmented customer record with the fields the views read.
Cliente make_cliente(const std::string& telefono, const std::string& nombre, Segmento segmento,
                     int64_t compras = 1, int score = 50);
// `n` segmented customers with phones 3000000001, 3000000002, ... all in `segmento`.
CustomerTable make_customers(int n, Segmento segmento = Segmento::kActivos);

// A fresh Tcl interpreter with Tk, without the application.
class TkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Processes pending events, idle work included.
  void pump();
  Tcl_Interp* raw_ = nullptr;
  std::unique_ptr<tk::Interp> tk_;
};

// The whole application, built as at start-up, at a chosen hour.
class AppTest : public TkTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Builds the application (SetUp does it at 2024-03-05 10:00 unless a test
  // calls rebuild with another time first).
  void build_app(DateTime now);
  app::RetentionFidelityApp& app() { return *app_; }
  std::string text_of(const std::string& widget);
  // The first widget under `top` (depth first) whose -text is `text`; "" if none.
  std::string find_by_text(const std::string& top, const std::string& text);
  // Runs `action` from the event loop as soon as the application waits
  // (a modal window's nested loop, say).
  void when_idle(std::function<void()> action);
  // Installs `rows` as the analysed customer table, as a segmentation would.
  void install_customers(CustomerTable table);
  // The rows on show in the customer table, as lists of six cell texts.
  std::vector<std::vector<std::string>> table_rows();
  // Saves a picture of the whole screen when VT_SCREENSHOT_DIR is set.
  void screenshot(const std::string& name);

  FixedClock clock_{DateTime()};
  FakeBrowser browser_;
  FakeDelivery delivery_;
  std::ostringstream console_;
  std::vector<int> pauses_ms_;  // the pauses the application asked for
  std::unique_ptr<DialogStandIns> dialogs_;
  std::unique_ptr<app::RetentionFidelityApp> app_;
};

}  // namespace vt::testing
