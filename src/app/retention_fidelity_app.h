// The application object: owns the whole state, the widgets and every
// operation of the panel. Its methods are thin: they read widgets and
// observable values, call the core, and write widgets. They are split over
// files by subsystem (app/, intake/, analysis/, views/, campaign/, dispatch/,
// reports/).
//
// Thread: constructed, used and destroyed on the GUI thread only. The Tcl
// interpreter, the clock and the services outlive the object.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/cliente.h"
#include "analysis/segment_counts.h"
#include "base/clock.h"
#include "base/window_geometry.h"
#include "campaign/imagen_mensaje.h"
#include "dispatch/delivery_facility.h"
#include "dispatch/distribucion.h"
#include "dispatch/envio_en_curso.h"
#include "dispatch/envio_whatsapp.h"
#include "dispatch/no_contactar.h"
#include "dispatch/numeros_restringidos.h"
#include "dispatch/whatsapp_url.h"
#include "platform/registro_envios.h"
#include "platform/tk/interp.h"
#include "platform/tk/observable.h"

namespace vt {
class PurchaseTable;
struct InformeCarga;
struct FiltrosCampana;
struct BorradorCampana;
class AudienceIndex;
class CustomerSearchIndex;
class DeliveryFacility;
class VistaClientes;
struct ChatLeido;
struct ElementoGrafico;
struct ResultadoRevision;
namespace platform {
class BrowserOpener;
}  // namespace platform
}  // namespace vt

namespace vt::app {

// What the application needs from the outside world. Tests pass fakes.
struct Services {
  Clock* clock = nullptr;
  platform::BrowserOpener* browser = nullptr;
  DeliveryFacility* delivery = nullptr;
  std::ostream* console = nullptr;  // standard output in the real program
  // Blocks the GUI thread (the analysis run's progress steps). Tests record instead.
  std::function<void(std::chrono::milliseconds)> pause;
  // The sends: `clock` and `delivery` are also used from a send's worker,
  // one send at a time, and must outlive the application object.
  // One whole console line of the delivery worker, without its line break;
  // called on the worker. Empty: standard output, a line at a time.
  std::function<void(const std::string&)> worker_console;
  // Makes the sleeper of one send's worker, through which a send is stopped.
  // Empty: a real InterruptibleSleeper. Tests record the pauses instead.
  std::function<std::shared_ptr<StoppableSleeper>()> make_sleeper;
  // Where the send records go (platform::carpeta_envios_predeterminada() in
  // the real program). Empty: no record can be made, so no send starts.
  std::string carpeta_envios;
  // The do-not-contact register's file
  // (platform::ruta_no_contactar_predeterminada() in the real program).
  // Empty: no register, and nothing to keep out by it.
  std::string ruta_no_contactar;
};

// The public address of the WhatsApp Web client.
inline constexpr std::string_view kWhatsAppWebUrl = vt::kWhatsAppWebUrl;

class RetentionFidelityApp {
 public:
  // Builds the whole window into the Tk main window of `tk`.
  RetentionFidelityApp(tk::Interp& tk, Services services);
  ~RetentionFidelityApp();
  RetentionFidelityApp(const RetentionFidelityApp&) = delete;
  RetentionFidelityApp& operator=(const RetentionFidelityApp&) = delete;

