#!/usr/bin/env bash
# Checks the Homebrew formula: Ruby takes its syntax, its address is BASE
# and the source archive of DIR, its sha256 that file's, and its test wants
# the exact sentence. And the rules of `brew audit --strict --new` that a
# formula of this size meets, as Homebrew's rubocops hold them: the class
# named for the file, a desc as desc_helper.rb wants one, an http(s)
# homepage, a licence, the stanzas in components_order.rb's order, a test
# that runs the program as bin/"NAME" (text.rb: no "#{bin}/NAME").
# Homebrew itself builds, tests and audits it on macOS.
# usage: RUBY=PATH PROJECT_NAME=NAME PROJECT_LICENCE=SPDX check.sh DIR BASE VERSION
set -u
# shellcheck disable=SC2153 # RUBY and the project's facts, from the environment
ruby=${RUBY:?RUBY names no ruby} name=${PROJECT_NAME:?PROJECT_NAME names no program} \
  licence=${PROJECT_LICENCE:?PROJECT_LICENCE names no licence} dir=$1 base=${2%/}/ version=$3
formula=$dir/$name.rb
archive=$name-$version.tar.gz
# The class that Homebrew wants of the file's name: each word with a
# capital, joined; and the name as the words of a desc may begin with it.
class='' words=''
IFS='_.-' read -ra parts <<<"${name,,}"
for part in "${parts[@]}"; do
  class+=${part^}
  words+=${words:+[ _-]?}$part
done
fail=0
bad() {
  echo "$name.rb: $*"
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
grep -qxF "  license \"$licence\"" "$formula" || bad "no $licence licence"

grep -qxF "class $class < Formula" "$formula" || bad "its class is not $class, as the file is named"
desc=$(sed -n 's/^  desc "\(.*\)"$/\1/p' "$formula")
case $desc in
  "") bad "no desc" ;;
  [[:space:]]* | *[[:space:]]) bad "its desc \"$desc\" has leading or trailing spaces" ;;
  [Tt]he\ * | [Aa]\ * | [Aa]n\ *) bad "its desc \"$desc\" starts with an article" ;;
  [a-z]*) bad "its desc \"$desc\" does not start with a capital letter" ;;
  *.) [[ $desc == *etc. ]] || bad "its desc \"$desc\" ends with a full stop" ;;
esac
[ "${#desc}" -le 80 ] || bad "its desc is ${#desc} characters long, more than 80"
grep -qiE "^$words\\b" <<<"$desc" && bad "its desc starts with the formula's name"
grep -qiE 'command ?line' <<<"$desc" && bad "its desc says \"command line\", not \"command-line\""
grep -qE '^  homepage "https?://[^"]+"$' "$formula" || bad "no http(s) homepage"
# The stanzas that it has, in the order that Homebrew wants.
order="desc homepage url sha256 license depends_on install test"
found=$(sed -n -E 's/^  (desc|homepage|url|sha256|license|depends_on) .*/\1/p; s/^  def (install)$/\1/p; s/^  (test) do$/\1/p' "$formula" |
  uniq | tr '\n' ' ' | sed 's/ $//')
[ "$found" = "$order" ] || bad "its stanzas are \"$found\", not in the order \"$order\""
grep -qF "shell_output(bin/\"$name\")" "$formula" || bad "its test does not run bin/\"$name\""
# shellcheck disable=SC2016 # the interpolation that the cop refuses, literally
grep -qF '"#{bin}/' "$formula" && bad "it names a program as \"#{bin}/NAME\", where Homebrew's strict audit wants bin/\"NAME\""
[ "$fail" -eq 0 ] && echo "$name.rb: Ruby, $archive at its address with its sha256"
exit "$fail"
