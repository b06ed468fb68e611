#include "platform/tk/widgets.h"

#include <atomic>

namespace vt::tk {
namespace {

std::vector<Word> command(std::initializer_list<Word> head, const Options& options) {
  std::vector<Word> words(head);
  words.insert(words.end(), options.begin(), options.end());
  return words;
}

}  // namespace

std::string create(Interp& tk, std::string_view type, std::string_view parent,
                   const Options& options) {
  static std::atomic<unsigned long> counter{0};
  std::string path(parent == "." ? "" : parent);
  path += ".w" + std::to_string(++counter);
  tk.call(command({Word(type), Word(path)}, options));
  return path;
}

void pack(Interp& tk, std::string_view path, const Options& options) {
  tk.call(command({"pack", Word(path)}, options));
}

void grid(Interp& tk, std::string_view path, const Options& options) {
  tk.call(command({"grid", Word(path)}, options));
}

void configure(Interp& tk, std::string_view path, const Options& options) {
  tk.call(command({Word(path), "configure"}, options));
}

std::string cget(Interp& tk, std::string_view path, std::string_view option) {
  return tk.call({Word(path), "cget", Word(option)});
}

Word font(std::string_view family, int size, std::initializer_list<std::string_view> styles) {
  std::vector<Word> items{Word(family), Word(size)};
  for (std::string_view s : styles) items.emplace_back(s);
  return list(items);
}

bool exists(Interp& tk, std::string_view path) {
  return !path.empty() && tk.call({"winfo", "exists", Word(path)}) == "1";
}

}  // namespace vt::tk
