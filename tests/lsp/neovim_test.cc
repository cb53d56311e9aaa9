// fyl lsp in a real editor: Debian's Neovim, headless, with its own LSP
// client, runs neovim_session.lua over a copy of the fixtures in
// tests/fixtures/lsp/, and what the editor shows must be what
// session.expected holds. Without Neovim the test fails, naming the package.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "subprocess.h"
#include "test_support.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using fyl_test::Subprocess;

const fs::path kFixtures = fs::path(FYL_SOURCE_DIR) / "tests" / "fixtures" / "lsp";

TEST(Neovim, ShowsTheServersDiagnosticsHoverAndDefinitions) {
  const std::string nvim = FYL_NVIM_PATH;
  ASSERT_FALSE(nvim.empty())
      << "nvim was not found when the build was configured; install Debian's neovim "
         "(scripts/lib/packages.sh lists it for the linux leg) and configure again";
  fyl_test::TempDir scratch;
  const fs::path directory = scratch.path();
  for (const char* name : {"plant.fyl", "common.fyl"}) {
    fs::copy_file(kFixtures / name, directory / name);
  }
  // Neovim's own files (its log, state and caches) stay in the scratch
  // directory too.
  fyl_test::ProgramCall call{
      nvim,
      {"--headless", "--clean", "-u", "NONE", "-i", "NONE", "-c",
       "luafile " + (fs::path(FYL_SOURCE_DIR) / "tests/lsp/neovim_session.lua").string()},
      directory.string(),
      {std::string("FYL_TOOL=") + FYL_TOOL_PATH}};
  for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                          "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    fs::create_directory(directory / xdg);
    call.environment.push_back(std::string(xdg) + "=" + (directory / xdg).string());
  }
  Subprocess editor(call);
  editor.CloseInput();
  int status = editor.Wait(std::chrono::seconds(90));
  std::string shown = fyl_test::ReadAll((directory / "session.out").string());
  EXPECT_EQ(status, 0) << shown;
  EXPECT_EQ(shown, fyl_test::ReadAll((kFixtures / "session.expected").string()));
}

}  // namespace
