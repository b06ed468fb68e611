// Terse helpers for building and configuring widgets through the binding.
// Options are passed as alternating words: {"-text", label, "-width", 10}.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tk/interp.h"

namespace vt::tk {

using Options = std::vector<Word>;

// Creates a widget of `type` ("ttk::frame", "label", ...) as a new child of
// `parent` with a generated path, and returns the path.
std::string create(Interp& tk, std::string_view type, std::string_view parent,
                   const Options& options = {});
void pack(Interp& tk, std::string_view path, const Options& options = {});
void grid(Interp& tk, std::string_view path, const Options& options = {});
void configure(Interp& tk, std::string_view path, const Options& options);
std::string cget(Interp& tk, std::string_view path, std::string_view option);
// A font description {family size ?style ...?} as one word.
Word font(std::string_view family, int size, std::initializer_list<std::string_view> styles = {});
bool exists(Interp& tk, std::string_view path);

}  // namespace vt::tk
