#!/usr/bin/env bash
# Checks the Homebrew formula: Ruby takes its syntax, its address is BASE
# and the source archive of DIR, its sha256 that file's, and its test wants
# the exact sentence. Homebrew itself builds, tests and audits it on macOS.
# usage: check_homebrew.sh RUBY DIR BASE VERSION
set -u
ruby=$1 dir=$2 base=${3%/}/ version=$4
formula=$dir/duplicates_simple.rb
archive=duplicates_simple-$version.tar.gz
fail=0
bad() {
  echo "duplicates_simple.rb: $*"
  fail=1
}
"$ruby" -c "$formula" >/dev/null || bad "not Ruby"
url=$(sed -n 's/^  url "\(.*\)"$/\1/p' "$formula")
sha256=$(sed -n 's/^  sha256 "\(.*\)"$/\1/p' "$formula")
[ "$url" = "$base$archive" ] || bad "its url is \"$url\", not $base$archive"
[ -f "$dir/$archive" ] || bad "the release has no $archive"
sum=$(sha256sum "$dir/$archive" | cut -d ' ' -f 1)
[ "$sha256" = "$sum" ] || bad "its sha256 is $sha256, but $archive's is $sum"
grep -qF 'assert_equal "3 duplicates found.", shell_output(' "$formula" || bad "its test does not want the sentence"
grep -qE '^  license "MIT"$' "$formula" || bad "no MIT licence"
[ "$fail" -eq 0 ] && echo "duplicates_simple.rb: Ruby, $archive at its address with its sha256"
exit "$fail"
