// Posix profile (INI) files, read and written the way the Win32 profile
// functions treat them. The file is read whole on every call (no cache), held
// as UTF-16 lines, and written back whole with CRLF line ends in the encoding
// it had (UTF-16LE with BOM, else the ANSI code page); a new file is ANSI.
//
// A line is, after leading blanks: "[name]" a section header (text up to the
// last ']', trimmed), ";..." a comment, empty, or "key=value" (split at the
// first '=', both sides trimmed); a line without '=' is a key without value,
// which reads as missing and lists only in whole-section reads. Lines before
// the first header form a section with the empty name.
#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "../common/case_fold.h"

namespace pf {
namespace {

using U16 = std::u16string;

bool IsBlank(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

U16 Trim(const U16& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

enum class Kind { Blank, Comment, Section, Key };

struct Line {
  Kind kind = Kind::Blank;
  U16 name;
  U16 value;
  bool has_value = false;
};

Line Parse(const U16& raw) {
  Line line;
  size_t b = 0;
  while (b < raw.size() && IsBlank(raw[b])) ++b;
  if (b == raw.size()) return line;
  if (raw[b] == ';') {
    line.kind = Kind::Comment;
    return line;
  }
  if (raw[b] == '[') {
    const size_t close = raw.rfind(']');
    if (close != U16::npos && close > b) {
      line.kind = Kind::Section;
      line.name = Trim(raw.substr(b + 1, close - b - 1));
      return line;
    }
  }
  line.kind = Kind::Key;
  const size_t eq = raw.find('=', b);
  if (eq == U16::npos) {
    line.name = Trim(raw.substr(b));
  } else {
    line.name = Trim(raw.substr(b, eq - b));
    line.value = Trim(raw.substr(eq + 1));
    line.has_value = true;
  }
  return line;
}

// A file line as written and as read, parsed once.
struct Entry {
  U16 raw;
  Line line;
};

Entry MakeEntry(U16 raw) {
  Line line = Parse(raw);
  return Entry{std::move(raw), std::move(line)};
}

struct Document {
  std::vector<Entry> lines;
  bool unicode = false;  // UTF-16LE with BOM
};

bool Load(const std::string& path, Document& doc) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  U16 text;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    doc.unicode = true;
    text.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  } else {
    text = AnsiToUtf16(std::string(bytes.begin(), bytes.end()));
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == U16::npos) end = text.size();
    doc.lines.push_back(MakeEntry(text.substr(start, end - start)));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return true;
}

bool Save(const std::string& path, const Document& doc) {
  U16 text;
  for (const Entry& e : doc.lines) {
    text += e.raw;
    text += u"\r\n";
  }
  std::string bytes;
  if (doc.unicode) {
    bytes = "\xFF\xFE";
    for (char16_t u : text) {
      bytes += static_cast<char>(u & 0xFF);
      bytes += static_cast<char>(u >> 8);
    }
  } else {
    bytes = Utf16ToAnsi(text);
  }
  return WriteWholeFile(path, bytes.data(), bytes.size());
}

// Lines [begin, end) of the first section named `name`, whose header line
// is begin - 1 (none for the nameless section at the top).
struct Range {
  size_t begin, end;
  bool has_header;
};

size_t NextHeader(const Document& doc, size_t from) {
  while (from < doc.lines.size() && doc.lines[from].line.kind != Kind::Section) ++from;
  return from;
}

std::optional<Range> FindSection(const Document& doc, const U16& name) {
  if (name.empty()) return Range{0, NextHeader(doc, 0), false};
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    const Line& l = doc.lines[i].line;
    if (l.kind == Kind::Section && detail::EqualNoCase(l.name, name)) return Range{i + 1, NextHeader(doc, i + 1), true};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const Document& doc, const Range& r, const U16& key) {
  for (size_t i = r.begin; i < r.end; ++i) {
    const Line& l = doc.lines[i].line;
    if (l.kind == Kind::Key && detail::EqualNoCase(l.name, key)) return i;
  }
  return std::nullopt;
}

// Surrounding single or double quotes of a read value are dropped.
U16 Unquote(const U16& v) {
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
  return v;
}

// One string: truncated to size - 1 characters; returns what was copied.
uint32_t CopyString(const U16& s, char16_t* out, uint32_t size) {
  const size_t n = std::min<size_t>(s.size(), size - 1);
  std::copy(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n), out);
  out[n] = 0;
  return static_cast<uint32_t>(n);
}

// NUL-separated strings and a final NUL. Unless the whole list and one spare
// unit fit, the list is cut after size - 2 units, ends in two NULs and
// size - 2 is returned (so an exact fit also counts as cut, as Windows does).
uint32_t CopyList(const std::vector<U16>& items, char16_t* out, uint32_t size) {
  U16 stream;
  for (const U16& s : items) {
    stream += s;
    stream += u'\0';
  }
  if (size < 2) {
    out[0] = 0;
    return 0;
  }
  if (stream.size() + 2 <= size) {
    std::copy(stream.begin(), stream.end(), out);
    out[stream.size()] = 0;
    return static_cast<uint32_t>(stream.size());
  }
  std::copy(stream.begin(), stream.begin() + (size - 2), out);
  out[size - 2] = 0;
  out[size - 1] = 0;
  return size - 2;
}

std::optional<U16> Opt(const char* s) {
  if (!s) return std::nullopt;
  return AnsiToUtf16(s);
}

std::optional<U16> Opt(const wchar_t* s) {
  if (!s) return std::nullopt;
  U16 out;
  for (; *s; ++s) out += static_cast<char16_t>(*s);
  return out;
}

std::string WidePath(const wchar_t* path) {
  std::wstring w(path ? path : L"");
  return WideToAnsi(w);
}

// One profile call at a time, as Windows serialises them, so a read never
// sees a file half rewritten by another thread.
std::mutex& ProfileLock() {
  static std::mutex mutex;
  return mutex;
}

uint32_t GetString(const std::optional<U16>& section, const std::optional<U16>& key,
                   const std::optional<U16>& def, char16_t* out, uint32_t size, const std::string& path) {
  if (!out || size == 0) return 0;
  std::lock_guard<std::mutex> lock(ProfileLock());
  Document doc;
  Load(path, doc);
  if (!section) {
    std::vector<U16> names;
    for (const Entry& e : doc.lines) {
      const Line& l = e.line;
      if (l.kind == Kind::Section && !l.name.empty()) names.push_back(l.name);
    }
    return CopyList(names, out, size);
  }
  // Trailing spaces of the default are dropped.
  U16 fallback = def ? *def : U16();
  while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
  const std::optional<Range> range = FindSection(doc, Trim(*section));
  if (!key) {
    std::vector<U16> keys;
    if (range) {
      for (size_t i = range->begin; i < range->end; ++i) {
        const Line& l = doc.lines[i].line;
        if (l.kind == Kind::Key && l.has_value) keys.push_back(l.name);
      }
    }
    // No keys (or no section): the default, as one string.
    return keys.empty() ? CopyString(fallback, out, size) : CopyList(keys, out, size);
  }
  if (range) {
    if (const std::optional<size_t> at = FindKey(doc, *range, Trim(*key))) {
      const Line& l = doc.lines[*at].line;
      if (l.has_value) return CopyString(Unquote(l.value), out, size);
    }
  }
  return CopyString(fallback, out, size);
}

uint32_t GetSection(const U16& section, char16_t* out, uint32_t size, const std::string& path) {
  if (!out || size == 0) return 0;
  std::lock_guard<std::mutex> lock(ProfileLock());
  Document doc;
  Load(path, doc);
  std::vector<U16> entries;
  if (const std::optional<Range> range = FindSection(doc, Trim(section))) {
    for (size_t i = range->begin; i < range->end; ++i) {
      const Line& l = doc.lines[i].line;
      if (l.kind != Kind::Key) continue;
      entries.push_back(l.has_value ? l.name + u'=' + l.value : l.name);
    }
  }
  return CopyList(entries, out, size);
}

bool WriteString(const std::optional<U16>& section, const std::optional<U16>& key,
                 const std::optional<U16>& value, const std::string& path) {
  if (!section) return !key && !value;  // all null only flushes, and nothing is cached
  std::lock_guard<std::mutex> lock(ProfileLock());
  Document doc;
  Load(path, doc);
  const U16 name = Trim(*section);
  const std::optional<Range> range = FindSection(doc, name);
  if (!key) {
    if (!range) return true;
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(range->begin - (range->has_header ? 1 : 0)),
                    doc.lines.begin() + static_cast<std::ptrdiff_t>(range->end));
    return Save(path, doc);
  }
  const U16 key_name = Trim(*key);
  const std::optional<size_t> at = range ? FindKey(doc, *range, key_name) : std::nullopt;
  if (!value) {
    if (!at) return true;
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(*at));
    return Save(path, doc);
  }
  if (at) {
    doc.lines[*at] = MakeEntry(doc.lines[*at].line.name + u'=' + *value);
  } else if (range) {
    // After the section's last non-blank line, so a blank separator stays last.
    size_t pos = range->end;
    while (pos > range->begin && doc.lines[pos - 1].line.kind == Kind::Blank) --pos;
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(pos), MakeEntry(key_name + u'=' + *value));
  } else {
    doc.lines.push_back(MakeEntry(u"[" + name + u"]"));
    doc.lines.push_back(MakeEntry(key_name + u'=' + *value));
  }
  return Save(path, doc);
}

