#include "analysis/fixes.h"

#include <algorithm>
#include <set>

namespace fyl_tool {
namespace {

// Where the bytes of line `line` start; the file's end for the line after
// its last.
bool LineStart(const SourceFile& source, int line, size_t* start) {
  if (line < 1 || line > source.LineCount() + 1) return false;
  if (line == source.LineCount() + 1) {
    *start = source.bytes().size();
    // Only a last line that ended with its line feed has a line after it.
    return source.bytes().empty() || source.bytes().back() == '\n';
  }
  *start = static_cast<size_t>(source.Line(line).data() - source.bytes().data());
  return true;
}

struct Taken {
  size_t start, end;
  const Edit* edit;
};

bool Overlap(const Taken& a, const Taken& b) {
  if (a.start == b.start && (a.start == a.end || b.start == b.end)) return true;
  return std::max(a.start, b.start) < std::min(a.end, b.end);
}

}  // namespace

Fix ReplaceFix(const Location& where, std::string text, std::string description) {
  Edit edit{where.file, where.line,      where.column,
            where.line, where.endColumn, std::move(text)};
  return Fix{std::move(description), {std::move(edit)}};
}

bool EditBytes(const SourceFile& source, const Edit& edit, size_t* start, size_t* end) {
  if (edit.column < 1 || edit.endColumn < 1) return false;
  size_t first, last;
  if (!LineStart(source, edit.line, &first) || !LineStart(source, edit.endLine, &last)) {
    return false;
  }
  // A column may stand up to one past its line's text, at its line end;
  // column 1 of the line after the last stands at the file's end.
  auto within = [&](int line, size_t from, int column, size_t* at) {
    size_t length = line <= source.LineCount() ? source.Line(line).size() : size_t{0};
    if (static_cast<size_t>(column - 1) > length) return false;
    *at = from + static_cast<size_t>(column - 1);
    return true;
  };
  if (!within(edit.line, first, edit.column, start) ||
      !within(edit.endLine, last, edit.endColumn, end)) {
    return false;
  }
  return *start <= *end;
}

AppliedFixes ApplyFixes(const std::vector<Diagnostic>& diagnostics,
                        const std::map<std::string, SourceFile>& sources) {
  AppliedFixes applied;
  std::map<std::string, std::vector<Taken>> taken;
  std::map<std::string, int> fixes;
  std::vector<std::string> order;
  for (const Diagnostic& d : diagnostics) {
    if (!d.fix || d.fix->edits.empty()) continue;
    std::vector<std::pair<std::string, Taken>> edits;
    bool placed = true;
    for (const Edit& edit : d.fix->edits) {
      auto source = sources.find(edit.file);
      Taken t{0, 0, &edit};
      if (source == sources.end() || !EditBytes(source->second, edit, &t.start, &t.end)) {
        placed = false;
        break;
      }
      edits.push_back({edit.file, t});
    }
    if (!placed) {
      ++applied.misplaced;
      continue;
    }
    bool overlaps = false;
    for (size_t i = 0; i < edits.size() && !overlaps; ++i) {
      auto file = taken.find(edits[i].first);
      if (file != taken.end()) {
        for (const Taken& before : file->second) {
          overlaps = overlaps || Overlap(before, edits[i].second);
        }
      }
      for (size_t j = 0; j < i; ++j) {
        overlaps = overlaps || (edits[j].first == edits[i].first &&
                                Overlap(edits[j].second, edits[i].second));
      }
    }
    if (overlaps) {
      ++applied.overlapping;
      continue;
    }
    std::set<std::string> files;
    for (const auto& edit : edits) {
      if (taken.count(edit.first) == 0) order.push_back(edit.first);
      taken[edit.first].push_back(edit.second);
      files.insert(edit.first);
    }
    for (const std::string& file : files) ++fixes[file];
    ++applied.applied;
  }
  for (const std::string& file : order) {
    std::vector<Taken>& edits = taken[file];
    // From the end back, so that each edit's offsets still hold; of an
    // insertion and a replacement that it ends, the insertion goes after.
    std::stable_sort(edits.begin(), edits.end(), [](const Taken& a, const Taken& b) {
      return a.start != b.start ? a.start > b.start : a.end > b.end;
    });
    FixedFile fixed;
    fixed.file = file;
    fixed.before = std::string(sources.at(file).bytes());
    fixed.after = fixed.before;
    for (const Taken& t : edits)
      fixed.after.replace(t.start, t.end - t.start, t.edit->text);
    fixed.fixes = fixes[file];
    applied.files.push_back(std::move(fixed));
  }
  return applied;
}

}  // namespace fyl_tool
