#include "reader/input_file.h"

#include <string.h>

#include "reader/line_kinds.h"

namespace fyl {

namespace {

const unsigned long long kToTheEnd = ~0ull;

}  // namespace

InputFile::InputFile() : file_(nullptr), held_(false), stamped_(false) {
  whole_.data = nullptr;
  whole_.size = 0;
  whole_.hasZeroByte = false;
  memset(&survey_, 0, sizeof survey_);
}

InputFile::~InputFile() {
  Close();
}

void InputFile::Close() {
  if (file_ != nullptr) fclose(file_);
  file_ = nullptr;
  if (!held_) FreeFileText(&whole_);
  held_ = false;
  whole_.data = nullptr;
  whole_.size = 0;
}

FileReadResult InputFile::Open(const char* path, ReadBuffer* buffer, const ByteTap* tap) {
  Close();
  memset(&survey_, 0, sizeof survey_);
  FILE* file;
  long long reported;
  FileReadResult opened = OpenToRead(path, &file, &reported);
  if (opened != kFileRead) return opened;
  if (reported <= 0) {
    // No size told, so perhaps no second read: all of it stays in memory.
    FileReadResult read = ReadOpenedFile(file, reported, &whole_);
    if (read != kFileRead) return read;
    if (tap != nullptr && whole_.size != 0)
      tap->bytes(tap->context, whole_.data, whole_.size);
    lines_.Read(whole_);
  } else {
    if (!buffer->Reserve((size_t)reported)) {
      fclose(file);
      return kFileReadFailed;
    }
    file_ = file;
    stamped_ = StampFile(file_, &stamp_);
    lines_.Read(file_, buffer);
    lines_.Tap(tap);
    lines_.DigestRange(0, kToTheEnd);
  }
  Survey();
  lines_.Tap(nullptr);
  if (lines_.Failed()) {
    Close();
    return kFileReadFailed;
  }
  firstRead_ = lines_.Digest();
  lines_.Rewind();
  // The header pass reads from the start, and may seek to the header; what
  // the bindings pass reads after it is summed from there.
  if (survey_.hasBindingsHeader)
    lines_.DigestRange(survey_.bindingsHeaderOffset, kToTheEnd);
  return kFileRead;
}

FileReadResult InputFile::OpenHeld(const HeldText& text, const ByteTap* tap) {
  Close();
  memset(&survey_, 0, sizeof survey_);
  if (text.size > FileSizeLimit()) return kFileReadFailed;
  held_ = true;
  whole_.data = const_cast<char*>(text.data);
  whole_.size = text.size;
  whole_.hasZeroByte = text.size != 0 && memchr(text.data, 0, text.size) != nullptr;
  if (tap != nullptr && whole_.size != 0)
    tap->bytes(tap->context, whole_.data, whole_.size);
  lines_.Read(whole_);
  Survey();
  lines_.Rewind();
  return kFileRead;
}

void InputFile::StartDefinitionsPass() {
  bindingsPass_ = lines_.Digest();
  lines_.Rewind();
  lines_.DigestRange(0, survey_.bindingsHeaderOffset);
}

bool InputFile::PassesReadFirstVersion(unsigned long long headerAt) {
  if (file_ == nullptr) return true;  // read once, into memory
  if (headerAt != survey_.bindingsHeaderOffset) return false;
  const ReadDigest& definitionsPass = lines_.Digest();
  if (definitionsPass.bytes != headerAt) return false;
  if (!bindingsPass_.Plus(definitionsPass).Equals(firstRead_)) return false;
  FileStamp now;
  return !stamped_ || (StampFile(file_, &now) && SameStamp(now, stamp_));
}

void InputFile::Survey() {
  // As the header pass reads: only lines that start with "[" matter, and no
  // comment line does.
  survey_.headSize = lines_.PeekStart(survey_.head, sizeof survey_.head);
  Line line;
  for (;;) {
    lines_.SkipToLineStartingWith('[');
    const unsigned long long at = lines_.Offset();
    if (!lines_.Next(&line)) break;
    if (IsBindingsHeader(line)) {
      survey_.hasBindingsHeader = true;
      survey_.bindingsHeaderOffset = at;
      break;
    }
    if (IsIncludeLine(line) && survey_.includeLines < 0x7fffffffL) ++survey_.includeLines;
  }
  lines_.SkipToEnd();
}

FileText InputFile::Head() const {
  FileText head = {const_cast<char*>(survey_.head), survey_.headSize, false};
  return head;
}

}  // namespace fyl