template <typename Char>
void Narrow(const std::vector<char16_t>& units, size_t count, Char* out);

template <>
void Narrow<char>(const std::vector<char16_t>& units, size_t count, char* out) {
  const std::string ansi = Utf16ToAnsi(U16(units.data(), count));
  std::copy(ansi.begin(), ansi.end(), out);
}

template <>
void Narrow<wchar_t>(const std::vector<char16_t>& units, size_t count, wchar_t* out) {
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<wchar_t>(units[i]);
}

// Runs `get` into a UTF-16 scratch buffer of `size` units and copies what it
// wrote (the count returned and the one or two NULs after it) to the caller.
template <typename Char, typename Get>
uint32_t Deliver(Char* out, uint32_t size, Get get) {
  if (!out || size == 0) return 0;
  std::vector<char16_t> units(size, 0);
  const uint32_t n = get(units.data());
  Narrow<Char>(units, std::min<size_t>(size, static_cast<size_t>(n) + 2), out);
  return n;
}

}  // namespace

uint32_t ProfileGetString(const char* section, const char* key, const char* def, char* out,
                          uint32_t size, const char* path) {
  return Deliver(out, size, [&](char16_t* units) {
    return GetString(Opt(section), Opt(key), Opt(def), units, size, path ? path : "");
  });
}

