// The do-not-contact register through the window: numbers in it are kept
// out of every send (from the file, as the next start finds it), an
// unreadable register stops the send before any question, its window adds,
// finds, removes and exports; and consent in the purchases decides who is
// messaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "dispatch/send_flow_ui_test_util.h"
#include "intake/purchase_table.h"
#include "platform/registro_no_contactar.h"
#include "platform/tk/widgets.h"
#include "platform/workbook.h"

namespace vt::testing {
namespace {

using Texts = std::vector<std::string>;

class DoNotContactTest : public SendFlowTest {
 protected:
  void SetUp() override {
    SendFlowTest::SetUp();
    app().var_no_repetir->set(false);
  }
  std::string ruta() const { return app_->services.ruta_no_contactar; }
  void load_active(Texts phones) {
    std::sort(phones.begin(), phones.end());
    std::vector<Cliente> rows;
    for (const std::string& phone : phones) {
      rows.push_back(make_cliente(phone, "Cliente " + phone, S::kActivos, 5));
    }
    load_rows(std::move(rows));
  }
  // What an earlier run of the program left in the register.
  void register_from_an_earlier_run(const Texts& numbers) {
    RegistroNoContactar registro;
    for (const std::string& n : numbers) {
      registro.agregar(n, *DateTime::from_civil(2024, 3, 1, 9, 0, 0), kOrigenEscrito, "");
    }
    ASSERT_TRUE(platform::guardar_registro_no_contactar(ruta(), registro));
  }
  std::string open_window() {
    tk_->call({app().no_contactar_btn, "invoke"});
    const std::vector<std::string> windows = windows_titled("🚫 Registro de no contactar");
    EXPECT_EQ(windows.size(), 1u);
    return windows.empty() ? std::string() : windows.back();
  }
  std::vector<Texts> rows(const std::string& window) {
    std::vector<Texts> out;
    const std::string tree = find_tree(window);
    for (const std::string& item : tk_->split_list(tk_->call({tree, "children", ""}))) {
      out.push_back(tk_->split_list(tk_->call({tree, "item", item, "-values"})));
    }
    return out;
  }
  std::string find_class(const std::string& top, const std::string& cls) {
    for (const std::string& child : tk_->split_list(tk_->call({"winfo", "children", top}))) {
      if (tk_->call({"winfo", "class", child}) == cls) return child;
      std::string found = find_class(child, cls);
      if (!found.empty()) return found;
    }
    return {};
  }
  void press(const std::string& window, const std::string& text) {
    const std::string button = find_by_text(window, text);
    ASSERT_FALSE(button.empty()) << text;
    tk_->call({button, "invoke"});
  }
  // The count beside the search.
  std::string count_text(const std::string& top) {
    for (const std::string& child : tk_->split_list(tk_->call({"winfo", "children", top}))) {
      if (tk_->call({"winfo", "class", child}) == "TLabel" &&
          text_of(child).find("en el registro") != std::string::npos) {
        return text_of(child);
      }
      std::string found = count_text(child);
      if (!found.empty()) return found;
    }
    return {};
  }
  std::vector<std::string> phones_in_register() {
    auto leido = platform::leer_registro_no_contactar(ruta());
    EXPECT_TRUE(leido) << (leido ? "" : leido.error().message);
    std::vector<std::string> out;
    if (leido) {
      for (const EntradaNoContactar& e : leido->entradas()) out.push_back(e.numero);
    }
    return out;
  }
};

// Numbers an earlier run put in the register stay out of this run's sends,
// matched by their chat; Q1 and the result box count them on a line of
// their own.
TEST_F(DoNotContactTest, TheRegisterKeepsItsNumbersOutOfEverySendAfterARestart) {
  register_from_an_earlier_run({"+57 300 123 4567", "310-987-6543"});
  build_app(clock_.now());  // as the next start of the program finds it
  app().var_no_repetir->set(false);
  EXPECT_EQ(text_of(app().no_contactar_btn), "🚫 No contactar (2)");
  load_active({"3001234567", "3109876543", "3205550101"});
  press_send();
  ASSERT_TRUE(wait_for_result());
  EXPECT_EQ(sent_numbers(), Texts{"+573205550101"});
  const std::string q1 = box("Confirmar envío").message();
  EXPECT_NE(q1.find("\nNúmeros restringidos excluidos: 0\nExcluidos por el registro de no "
                    "contactar: 2\nPersonalización:"),
            std::string::npos)
      << q1;
  EXPECT_NE(box("Éxito").message().find("• Restringidos excluidos: 0\n• Excluidos por el "
                                        "registro de no contactar: 2\n• Total procesados: 1"),
            std::string::npos)
      << box("Éxito").message();
  // And the report window, under its total.
  const std::vector<std::string> reports = windows_titled("📄 Informe de Envío");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FALSE(
      find_by_text(reports[0], "🚫 Excluidos por el registro de no contactar: 2").empty());
  screenshot("do_not_contact_report");

  // Every customer in it: nothing is asked and nothing sent.
  register_from_an_earlier_run({"3001234567", "3109876543", "3205550101"});
  dialogs_->clear();
  delivery_.is_available = true;
  press_send();
  EXPECT_EQ(titles(), Texts{"Advertencia"});
  EXPECT_EQ(box("Advertencia").message(),
            "No quedan clientes para este envío: todos los seleccionados están en el registro "
            "de no contactar.");
  EXPECT_EQ(delivery_.sent().size(), 1u);
}

// An empty register adds no line: the first question reads as before.
TEST_F(DoNotContactTest, AnEmptyOrMissingRegisterChangesNothing) {
  screenshot("do_not_contact_button");
  load_active({"3001234567"});
  press_send();
  ASSERT_TRUE(wait_for_result());
  EXPECT_EQ(box("Confirmar envío").message().find("registro de no contactar"), std::string::npos);
  EXPECT_EQ(sent_numbers(), Texts{"+573001234567"});
}

// A register that cannot be read never lets a send reach everyone: the send
// stops with a box before the first question.
TEST_F(DoNotContactTest, AnUnreadableRegisterStopsTheSendBeforeAnyQuestion) {
  platform::testing::write_file(ruta(), "esto no es un libro");
  load_active({"3001234567"});
  press_send();
  ASSERT_EQ(dialogs_->messages().size(), 1u);
  const DialogCall stop = dialogs_->messages()[0];
  EXPECT_EQ(stop.title(), "Registro de no contactar");
  EXPECT_EQ(stop.icon(), "error");
  EXPECT_NE(stop.message().find("No se pudo leer el registro de no contactar: no se pudo leer " +
                                ruta()),
            std::string::npos)
      << stop.message();
  EXPECT_NE(stop.message().find("No se envió ningún mensaje"), std::string::npos);
  EXPECT_TRUE(delivery_.sent().empty());
  EXPECT_TRUE(records().empty());
  EXPECT_FALSE(app().envio_en_curso());

  // Nor does adding a number write over it: the damaged file stays for
  // the user to mend or recover.
  const std::string window = open_window();
  EXPECT_EQ(count_text(window), "");
  EXPECT_FALSE(find_by_text(window, "⚠️ No se pudo leer el registro").empty());
  tk_->call({find_class(window, "Text"), "insert", "1.0", "3001234567"});
  press(window, "➕ Agregar números");
  EXPECT_EQ(dialogs_->messages().back().icon(), "error");
  EXPECT_EQ(platform::testing::read_file(ruta()), "esto no es un libro");
  EXPECT_EQ(text_of(app().no_contactar_btn), "🚫 No contactar (⚠️)");
}

// The window: numbers typed or pasted (several at once; those that name no
// chat are named, not added), the loaded lists in one step, the search and
// count, removal after a question (No by default), and the export.
TEST_F(DoNotContactTest, TheWindowAddsFindsRemovesAndExports) {
  clock_.set(*DateTime::from_civil(2024, 3, 5, 10, 15, 0));
  std::string window = open_window();
  EXPECT_EQ(count_text(window), "0 números en el registro");

  const std::string text = find_class(window, "Text");
  tk_->call({text, "insert", "1.0",
             "300 123 4567\n310-987-6543, +57 300 123 4567\n300 111 0001 / 310 222 0002\n"});
  press(window, "➕ Agregar números");
  EXPECT_EQ(dialogs_->messages().back().message(),
            "Números agregados al registro de no contactar: 2.\n\nYa estaban en el "
            "registro: 1.\n\n⚠️ No se entendieron como un número de WhatsApp y no se agregaron:\n"
            "• 300 111 0001 / 310 222 0002\n\nQuedan en el recuadro: corríjalos (un número "
            "por línea) y vuelva a pulsar «➕ Agregar números».");
  EXPECT_EQ(rows(window), (std::vector<Texts>{{"300 123 4567", "05/03/2024 10:15",
                                               "Escrito por el usuario", ""},
                                              {"310-987-6543", "05/03/2024 10:15",
                                               "Escrito por el usuario", ""}}));
  EXPECT_EQ(tk_->call({text, "get", "1.0", "end-1c"}), "300 111 0001 / 310 222 0002");
  tk_->call({text, "delete", "1.0", "end"});

  // A loaded restricted list, in one step, with its file as the origin.
  const std::string lista = records_.file("bajas.xlsx");
  ASSERT_TRUE(platform::write_workbook(
      lista, {{"Hoja", {"Telefono"}, {{std::string("3109876543")}, {std::string("3205550101")}}}}));
  dialogs_->answer_open_file(lista);
  tk_->call({app().cargar_restringidos_btn, "invoke"});
  press(window, "📋 Agregar las listas de restringidos cargadas");
  EXPECT_EQ(dialogs_->messages().back().message(),
            "Números de las listas cargadas agregados al registro de no contactar: 1 de 2 (el "
            "otro ya estaba en el registro).");
  EXPECT_EQ(phones_in_register(), (Texts{"300 123 4567", "310-987-6543", "3205550101"}));
  EXPECT_EQ(rows(window).back().at(2), "bajas.xlsx");
  EXPECT_EQ(text_of(app().no_contactar_btn), "🚫 No contactar (3)");
  EXPECT_EQ(count_text(window), "3 números en el registro");

  // Search by digits, whatever the spelling.
  const std::string search = find_class(window, "TEntry");
  tk_->call({search, "insert", 0, "3109876"});
  tk_->call({tk_->call({"bind", search, "<KeyRelease>"})});  // as a key does
  ASSERT_EQ(rows(window).size(), 1u);
  EXPECT_EQ(rows(window)[0][0], "310-987-6543");
  EXPECT_EQ(count_text(window), "1 de 3 números en el registro");

  // Removing asks, No by default; No keeps it, Yes removes it.
  const std::string tree = find_tree(window);
  tk_->call({tree, "selection", "set", tk_->call({tree, "children", ""})});
  dialogs_->answer_message("no");
  press(window, "🗑️ Quitar seleccionados");
  EXPECT_EQ(dialogs_->messages().back().title(), "Quitar del registro");
  EXPECT_EQ(dialogs_->messages().back().get("-default"), "no");
  EXPECT_EQ(phones_in_register().size(), 3u);
  tk_->call({tree, "selection", "set", tk_->call({tree, "children", ""})});
  press(window, "🗑️ Quitar seleccionados");
  EXPECT_EQ(phones_in_register(), (Texts{"300 123 4567", "3205550101"}));
  EXPECT_TRUE(rows(window).empty());

  // The export: a workbook the user can open, that reads back as the register.
  const std::string exported = records_.file("copia.xlsx");
  dialogs_->answer_save_file(exported);
  press(window, "💾 Exportar xlsx");
  EXPECT_EQ(dialogs_->messages().back().title(), "Éxito");
  auto copia = platform::leer_registro_no_contactar(exported);
  ASSERT_TRUE(copia) << copia.error().message;
  EXPECT_EQ(copia->size(), 2u);
  screenshot("do_not_contact_window");

  // Added from elsewhere (an opt-out reply), the button follows.
  ASSERT_EQ(app().agregar_no_contactar({{"3110000000", clock_.now(),
                                          std::string(kOrigenRespuesta), "BAJA"}}),
            std::optional<size_t>(1));
  EXPECT_EQ(text_of(app().no_contactar_btn), "🚫 No contactar (3)");
  EXPECT_TRUE(app().quitar_no_contactar("3110000000"));
  EXPECT_EQ(text_of(app().no_contactar_btn), "🚫 No contactar (2)");

  // Every number of the loaded lists new to the register: nothing to explain.
  ASSERT_TRUE(app().quitar_no_contactar("3205550101"));
  press(window, "📋 Agregar las listas de restringidos cargadas");
  EXPECT_EQ(dialogs_->messages().back().message(),
            "Números de las listas cargadas agregados al registro de no contactar: 2 de 2.");

  // A second list counts with all of its own numbers, those of the first
  // list among them.
  const std::string otra = records_.file("bajas2.xlsx");
  ASSERT_TRUE(platform::write_workbook(
      otra, {{"Hoja", {"Telefono"}, {{std::string("3205550101")}, {std::string("3001112233")}}}}));
  dialogs_->answer_open_file(otra);
  tk_->call({app().cargar_restringidos_btn, "invoke"});
  press(window, "📋 Agregar las listas de restringidos cargadas");
  EXPECT_EQ(dialogs_->messages().back().message(),
            "Números de las listas cargadas agregados al registro de no contactar: 1 de 4 (los "
            "otros 3 ya estaban en el registro).");
  EXPECT_EQ(phones_in_register(),
            (Texts{"300 123 4567", "3109876543", "3205550101", "3001112233"}));
}

// With an "Autorización" column in the purchases, only customers whose
// latest purchase says yes are messaged; the others are counted in Q1.
TEST_F(DoNotContactTest, ConsentInThePurchasesDecidesWhoIsMessaged) {
  load_active({"3000000001", "3000000002", "3000000003", "3000000004"});
  auto compras =
      std::make_shared<PurchaseTable>(std::vector<std::string>{"Telefono", "UltimaCompra",
                                                               "AUTORIZACIÓN"});
  auto texto = [](std::string_view t) {
    CellRef c;
    c.type = CellType::kText;
    c.text = t;
    return c;
  };
  auto fecha = [](int y, int m, int d) {
    CellRef c;
    c.type = CellType::kDateTime;
    c.date_time = *DateTime::from_civil(y, m, d, 0, 0, 0);
    return c;
  };
  auto fila = [&](const char* telefono, int dia, CellRef autorizacion) {
    const CellRef cells[] = {texto(telefono), fecha(2024, 1, dia), autorizacion};
    compras->append_row(cells);
  };
  const CellRef si = texto("Sí"), no = texto("no");
  fila("3000000001", 1, no);
  fila("3000000001", 9, si);  // latest says yes
  fila("3000000002", 9, no);  // latest says no
  fila("3000000002", 1, si);
  fila("3000000003", 5, fecha(2023, 6, 1));
  fila("3000000004", 5, CellRef{});
  app().df_compras = compras;
  press_send();
  ASSERT_TRUE(wait_for_result());
  EXPECT_EQ(sent_numbers(), (Texts{"+573000000001", "+573000000003"}));
  EXPECT_NE(box("Confirmar envío").message().find("\nExcluidos sin autorización: 2\n"),
            std::string::npos)
      << box("Confirmar envío").message();
  EXPECT_FALSE(find_by_text(windows_titled("📄 Informe de Envío").at(0),
                            "🚫 Excluidos sin autorización: 2")
                   .empty());
}

}  // namespace
}  // namespace vt::testing