  // ---- Start-up and main window -------------------------------------------
  void create_widgets();
  void center_window();
  // A new child window of the main window with `title`, in the page's
  // colour, kept with the main window (transient to it, never above other
  // programs). Returns its path.
  std::string create_child_window(const std::string& title);
  // A child window as above that the user may resize, holding a frame with
  // `padding` that starts with `heading` in the header style: the shape of
  // the program's list windows. Returns the window's path and the frame's.
  struct HeadedWindow {
    std::string window;
    std::string content;
  };
  HeadedWindow create_headed_window(const std::string& title, const std::string& heading,
                                    int padding);
  // Fills the button row `buttons` of a child window: "Cerrar" at its right
  // end, closing `window`, and left of it a button with `text` that runs the
  // Tcl command `command`.
  void pack_close_and_action(const std::string& buttons, const std::string& window,
                             const std::string& text, const std::string& command);
  // Gives a child window its size (larger when its content asks for more,
  // smaller when the screen has less room) and centres it on the main
  // window, inside the screen.
  void place_child_window(const std::string& window, int width, int height);
  // The part of the screen a window's own area may take (usable_screen).
  Rect usable_screen_area();
  // Scrolls the page the least needed to show `widget` (inside the page) whole.
  void scroll_page_to_show(const std::string& widget);
  void configure_canvas(int width);
  void on_mousewheel(int delta);
  void on_mousewheel_linux(int button);
  // Over `widget` (inside the page), the wheel scrolls the page instead of
  // running the widget's own wheel binding, which would change its value.
  void route_wheel_to_page(const std::string& widget);
  // Whether `widget` scrolls its own content on the wheel (table, text box),
  // so that the page leaves the wheel to it.
  bool scrolls_itself(const std::string& widget);
  void setup_styles();
  // Gives the entry a grey placeholder text; returns the entry.
  std::string add_placeholder_functionality(const std::string& entry_widget,
                                            const std::string& placeholder_text);

  // ---- Purchase intake -----------------------------------------------------
  void create_upload_section(const std::string& parent);
  void cargar_archivo_excel();
  void descargar_plantilla();
  void usar_datos_ejemplo();
  // The "📋 Filas con problemas" window over informe_carga (not modal); an
  // open one is replaced by a fresh one. Nothing without a report.
  void mostrar_filas_con_problemas();

  // ---- Customer analysis ---------------------------------------------------
  void procesar_datos_clientes();
  void segmentar_clientes();
  void calcular_estadisticas_segmentos();
  void mostrar_resumen_segmentacion();

  // ---- Analysis views ------------------------------------------------------
  void create_analysis_section(const std::string& parent);
  void analizar_datos();
  void actualizar_metricas();
  // The upload card's status and the campaign card's status text and square
  // in their analysed, ready look.
  void marcar_datos_analizados();
  // Writes the time-slot banner's status line for the clock's time now.
  void actualizar_banner_franjas();
  // Schedules the next status line for the start of the next minute.
  void programar_banner_franjas();
  void actualizar_tabla_clientes();
  void inicializar_paginacion();
  void filtrar_clientes(const std::string& filtro);
  void cambiar_pagina(const std::string& direccion);
  void actualizar_paginacion();
  void mostrar_pagina_actual();
  void limpiar_tabla();
  void buscar_clientes();

  // ---- Campaign configuration ----------------------------------------------
  void create_campaign_section_mejorada(const std::string& parent);
  void mostrar_descripcion_estrategia();
  void aplicar_ponderacion_estrategia(const std::string& estrategia);
  void sugerir_estrategia();
  std::string crear_filtro_rango_mejorado(const std::string& parent, const std::string& label_text,
                                          tk::IntVar& min_var, tk::IntVar& max_var, int min_val,
                                          int max_val, const std::string& segmento);
  void aplicar_estrategia_predefinida(const std::string& estrategia);
  void cambiar_estado_sliders(const std::string& estado);
  void actualizar_etiquetas_sliders();
  void on_slider_move();
  int64_t calcular_audiencia_en_tiempo_real();
  void actualizar_boton_envio();
  void dibujar_grafico_distribucion();
  // Draws chart items (grafico_distribucion.h) on the canvas `lienzo`, in order.
  void dibujar_elementos(const std::string& lienzo, const std::vector<ElementoGrafico>& elementos);
  void actualizar_checkbuttons_segmentos();
  void aplicar_plantilla(const std::string& tipo);
  // The message for one customer: "[Nombre]" becomes the customer's first
  // name, then "[Empresa]" the company name as typed. Changes nothing.
  std::string preparar_mensaje_personalizado(std::string_view mensaje_base,
                                             const Cliente& cliente) const;
  // "🖼️ Adjuntar imagen": asks for a picture file, checks it (PNG, JPEG or
  // WebP by its content, at most 5 MB) and shows it; a refused file leaves
  // the picture chosen before.
  void adjuntar_imagen();
  // "Quitar": the message goes without a picture again.
  void quitar_imagen();

