#!/bin/bash
# Tests the TextMate grammar against tests/*.fyl with vscode-tmgrammar-test
# from the npm registry, installed into NPM_PREFIX/node_modules on first use
# (a scratch folder of the build tree).
#
#   test.sh NPM_PREFIX
#
# Without node and npm the test is skipped (exit status 77), except in CI
# (CI=true), where it fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=${1:?usage: test.sh NPM_PREFIX}
package=vscode-tmgrammar-test
version=0.1.3
tool=$prefix/node_modules/.bin/$package

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "grammar test: node and npm are needed (Debian packages nodejs and npm)"
  [[ ${CI:-} == true ]] && exit 1
  exit 77
fi
installed=$prefix/node_modules/$package/package.json
if [[ ! -x $tool ]] || ! grep -q "\"version\": \"$version\"" "$installed" 2>/dev/null; then
  mkdir -p "$prefix"
  timeout 240 npm install --prefix "$prefix" --no-save --no-package-lock --no-audit \
    --no-fund --loglevel=error "$package@$version"
fi
cd "$here"
exec timeout 120 "$tool" --grammar fyl.tmLanguage.json tests/*.fyl
