#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "clipboard_owner.h"
#include "gui_fixture.h"
#include "platform/testing/temp_dir.h"
#include "platform/tk/interp.h"
#include "platform/tk/observable.h"
#include "platform/tk/tcl_text.h"
#include "platform/tk/widgets.h"

namespace vt::testing {
namespace {

using BindingTest = TkTest;

// The same character in both forms. 😀 is U+1F600, the pair D83D DE00.
const std::string kGrinning = "\xF0\x9F\x98\x80";
const std::string kGrinningInTcl = "\xED\xA0\xBD\xED\xB8\x80";
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(TclText, TclsFormAndStandardUtf8ConvertBothWays) {
  struct Case {
    std::string tcl, utf8;
  } cases[] = {
      {"", ""},
      {"Cliente 1 [Nombre]", "Cliente 1 [Nombre]"},
      {"Café ñandú €", "Café ñandú €"},
      {"a" + kGrinningInTcl + "b", "a" + kGrinning + "b"},
      {kGrinningInTcl + kGrinningInTcl, kGrinning + kGrinning},
      {"x\xC0\x80y", std::string("x\0y", 3)},
      // The last character there is: U+10FFFF, the pair DBFF DFFF.
      {"\xED\xAF\xBF\xED\xBF\xBF", "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tk::utf8_from_tcl(c.tcl), c.utf8) << c.tcl;
    EXPECT_EQ(tk::tcl_from_utf8(c.utf8), c.tcl) << c.tcl;
    EXPECT_EQ(tk::is_tcl_ready(c.utf8), c.tcl == c.utf8) << c.tcl;
    EXPECT_EQ(tk::is_standard_utf8(c.tcl), c.tcl == c.utf8) << c.tcl;
  }
}

TEST(TclText, WhatNeitherFormCanHoldBecomesTheReplacementCharacter) {
  const std::string high = "\xED\xA0\xBD", low = "\xED\xB8\x80";
  struct Case {
    std::string from, to;
  } leaving[] = {
      // A half without its partner is one character: one replacement.
      {"a" + high + "b", "a" + kReplacement + "b"},
      {high, kReplacement},
      {low + "x", kReplacement + "x"},
      {low + high, kReplacement + kReplacement},
      {high + high + low, kReplacement + kGrinning},
      // A four-byte sequence Tcl kept as it was given is standard already.
      {"x" + kGrinning, "x" + kGrinning},
      {"\xFF" "a", kReplacement + "a"},
      {"\xE2\x82", kReplacement + kReplacement},
      {"\xE0\x80\xAF", kReplacement + kReplacement + kReplacement},
  };
  for (const Case& c : leaving) EXPECT_EQ(tk::utf8_from_tcl(c.from), c.to) << c.from;

  const Case entering[] = {
      {"\xFF" "a", kReplacement + "a"},
      {high, kReplacement + kReplacement + kReplacement},
      {"\xC0\x80", kReplacement + kReplacement},
      {"\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
      {"ok\xF0\x9F\x98", "ok" + kReplacement + kReplacement + kReplacement},
  };
  for (const Case& c : entering) EXPECT_EQ(tk::tcl_from_utf8(c.from), c.to) << c.from;
}

TEST_F(BindingTest, TextsTclBuildsItselfLeaveAsStandardUtf8) {
  tk::Interp& tk = *tk_;
  const std::string texts[] = {"Clientes 📁", "¡Hola [Nombre]! 👋 " + kGrinning,
                               std::string("nulo\0dentro", 11), "🎉"};
  for (const std::string& text : texts) {
    // `string range` makes Tcl write the string anew, in its own form.
    EXPECT_EQ(tk.call({"string", "range", text, 0, "end"}), text);
  }
  // Tcl counts a character beyond U+FFFF as two; a half of one is none.
  EXPECT_EQ(tk.call({"string", "length", "a🎉b"}), "4");
  EXPECT_EQ(tk.call({"string", "range", "a🎉b", 1, 2}), "🎉");
  EXPECT_EQ(tk.call({"string", "index", "a🎉b", 2}), kReplacement);
  EXPECT_EQ(tk.call({"string", "toupper", "¡hola 🎉, señora " + kGrinning + "!"}),
            "¡HOLA 🎉, SEÑORA " + kGrinning + "!");

  // Callback arguments, list elements and variables Tcl wrote.
  std::vector<std::string> seen;
  tk.create_command("t_recibe", [&](tk::Args args) {
    seen = args;
    return args.at(0);
  });
  const tk::Word rebuild = tk::list({"s", "t_recibe [string range $s 0 end] [list $s x]"});
  EXPECT_EQ(tk.call({"apply", rebuild, "Café 🎉"}), "Café 🎉");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "Café 🎉");
  EXPECT_EQ(tk.split_list(seen[1]), (std::vector<std::string>{"Café 🎉", "x"}));

  tk::StringVar empresa(tk, "t_empresa", "");
  tk.call({"apply", tk::list({"v s", "set ::$v [string range $s 0 end]"}), empresa.name(),
           "Tienda 🎉"});
  EXPECT_EQ(empresa.get(), "Tienda 🎉");
}

TEST_F(BindingTest, FileNamesRoundTripThroughTcl) {
  tk::Interp& tk = *tk_;
  platform::testing::TempDir dir;
  std::filesystem::create_directory(dir.path() / "Clientes 📁");
  platform::testing::write_file(dir.file("Clientes 📁/compras.xlsx"), "x");

  // Names Tcl lists from the disk, as its file dialogs do.
  EXPECT_EQ(tk.split_list(tk.call({"glob", "-directory", dir.path().string(), "-tails", "*"})),
            std::vector<std::string>{"Clientes 📁"});
  const std::string listed =
      tk.call({"lindex", tk.call({"glob", "-directory", dir.file("Clientes 📁"), "*"}), 0});
  EXPECT_EQ(listed, dir.file("Clientes 📁/compras.xlsx"));
  EXPECT_TRUE(std::filesystem::exists(listed));

  // Names given to Tcl reach the disk as they are.
  EXPECT_EQ(tk.call({"file", "exists", dir.file("Clientes 📁/compras.xlsx")}), "1");
  tk.call({"file", "mkdir", dir.file("Nueva 🎉")});
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Nueva 🎉"));
}

TEST_F(BindingTest, TextCopiedInAnotherTkProgramPastesWhole) {
  const std::string copied = "Café 🎉\r\n¡Gracias! " + kGrinning;
  ClipboardOwner owner(copied);
  ASSERT_TRUE(owner.ready());
  ASSERT_TRUE(ClipboardOwner::wait_until_pasteable(*tk_));
  EXPECT_EQ(tk_->call({"selection", "get", "-selection", "CLIPBOARD", "-type", "UTF8_STRING"}),
            copied);
  // Through Tk's own paste into a text box.
  const std::string box = tk::create(*tk_, "text", ".");
  tk_->call({"pack", box});
  tk_->update();
  tk_->call({"event", "generate", box, "<<Paste>>"});
  EXPECT_EQ(tk_->call({box, "get", "1.0", "end-1c"}), copied);
}

TEST_F(BindingTest, DataIsNeverParsedAsScript) {
  tk::Interp& tk = *tk_;
  const std::string hostile = "[set ::pwned 1] $::env(HOME) {unbalanced \\";
  std::string label = tk::create(tk, "ttk::label", ".", {"-text", hostile});
  EXPECT_EQ(tk::cget(tk, label, "-text"), hostile);
  EXPECT_FALSE(tk.try_call({"info", "exists", "::pwned"}) && tk.call({"info", "exists", "::pwned"}) == "1");
  EXPECT_THROW(tk.call({"no_such_command"}), tk::TclError);
}

TEST_F(BindingTest, CallbacksReceiveArgumentsAndReportErrors) {
  tk::Interp& tk = *tk_;
  std::vector<std::string> seen;
  std::string name = tk.create_callback([&](tk::Args args) {
    seen = args;
    return std::string("done");
  });
  EXPECT_EQ(tk.call({name, "a b", "[c]"}), "done");
  EXPECT_EQ(seen, (std::vector<std::string>{"a b", "[c]"}));

  std::string failing = tk.create_callback([](tk::Args) -> std::string {
    throw std::runtime_error("falló");
  });
  std::string message;
  EXPECT_FALSE(tk.try_call({failing}, &message));
  EXPECT_EQ(message, "falló");
  tk.delete_command(name);
  EXPECT_FALSE(tk.try_call({name}));
}

TEST_F(BindingTest, EveryWriteNotifiesOnceSameValueIncluded) {
  tk::Interp& tk = *tk_;
  tk::BoolVar flag(tk, "t_flag", true);
  int calls = 0;
  flag.set_listener([&] { ++calls; });
  flag.set(true);
  EXPECT_EQ(calls, 1);
  flag.set(false);
  flag.set(false);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(flag.get());

  // A bound widget's write notifies exactly like code does.
  std::string check = tk::create(tk, "checkbutton", ".", {"-variable", flag.name()});
  tk.call({check, "invoke"});
  EXPECT_EQ(calls, 4);
  EXPECT_TRUE(flag.get());
}

TEST_F(BindingTest, BoundedWritesAreHeldBeforeTheListenerRuns) {
  tk::Interp& tk = *tk_;
  tk::IntVar premium_max(tk, "t_max", 20);
  tk::IntVar recurrentes_min(tk, "t_min", 3);
  std::string scale1 = tk::create(tk, "scale", ".",
                                  {"-from", 5, "-to", 20, "-orient", "horizontal", "-variable",
                                   premium_max.name()});
  std::string scale2 = tk::create(tk, "scale", ".",
                                  {"-from", 3, "-to", 20, "-orient", "horizontal", "-variable",
                                   recurrentes_min.name()});
  premium_max.set_bounds(5, 20);
  recurrentes_min.set_bounds(3, 20);
  std::vector<int> seen_max, seen_min;
  premium_max.set_listener([&] { seen_max.push_back(premium_max.get()); });
  recurrentes_min.set_listener([&] { seen_min.push_back(recurrentes_min.get()); });

  premium_max.set(30);
  recurrentes_min.set(1);
  pump();
  EXPECT_EQ(seen_max, std::vector<int>{20});
  EXPECT_EQ(seen_min, std::vector<int>{3});
  EXPECT_EQ(premium_max.get(), 20);
  EXPECT_EQ(recurrentes_min.get(), 3);
  EXPECT_EQ(tk.call({scale1, "get"}), "20");

  // The slider itself writes through the same rule, once.
  tk.call({scale2, "set", 12});
  pump();
  EXPECT_EQ(seen_min, (std::vector<int>{3, 12}));
}

TEST_F(BindingTest, WholeNumberReadTellsTextFromNumbers) {
  tk::Interp& tk = *tk_;
  tk::IntVar value(tk, "t_value", 7);
  struct Case {
    const char* written;
    std::optional<int> read;
  } cases[] = {{"12", 12}, {"-3", -3}, {"3.7", 3}, {"0x10", 16}, {"doce", std::nullopt},
               {"", std::nullopt}, {"1e300", std::nullopt}};
  for (const Case& c : cases) {
    tk.call({"set", value.name(), c.written});
    EXPECT_EQ(value.try_get(), c.read) << c.written;
    EXPECT_EQ(value.get(), c.read.value_or(0)) << c.written;
  }
  tk.call({"unset", value.name()});
  EXPECT_EQ(value.try_get(), std::nullopt);
}

TEST_F(BindingTest, ClosuresPostedFromAnotherThreadRunOnTheGuiThreadInOrder) {
  const std::thread::id gui = std::this_thread::get_id();
  std::vector<int> order;
  bool all_on_gui = true;
  std::thread worker([&] {
    for (int i = 0; i < 1000; ++i) {
      tk::post_to_gui_thread([&, i] {
        order.push_back(i);
        all_on_gui = all_on_gui && std::this_thread::get_id() == gui;
      });
    }
  });
  worker.join();
  for (int spins = 0; order.size() < 1000 && spins < 100000; ++spins) {
    Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT);
  }
  ASSERT_EQ(order.size(), 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(order[i], i);
  EXPECT_TRUE(all_on_gui);
}

}  // namespace
}  // namespace vt::testing
