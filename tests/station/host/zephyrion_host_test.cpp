// Loads Zephyrion.dll as the player does, finds its exports by their plain
// names and reads current conditions from the console stand-in through it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/loadable_module.h"

namespace {

// Find returns pointers into the module held here, so this object must stay alive while they are
// called.
class Library {
 public:
  Library() : module_(ZEPHYRION_LIBRARY) {}
  template <typename F>
  F Find(const char* name) const {
    return module_.FindFunction<F>(name);
  }
  bool Loaded() const { return module_.Loaded(); }

 private:
  pf::LoadableModule module_;
};

TEST(ZephyrionHost, CurrentConditionsThroughTheExportedInterface) {
  const char* port = std::getenv("PV_CONSOLE_PORT");
  if (!port) GTEST_SKIP() << "runs under with_console.sh";
  Library lib;
  ASSERT_TRUE(lib.Loaded());
  // A lookup by name checks no types, so each signature here must match the export, calling
  // convention included.
  auto version = lib.Find<float(__cdecl*)()>("GetDllVersion_Z");
  auto open = lib.Find<int16_t(__cdecl*)(int16_t, int32_t)>("OpenCommPort_Z");
  auto load = lib.Find<int16_t(__cdecl*)()>("LoadCurrentZephyraData_Z");
  auto outside = lib.Find<float(__cdecl*)()>("GetOutsideTemp_Z");
  auto direction = lib.Find<char*(__cdecl*)(char*)>("GetWindDirStr_Z");
  auto set_units = lib.Find<int16_t(__cdecl*)(const uint8_t*)>("SetUnits_Z");
  auto close = lib.Find<int16_t(__cdecl*)()>("CloseCommPort_Z");
  ASSERT_TRUE(version && open && load && outside && direction && set_units && close);
  EXPECT_EQ(lib.Find<void*>("GetDllVersion_Z@0"), nullptr);  // plain names only
  EXPECT_FLOAT_EQ(version(), 2.0f);
  ASSERT_EQ(open(static_cast<int16_t>(std::atoi(port)), 19200), 0);
  ASSERT_EQ(load(), 0);
  EXPECT_FLOAT_EQ(outside(), 70.0f);
  char text[8];
  EXPECT_STREQ(direction(text), "SW");
  // The first byte chooses the temperature unit, and 1 is Celsius.
  const uint8_t celsius[5] = {1, 0, 0, 0, 1};
  ASSERT_EQ(set_units(celsius), 0);
  // No new load is needed: the stored 70 degrees is converted when read, (70 - 32) * 5 / 9 =
  // 21.111.
  EXPECT_NEAR(outside(), 21.111, 1e-3);
  EXPECT_EQ(close(), 0);
  // The first close left no open port, so a second one reports an error code instead of 0.
  EXPECT_EQ(close(), -101);
}

}  // namespace
