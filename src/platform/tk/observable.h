// Observable values: Tcl variables that widgets bind to (check boxes, sliders,
// entries, labels) and that tell one listener about every write.
//
// Every write, by code through set() or by a bound widget, stores the value
// and then calls the listener once, synchronously, before the write returns;
// writing the value already held notifies all the same, and writes are never
// merged. A whole-number value can carry bounds: a write outside them is
// stored as the nearest bound as part of the write, before the listener runs,
// so the listener and every later reader see the stored value.
//
// Thread: GUI thread only. The Tcl variable lives as long as this object.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/tk/interp.h"

namespace vt::tk {

class Variable {
 public:
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;
  virtual ~Variable();

  // The global Tcl variable name, for -variable / -textvariable options.
  const std::string& name() const { return name_; }
  // Replaces the listener; an empty function removes it.
  void set_listener(std::function<void()> listener) { listener_ = std::move(listener); }

 protected:
  Variable(Interp& interp, std::string name, Word initial);
  Interp& interp() const { return interp_; }
  Tcl_Obj* raw_value() const;
  void write(const Word& value);
  // Hook run inside the write, before the listener (bounds).
  virtual void on_written() {}

 private:
  static char* trace(ClientData data, Tcl_Interp* interp, const char* name1, const char* name2,
                     int flags);

  Interp& interp_;
  std::string name_;
  std::function<void()> listener_;
};

class BoolVar final : public Variable {
 public:
  BoolVar(Interp& interp, std::string name, bool initial);
  bool get() const;
  void set(bool value) { write(Word(value ? 1 : 0)); }
};

class IntVar final : public Variable {
 public:
  IntVar(Interp& interp, std::string name, int initial);
  // A value that is not a number reads as 0; a real number is truncated.
  int get() const;
  // The value read as get() reads it, or nothing when the variable holds no
  // number (Tcl code may write any text into it, or unset it).
  std::optional<int> try_get() const;
  void set(int value) { write(Word(value)); }
  // From now on every write is held within [lower, upper].
  void set_bounds(int lower, int upper);

 private:
  void on_written() override;
  std::optional<std::pair<int, int>> bounds_;
};

class StringVar final : public Variable {
 public:
  StringVar(Interp& interp, std::string name, std::string_view initial);
  std::string get() const;
  void set(std::string_view value) { write(Word(value)); }
};

}  // namespace vt::tk
