#include "plant_file.h"

namespace fyl_bench {
namespace {

const char* const kSignals[] = {"Temp", "Flow", "Level", "Pressure", "Speed"};

std::string Name(size_t i) {
  return "Area" + std::to_string(i % 97) + ".Unit" + std::to_string(i) + "." +
         kSignals[i % 5];
}

}  // namespace

std::string PlantText(size_t lines) {
  const size_t bindings = lines / 10;
  const size_t definitions = lines > bindings + 1 ? lines - bindings - 1 : 0;
  std::string text;
  text.reserve(lines * 64);
  for (size_t i = 0; i < definitions; ++i) {
    text += Name(i) + "  FLOAT  ANALOG  TRUE  8  2  degC  Signal_" + std::to_string(i) +
            "  TT-" + std::to_string(i) + "\n";
  }
  text += "[BINDINGS]\n";
  for (size_t b = 0; b < bindings; ++b) {
    text += "B" + std::to_string(b % 7) + " =";
    for (size_t k = 0; k < 10; ++k) {
      text +=
          (k == 0 ? " " : ", ") + Name((b * 10 + k) % (definitions ? definitions : 1));
    }
    text += "\n";
  }
  return text;
}

}  // namespace fyl_bench
