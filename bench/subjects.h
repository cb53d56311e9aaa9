// The library as a host holds it, and the answer of a lookup in any of the
// stores measured, for comparing them.

#ifndef FYL_BENCH_SUBJECTS_H_
#define FYL_BENCH_SUBJECTS_H_

#include <string>

#include "fyl/fyl.h"

namespace fyl_bench {

// The library through its public interface.
class Ours final {
 public:
  Ours() {
    FylFactoryCreate(&handle_);
    lib_ = static_cast<OrvKit::OrvFylLib*>(handle_);
  }
  ~Ours() { FylFactoryDelete(&handle_); }
  Ours(const Ours&) = delete;
  Ours& operator=(const Ours&) = delete;
  int Load(const char* filter, const char* path) {
    return lib_ == nullptr ? 0 : lib_->LoadDefinitions(filter, path);
  }
  int Find(const char* key, const char** valueType, const char** text1,
           const char** text2, const char** text3, int* precision) {
    return lib_->FindDefinition(key, valueType, text1, text2, text3, precision);
  }

 private:
  void* handle_ = nullptr;
  OrvKit::OrvFylLib* lib_ = nullptr;
};

struct Answer {
  int found = 0;
  std::string valueType, text1, text2, text3;
  int precision = 0;

  bool operator==(const Answer& other) const {
    return found == other.found &&
           (found == 0 || (valueType == other.valueType && text1 == other.text1 &&
                           text2 == other.text2 && text3 == other.text3 &&
                           precision == other.precision));
  }
  std::string Show() const {
    if (!found) return "not found";
    return valueType + " \"" + text1 + "\" \"" + text2 + "\" \"" + text3 +
           "\" precision " + std::to_string(precision);
  }
};

template <class S>
Answer Ask(S* subject, const char* key) {
  Answer answer;
  const char *valueType = nullptr, *text1 = nullptr, *text2 = nullptr, *text3 = nullptr;
  int precision = 0;
  answer.found = subject->Find(key, &valueType, &text1, &text2, &text3, &precision);
  if (answer.found) {
    answer.valueType = valueType;
    answer.text1 = text1;
    answer.text2 = text2;
    answer.text3 = text3;
    answer.precision = precision;
  }
  return answer;
}

}  // namespace fyl_bench

#endif  // FYL_BENCH_SUBJECTS_H_
