/*
 * Turns C++ values into Tcl commands and C++ functions into commands Tcl can run. Outgoing words
 * are reference-counted objects evaluated directly, and the interpreter's result is copied out as
 * text before it is reset. In the other direction, Tcl hands back the record stored at
 * registration, and its function's return value or exception becomes the command's result. Work
 * from other threads takes a separate path: it is queued as a Tcl event for the thread recorded by
 * set_gui_thread, so posting depends on that call having been made.
 */
#include "platform/tk/interp.h"

#include <atomic>
#include <cstdio>
#include <exception>

#include "platform/tk/tcl_text.h"

namespace vt::tk {

Tcl_Obj* new_text_obj(std::string_view text) {
  // Most texts are already in Tcl's form: no copy for them.
  if (is_tcl_ready(text)) return Tcl_NewStringObj(text.data(), static_cast<int>(text.size()));
  // The converted text may be a temporary because Tcl_NewStringObj copies the bytes.
  const std::string tcl = tcl_from_utf8(text);
  return Tcl_NewStringObj(tcl.data(), static_cast<int>(tcl.size()));
}

std::string text_of(Tcl_Obj* obj) {
  int length = 0;
  const char* bytes = Tcl_GetStringFromObj(obj, &length);
  return utf8_from_tcl(std::string_view(bytes, static_cast<size_t>(length)));
}

Word::Word(const char* text) : Word(std::string_view(text)) {}

Word::Word(std::string_view text) : obj_(new_text_obj(text)) { Tcl_IncrRefCount(obj_); }

Word::Word(int value) : obj_(Tcl_NewIntObj(value)) { Tcl_IncrRefCount(obj_); }
Word::Word(long value) : obj_(Tcl_NewLongObj(value)) { Tcl_IncrRefCount(obj_); }
Word::Word(long long value) : obj_(Tcl_NewWideIntObj(value)) { Tcl_IncrRefCount(obj_); }
Word::Word(unsigned long value) : obj_(Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(value))) {
  Tcl_IncrRefCount(obj_);
}
Word::Word(double value) : obj_(Tcl_NewDoubleObj(value)) { Tcl_IncrRefCount(obj_); }
Word::Word(Tcl_Obj* obj) : obj_(obj) { Tcl_IncrRefCount(obj_); }
Word::Word(const Word& other) : obj_(other.obj_) { Tcl_IncrRefCount(obj_); }

Word& Word::operator=(const Word& other) {
  // Taking the new reference first matters when both words share one object: releasing first could
  // free it before it is stored again.
  Tcl_IncrRefCount(other.obj_);
  Tcl_DecrRefCount(obj_);
  obj_ = other.obj_;
  return *this;
}

Word::~Word() { Tcl_DecrRefCount(obj_); }

std::string Word::text() const { return text_of(obj_); }

Word list(const std::vector<Word>& items) {
  Tcl_Obj* l = Tcl_NewListObj(0, nullptr);
  for (const Word& w : items) Tcl_ListObjAppendElement(nullptr, l, w.obj());
  // The fresh list has a reference count of zero, so the Word becomes its first owner; the list
  // holds its own references to the elements.
  return Word(l);
}

Word list(std::initializer_list<Word> items) { return list(std::vector<Word>(items)); }

struct Interp::CommandData {
  Callback fn;
};

Interp::Interp(Tcl_Interp* interp) : interp_(interp) {}
Interp::~Interp() = default;

std::string Interp::call(std::initializer_list<Word> words) {
  return call(std::vector<Word>(words));
}

std::string Interp::call(const std::vector<Word>& words) {
  std::string result;
  // On failure the result string holds Tcl's error message, which becomes the exception's text.
  if (!try_call(words, &result)) throw TclError(result);
  return result;
}