  // ---- Dispatch (recipients, restricted numbers, time slots, session) -------
  // The campaign's recipients under the ticks and ranges as they stand: rows
  // of df_clientes in selection order, valid until df_clientes is replaced.
  // Empty without customers or ticks; a ticked range that holds no number
  // shows an error box, any other failure a console line.
  std::vector<uint32_t> obtener_datos_filtrados_para_descarga();
  // The rows of `filas` (rows of df_clientes, in table order) that pass the
  // per-segment range filter, in selection order. A ticked range that holds
  // no number shows an error box and gives no rows.
  std::vector<uint32_t> aplicar_filtros_compras(std::span<const uint32_t> filas);
  void cargar_numeros_restringidos();
  void limpiar_numeros_restringidos();
  void actualizar_estado_numeros_restringidos();
  // `telefonos` without the restricted ones (matched by their text or by
  // their chat), in order, and how many were dropped.
  std::pair<std::vector<std::string>, int64_t> filtrar_numeros_restringidos(
      const std::vector<std::string>& telefonos) const;
  bool mostrar_ventana_franja_horaria(const std::string& mensaje);
  void verificar_sesion_activa();
  void actualizar_estado_sesion();
  bool verificar_disponibilidad_envio();

  // ---- Dispatch (the send) --------------------------------------------------
  // Command of the send button: checks, selection, confirmations, report, and
  // the start of the worker. Refuses a second send while one is in progress.
  void enviar_whatsapp();
  // The worker's task: the delivery run of one send, its record kept as it
  // goes, and the result posted back to the GUI thread. Runs on the worker
  // and touches nothing of the application object off the GUI thread.
  struct TareaEnvio;
  static void ejecutar_envio(TareaEnvio tarea);
  // Opens the "📜 Historial de envíos" window (not modal) listing the sends
  // recorded in the records folder, newest first; an open one is replaced by
  // a fresh one.
  void mostrar_historial_envios();
  // Opens the "📈 Resultados de campañas" window (not modal): each recorded
  // send with what it achieved by the purchases loaded now; an open one is
  // replaced by a fresh one.
  void mostrar_resultados_campanas();
  // Command of "📬 Revisar respuestas": with the program's own Chromium, goes
  // through the chats the sends of the last days reached, on a worker of
  // its own, in a window with its progress, its stop and what it found.
  // Refused during a send; a send is refused while it runs.
  void revisar_respuestas();
  bool revision_en_curso() const { return revision_ != nullptr; }
  // Shows a send's result: the statistics, the errors, or a stopped send's counts.
  void mostrar_resultado_envio(const ResultadoEnvio& resultado, int64_t procesados,
                               int64_t excluidos, const std::string& ruta_registro = {},
                               std::optional<int64_t> excluidos_registro = std::nullopt,
                               int64_t en_control = 0);
  // ---- The do-not-contact register -------------------------------------------
  // Opens the "🚫 Registro de no contactar" window (not modal): the entries
  // with a search, the count, adding typed or pasted numbers, adding the
  // loaded restricted lists, removing (after a question) and exporting. An
  // open one is replaced by a fresh one.
  void mostrar_registro_no_contactar();
  // Adds entries to the register on disk; how many were new, or no value
  // after an error box (the register then stays as it was). For the
  // register window and for whatever else adds opt-outs (replies, say).
  std::optional<size_t> agregar_no_contactar(const std::vector<EntradaNoContactar>& nuevas);
  // Removes the entry written `numero`; false after an error box.
  bool quitar_no_contactar(const std::string& numero);
  // The distribution window (modal): the percentages accepted, or no value
  // when the user cancelled or closed it.
  std::optional<PorcentajesDistribucion> mostrar_ventana_distribucion(int64_t total_disponibles);
  std::optional<PorcentajesDistribucion> calcular_distribucion_automatica(
      int64_t total_disponibles) const;
  // Command of "⏹️ Detener envío": the send stops within a second.
  void detener_envio();
  // The second's tick of a send in progress: the time left and the bar
  // count down from the worker's latest report by the clock.
  void actualizar_tiempo_envio();
  bool envio_en_curso() const { return envio_ != nullptr; }
  // At the end of the program: stops a send in progress and waits at most
  // `limit` for its worker to note what it had sent.
  void stop_send_and_wait(std::chrono::milliseconds limit);

