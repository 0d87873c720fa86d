/*
 * Builds raw console records byte by byte, converts them with RecordFromConsole and checks the
 * stored fields, the getters and the formatted text. Stored values stay in the console's units;
 * the getters and formatters convert them by the process-wide settings in RecordDisplayUnits. The
 * fixture resets those units before each test, but the date settings and labels are separate
 * globals, so a test that changes the clock format puts it back itself.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "station/archive_record.h"
#include "station/date_time.h"
#include "station/units.h"
#include "station/wire.h"

namespace zeph {
namespace {

// A console archive record with the given fields.
struct ConsoleRecord {
  // Multi-byte values are little-endian. Tests overwrite single bytes before the conversion to
  // stand for missing or odd readings.
  uint8_t b[52];
  ConsoleRecord() {
    std::memset(b, 0, sizeof b);
    // Day in the low five bits, month from bit 5 and years since 2000 from bit 9: 5 + 96 + 3584 =
    // 3685.
    PutLe16(b + 0, 5 + 3 * 32 + 7 * 512);  // 5 March 2007
    // Hours times 100 plus minutes, so 905 is 9:05, stored as 9 * 60 + 5 = 545 minutes.
    PutLe16(b + 2, 905);
    PutLe16(b + 4, 700);
    PutLe16(b + 6, 712);
    PutLe16(b + 8, 688);
    PutLe16(b + 10, 7);
    // Thousandths of an inch of mercury: 29.920, or 1013.21 hPa.
    PutLe16(b + 14, 29920);
    PutLe16(b + 20, 680);
    b[22] = 50;
    b[23] = 50;
    b[24] = 8;
    b[25] = 12;
    b[27] = 4;
  }
};

class ArchiveRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { RecordDisplayUnits() = RecordUnits{}; }
  ArchiveRecord From(const ConsoleRecord& c, int model = 1, int16_t interval = 30) {
    ArchiveRecord r;
    r.Clear();
    RecordFromConsole(c.b, model, interval, r);
    return r;
  }
};

TEST_F(ArchiveRecordTest, FieldsFromTheConsoleRecord) {
  ArchiveRecord r = From(ConsoleRecord());
  EXPECT_EQ(r.year, 2007);
  EXPECT_EQ(r.month, 3);
  EXPECT_EQ(r.day, 5);
  EXPECT_EQ(r.minutes, 545);
  EXPECT_EQ(r.outside_temp, 700);
  EXPECT_EQ(r.inside_temp, 680);
  // The top hex digit is the click type and the rest the count, here 7 clicks of type 1.
  EXPECT_EQ(r.rain, 0x1007);
  EXPECT_EQ(r.interval, 30);
  EXPECT_EQ(r.dew_point, RoundHalfAway(CalcDewPoint(50, 70.0f) * 10));
  EXPECT_EQ(r.wind_chill, RoundHalfAway(CalcWindChill(8, 70.0f) * 10));
  char text[18];
  EXPECT_STREQ(r.FormatDate(text, sizeof text), " 3-05-07");
  EXPECT_STREQ(r.FormatTime(text, sizeof text), " 9:05a");
  EXPECT_STREQ(r.FormatTimeSpaced(text, sizeof text), "9:05 a");
  EXPECT_STREQ(r.FormatDateLong(text, sizeof text), "03-05-2007");
  DateText().use_24_hour = 1;
  EXPECT_STREQ(r.FormatTime(text, sizeof text), " 9:05");
  // This setting outlives the test and SetUp doesn't reset it; left on, the later check for
  // "12:00a" would fail.
  DateText().use_24_hour = 0;
  EXPECT_STREQ(r.WindDirStr(text, sizeof text), "E");
  EXPECT_FLOAT_EQ(static_cast<float>(r.WindDirIndex()), 4.0f);
}

TEST_F(ArchiveRecordTest, MissingReadingsAndCalm) {
  ConsoleRecord c;
  // 255 means no reading, unlike 130 further down, which is cut to 100. Without a humidity no dew
  // point can be worked out, so that field gets the missing value -32768.
  c.b[23] = 255;             // outside humidity
  c.b[27] = 255;             // no direction
  c.b[25] = 5;
  PutLe16(c.b + 6, 32767);   // high outside temperature
  ArchiveRecord r = From(c);
  EXPECT_EQ(r.outside_hum, 0);
  EXPECT_EQ(r.dew_point, -32768);
  EXPECT_EQ(r.wind_direction, 0);
  EXPECT_EQ(r.hi_outside_temp, -32768);
  EXPECT_EQ(r.HiOutsideTemp(), kNoValue);
  char text[8];
  EXPECT_STREQ(r.WindDirStr(text, sizeof text), "N");
  // A wind speed of 0 is enough for the dashes, whatever direction is stored.
  c.b[24] = 0;  // calm
  r = From(c);
  EXPECT_STREQ(r.WindDirStr(text, sizeof text), "---");
  c.b[23] = 130;
  c.b[25] = 0;
  r = From(c);
  EXPECT_EQ(r.outside_hum, 100);
  EXPECT_EQ(r.WindDirIndex(), kNoValue);
  PutLe16(c.b + 2, 0);  // midnight
  r = From(c);
  EXPECT_STREQ(r.FormatTime(text, sizeof text), "12:00a");
}

TEST_F(ArchiveRecordTest, RainByClickTypeAndUnit) {
  ArchiveRecord r;
  r.Clear();
  // The expected values give the click size by type: 0 is 0.1 inch, 1 is 0.01 inch, 2 is 0.2 mm
  // and 3 is 0.1 mm. Types 4 and 6 have no size and give 0. Unit 0 asks for inches and 1 for
  // millimetres.
  struct Case { uint16_t field; int unit; double want; } cases[] = {
      {0x1007, 1, 7 * 0.01 * 25.4}, {0x1007, 0, 0.07},  {0x0003, 0, 0.3},     {0x2005, 1, 1.0},
      {0x3005, 0, 0.5 / 25.4},      {0x3005, 1, 0.5},   {0x4005, 0, 0.0},     {0x6001, 0, 0.0}};
  for (const Case& c : cases) {
    r.rain = c.field;
    RecordDisplayUnits().rain = static_cast<uint8_t>(c.unit);
    EXPECT_NEAR(r.Rain(), c.want, 1e-9) << std::hex << c.field;
  }
  RecordDisplayUnits().rain = 0;
  EXPECT_EQ(RainClicksFromUnits(0.07, 1), 7);
  // 1/25.4 inch is 1 mm, which makes five clicks of 0.2 mm.
  EXPECT_EQ(RainClicksFromUnits(1.0 / 25.4, 2), 5);
  EXPECT_EQ(RainClicksFromUnits(1.0, 4), -1);
  EXPECT_EQ(RainFieldFromUnits(0.25), 0x1000 + 25);
  RecordDisplayUnits().rain = 1;
  EXPECT_EQ(RainFieldFromUnits(1.0), 0x2000 + 5);
}

TEST_F(ArchiveRecordTest, UnitsAndInverseConversions) {
  ArchiveRecord r = From(ConsoleRecord());
  RecordUnits& u = RecordDisplayUnits();
  u.temperature = 1;
  u.barometer = 2;
  u.wind = 2;
  EXPECT_NEAR(r.TempOut(), 21.111, 1e-3);
  EXPECT_NEAR(r.Barometer(), 1013.21, 0.01);
  EXPECT_NEAR(r.WindSpeed(), 8 * 1.609344, 1e-9);
  EXPECT_NEAR(r.HeatIndex(), (68.2 - 32) * 5 / 9, 1e-6);
  u.temperature = 7;
  EXPECT_EQ(r.HeatIndex(), 0.0);
  // Back to Celsius after the unknown unit, because TempFromUnits reads the same setting: 21.1111
  // * 9 / 5 + 32 = 70.0, stored as 700.
  u.temperature = 1;
  EXPECT_EQ(TempFromUnits(21.1111), 700);
  EXPECT_EQ(BarometerFromUnits(1013.21), 29920);
  // The result is rounded to whole miles per hour: 20 km/h is 12.4 and gives 12, 10 knots is 11.5
  // and gives 12.
  EXPECT_EQ(WindSpeedFromUnits(20, 2), 12);
  EXPECT_EQ(WindSpeedFromUnits(10, 1), 12);
  char text[16];
  EXPECT_STREQ(r.FormatBarometer(text, sizeof text), "1013.2");
  EXPECT_STREQ(FormatTemp(-32768, text, sizeof text), "---");
  u.wind = 9;
  // An unknown wind unit leaves the buffer untouched, which only shows if something is in it
  // beforehand.
  std::strcpy(text, "keep");
  EXPECT_STREQ(r.FormatWindSpeed(text, sizeof text), "keep");
  EXPECT_STREQ(r.FormatAirDensity(text, sizeof text), " .0743");
  r.inside_hum = 128;
  EXPECT_STREQ(r.FormatAirDensity(text, sizeof text), "--");
  // The flag shares the interval field by adding 120 to it, so 30 becomes 150 until it is cleared.
  // Code that reads the interval of a flagged record has to allow for that.
  r.SetFlag();
  EXPECT_TRUE(r.IsFlagged());
  EXPECT_EQ(r.interval, 150);
  r.ClearFlag();
  EXPECT_EQ(r.interval, 30);
  SetBarometerLabel(7);
  EXPECT_STREQ(Labels().barometer, "hPa");
  SetWindLabel(1);
  EXPECT_STREQ(Labels().wind_long, "Knots");
  SetTemperatureLabel(1);
  // The literal is split because C is a hex digit and would otherwise be read as part of the
  // escape.
  EXPECT_STREQ(Labels().temperature, "\xB0" "C");
}

}  // namespace
}  // namespace zeph
