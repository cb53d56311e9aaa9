#include "flat_baseline.h"

#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace fyl_bench {
namespace {

constexpr size_t kMaxLine = 2047;  // characters of a line, its newline counted
constexpr size_t kKeyBlock = 1 << 16;
constexpr size_t kPadding = 64;

Row gAnswer;  // the one row every lookup answers in

// Blank, and tab to carriage return, by table: one load a byte.
struct SpaceTable {
  bool space[256];
  constexpr SpaceTable() : space() {
    space[(unsigned char)' '] = true;
    for (int c = '\t'; c <= '\r'; ++c) space[c] = true;
  }
};
constexpr SpaceTable kSpaces;

inline bool IsSpace(unsigned char c) {
  return kSpaces.space[c];
}

// Where the token starting at `p` ends: the first whitespace byte, or `stop`.
// Eight bytes at a time: the bytes below 0x21 are marked, the lowest mark is
// exact, and each mark is checked against the table (the control characters
// that are not whitespace stay in the token). May read up to 7 bytes past
// `stop`, which the text's padding covers.
inline const char* TokenEnd(const char* p, const char* stop) {
  for (; p < stop; p += 8) {
    uint64_t word;
    memcpy(&word, p, 8);
    uint64_t marks = (word - 0x2121212121212121ull) & ~word & 0x8080808080808080ull;
    while (marks != 0) {
      const char* at = p + (__builtin_ctzll(marks) >> 3);
      if (at >= stop) return stop;
      if (IsSpace((unsigned char)*at)) return at;
      marks &= marks - 1;
    }
  }
  return stop;
}

// The first byte at or after `p` that is not whitespace, or `end`: eight
// bytes at a time, the bytes other than a blank marked (exactly), each mark
// checked against the table. May read up to 7 bytes past `end`.
inline const char* SkipBlanks(const char* p, const char* end) {
  for (; p < end; p += 8) {
    uint64_t word;
    memcpy(&word, p, 8);
    const uint64_t other = word ^ 0x2020202020202020ull;
    uint64_t marks = (((other & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | other) &
                     0x8080808080808080ull;
    while (marks != 0) {
      const char* at = p + (__builtin_ctzll(marks) >> 3);
      if (at >= end) return end;
      if (!IsSpace((unsigned char)*at)) return at;
      marks &= marks - 1;
    }
  }
  return end;
}

// The tokens of a line, as "%Ns" and "%d" read them.
struct Tokens {
  const char* p;
  const char* end;
  // The bytes of the next "%Ns" token (N = size - 1) into `out`, a terminator
  // after them; false at the end of the line.
  // Returns the token's length, or -1 at the end of the line.
  ptrdiff_t Text(char* out, size_t size) {
    p = SkipBlanks(p, end);
    if (p == end) return -1;
    const char* start = p;
    p = TokenEnd(p, end - p > (ptrdiff_t)(size - 1) ? p + (size - 1) : end);
    memcpy(out, start, (size_t)(p - start));
    out[p - start] = '\0';
    return p - start;
  }
  bool Number(int32_t* out) {
    p = SkipBlanks(p, end);
    const char* q = p;
    const bool negative = q < end && *q == '-';
    if (q < end && (*q == '-' || *q == '+')) ++q;
    if (q == end || (unsigned)(*q - '0') > 9) return false;
    int64_t magnitude = 0;
    for (; q < end && (unsigned)(*q - '0') <= 9; ++q) {
      if (magnitude <= (int64_t)INT32_MAX + 1) magnitude = magnitude * 10 + (*q - '0');
    }
    if (negative) {
      *out = magnitude > (int64_t)INT32_MAX + 1 ? INT32_MIN : (int32_t)(-magnitude);
    } else {
      *out = magnitude > INT32_MAX ? INT32_MAX : (int32_t)magnitude;
    }
    p = q;
    return true;
  }
};

// A line's text, its newline and a carriage return before it not counted.
struct LineView {
  const char* text;
  size_t length;
  bool newline;
  size_t full() const { return length + (newline ? 1 : 0); }
  bool comment() const {
    return full() == 0 || text[0] == '#' ||
           (length >= 2 && text[0] == '/' && text[1] == '/');
  }
  bool startsWith(const char* marker, size_t n) const {
    return length >= n && memcmp(text, marker, n) == 0;
  }
};

// The lines of a file's text, by memchr, with the format's rules: at most
// kMaxLine characters (the rest dropped), a zero byte ending the line's text.
struct Lines {
  const char* pos;
  const char* end;
  bool zeros;  // whether the text holds a zero byte at all
  bool Next(LineView* line) {
    if (pos >= end) return false;
    const char* nl = (const char*)memchr(pos, '\n', (size_t)(end - pos));
    const char* lineEnd = nl != nullptr ? nl : end;
    size_t length = (size_t)(lineEnd - pos);
    bool newline = nl != nullptr;
    if (length + (newline ? 1 : 0) > kMaxLine) {
      length = kMaxLine;
      newline = false;
    } else if (newline && length > 0 && pos[length - 1] == '\r') {
      --length;
    }
    const char* zero = zeros ? (const char*)memchr(pos, '\0', length) : nullptr;
    if (zero != nullptr) {
      length = (size_t)(zero - pos);
      newline = false;
    }
    line->text = pos;
    line->length = length;
    line->newline = newline;
    pos = nl != nullptr ? nl + 1 : end;
    return true;
  }
};

}  // namespace

bool FlatDefinitions::ReadFile(const char* path, Text* text) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  const size_t size = (size_t)st.st_size;
  if (text->bytes.size() < size + kPadding) text->bytes.resize(size + kPadding);
  size_t got = 0;
  while (got < size) {  // one read() as a rule
    const ssize_t n = read(fd, text->bytes.data() + got, size - got);
    if (n <= 0) break;
    got += (size_t)n;
  }
  close(fd);
  text->size = got;
  return got == size;
}

int FlatDefinitions::Load(const char* filter, const char* path) {
  if (path == nullptr || !ReadFile(path, &top_)) return 0;
  // Room for as many rows as the last load had, or as the file could have
  // at 48 bytes a line: capacity that no row uses is never touched, and so
  // never resident.
  const size_t previous = rows_.size();
  rows_.clear();
  rows_.reserve(std::max(previous, top_.size / 48));
  index_.clear();
  index_.reserve(previous);
  keyUsed_ = 0;
  filter_ = filter;
  filterList_ = filter != nullptr ? filter : "";
  filterNames_.clear();
  for (size_t i = 0; i < filterList_.size();) {
    while (i < filterList_.size() && (filterList_[i] == ' ' || filterList_[i] == 1)) ++i;
    const size_t start = i;
    while (i < filterList_.size() && filterList_[i] != ' ' && filterList_[i] != 1) ++i;
    if (i > start) filterNames_.emplace_back(filterList_.data() + start, i - start);
  }
  topPath_ = path;
  open_ = true;
  return ReadPasses(top_, false) ? 1 : 0;
}

bool FlatDefinitions::ReadPasses(const Text& text, bool nested) {
  const char* begin = text.bytes.data();
  const bool zeros = memchr(begin, '\0', text.size) != nullptr;
  Lines lines = {begin, begin + text.size, zeros};
  LineView line;
  bool header = false;
  while (lines.Next(&line)) {
    if (line.comment() || line.text[0] != '[') continue;
    if (line.startsWith("[BINDINGS]", 10)) {
      header = true;
      break;
    }
    if (!nested && line.startsWith("[INCLUDE ", 9)) Include(line.text, line.length);
  }
  if (!header) return false;
  const char* headerAt = line.text;
  if (filter_ != nullptr) {
    while (lines.Next(&line)) {
      if (line.comment() || line.full() < 2) continue;
      BindingLine(line.text, line.length);
    }
  }
  Lines definitions = {begin, headerAt, zeros};
  while (definitions.Next(&line)) {
    if (line.comment() || line.full() < 2 || line.startsWith("[INCLUDE ", 9)) continue;
    DefinitionLine(line.text, line.length);
  }
  return true;
}

void FlatDefinitions::Include(const char* line, size_t length) {
  const char* start = line + 9;
  const char* close = (const char*)memchr(start, ']', length - 9);
  const size_t n = (size_t)((close != nullptr ? close : line + length) - start);
  if (n == 0) return;
  std::string path(start, n);
  if (!ReadFile(path.c_str(), &included_)) {
    const char* slash = strrchr(topPath_, '/');
    if (slash == nullptr) return;
    path = std::string(topPath_, (size_t)(slash - topPath_) + 1) + path;
    if (!ReadFile(path.c_str(), &included_)) return;
  }
  ReadPasses(included_, true);
}

bool FlatDefinitions::Passes(std::string_view bindingName) const {
  if (bindingName == "ALL") return true;
  if (filterList_.empty()) return false;
  if (bindingName == filterList_) return true;
  for (std::string_view name : filterNames_) {
    if (name == bindingName) return true;
  }
  return false;
}

std::string_view FlatDefinitions::KeepKey(std::string_view key) {
  const size_t block = keyUsed_ / kKeyBlock;
  size_t at = keyUsed_ % kKeyBlock;
  if (kKeyBlock - at < key.size()) {
    keyUsed_ = (block + 1) * kKeyBlock;
    return KeepKey(key);
  }
  if (block == keyBlocks_.size()) keyBlocks_.emplace_back(new char[kKeyBlock]);
  char* to = keyBlocks_[block].get() + at;
  memcpy(to, key.data(), key.size());
  keyUsed_ += key.size();
  return std::string_view(to, key.size());
}

uint32_t FlatDefinitions::RowOf(std::string_view key, size_t nameLength, bool* made) {
  *made = false;
  auto it = index_.lazy_emplace(key, [&](const auto& construct) {
    *made = true;
    const uint32_t place = (uint32_t)rows_.size();
    // A new row: its key, and every other column its reset value, each text
    // an empty one (only what stands up to a terminator is ever read).
    rows_.emplace_back();
    Row& row = rows_.back().row;
    memcpy(row.name, key.data(), nameLength);
    row.name[nameLength] = '\0';
    memcpy(row.variant, key.data() + nameLength, key.size() - nameLength);
    row.variant[key.size() - nameLength] = '\0';
    row.valueType[0] = row.valueClass[0] = '\0';
    row.text1[0] = row.text2[0] = row.text3[0] = '\0';
    row.length = 8;
    row.precision = 2;
    row.bindCount = 0;
    row.falseFlag = 0;
    construct(KeepKey(key), place);
  });
  return it->second;
}

void FlatDefinitions::BindingLine(const char* line, size_t length) {
  const char* equals = (const char*)memchr(line, '=', length);
  if (equals == nullptr || equals == line) return;
  // "%63[^=]": a name of more than 63 characters binds nothing, though its
  // items still get rows.
  const bool tooLong = equals - line > 63;
  size_t nameLength = tooLong ? 63 : (size_t)(equals - line);
  while (nameLength > 1 && IsSpace((unsigned char)line[nameLength - 1])) --nameLength;
  const bool passes = !tooLong && Passes(std::string_view(line, nameLength));
  const char* p = equals + 1;
  const char* end = line + length;
  if (p == end) return;
  while (p < end && IsSpace((unsigned char)*p)) ++p;
  bool nextQuoted = false;
  while (p < end) {
    const bool quoted = nextQuoted;
    const char* start = p;
    while (p < end && *p != '"' && (quoted || *p != ',')) ++p;
    if (p == start) break;
    const size_t n = (size_t)(p - start);
    if (p == end) {
      if (!quoted) BindItem(start, n, passes);
      break;
    }
    if (quoted) ++p;
    const char* run = p;
    while (p < end && (IsSpace((unsigned char)*p) || *p == ',' || *p == '"')) ++p;
    nextQuoted = p > run && p[-1] == '"';
    if (!quoted) BindItem(start, n, passes);
  }
}

void FlatDefinitions::BindItem(const char* item, size_t length, bool passes) {
  if (length > 63) return;
  while (length > 0 && IsSpace((unsigned char)item[length - 1])) --length;
  const char* hash = nullptr;
  for (size_t i = length; i-- > 0;) {
    if (item[i] == '#') {
      hash = item + i;
      break;
    }
  }
  const size_t part = hash != nullptr ? (size_t)(hash - item) : length;
  if (part == 0) return;
  // Qualifiers in brackets go; a "." stays only after a character other
  // than ".".
  char key[128];
  const bool qualified = memchr(item, '[', part) != nullptr;
  size_t kept = 0;
  bool inside = false;
  for (size_t i = 0; i < part; ++i) {
    const char c = item[i];
    if (inside) {
      if (c == ']') inside = false;
    } else if (c == '[') {
      inside = true;
    } else if (!qualified || c != '.' || (kept > 0 && key[kept - 1] != '.')) {
      key[kept++] = c;
    }
  }
  const size_t nameLength = kept;
  memcpy(key + kept, item + part, length - part);
  bool made;
  Row& row =
      rows_[RowOf(std::string_view(key, nameLength + (length - part)), nameLength, &made)]
          .row;
  if (made) {
    row.bindCount = passes ? 0 : -1;
  } else if (passes) {
    row.bindCount += 1;
  }
}

void FlatDefinitions::DefinitionLine(const char* line, size_t length) {
  Tokens tokens = {line, line + length};
  char token1[64];
  const ptrdiff_t taken = tokens.Text(token1, sizeof token1);
  if (taken < 0) return;
  const size_t n = (size_t)taken;
  const char* hash = (const char*)memrchr(token1, '#', n);
  const size_t nameLength = hash != nullptr ? (size_t)(hash - token1) : n;
  if (nameLength == 0) return;
  bool made;
  Row& row = rows_[RowOf(std::string_view(token1, n), nameLength, &made)].row;
  if (made) row.bindCount = -1;
  char flag[16] = {0};
  if (tokens.Text(row.valueType, sizeof row.valueType) &&
      tokens.Text(row.valueClass, sizeof row.valueClass) &&
      tokens.Text(flag, sizeof flag) && tokens.Number(&row.length) &&
      tokens.Number(&row.precision) && tokens.Text(row.text1, sizeof row.text1) &&
      tokens.Text(row.text2, sizeof row.text2)) {
    tokens.Text(row.text3, sizeof row.text3);
  }
  row.falseFlag = strcmp(flag, "FALSE") == 0 ? 1 : 0;
  if (strcmp(row.valueType, "FLOAT") != 0) row.precision = -1;
}

int FlatDefinitions::Find(const char* key, const char** valueType, const char** text1,
                          const char** text2, const char** text3, int* precision) {
  if (key == nullptr || !open_) return 0;
  const size_t length = strnlen(key, 63);
  const char* hash = (const char*)memrchr(key, '#', length);
  const size_t nameLength = hash != nullptr ? (size_t)(hash - key) : length;
  size_t from = 0;
  for (;;) {
    auto it = index_.find(std::string_view(key + from, length - from));
    if (it != index_.end()) {
      const Row& row = rows_[it->second].row;
      if (row.valueType[0] != '\0') {
        memcpy(&gAnswer, &row, sizeof gAnswer);
        break;
      }
    }
    const char* dot = (const char*)memchr(key + from, '.', nameLength - from);
    if (dot == nullptr) {
      gAnswer.valueType[0] = gAnswer.text1[0] = gAnswer.text2[0] = gAnswer.text3[0] = 0;
      return 0;
    }
    from = (size_t)(dot - key) + 1;
  }
  *valueType = gAnswer.valueType;
  *text1 = gAnswer.text1;
  *text2 = gAnswer.text2;
  *text3 = gAnswer.text3;
  *precision = gAnswer.precision;
  return 1;
}

}  // namespace fyl_bench