  // ---- Reports ---------------------------------------------------------------
  // Opens a new, non-modal report window of a send's recipients and returns.
  // `imagen`: the picture the messages carry, as the window names it; empty: none.
  // `nota_control`, when not empty, says who is held back from the send.
  // `exclusiones`: lines under the total and its date, each the count of customers a
  // rule kept out of the send ("🚫 Excluidos por el registro de no
  // contactar: 3").
  void generar_informe(const std::vector<std::string>& telefonos, const std::string& mensaje,
                       const std::vector<Cliente>& df_clientes_info,
                       const std::string& imagen = {}, const std::string& nota_control = {},
                       const std::vector<std::string>& exclusiones = {});
  // Moves and shortens the open report windows that cover `widget` (a
  // widget of the main window) so that it shows.
  void apartar_informes_de(const std::string& widget);

  // ---- Reports and files ----------------------------------------------------
  void descargar_informe_actual();
  // Asks for the file and writes the text report of the audience `filas`
  // (rows of df_clientes, in audience order; `telefonos` their phones).
  void generar_informe_simple(const std::vector<std::string>& telefonos,
                              const std::string& mensaje, std::span<const uint32_t> filas);
  void descargar_lista_numeros_actual();
  // Asks for the file and writes the numbers workbook; reports the outcome
  // itself and returns whether the workbook was saved.
  bool descargar_plantilla_numeros(const std::vector<std::string>& telefonos,
                                   std::span<const uint32_t> filas, const std::string& mensaje);
  void guardar_borrador();
  // Restores the campaign settings from a draft file, all or nothing.
  void abrir_borrador();

  // ---- State (fields keep the product's names) ------------------------------
  tk::Interp& tk;
  Services services;
  std::string root = ".";
  std::string main_font;

  // Palette.
  const std::string PRIMARY_COLOR = "#7E57C2";
  const std::string SECONDARY_COLOR = "#9575CD";
  const std::string ACCENT_COLOR = "#B388FF";
  const std::string DARK_PURPLE = "#5E35B1";
  const std::string LIGHT_PURPLE = "#D1C4E9";
  const std::string BG_COLOR = "#F5F3FF";
  const std::string CARD_BG = "white";
  const std::string TEXT_COLOR = "#2D2A44";
  const std::string SUCCESS_COLOR = "#4CAF50";
  const std::string WARNING_COLOR = "#FF9800";
  const std::string ACTIVO_COLOR = "#28a745";
  const std::string RECURRENTE_COLOR = "#ff9800";
  const std::string INACTIVO_COLOR = "#dc3545";
  const std::string PREMIUM_COLOR = "#ffc107";
  const std::string VERIFY_COLOR = "#2196F3";

