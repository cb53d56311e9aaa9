#include "generator.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <unordered_set>

namespace fyl_bench {

const char kLoadFilter[] = "PLANT ALARMS HMI";

namespace {

// splitmix64: the same stream on every platform and standard library.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }
  // True with probability percent / 100.
  bool Percent(unsigned percent) { return Next() % 100 < percent; }

 private:
  uint64_t state_;
};

template <size_t N>
const char* Pick(Random& random, const char* const (&words)[N]) {
  return words[random.Below(N)];
}

const char* const kEquipment[] = {"Boiler",  "Pump",     "Valve",      "Tank",   "Motor",
                                  "Fan",     "Conveyor", "Compressor", "Heater", "Mixer",
                                  "Chiller", "Dryer",    "Filter",     "Feeder", "Press",
                                  "Kiln",    "Silo",     "Crane"};
const char* const kMeasures[] = {
    "Temp",     "Pressure", "Flow",    "Level",    "Speed",    "Current",   "Voltage",
    "Power",    "State",    "Alarm",   "Setpoint", "Position", "Vibration", "Torque",
    "Humidity", "Density",  "Runtime", "Count",    "Energy",   "Output"};
const char* const kUnits[] = {"degC", "bar",   "m3/h", "%",    "rpm", "A",    "V",
                              "kW",   "-",     "-",    "degC", "mm",  "mm/s", "Nm",
                              "%RH",  "kg/m3", "h",    "-",    "kWh", "%"};
const char* const kStatistics[] = {"Min",     "Max",     "Avg",      "Raw",
                                   "HiLimit", "LoLimit", "Deadband", "Filtered"};
const char* const kAreas[] = {"Line", "Area", "Hall"};
const char* const kVariants[] = {"#raw", "#eu", "#sim", "#v2", "#hmi"};
const char* const kClasses[] = {"ANALOG", "ANALOG", "ANALOG",  "DIGITAL",
                                "COUNTS", "CALC",   "SETPOINT"};
const char* const kBindingNames[] = {"PLANT", "SERVICE", "ARCHIVE", "ALARMS", "HMI"};
const char* const kDescriptionWords[] = {"feed",  "main",  "return", "inlet", "outlet",
                                         "north", "south", "spare",  "aux",   "primary"};
// Never used in a defined name: misses end in one of these, and fallback
// keys start with "Plant" and "Host" components.
const char* const kMissMeasures[] = {"Noise", "Leak", "Drift", "Bias", "Jitter", "Slip"};

struct Definition {
  std::string name;  // without the variant
  std::string variant;
  int measure;  // index into kMeasures
  int equipment;
  int number;
};

class Writer {
 public:
  explicit Writer(Random* random) : random_(random) {}
  void Line(const std::string& text) {
    out.append(text);
    if (random_->Percent(5)) out.push_back('\r');
    out.push_back('\n');
    ++lines;
  }
  bool Save(const std::string& path) const {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = fwrite(out.data(), 1, out.size(), file) == out.size();
    return fclose(file) == 0 && ok;
  }
  std::string out;
  uint64_t lines = 0;

 private:
  Random* random_;
};

void Pad(std::string* line, size_t column) {
  if (line->size() < column) {
    line->append(column - line->size(), ' ');
  } else {
    line->push_back(' ');
  }
}

class Generator {
 public:
  Generator(size_t definitions, uint64_t seed)
      : random_(seed), numbers_(std::max<size_t>(100, definitions / 4)) {}

  // A name no earlier call gave, two to five components deep.
  Definition FreshName() {
    for (;;) {
      Definition d;
      d.equipment =
          static_cast<int>(random_.Below(sizeof kEquipment / sizeof *kEquipment));
      d.measure = static_cast<int>(random_.Below(sizeof kMeasures / sizeof *kMeasures));
      d.number = static_cast<int>(random_.Below(numbers_));
      const size_t depthRoll = random_.Below(100);
      const int depth = depthRoll < 15 ? 2 : depthRoll < 50 ? 3 : depthRoll < 85 ? 4 : 5;
      char buffer[128];
      std::string name;
      if (depth >= 4) {
        snprintf(buffer, sizeof buffer, "Site%02d.",
                 static_cast<int>(1 + random_.Below(30)));
        name += buffer;
      }
      if (depth >= 3) {
        snprintf(buffer, sizeof buffer, "%s%d.", Pick(random_, kAreas),
                 static_cast<int>(1 + random_.Below(12)));
        name += buffer;
      }
      snprintf(buffer, sizeof buffer, "%s%03d.%s", kEquipment[d.equipment], d.number,
               kMeasures[d.measure]);
      name += buffer;
      if (depth == 5) {
        name += '.';
        name += Pick(random_, kStatistics);
      }
      if (names_.insert(name).second) {
        d.name = name;
        return d;
      }
    }
  }