bool Interp::try_call(const std::vector<Word>& words, std::string* result) {
  std::vector<Tcl_Obj*> objv;
  objv.reserve(words.size());
  // These are borrowed pointers; the caller's words keep the objects alive during the evaluation.
  for (const Word& w : words) objv.push_back(w.obj());
  int code = Tcl_EvalObjv(interp_, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
  // The text must be copied before the reset below, which discards the interpreter's result.
  if (result) *result = text_of(Tcl_GetObjResult(interp_));
  Tcl_ResetResult(interp_);
  return code == TCL_OK;
}

std::vector<std::string> Interp::split_list(std::string_view list_text) {
  Word w(list_text);
  int count = 0;
  Tcl_Obj** elems = nullptr;
  if (Tcl_ListObjGetElements(interp_, w.obj(), &count, &elems) != TCL_OK) {
    std::string message = text_of(Tcl_GetObjResult(interp_));
    Tcl_ResetResult(interp_);
    throw TclError(message);
  }
  std::vector<std::string> out;
  out.reserve(count);
  // The element array belongs to the list object, so w must outlive this loop.
  for (int i = 0; i < count; ++i) out.push_back(text_of(elems[i]));
  return out;
}

int Interp::run_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  auto* command = static_cast<CommandData*>(data);
  std::vector<std::string> args;
  // The first word is the command name: for "cb a b", objc is 3 and args receives two entries.
  args.reserve(objc > 0 ? objc - 1 : 0);
  for (int i = 1; i < objc; ++i) args.push_back(text_of(objv[i]));
  // Exceptions are turned into TCL_ERROR here because they must not unwind through Tcl's C code.
  try {
    std::string result = command->fn(args);
    Tcl_SetObjResult(interp, new_text_obj(result));
    return TCL_OK;
  } catch (const std::exception& e) {
    Tcl_SetObjResult(interp, new_text_obj(e.what()));
  } catch (...) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("unknown C++ exception", -1));
  }
  return TCL_ERROR;
}

// Tcl calls this when the command is deleted or replaced, or its interpreter goes away, which ends
// the ownership begun in create_command.
void Interp::forget_command(ClientData data) { delete static_cast<CommandData*>(data); }

void Interp::create_command(const std::string& name, Callback fn) {
  auto* data = new CommandData{std::move(fn)};
  Tcl_CreateObjCommand(interp_, name.c_str(), &Interp::run_command, data, &Interp::forget_command);
}

std::string Interp::create_callback(Callback fn) {
  // Incrementing before use makes the first name "::vt_cb1"; the leading colons place the command
  // in the global namespace whatever namespace is current.
  std::string name = "::vt_cb" + std::to_string(++next_callback_);
  create_command(name, std::move(fn));
  return name;
}

std::string Interp::create_callback(std::function<void()> fn) {
  // Taking Args makes this lambda match the Callback overload, so the call does not recurse; the
  // command's result is empty text.
  return create_callback([fn = std::move(fn)](Args) {
    fn();
    return std::string();
  });
}

void Interp::delete_command(const std::string& name) { Tcl_DeleteCommand(interp_, name.c_str()); }

void Interp::update_idletasks() { call({"update", "idletasks"}); }
void Interp::update() { call({"update"}); }

// ---- Posting to the GUI thread ---------------------------------------------

namespace {

std::atomic<Tcl_ThreadId> g_gui_thread{nullptr};

struct PostedEvent {
  Tcl_Event header;  // must come first: Tcl frees the event with ckfree
  std::function<void()>* fn;
};

int run_posted(Tcl_Event* event, int /*flags*/) {
  auto* posted = reinterpret_cast<PostedEvent*>(event);
  // Tcl releases only the event's raw memory and runs no destructors, so the heap-allocated
  // function is owned and deleted here.
  std::unique_ptr<std::function<void()>> fn(posted->fn);
  try {
    (*fn)();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Error en una tarea del hilo de la interfaz: %s\n", e.what());
  }
  return 1;  // handled: Tcl frees the event
}

}  // namespace

void set_gui_thread() { g_gui_thread.store(Tcl_GetCurrentThread()); }

void post_to_gui_thread(std::function<void()> fn) {
  Tcl_ThreadId gui = g_gui_thread.load();
  // With no thread recorded yet, the task is dropped without being run.
  if (gui == nullptr) return;
  auto* event = reinterpret_cast<PostedEvent*>(ckalloc(sizeof(PostedEvent)));
  event->header.proc = &run_posted;
  event->header.nextPtr = nullptr;
  event->fn = new std::function<void()>(std::move(fn));
  Tcl_ThreadQueueEvent(gui, &event->header, TCL_QUEUE_TAIL);
  // Queueing alone does not wake a thread that is waiting for events; the alert does.
  Tcl_ThreadAlert(gui);
}

}  // namespace vt::tk