uint32_t ProfileGetStringW(const wchar_t* section, const wchar_t* key, const wchar_t* def,
                           wchar_t* out, uint32_t size, const wchar_t* path) {
  return Deliver(out, size, [&](char16_t* units) {
    return GetString(Opt(section), Opt(key), Opt(def), units, size, WidePath(path));
  });
}

uint32_t ProfileGetSection(const char* section, char* out, uint32_t size, const char* path) {
  return Deliver(out, size, [&](char16_t* units) {
    return GetSection(AnsiToUtf16(section ? section : ""), units, size, path ? path : "");
  });
}

// The value's leading number: blanks skipped, an optional sign, then decimal
// digits or a 0x (hex), 0o (octal) or 0b (binary) prefix; wraps to 32 bits.
uint32_t ProfileGetInt(const char* section, const char* key, int def, const char* path) {
  if (!section || !key) return static_cast<uint32_t>(def);
  char16_t units[64];
  // Far longer values only matter through their first digits.
  const uint32_t n = GetString(Opt(section), Opt(key), U16(), units, 64, path ? path : "");
  if (n == 0) return static_cast<uint32_t>(def);
  const U16 v(units, n);
  size_t i = 0;
  while (i < v.size() && v[i] <= ' ') ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  uint32_t base = 10;
  if (i + 1 < v.size() && v[i] == '0') {
    const char16_t p = v[i + 1];
    if (p == 'x' || p == 'X') base = 16;
    if (p == 'o' || p == 'O') base = 8;
    if (p == 'b' || p == 'B') base = 2;
    if (base != 10) i += 2;
  }
  uint32_t result = 0;
  for (; i < v.size(); ++i) {
    const char16_t c = v[i];
    uint32_t digit = 99;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit >= base) break;
    result = result * base + digit;
  }
  return negative ? 0u - result : result;
}

bool ProfileWriteString(const char* section, const char* key, const char* value, const char* path) {
  return WriteString(Opt(section), Opt(key), Opt(value), path ? path : "");
}

bool ProfileWriteStringW(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                         const wchar_t* path) {
  return WriteString(Opt(section), Opt(key), Opt(value), WidePath(path));
}

}  // namespace pf