  std::string DefinitionLine(const Definition& d, int tokens) {
    size_t typeRoll = random_.Below(100);
    if (exactTypes && typeRoll >= 99) typeRoll = 0;  // no 'float' for 'FLOAT'
    const char* valueType = typeRoll < 78   ? "FLOAT"
                            : typeRoll < 85 ? "INT"
                            : typeRoll < 91 ? "BOOL"
                            : typeRoll < 94 ? "STRING"
                            : typeRoll < 96 ? "DINT"
                            : typeRoll < 98 ? "REAL"
                            : typeRoll < 99 ? "FLOAT64"
                                            : "float";
    const bool aligned = random_.Percent(30);
    const char* gap = random_.Percent(50) ? "\t" : " ";
    std::string line = d.name + d.variant;
    auto field = [&](const std::string& text, size_t column) {
      if (aligned) {
        Pad(&line, column);
      } else {
        line += gap;
      }
      line += text;
    };
    char buffer[96];
    field(valueType, 44);
    field(Pick(random_, kClasses), 52);
    field(random_.Percent(30) ? "FALSE" : "TRUE", 61);
    if (tokens >= 5) {
      static const int kLengths[] = {8, 8, 8, 4, 1, 16, 32};
      snprintf(buffer, sizeof buffer, "%d", kLengths[random_.Below(7)]);
      field(buffer, 68);
    }
    if (tokens >= 6) {
      snprintf(buffer, sizeof buffer, "%d", static_cast<int>(random_.Below(5)));
      field(buffer, 75);
    }
    if (tokens >= 7) field(kUnits[d.measure], 85);
    if (tokens >= 8) {
      if (random_.Percent(30)) {
        snprintf(buffer, sizeof buffer, "%s_%s_%d_%s", Pick(random_, kDescriptionWords),
                 kEquipment[d.equipment], d.number, kMeasures[d.measure]);
      } else {
        snprintf(buffer, sizeof buffer, "%s_%d_%s", kEquipment[d.equipment], d.number,
                 kMeasures[d.measure]);
      }
      for (char* c = buffer + 1; *c; ++c) {
        if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
      }
      field(buffer, 93);
    }
    if (tokens >= 9) {
      snprintf(buffer, sizeof buffer, "%c%c-%05d", kMeasures[d.measure][0],
               kEquipment[d.equipment][0], d.number % 100000);
      field(buffer, 126);
    }
    return line;
  }

  int TokenCount() {
    const size_t roll = random_.Below(100);
    return roll < 82   ? 9
           : roll < 86 ? 8
           : roll < 90 ? 7
           : roll < 93 ? 6
           : roll < 96 ? 5
                       : 4;
  }

  // The next definition: mostly a new name, sometimes a variant of one
  // written before.
  Definition NextDefinition() {
    if (!written_.empty() && random_.Percent(10)) {
      for (int attempt = 0; attempt < 4; ++attempt) {
        Definition d = written_[random_.Below(written_.size())];
        d.variant = Pick(random_, kVariants);
        if (keys_.insert(d.name + d.variant).second) return d;
      }
    }
    Definition d = FreshName();
    keys_.insert(d.name);
    return d;
  }

  // Definition lines with comments and blank lines between blocks; `redefine`
  // percent of the lines repeat an earlier key with fewer tokens.
  void WriteDefinitions(Writer* writer, size_t count, unsigned redefine) {
    size_t block = 0;
    for (size_t i = 0; i < count; ++i) {
      if (block == 0) {
        block = 20 + random_.Below(40);
        writer->Line("");
        char buffer[96];
        snprintf(buffer, sizeof buffer, "// Section %zu: %s measurements", i / 40,
                 Pick(random_, kEquipment));
        writer->Line(buffer);
      }
      --block;
      if (random_.Percent(1)) writer->Line("# checked against the plant list");
      if (!written_.empty() && random_.Percent(redefine)) {
        const Definition& d = written_[random_.Below(written_.size())];
        writer->Line(DefinitionLine(d, 4 + static_cast<int>(random_.Below(3))));
      } else {
        Definition d = NextDefinition();
        writer->Line(DefinitionLine(d, TokenCount()));
        written_.push_back(d);
        defined.push_back(d.name + d.variant);
      }
      ++definitionLines;
    }
  }