  // Plain fields, in construction order.
  std::shared_ptr<const PurchaseTable> df_compras;  // null: no purchases loaded
  std::shared_ptr<const CustomerTable> df_clientes;  // null: no analysis yet
  // df_compras holds the generated sample purchases: their phones belong to
  // strangers, so nothing is sent to them.
  bool datos_de_ejemplo = false;
  // What the latest workbook load could not use; null after the sample
  // purchases or before any load.
  std::shared_ptr<const InformeCarga> informe_carga;
  std::optional<SegmentCounts> segmentos_calculados;
  std::string estrategia_actual = "Crecimiento Balanceado";
  // The segment ticks are the user's own (a draft restored, a check box
  // clicked, a strategy picked): the next analysis keeps them while they
  // reach someone. `aviso_segmentos`: what the latest suggestion says it
  // changed instead, for the box that ends the load or the analysis; empty
  // when it changed nothing of the user's.
  bool segmentos_elegidos_por_usuario = false;
  std::string aviso_segmentos;
  std::unique_ptr<tk::BoolVar> var_activos, var_recurrentes, var_inactivos, var_premium;
  std::unique_ptr<tk::BoolVar> var_personalizar_mensaje;
  std::unique_ptr<tk::StringVar> var_nombre_empresa;
  NumerosRestringidos numeros_restringidos;
  bool archivo_restringido_cargado = false;
  // The files the restricted numbers came from (absolute paths): each load
  // adds to the list.
  std::set<std::string> archivos_numeros_restringidos;
  // Each list loaded since the last clear, by its file name (no folder):
  // what "add the loaded lists to the register" adds. A list loaded into
  // empty restricted numbers keeps no texts of its own: its texts are their
  // first `primeros` (a list only grows at its end, and a clear clears both).
  struct ListaRestringidaCargada {
    std::string archivo;
    PackedPhoneList textos;
    size_t primeros = 0;
  };
  std::vector<ListaRestringidaCargada> listas_restringidas_cargadas;
  int pagina_actual = 1;
  int total_paginas = 1;
  const int clientes_por_pagina = 10;
  std::string filtro_actual = "Todos";
  // The table view: the filter, the search and the page on show. Its
  // filas_filtradas() are the rows the table pages through (`df_filtrado_actual`).
  std::unique_ptr<VistaClientes> vista_clientes;
  std::unique_ptr<tk::IntVar> min_compras_activos, max_compras_activos;
  std::unique_ptr<tk::IntVar> min_compras_recurrentes, max_compras_recurrentes;
  std::unique_ptr<tk::IntVar> min_compras_inactivos, max_compras_inactivos;
  std::unique_ptr<tk::IntVar> min_compras_premium, max_compras_premium;
  bool modo_inteligente_activo = false;
  std::array<int64_t, 4> distribucion_actual{};  // by indice(Segmento)
  std::string canvas_grafico;                     // empty: not built
  std::string label_audiencia;                    // empty: not built
  std::unique_ptr<tk::BoolVar> var_ignorar_franja;
  // "No repetir": the tick, and the days of its entry as typed.
  std::unique_ptr<tk::BoolVar> var_no_repetir;
  std::unique_ptr<tk::StringVar> var_dias_no_repetir;
  // "Grupo de control: N %": the per cent as typed (0 to 30; 0 is off).
  std::unique_ptr<tk::StringVar> var_grupo_control;
  // "⚖️ Respetar horario legal (Ley 2300)": on at start; unticking it is
  // confirmed once per session.
  std::unique_ptr<tk::BoolVar> var_horario_legal;
  bool horario_legal_desmarcado_confirmado = false;
  bool sesion_verificada = false;
  bool whatsapp_disponible = false;
  std::unique_ptr<tk::StringVar> estrategia_var;

  // Derived once per segmentation so that every refresh costs constant time.
  std::shared_ptr<const AudienceIndex> audience_index;
  std::shared_ptr<const CustomerSearchIndex> search_index;

