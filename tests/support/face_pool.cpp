/*
 * Writes fixture bytes under the test folder and fills in glyph records and text objects directly
 * from a few numbers. File access goes through the library's path form, while callers get the
 * plain host path back.
 */
#include "support/face_pool.h"

#include "platform/files.h"

namespace testing_support {

std::string WriteFixture(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string folder = TestFolder();
  // The parent comes first: for "/tmp/faces" this creates "/tmp", then the folder itself.
  pf::CreateFolder(LibraryPath(folder.substr(0, folder.rfind('/'))));
  pf::CreateFolder(LibraryPath(folder));
  std::string path = folder + "/" + name;
  pf::WriteWholeFile(LibraryPath(path), bytes.data(), bytes.size());
  return path;
}

OutlineGlyph SquareGlyph(uint16_t code, int x0, int y0, int x1, int y1, int advance) {
  OutlineGlyph g;
  g.code = code;
  g.advance = advance;
  g.left = x0;
  g.right = x1;
  g.bottom = y0;
  g.top = y1;
  // Four corners, clockwise with y upwards; the first point is not repeated at the end.
  g.contours = {{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}};
  return g;
}

TextObject MakeTextObject(int face, uint16_t code, int size) {
  TextObject o;
  std::memset(&o, 0, sizeof o);
  o.face = uint8_t(face);
  o.code = code;
  o.size = int16_t(size);
  o.aspect = 100;
  o.spread = 1;
  o.edgeSpread = 1;
  for (TextColor& c : o.colors) c = {0xFFFFFFFFu, 255, 0};
  return o;
}

}  // namespace testing_support