  std::string BindingItem() {
    const size_t roll = random_.Below(100);
    if (roll < 80 && !written_.empty()) {
      const Definition& d = written_[random_.Below(written_.size())];
      if (!random_.Percent(25)) return d.name + d.variant;
      // A bracketed qualifier after one of the leading components.
      std::string name = d.name;
      size_t dot = name.find('.');
      char qualifier[16];
      snprintf(qualifier, sizeof qualifier, "[%d]", static_cast<int>(random_.Below(8)));
      name.insert(dot, qualifier);
      return name + d.variant;
    }
    if (roll < 92) return FreshName().name;  // bound, defined nowhere
    return "\"" + written_[random_.Below(written_.size())].name + "\"";
  }

  void WriteBindings(Writer* writer, size_t items) {
    writer->Line("");
    writer->Line("# Bindings of the names above to what the hosts filter on.");
    writer->Line("[BINDINGS]");
    size_t line = 0;
    while (items > 0) {
      std::string text =
          kBindingNames[line++ % (sizeof kBindingNames / sizeof *kBindingNames)];
      text += " = ";
      const size_t count = std::min<size_t>(items, 4 + random_.Below(5));
      for (size_t i = 0; i < count; ++i) {
        if (i > 0) text += ", ";
        text += BindingItem();
      }
      items -= count;
      writer->Line(text);
      if (random_.Percent(3)) writer->Line("// end of a group");
    }
  }

  // The next definition, as one written.
  Definition Define() {
    Definition d = NextDefinition();
    written_.push_back(d);
    ++definitionLines;
    return d;
  }

  Random& random() { return random_; }
  const std::vector<Definition>& written() const { return written_; }
  bool IsKey(const std::string& key) const { return keys_.count(key) != 0; }

  std::vector<std::string> defined;
  uint64_t definitionLines = 0;
  bool exactTypes = false;  // every value type as the format spells it

 private:
  Random random_;
  size_t numbers_;
  std::unordered_set<std::string> names_;  // every name handed out
  std::unordered_set<std::string> keys_;   // every defined name + variant
  std::vector<Definition> written_;
};

std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

template <class T>
void Shuffle(std::vector<T>* items, Random& random) {
  for (size_t i = items->size(); i > 1; --i)
    std::swap((*items)[i - 1], (*items)[random.Below(i)]);
}

// `name` with one slip in its last component: a letter dropped, doubled
// or swapped with the next.
std::string Slip(const std::string& name, Random& random) {
  const size_t last = name.rfind('.') + 1;
  std::string slipped = name;
  const size_t at = last + random.Below(name.size() - last - 1);
  switch (random.Below(3)) {
    case 0:
      slipped.erase(at, 1);
      break;
    case 1:
      slipped.insert(at, 1, slipped[at]);
      break;
    default:
      std::swap(slipped[at], slipped[at + 1]);
      break;
  }
  return slipped;
}

}  // namespace

std::string PlantText(size_t lines, size_t unknown, uint64_t seed, PlantFile* out) {
  const size_t bindingLines = std::max<size_t>(1, lines / 10);
  const size_t definitions = lines > bindingLines + 1 ? lines - bindingLines - 1 : 1;
  Generator generator(definitions, seed ^ (lines * 0x9E3779B97F4A7C15ull));
  generator.exactTypes = true;
  Random& random = generator.random();

  std::string text;
  for (size_t i = 0; i < definitions; ++i) {
    Definition d = generator.Define();
    text += generator.DefinitionLine(d, generator.TokenCount());
    text += '\n';
  }
  text += "[BINDINGS]\n";
  const std::vector<Definition>& written = generator.written();
  const size_t items = bindingLines * 10;
  const size_t every = unknown == 0 ? 0 : std::max<size_t>(1, items / unknown);
  size_t slipped = 0;
  for (size_t line = 0, item = 0; line < bindingLines; ++line) {
    // Short binding names: the first item starts at the line's sixth byte.
    text += "B" + std::to_string(line % 7) + " = ";
    for (size_t i = 0; i < 10; ++i, ++item) {
      if (i > 0) text += ", ";
      const Definition& d = written[random.Below(written.size())];
      std::string bound = d.name + d.variant;
      if (every != 0 && item % every == every / 2 && slipped < unknown) {
        // A slip that happens to make a defined name, or one of its shorter
        // forms, is no unknown name: another is tried.
        for (;;) {
          std::string slip = Slip(d.name, random);
          bool known = false;
          for (size_t cut = 0; cut != std::string::npos && !known;) {
            known = generator.IsKey(slip.substr(cut) + d.variant);
            const size_t dot = slip.find('.', cut);
            cut = dot == std::string::npos ? dot : dot + 1;
          }
          if (!known) {
            bound = slip + d.variant;
            break;
          }
        }
        ++slipped;
      }
      text += bound;
    }
    text += '\n';
  }
  if (out != nullptr) {
    out->bytes = text.size();
    out->lines = definitions + 1 + bindingLines;
    out->definitions = definitions;
    out->items = items;
    out->unknown = slipped;
  }
  return text;
}