  // Widgets other parts update or read (empty path: not built yet).
  std::string canvas, page_frame, page_window, scrollbar;
  std::string status_label, progress_bar, estado_restringidos_label, boton_limpiar_restringidos;
  std::string cargar_restringidos_btn, analizar_btn, no_contactar_btn;
  std::string ver_problemas_btn;   // shown while informe_carga has rows to show
  std::string ventana_problemas;   // the "📋 Filas con problemas" window while open
  std::string metric_activos, metric_recurrentes, metric_inactivos, metric_premium;
  std::string change_activos, change_recurrentes, change_inactivos, change_premium;
  std::string banner_estado_label;
  std::string banner_tic_;            // the banner's minute command
  std::string banner_tic_pendiente_;  // id of its scheduled run ("after"), "" when none
  std::string tree, prev_btn, next_btn, pagination_label, total_clientes_label, search_entry;
  std::unique_ptr<tk::StringVar> var_busqueda;  // the search entry's text
  std::vector<std::string> filter_buttons;       // Todos, Activos, ... Premium
  std::string tabla_aviso_label;  // over the table when nothing matches
  std::string ventana_franja;                    // the time-slot warning window while open
  std::string status_indicator, status_text, estado_sesion_label;
  std::string estrategia_combo, descripcion_label;
  std::string chk_activos, chk_recurrentes, chk_inactivos, chk_premium;
  std::string main_btn, verify_btn, message_text, chk_personalizar, entry_empresa;
  // The message's picture: the file chosen (empty: none) and what it was
  // when chosen ("oferta.png · PNG · 800 × 600 px · 245 KB"). A send reads
  // the file again, once, and checks it afresh.
  std::string ruta_imagen;
  std::string descripcion_imagen_elegida;
  std::string imagen_btn, imagen_preview, imagen_info_label, imagen_nota_label, quitar_imagen_btn;
  // The send's progress in the campaign card, shown only while a send runs.
  std::string progreso_envio_frame, progreso_envio_label, progreso_envio_bar;
  std::string registro_envio_label, detener_btn;
  // The "No repetir" row of the campaign card, and the history window while open.
  std::string chk_no_repetir, entry_dias_no_repetir, historial_btn, ventana_historial;
  // The control group's share beside it, and the campaign results window.
  std::string spin_grupo_control, resultados_btn, ventana_resultados;
  // "📬 Revisar respuestas" and the days of sends it looks back on.
  std::string revisar_btn, entry_dias_revision;
  std::unique_ptr<tk::StringVar> var_dias_revision;
  std::string chk_horario_legal;
  std::string ventana_distribucion;  // the distribution window while open
  std::vector<std::string> ventanas_informe;  // report windows opened (some may be closed)
  std::map<std::string, std::string> sliders;        // "activos_min" -> slider path
  std::map<std::string, std::string> slider_labels;  // "activos_min" -> label path

 private:
  void init_state();
  void build_header(const std::string& parent);
  void build_footer(const std::string& parent);
  void build_metric_cards(const std::string& card);
  void build_customer_table(const std::string& card);
  void build_strategy_block(const std::string& panel);
  void build_visualisation_block(const std::string& panel);
  void build_filter_block(const std::string& panel);
  void build_segment_block(const std::string& panel);
  void build_personalisation_panel(const std::string& parent);
  void build_message_panel(const std::string& parent);
  void build_picture_row(const std::string& parent);
  // Makes `imagen` the message's picture and shows it.
  void poner_imagen(const ImagenMensaje& imagen);
  // Shows `imagen` (null: none) under the message box.
  void mostrar_vista_previa(const ImagenMensaje* imagen);
  std::string imagen_preview_photo_;  // the preview's Tk image; empty: none
  void build_action_row(const std::string& parent);
  void build_title_row(const std::string& card);
  // Shows the description of `estrategia` under the drop-down; runs no pick.
  void show_strategy_description(const std::string& estrategia);
  // The work of the sliders' command. Only a user's move that ends
  // intelligent mode shows "Personalizado" in the strategy drop-down.
  void report_slider_move(bool by_user);
  // Runs the sliders' command once for each slider, the first time the main
  // window is shown.
  void schedule_first_slider_report();
  // The audience label as built: 0 customers, in the warning colour. For an
  // analysis that leaves no customers; a redraw at 0 keeps the last count.
  void reset_audience_label();
  // Customers loaded and indexed for the live audience.
  bool hay_clientes() const;
  // The ticks and ranges as they stand now.
  FiltrosCampana filtros_actuales() const;
  // Reads the ranges of the segments ticked in `filtros` into it, as the
  // recipient selection does; false, after the error box, when one of them
  // holds no number.
  bool leer_rangos_seleccion(FiltrosCampana& filtros);
  // True until the sliders' first report has run; the report's binding
  // holds it weakly, so it does nothing once this object is gone.
  std::shared_ptr<bool> first_report_pending_;
  // Customers (in df_clientes) that the rows of informe_carga with an
  // unreadable date leave without any purchase, so in no analysis.
  int64_t clientes_sin_fecha_legible() const;
  // The sample customers among those loaded (a workbook made from the template).
  int64_t clientes_de_ejemplo_cargados() const;
  // Shows or hides the upload card's "📋 Ver filas con problemas".
  void actualizar_boton_filas_con_problemas();
  void guardar_filas_con_problemas(const InformeCarga& informe);
  // Runs the analysis chain after a load: customers, segments, cards, table,
  // suggestion. Shared by the workbook load, the sample load and the analysis run.
  void run_analysis_chain();
  // The records procesar_datos_clientes has just made (also in df_clientes),
  // until segmentar_clientes takes them over: held by nothing else, they are
  // segmented as they are rather than copied.
  std::shared_ptr<CustomerTable> clientes_sin_segmentar_;
  std::ostream& console();
  // Message boxes through the binding ("info", "warning", "error"; yes/no).
  // Each opens above `parent`, the window that raised it; by default the
  // modal window holding the grab, if any, else the main window.
  void show_message(const std::string& icon, const std::string& title, const std::string& text,
                    const std::string& parent = {});
  // `default_yes` false: the answer a bare Return gives is No.
  bool ask_yes_no(const std::string& title, const std::string& text, bool default_yes = true,
                  const std::string& parent = {});
  // A box kept above every other window while it is up (another program's
  // window opened just before it, say a browser, would cover it).
  void show_message_in_front(const std::string& icon, const std::string& title,
                             const std::string& text);
  std::string dialog_parent(const std::string& parent);
  // A small window above `parent` saying that the folder `carpeta` could not
  // be opened (`motivo`) and showing its path, selected, with a button that
  // copies it.
  void mostrar_ruta_para_copiar(const std::string& parent, const std::string& motivo,
                                const std::string& carpeta);
  std::string ask_open_file(const std::string& title, const std::vector<tk::Word>& filetypes);
  std::string ask_save_file(const std::string& title, const std::string& default_extension,
                            const std::vector<tk::Word>& filetypes,
                            const std::string& initial_file);
  tk::IntVar* range_var(Segmento segmento, bool maximum) const;
  // Every write of a range value or a segment tick: the value labels, then
  // the chart, its audience label and the send button, which always count
  // the same customers. Constant time in the number of customers.
  void on_range_changed();
  void on_ticks_changed();

