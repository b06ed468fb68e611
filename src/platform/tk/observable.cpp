/*
 * Wraps global Tcl variables as typed values, with Tcl itself holding the data. Writes from code
 * and from widgets both reach one write trace, which first lets the subclass correct the stored
 * value and then calls the listener. Reads go back to the Tcl variable and convert whatever it
 * holds at that moment.
 */
#include "platform/tk/observable.h"

#include <cmath>
#include <cstdio>
#include <exception>

namespace vt::tk {

Variable::Variable(Interp& interp, std::string name, Word initial)
    : interp_(interp), name_(std::move(name)) {
  Tcl_SetVar2Ex(interp_.raw(), name_.c_str(), nullptr, initial.obj(), TCL_GLOBAL_ONLY);
  // Tracing starts after the initial value is stored, so that first write triggers neither the
  // hook nor the listener.
  Tcl_TraceVar2(interp_.raw(), name_.c_str(), nullptr, TCL_GLOBAL_ONLY | TCL_TRACE_WRITES,
                &Variable::trace, this);
}

Variable::~Variable() {
  // Tcl removes a trace only when flags, procedure and client data match those used to install it.
  Tcl_UntraceVar2(interp_.raw(), name_.c_str(), nullptr, TCL_GLOBAL_ONLY | TCL_TRACE_WRITES,
                  &Variable::trace, this);
}

// Returns a borrowed object, or null when the variable is unset.
Tcl_Obj* Variable::raw_value() const {
  return Tcl_GetVar2Ex(interp_.raw(), name_.c_str(), nullptr, TCL_GLOBAL_ONLY);
}

void Variable::write(const Word& value) {
  Tcl_SetVar2Ex(interp_.raw(), name_.c_str(), nullptr, value.obj(), TCL_GLOBAL_ONLY);
}

char* Variable::trace(ClientData data, Tcl_Interp*, const char*, const char*, int flags) {
  if (!(flags & TCL_TRACE_WRITES)) return nullptr;
  auto* self = static_cast<Variable*>(data);
  // Tcl runs no trace of this variable for writes made inside this trace, so
  // correcting the value here notifies nobody a second time.
  self->on_written();
  if (self->listener_) {
    try {
      self->listener_();
    } catch (const std::exception& e) {
      std::fprintf(stdout, "Error en %s: %s\n", self->name_.c_str(), e.what());
    }
  }
  // Null tells Tcl the write succeeded; a string would be reported as an error.
  return nullptr;
}

BoolVar::BoolVar(Interp& interp, std::string name, bool initial)
    : Variable(interp, std::move(name), Word(initial ? 1 : 0)) {}

bool BoolVar::get() const {
  int value = 0;
  Tcl_Obj* obj = raw_value();
  if (obj == nullptr || Tcl_GetBooleanFromObj(nullptr, obj, &value) != TCL_OK) return false;
  return value != 0;
}

IntVar::IntVar(Interp& interp, std::string name, int initial)
    : Variable(interp, std::move(name), Word(initial)) {}

int IntVar::get() const { return try_get().value_or(0); }

std::optional<int> IntVar::try_get() const {
  Tcl_Obj* obj = raw_value();
  if (obj == nullptr) return std::nullopt;
  int value = 0;
  if (Tcl_GetIntFromObj(nullptr, obj, &value) == TCL_OK) return value;
  double real = 0;
  // The limit keeps the cast within int range: "3.9" gives 3 and "-3.9" gives -3, while "1e10"
  // gives nothing.
  if (Tcl_GetDoubleFromObj(nullptr, obj, &real) == TCL_OK && std::isfinite(real) &&
      std::fabs(real) < 2e9) {
    return static_cast<int>(real);
  }
  return std::nullopt;
}

// The value already held is not checked until the next write.
void IntVar::set_bounds(int lower, int upper) { bounds_ = std::make_pair(lower, upper); }

void IntVar::on_written() {
  if (!bounds_) return;
  int value = get();
  int held = value < bounds_->first ? bounds_->first : value > bounds_->second ? bounds_->second : value;
  Tcl_Obj* obj = raw_value();
  int exact = 0;
  // Text that merely reads as the right number is rewritten too. With bounds 5 to 10, "7.8" is
  // stored as 7, "12" as 10, and "abc", which reads as 0, as 5.
  bool canonical = obj && Tcl_GetIntFromObj(nullptr, obj, &exact) == TCL_OK && exact == held;
  if (!canonical) write(Word(held));
}

StringVar::StringVar(Interp& interp, std::string name, std::string_view initial)
    : Variable(interp, std::move(name), Word(initial)) {}

std::string StringVar::get() const {
  Tcl_Obj* obj = raw_value();
  if (obj == nullptr) return {};
  return text_of(obj);
}

}  // namespace vt::tk