bool GeneratePlant(const std::string& directory, size_t lines, size_t unknown,
                   uint64_t seed, PlantFile* out) {
  char name[96];
  if (unknown == 0) {
    snprintf(name, sizeof name, "/plant_%zu.fyl", lines);
  } else {
    snprintf(name, sizeof name, "/plant_%zu_%zu.fyl", lines, unknown);
  }
  out->path = directory + name;
  const std::string text = PlantText(lines, unknown, seed, out);
  FILE* file = fopen(out->path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
  return fclose(file) == 0 && ok;
}

bool Generate(const std::string& directory, size_t definitions, size_t keys,
              uint64_t seed, GeneratedSet* out) {
  Generator generator(definitions, seed ^ (definitions * 0x9E3779B97F4A7C15ull));
  Random& random = generator.random();
  char suffix[64];
  snprintf(suffix, sizeof suffix, "%zu", definitions);
  out->mainPath = directory + "/plant_" + suffix + ".fyl";
  out->includePath = directory + "/plant_" + suffix + "_common.fyl";

  // The included file: a hundredth of the definitions, with its own small
  // bindings section (an included file without one contributes nothing).
  const size_t shared = std::max<size_t>(20, definitions / 100);
  Writer include(&random);
  include.Line("// Definitions shared by every line of the plant.");
  generator.WriteDefinitions(&include, shared, 0);
  generator.WriteBindings(&include, std::max<size_t>(4, shared / 50));

  Writer main(&random);
  main.Line("// Measurements of the plant, written by the configuration export.");
  main.Line("//");
  main.Line(
      "// name                                      type    class    flag     length "
      "precision unit  description                     tag");
  main.Line("[INCLUDE " + FileName(out->includePath) + "]");
  generator.WriteDefinitions(&main, definitions - shared, 1);
  generator.WriteBindings(&main, std::max<size_t>(8, definitions * 3 / 100));

  if (!include.Save(out->includePath) || !main.Save(out->mainPath)) return false;
  out->bytes = include.out.size() + main.out.size();
  out->lines = include.lines + main.lines;
  out->definitionLines = generator.definitionLines;
  out->defined = generator.defined;

  // The key mixes.
  const size_t count = std::min(keys, out->defined.size());
  std::vector<std::string> pool = out->defined;
  Shuffle(&pool, random);
  out->exact.assign(pool.begin(), pool.begin() + static_cast<ptrdiff_t>(count));
  out->fallback.clear();
  for (size_t i = 0; out->fallback.size() < count; ++i) {
    const std::string& key = pool[i % pool.size()];
    char prefix[64];
    if (random.Percent(50)) {
      snprintf(prefix, sizeof prefix, "Plant%d.", static_cast<int>(1 + random.Below(9)));
    } else {
      snprintf(prefix, sizeof prefix, "Plant%d.Host%02d.",
               static_cast<int>(1 + random.Below(9)), static_cast<int>(random.Below(40)));
    }
    std::string fallback = prefix + key;
    if (fallback.size() <= 63) out->fallback.push_back(fallback);
  }
  out->miss.clear();
  const std::vector<Definition>& written = generator.written();
  while (out->miss.size() < count) {
    const Definition& d = written[random.Below(written.size())];
    const size_t depth = 3 + random.Below(3);
    char buffer[128];
    std::string key;
    if (depth >= 4) {
      snprintf(buffer, sizeof buffer, "Site%02d.",
               static_cast<int>(1 + random.Below(30)));
      key += buffer;
    }
    snprintf(buffer, sizeof buffer, "%s%d.%s%03d.%s", Pick(random, kAreas),
             static_cast<int>(1 + random.Below(12)), kEquipment[d.equipment], d.number,
             Pick(random, kMissMeasures));
    key += buffer;
    if (depth == 5) {
      key += '.';
      key += Pick(random, kStatistics);
    }
    if (random.Percent(10)) key += Pick(random, kVariants);
    out->miss.push_back(key);
  }
  return true;
}

}  // namespace fyl_bench
