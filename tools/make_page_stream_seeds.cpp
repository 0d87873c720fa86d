// Writes seed page streams for the stream parser's fuzz target, one file per
// feature, made with the test builder: make_page_stream_seeds <folder>.
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/page_stream_builder.h"

using testing_support::PageStreamBuilder;
using testing_support::RecordBodyBuilder;

// Returns 2 for a wrong argument count, 1 when a seed could not be written and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_page_stream_seeds <folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  int failures = 0;
  // Counts a failed write instead of stopping, so the remaining seeds are still written. Each
  // stream must be ended with End() before it is passed here.
  auto save = [&](const char* name, const PageStreamBuilder& s) {
    if (!s.WriteFile((folder / name).string())) ++failures;
  };

  PageStreamBuilder settings;
  settings.RecordLine().Code(39).Byte(20).EndLine();
  settings.RecordLine().Code(1).Word(48).Code(2).Byte(90).Code(3).Byte(0xF6).Code(16).Byte(4).EndLine();
  settings.RecordLine().Code(40).Word(100).Word(200).Word(0).Code(41).Word(48).Word(435).Word(220).Word(1450).EndLine();
  settings.RecordLine().Code(51).TextLine("NEWS").EndLine();
  settings.RecordLine().Code(54).Byte(7).TextLine("Audio").Code(57).Word(1).TextLine("SANS").EndLine();
  // Code 60 appears twice on one line, its word followed once by six bytes and once by four, so
  // the seed holds both lengths.
  settings.RecordLine().Code(60).Word(0xE301).Bytes({255, 0, 0, 255, 200, 0}).Code(60).Word(0x0005).Bytes({1, 2, 3, 4}).EndLine();
  settings.End();
  save("settings", settings);

  PageStreamBuilder page;
  page.RecordLine().Record(72, PageStreamBuilder::Words({48, 435, 220, 1450, 576, 720})).EndLine();
  page.RecordLine().Code(47).Byte(6).Record(70, RecordBodyBuilder().Word(0).Long(100)).EndLine();
  page.Body().Text("Hello ").Code(11).Word(3).Word(-2).Text("world").Break();
  page.RecordLine().Code(63).Byte(0x3F).Word(0).Word(30).Word(0).Word(8).Word(0).Word(10).EndLine();
  page.Code(19).Byte(2).Text("\x80").Word(0x0410).Break();
  // A record's body is built separately and handed over whole; here byte 10 closes each of the two
  // texts.
  page.RecordLine().Record(75, RecordBodyBuilder().Byte(1).Text("Score").Byte(10).Text("3:1").Byte(10)).EndLine();
  page.RecordLine().Record(74, RecordBodyBuilder().Byte(0).Text("City")).EndLine();
  page.End();
  save("page", page);

  PageStreamBuilder wide;
  // 255, 254 is the byte-order mark of little-endian UTF-16, so every later pair has its low byte
  // first: 0x10, 0x04 is U+0410, and 13, 0, 10, 0 is a carriage return and a line feed.
  wide.Body().Bytes({255, 254, 'A', 0, 0x10, 0x04, 13, 0, 10, 0, 'B', 0}).End();
  save("utf16", wide);

  PageStreamBuilder boxes;
  RecordBodyBuilder box;
  box.Word(10).Word(20).Word(30).Word(40);
  // Adds the same five bytes four times, 20 in all, between the four words and the closing byte.
  for (int i = 0; i < 4; ++i) box.Byte(10).Byte(20).Byte(30).Byte(40).Byte(255);
  box.Byte(65);
  boxes.RecordLine().Record(66, box).Record(65, RecordBodyBuilder().Word(0).Word(10).Long(0x01020304).Long(0x05060708));
  boxes.Record(73, RecordBodyBuilder().Byte(9).Word(10).Word(100).Word(10).Word(200).Word(1).Word(2).Word(3).Word(4).Fill(12, 7));
  boxes.EndLine().End();
  save("boxes", boxes);

  PageStreamBuilder images;
  RecordBodyBuilder spread;
  spread.Word(0xC002);
  // Five groups of five bytes; only the first byte of a group changes, through 0, 40, 80, 120 and
  // 160.
  for (int i = 0; i < 5; ++i) spread.Byte(i * 40).Byte(0).Byte(0).Byte(0).Byte(0);
  spread.Word(32767).Word(32767);
  RecordBodyBuilder keys;
  keys.Word(3).Long(0).Byte(2).Word(0).Fill(5, 0).Word(65535).Fill(5, 255);
  RecordBodyBuilder logo;
  logo.Word(1).Le16(16).Le16(1).Le16(2).Le16(2).Le32(4).Le32(0).Fill(8, 0x21);
  RecordBodyBuilder texture;
  texture.Word(0).Fill(64, 0x11);
  // Both records have code 196 but their bodies begin with different words, 0xC002 and 3, so one
  // stream carries both layouts.
  images.RecordLine().Record(196, spread).EndLine().RecordLine().Record(196, keys).EndLine();
  images.RecordLine().Record(199, logo).EndLine().RecordLine().Record(193, texture).EndLine();
  images.RecordLine().Record(197, RecordBodyBuilder().Word(2).Byte(3).Word(0x8001).Text("one").Word(2).Text("two")).EndLine();
  images.End();
  save("images", images);

  return failures == 0 ? 0 : 1;
}