  // The send flow after the user's click, once no other send is in progress.
  void run_send_flow();
  // With "[Nombre]" in `base` and personalisation off, asks whether to turn
  // it on (and does on yes); false when the user goes back instead.
  bool confirmar_personalizacion(const std::string& base);
  // With texts of a template still in `base` (kTextosDePlantilla), asks
  // whether to send it so, naming them; false when the user goes back.
  bool confirmar_textos_de_plantilla(const std::string& base);
  // False, after a box naming the limit, when a message is longer than one
  // chat can take (kMaximoCaracteresMensaje).
  // With a picture, each message is its caption (kMaximoCaracteresLeyenda).
  bool comprobar_longitud_mensajes(const std::vector<std::string>& mensajes, bool personalizados,
                                   bool con_imagen = false);
  // Creates the record and starts the worker; false (after an error box)
  // when the record cannot be made.
  // `imagen`: the picture every message carries, read once by the flow.
  // `campana` goes into the record.
  bool iniciar_envio(std::vector<std::string> telefonos, std::vector<std::string> mensajes,
                     int64_t excluidos, std::optional<int64_t> excluidos_registro = std::nullopt,
                     std::optional<ImagenMensaje> imagen = std::nullopt,
                     platform::CampanaRegistro campana = {});
  // The row of the "No repetir" tick, its days and the history button.
  void build_no_repeat_row(const std::string& parent);
  // "🎯 Grupo de control: [N] %", in that row.
  void build_control_group_setting(const std::string& row);
  // "📬 Revisar respuestas de los últimos [14] días", in `row`.
  void build_reply_review_button(const std::string& row);
  // The control group's per cent as the setting holds it; no value, after
  // an error box, when it is not a whole number from 0 to 30.
  std::optional<int> leer_grupo_control();
  // The legal-hours tick, packed into `row`; its question when unticked.
  void build_legal_hours_tick(const std::string& row);
  void al_cambiar_horario_legal();
  // A send started outside the lawful window: asks whether to wait for the
  // next opening. True: the send goes on and waits; false: back, nothing sent.
  bool preguntar_programar_envio(DateTime ahora);
  // Read before the send flow asks anything: the chats the sends recorded
  // in the last `dias` days reached. When records cannot be read, asks
  // whether to go on without them (default No); no value when the user
  // goes back.
  std::optional<FlatStringSet> leer_contactados_recientes(int dias);
  // The send flow's step after the restricted numbers: drops from `filas`
  // the customers of `chats`, telling how many. Sets `excluidos`; false,
  // after a warning, when nobody is left.
  bool excluir_contactados_recientes(int dias, const FlatStringSet& chats,
                                     std::vector<uint32_t>& filas, int64_t& excluidos);
  // The register as a send needs it, read from its file; no value after an
  // error box when it cannot be read (the send then stops).
  std::optional<RegistroNoContactar> leer_registro_para_envio();
  // The register's button tells how many numbers it holds ("🚫 No
  // contactar (12)"), or that it cannot be read; `entradas` none: read it.
  void actualizar_boton_no_contactar(std::optional<size_t> entradas = std::nullopt,
                                     bool ilegible = false);
  std::string ventana_no_contactar;  // the register window; "" when none
  // On the GUI thread, posted by the worker.
  void mostrar_progreso_envio(const ProgresoEnvio& progreso);
  void pintar_progreso_envio(int64_t segundos_restantes);
  void iniciar_temporizador_envio();
  void parar_temporizador_envio(EnvioEnCurso& envio);
  void terminar_envio(const ResultadoEnvio& resultado,
                      const std::optional<std::string>& error_registro,
                      const std::vector<std::string>& sin_registrar);
  void fallo_tarea_envio(const std::string& error);
  // Ends the send on the GUI side: joins the worker, hides the progress.
  std::unique_ptr<EnvioEnCurso> cerrar_envio();
  void build_send_progress(const std::string& card);
  std::unique_ptr<EnvioEnCurso> envio_;  // the send in progress, if any
  // The session check in the delivery facility's own window, while it runs:
  // the browser is asked on a thread of its own, so that the window never
  // waits for it.
  struct ComprobacionSesion {
    std::shared_ptr<StoppableSleeper> sleeper;
    std::thread worker;
  };
  std::unique_ptr<ComprobacionSesion> comprobacion_sesion_;
  // The reading of replies in progress, and the last one over whose window
  // is still open (for its undo).
  struct RevisionEnCurso {
    std::shared_ptr<StoppableSleeper> sleeper;
    std::thread worker;
    std::string ventana, etiqueta, barra, tabla, detener_btn, deshacer_btn;
    int64_t bajas_agregadas = 0;
    int64_t para_leer = 0;
    // Rows of the table whose number this reading added to the register.
    std::map<std::string, std::string> agregadas;  // row id -> number
  };
  std::unique_ptr<RevisionEnCurso> revision_, revision_terminada_;
  void mostrar_chat_revisado(const ChatLeido& leido, size_t posicion, size_t total,
                             const std::string& error_guardado);
  void terminar_revision(const ResultadoRevision& resultado);
  void deshacer_baja_seleccionada();
  // Stops a reading in progress (waiting for its worker) and closes its window.
  void cerrar_revision();
  void comprobar_sesion_en_ventana_propia();
  void mostrar_estado_sesion(const EstadoSesion& estado);
  bool flujo_envio_abierto_ = false;     // the send flow is on the stack
  // Closures posted to the GUI thread hold this weakly: once the object is
  // gone, they do nothing.
  std::shared_ptr<int> vida_ = std::make_shared<int>(0);

  // The message box's text as every reader takes it (the send and the three
  // files): mensaje_recortado, so without white space at its ends and with
  // uniform line breaks.
  std::string mensaje_recortado_actual() const;
  // The campaign settings as a draft holds them; fecha_creacion left empty.
  BorradorCampana borrador_actual() const;
  // Puts a checked draft's settings in place through the widgets' own paths.
  void restaurar_borrador(const BorradorCampana& borrador);
};

}  // namespace vt::app
