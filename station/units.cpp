/*
 * Keeps the process-wide unit choice and rain-collector state, converts the console's scaled
 * integers to the chosen units, and computes dew point, wind chill, heat index and air density.
 * The converters don't read the shared settings: the caller passes the matching field of Units()
 * as the unit number. The derived quantities work from Fahrenheit and inch-based inputs whatever
 * the settings are, and return kNoValue for refused input, so a caller has to test for that before
 * converting the result.
 */
#include "station/units.h"

#include <cmath>

namespace zeph {
namespace {

// Zero selects the US unit in the first four fields, but metres in the last, so feet need the 1.
// ResetUnitDefaults repeats these literals and must be kept in step.
UnitSettings g_units{0, 0, 0, 0, 1};
RainCollector g_rain{1, 0.01f, 0.01f};

// Highest accepted value for each field, in the declaration order of UnitSettings.
constexpr uint8_t kUnitLimit[5] = {1, 1, 3, 3, 1};

}  // namespace

// Returns the live object, so a write through the reference changes the settings for later callers
// at once.
UnitSettings& Units() { return g_units; }
RainCollector& RainGauge() { return g_rain; }

void ResetUnitDefaults() {
  g_units = UnitSettings{0, 0, 0, 0, 1};
  g_rain = RainCollector{1, 0.01f, 0.01f};
}

// Treats UnitSettings as five consecutive bytes, which holds because the struct is packed and its
// size asserted. The caller must supply five readable bytes. Each byte is stored as soon as it
// passes, so a refusal at index 2 leaves temperature and rain already replaced.
int16_t SetUnitSettings(const uint8_t* bytes) {
  uint8_t* fields = reinterpret_cast<uint8_t*>(&g_units);
  for (int i = 0; i < 5; ++i) {
    if (bytes[i] > kUnitLimit[i]) return -1;
    fields[i] = bytes[i];
  }
  return 0;
}

int16_t SetRainModel(int32_t model) {
  int8_t m = static_cast<int8_t>(model);
  if (m < 0 || m > 5) return -1;
  // Stored before the click size is chosen, so models 0 and 5 are remembered even though the call
  // returns -1; click_size then keeps its previous value.
  g_rain.model = m;
  switch (m) {
    case 1: case 4: g_rain.click_size = 0.01f; return 0;
    // Metric collectors are held in inches as well: 0.2 mm is about 0.00787 inch a click.
    case 2: g_rain.click_size = static_cast<float>(0.2 / 25.4); return 0;
    case 3: g_rain.click_size = static_cast<float>(0.1 / 25.4); return 0;
    default: return -1;  // models 0 and 5 have no click size
  }
}

// Works on the magnitude and restores the sign, because floor alone would take -2.5 to -2. Here
// 2.5 gives 3 and -2.5 gives -3. The result must fit in 32 bits.
int32_t RoundHalfAway(double x) {
  return x < 0 ? -static_cast<int32_t>(std::floor(-x + 0.5)) : static_cast<int32_t>(std::floor(x + 0.5));
}

int32_t RoundTenthsToInt(int32_t n) {
  // Division and remainder both truncate toward zero, so rest carries the sign of n: -15 splits
  // into -1 and -5, then steps away from zero to -2, while -14 stays at -1.
  int32_t whole = n / 10, rest = n % 10;
  if (n >= 0 && rest >= 5) ++whole;
  if (n < 0 && rest <= -5) --whole;
  return whole;
}

// The divisor 90 combines the 9 of the Celsius formula with the tenths: 680 gives 360 * 5 / 90 =
// 20.0.
double TenthsFToUnit(double t, int unit) { return unit == 0 ? t / 10.0 : (t - 320.0) * 5.0 / 90.0; }
double FahrenheitToUnit(double f, int unit) { return unit == 0 ? f : (f - 32.0) * 5.0 / 9.0; }

double BarometerToUnit(double b, int unit) {
  switch (unit) {
    case 0: return b / 1000.0;
    case 1: return b * 0.0254;
    // Units 2 and 3 share this factor, since a millibar and a hectopascal are the same size. A
    // reading of 30000 becomes about 1015.9.
    default: return b * 0.033864;
  }
}

double RainToUnit(double r, int unit) { return unit == 0 ? r / 100.0 : r * 0.254; }
// Day ET comes in thousandths of an inch, ten times finer than the input of RainToUnit, hence the
// factor ten times smaller.
double DayEtToUnit(double e, int unit) { return unit == 0 ? e / 1000.0 : e * 0.0254; }

double WindToUnit(double w, int unit) {
  switch (unit) {
    case 1: return w / 1.15;
    case 2: return w * 1.609344;
    case 3: return w * 0.44704;
    default: return w;
  }
}

double TotalRainInchesPerClick(int model, float second_click_size) {
  switch (model) {
    case 0: return 0.1;
    case 1: return 0.01;
    case 2: return 0.2 / 25.4;
    case 3: return 0.1 / 25.4;  // 0.1 mm collector, as the click size of model 3
    case 4: return second_click_size;
    default: return second_click_size / 25.4;
  }
}

double CalcDewPoint(float rh, float t) {
  // With humidity at least 1 the argument of the logarithm below stays positive, and the
  // temperature limits keep tc + 240.9 well above zero.
  if (rh < 1.0f || rh > 100.0f || t < -100.0f || t > 200.0f) return kNoValue;
  float tc = static_cast<float>((t - 32.0) * 0.5555555555555556);
  // Saturation term at the air temperature. The 0.01 turns percent humidity into a fraction, so l
  // is the logarithm of the actual vapour term, which is then solved back for temperature. At 68 F
  // and 50 percent, tc is 20, l is about 0.649 and the result about 48.7 F.
  float s = static_cast<float>(std::exp(17.502 * tc / (tc + 240.9)) * 0.01);
  double l = std::log(rh * static_cast<double>(s));
  // The inverse uses 17.5, so saturated air comes out a little above the temperature.
  double td = static_cast<float>(240.9 * l) / static_cast<float>(17.5 - l);
  return td * 1.8 + 32.0;
}

double CalcWindChill(int32_t w, float t) {
  if (t > 220.0f || t < -100.0f) return kNoValue;
  // The wind factor below peaks near 55 mph, where 3.71 / (2 * sqrt(w)) equals 0.25. Without the
  // cap, stronger wind would give a warmer result.
  if (w > 55) w = 55;
  double c = t;
  // Below 5 mph, or from 91.4 F upward, the air temperature itself is used. At 20 mph and 30 F the
  // factor is about 1.42, and 1.42 * (30 - 91.4) + 91.4 comes to about 4.1 F.
  if (t < 91.4f && w >= 5) {
    c = (3.71 * std::sqrt(static_cast<double>(w)) - 0.25 * w + 5.81) * 0.0817 * (t - 91.4) + 91.4;
    if (t < c) c = t;
  }
  return static_cast<int32_t>(c * 10.0 + 0.5) / 10.0;
}

// Apparent temperature in tenths F by dry-bulb F (57..122) and humidity (0..100 by 10).
const int32_t kHeatIndex[66][11] = {
    {570, 570, 570, 570, 570, 570, 570, 570, 570, 570, 570},
    {571, 571, 571, 571, 571, 571, 571, 571, 572, 572, 578},
    {571, 571, 571, 571, 571, 571, 571, 572, 575, 582, 589},
    {571, 571, 571, 572, 572, 572, 572, 578, 586, 593, 600},
    {571, 572, 572, 572, 572, 574, 582, 589, 597, 604, 612},
    {572, 572, 572, 572, 577, 585, 592, 600, 608, 616, 623},
    {572, 572, 572, 580, 588, 596, 604, 611, 619, 627, 635},
    {572, 574, 582, 591, 599, 607, 615, 623, 631, 639, 647},
    {577, 585, 593, 601, 610, 618, 626, 635, 643, 651, 659},
    {587, 596, 604, 613, 621, 630, 638, 647, 655, 664, 672},
    {598, 606, 615, 624, 633, 641, 650, 659, 667, 676, 685},
    {608, 626, 626, 644, 662, 662, 680, 680, 698, 698, 698},
    {628, 636, 646, 654, 672, 672, 690, 690, 708, 708, 718},
    {646, 646, 664, 664, 682, 682, 700, 700, 718, 718, 736},
    {656, 656, 674, 674, 692, 692, 710, 710, 728, 728, 746},
    {666, 666, 684, 688, 702, 706, 720, 724, 738, 738, 756},
    {676, 676, 694, 708, 712, 726, 730, 744, 748, 748, 766},
    {686, 692, 704, 722, 722, 740, 740, 758, 758, 764, 776},
    {696, 712, 714, 732, 732, 750, 750, 768, 768, 784, 786},
    {706, 724, 732, 742, 742, 760, 760, 778, 786, 796, 804},
    {716, 734, 752, 752, 752, 770, 770, 788, 806, 806, 824},
    {736, 744, 762, 762, 772, 780, 790, 798, 816, 826, 844},
    {754, 754, 772, 772, 790, 790, 808, 810, 828, 846, 866},
    {764, 764, 782, 782, 800, 800, 818, 830, 848, 866, 896},
    {774, 774, 792, 792, 810, 814, 828, 850, 868, 890, 926},
    {784, 784, 802, 802, 820, 834, 838, 870, 888, 920, 956},
    {788, 794, 806, 812, 830, 848, 854, 890, 914, 950, 992},
    {788, 804, 806, 822, 840, 858, 874, 910, 944, 980, 1032},
    {796, 814, 814, 832, 850, 868, 894, 930, 966, 1010, 1080},
    {806, 824, 824, 842, 860, 878, 914, 950, 986, 1040, 1130},
    {816, 834, 834, 852, 870, 898, 934, 970, 1016, 1090, 1200},
    {826, 842, 844, 862, 882, 918, 954, 992, 1048, 1142, 1310},
    {836, 842, 854, 872, 902, 938, 974, 1022, 1088, 1202, 1440},
    {842, 846, 864, 886, 918, 954, 994, 1052, 1132, 1275, 1460},
    {842, 856, 874, 906, 928, 964, 1014, 1082, 1182, 1355, 1540},
    {848, 866, 884, 920, 944, 980, 1040, 1118, 1240, 1440, 1540},
    {858, 876, 894, 930, 964, 1000, 1070, 1158, 1300, 1430, 1540},
    {868, 886, 904, 940, 976, 1020, 1100, 1198, 1365, 1540, 1540},
    {878, 896, 914, 950, 986, 1040, 1130, 1238, 1421, 1540, 1540},
    {888, 906, 934, 970, 1006, 1070, 1167, 1280, 1540, 1540, 1540},
    {896, 916, 952, 988, 1026, 1100, 1209, 1323, 1540, 1540, 1540},
    {896, 926, 962, 998, 1046, 1130, 1250, 1366, 1540, 1540, 1540},
    {900, 936, 972, 1012, 1070, 1160, 1285, 1400, 1540, 1540, 1540},
    {910, 946, 982, 1032, 1100, 1190, 1325, 1450, 1540, 1540, 1540},
    {920, 956, 992, 1046, 1124, 1220, 1373, 1540, 1540, 1540, 1540},
    {930, 966, 1002, 1056, 1144, 1253, 1420, 1540, 1540, 1540, 1540},
    {940, 976, 1020, 1074, 1172, 1284, 1480, 1540, 1540, 1540, 1540},
    {950, 986, 1040, 1094, 1202, 1315, 1530, 1540, 1540, 1540, 1540},
    {950, 996, 1050, 1114, 1233, 1356, 1540, 1540, 1540, 1540, 1540},
    {952, 1006, 1060, 1134, 1264, 1392, 1540, 1540, 1540, 1540, 1540},
    {962, 1016, 1070, 1154, 1295, 1430, 1540, 1540, 1540, 1540, 1540},
    {972, 1026, 1084, 1174, 1326, 1460, 1540, 1540, 1540, 1540, 1540},
    {982, 1036, 1104, 1194, 1367, 1540, 1540, 1540, 1540, 1540, 1540},
    {992, 1046, 1118, 1220, 1418, 1540, 1540, 1540, 1540, 1540, 1540},
    {1002, 1056, 1128, 1250, 1470, 1580, 1580, 1540, 1540, 1540, 1540},
    {1004, 1066, 1146, 1280, 1530, 1580, 1580, 1580, 1580, 1580, 1580},
    {1004, 1076, 1166, 1310, 1580, 1580, 1580, 1580, 1580, 1580, 1580},
    {1014, 1086, 1186, 1335, 1580, 1580, 1580, 1580, 1580, 1580, 1580},
    {1024, 1096, 1206, 1364, 1580, 1580, 1580, 1580, 1580, 1580, 1580},
    {1034, 1106, 1226, 1397, 1580, 1580, 1580, 1580, 1580, 1580, 1580},
    {1044, 1116, 1246, 1430, 1580, 1580, 1580, 1580, 1580, 1580, 1580},
    {1054, 1126, 1266, 1460, 1580, 1580, 1580, 1580, 1580, 1580, 1580},
    {1064, 1142, 1287, 1500, 1580, 1580, 1580, 1580, 1580, 1580, 1580},
    {1074, 1162, 1307, 1540, 1580, 1580, 1580, 1580, 1580, 1580, 1580},
    {1076, 1174, 1315, 1540, 1580, 1580, 1580, 1580, 1580, 1580, 1580},
    {1076, 1184, 1344, 1580, 1580, 1580, 1580, 1580, 1580, 1580, 1580},
};

// Saturation vapour pressure over water, hundredths mmHg, 0..49 C.
const int32_t kVapourPressure[50] = {
    458,  492,  529,  568,  610,  654,  701,  751,  804,  861,  921,  985,  1052,
    1124, 1199, 1279, 1364, 1454, 1549, 1649, 1755, 1866, 1984, 2109, 2240, 2378,
    2524, 2677, 2838, 3008, 3186, 3374, 3570, 3778, 3995, 4223, 4462, 4713, 4976,
    5251, 5540, 5842, 6158, 6489, 6835, 7197, 7575, 7970, 8383, 8814};

double CalcHeatIndex(int32_t rh, int32_t t) {
  if (rh < 0 || rh > 100) return kNoValue;
  // Above the last table row the result is a fixed 150.0; at or below the first row, 57.0 F, the
  // air temperature is returned unchanged. The lookup therefore sees only 57.1 to 122.0 F.
  if (t > 1220) return 150.0;
  if (t < -400) return kNoValue;
  if (t <= 570) return t / 10.0;
  // Row and column of the cell at or below the input; ft and fr are the fractions of the way to
  // the next row and column.
  int r = t / 10 - 57, c = rh / 10;
  float ft = static_cast<float>(t % 10) / 10.0f, fr = static_cast<float>(rh % 10) / 10.0f;
  auto v = [](int row, int col) { return static_cast<float>(kHeatIndex[row][col]); };
  float h;
  // The exact cases are separate because they must not touch a neighbour: at 122.0 F row 65 is the
  // last, and at 100 percent column 10 is the last.
  if (ft == 0 && fr == 0) {
    h = v(r, c);
  } else if (ft == 0) {
    h = v(r, c) + (v(r, c + 1) - v(r, c)) * fr;
  } else if (fr == 0) {
    h = v(r, c) + (v(r + 1, c) - v(r, c)) * ft;
  } else {
    // Interpolates along humidity in both rows, then between the rows. For 80.5 F and 45 percent,
    // row 23 gives 800, row 24 gives 812, and halfway is 806, returned as 80.6.
    float g = v(r, c) + (v(r, c + 1) - v(r, c)) * fr;
    float f = v(r + 1, c) + (v(r + 1, c + 1) - v(r + 1, c)) * fr;
    float span = f - g;
    h = g + span * ft;
  }
  return std::floor(h + 0.5) / 10.0;
}

double CalcAirDensity(int32_t t, int32_t b, int32_t rh) {
  // These two input values are treated as missing readings.
  if (rh == 128 || t == 32767) return kNoValue;
  float tc = static_cast<float>((t / 10.0 - 32.0) * 5.0 / 9.0);
  float bmm = static_cast<float>(b * 25.4 / 1000.0);
  float f = static_cast<float>(rh / 100.0);
  // Keeps the index inside the 50 entries: 49.49 + 0.5 still truncates to 49.
  if (tc < 0.0f || tc > 49.49f) return kNoValue;
  // Takes the entry of the nearest whole degree, without interpolation.
  double e = kVapourPressure[static_cast<int>(tc + 0.5f)] / 100.0;
  // Water vapour's share is subtracted from the pressure before scaling. For 59.0 F, 30.000 inHg
  // and 50 percent: 762 mmHg less 12.79 * 0.5, giving about 0.0761.
  return 273.13 / (tc + 273.13) * 1.2929 * ((bmm - e * f) / 760.0) * 0.06243;
}

}  // namespace zeph
