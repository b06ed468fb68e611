// Configuring a widget only where an option's value differs from what it
// already shows. Tk redraws (and re-measures) a widget on every configure,
// even to the same value; the campaign card's refreshes run many times per
// strategy pick, mostly with unchanged texts and colours.
#pragma once

#include <string_view>
#include <vector>

#include "platform/tk/interp.h"
#include "platform/tk/widgets.h"

namespace vt::app {

// `options` alternate option names and values, as for tk::configure.
inline void configure_changed(tk::Interp& tk, std::string_view path, const tk::Options& options) {
  tk::Options changed;
  for (size_t i = 0; i + 1 < options.size(); i += 2) {
    if (tk::cget(tk, path, options[i].text()) != options[i + 1].text()) {
      changed.push_back(options[i]);
      changed.push_back(options[i + 1]);
    }
  }
  if (!changed.empty()) tk::configure(tk, path, changed);
}

}  // namespace vt::app
