#include "command_line.h"

#include <cstdio>
#include <new>

namespace fyl_tool {

std::string CommandName(const CLI::App& app) {
  std::string name = app.get_name();
  for (const CLI::App* parent = app.get_parent(); parent != nullptr;
       parent = parent->get_parent()) {
    name = parent->get_name() + " " + name;
  }
  return name;
}

int UsageError(const CLI::App& app, const std::string& problem) {
  std::fprintf(stderr, "fyl: %s\nTry '%s --help' for more information.\n",
               problem.c_str(), CommandName(app).c_str());
  return 2;
}

int RunOnFile(const std::string& path, const std::function<int()>& run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "fyl: %s: there is too little memory to load it\n",
                 path.c_str());
    return 2;
  }
}

void AddFilterOption(CLI::App* app, std::string* filter, bool* given) {
  app->add_option_function<std::string>(
         "--filter",
         [filter, given](const std::string& value) {
           *filter = value;
           *given = true;
         },
         "binding names whose bindings count, separated by blanks (default "
         "\"[ALL]\", the list LoadDefinitions(path) uses)")
      ->type_name("LIST");
}

}  // namespace fyl_tool
