#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "gui_fixture.h"
#include "platform/tk/interp.h"
#include "platform/tk/observable.h"
#include "platform/tk/widgets.h"

namespace vt::testing {
namespace {

using BindingTest = TkTest;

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
