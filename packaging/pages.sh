#!/usr/bin/env bash
# The apt and RPM repositories of every release that a GitHub repository
# has published, for its Pages:
#   bash packaging/pages.sh OWNER/NAME FINGERPRINT
# run at the top of a checkout, with gh logged in (GH_TOKEN). Downloads
# each release's .deb and .rpm files, SHA256SUMS, its signature and
# BUILDINFO into build/pages/TAG/, then repository.cmake makes
# build/repository/ of them all, signed by FINGERPRINT, for the address
# of the repository's Pages. All that the hosting service answers comes
# through the program that GH names, gh by default.
set -euo pipefail
[ "$#" -eq 2 ] || { echo "usage: bash packaging/pages.sh OWNER/NAME FINGERPRINT" >&2; exit 2; }
repo=$1 sign=$2
gh=${GH:-gh}
cd "$(dirname "$0")/.."

base=$("$gh" api "repos/$repo/pages" --jq .html_url)
tags=$("$gh" release list --repo "$repo" --limit 1000 --json tagName --jq '.[].tagName')
[ -n "$tags" ] || { echo "$repo has published no release" >&2; exit 1; }
rm -rf build/pages
mkdir -p build/pages
while read -r tag; do
  # A folder of its own, so never a path.
  [[ $tag =~ ^v[0-9][0-9.]*$ ]] || { echo "$repo has a release whose tag is not vVERSION: $tag" >&2; exit 1; }
  "$gh" release download "$tag" --repo "$repo" --dir "build/pages/$tag" --pattern '*.deb' --pattern '*.rpm' \
    --pattern SHA256SUMS --pattern SHA256SUMS.asc --pattern BUILDINFO
done <<<"$tags"
cmake -D "RELEASES=$PWD/build/pages" -D "SIGN=$sign" -D "URL=${base%/}/" -P packaging/repository.cmake
