# shellcheck shell=bash
# Helpers of the CI steps, sourced by them.

# The number of tests in a ctest output that passed them all.
passed() { sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' <<<"$1"; }

# The project's version, as project() in CMakeLists.txt names it.
project_version() { sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt | head -n 1; }

# The project's name, as project() in the checkout of these steps names it,
# and the packages' name: the project's with "-" for "_".
ci_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
project_name() {
  local name
  name=$(sed -n 's/^project(\([A-Za-z0-9_]*\)$/\1/p' "$ci_top/CMakeLists.txt" | head -n 1)
  [ -n "$name" ] || { echo "$ci_top/CMakeLists.txt: no line \"project(NAME\" names the project" >&2; return 1; }
  echo "$name"
}
project_package() { local name; name=$(project_name); echo "${name//_/-}"; }

# The name of a release's file, as packaging/facts.cmake names it:
# release_file KIND [PLATFORM [VERSION]], KIND source or platform (a stem),
# deb or rpm; of the project's version unless VERSION is given.
release_file() {
  local version=()
  [ -z "${3:-}" ] || version=(-D "VERSION=$3")
  cmake -D "KIND=$1" -D "PLATFORM=${2:-}" "${version[@]}" -P "$ci_top/packaging/file_name.cmake"
}

# The commands of the README's first sh block after the line that starts
# with FIRST.
readme_commands() {
  awk -v first="$1" 'index($0, first) == 1 { found = 1 } found && /^```sh$/ { inside = 1; next }
    inside && /^```$/ { exit } inside { print }' README.md
}

# Fails with the message unless .ci/run has set up CI_WORK, where steps
# leave what later steps read.
need_work() {
  if [ -z "${CI_WORK:-}" ] || [ ! -d "$CI_WORK" ]; then
    echo "CI_WORK is not set: run this step from .ci/run"
    exit 1
  fi
}

# Makes in DIR what a publisher keeps, for this run only: an OpenPGP key
# without passphrase in DIR/gnupg, whose fingerprint goes to DIR/fingerprint,
# and a code-signing certificate issued by a CA of its own (DIR/ca.pem) in
# DIR/signer.pfx, whose password goes to DIR/password. The key's time is the
# epoch's start, so that it may sign at any SOURCE_DATE_EPOCH.
make_keys() {
  local dir=$1 name=${2:-$(project_name) test}
  mkdir -p "$dir/gnupg" && chmod 700 "$dir" "$dir/gnupg"
  GNUPGHOME=$dir/gnupg gpg --batch --quiet --faked-system-time 1! --passphrase '' \
    --quick-gen-key "$name <test@$(project_package).invalid>" rsa3072 sign never 2>/dev/null
  GNUPGHOME=$dir/gnupg gpg --batch --with-colons --list-secret-keys |
    sed -n 's/^fpr:*\([0-9A-F]*\):$/\1/p' | head -n 1 >"$dir/fingerprint"
  openssl rand -hex 16 >"$dir/password"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/ca.key" -out "$dir/ca.pem" -days 30 \
    -subj "/CN=$name CA" -addext basicConstraints=critical,CA:true -addext keyUsage=critical,keyCertSign 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -keyout "$dir/signer.key" -out "$dir/signer.csr" -subj "/CN=$name" 2>/dev/null
  printf 'basicConstraints=CA:false\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >"$dir/signer.ext"
  openssl x509 -req -in "$dir/signer.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -set_serial 2 -days 30 \
    -extfile "$dir/signer.ext" -out "$dir/signer.pem" 2>/dev/null
  openssl pkcs12 -export -inkey "$dir/signer.key" -in "$dir/signer.pem" -certfile "$dir/ca.pem" \
    -out "$dir/signer.pfx" -passout "file:$dir/password"
}

# Sets the project's page in the clone DIR as its publisher does, once, in
# project(), and commits it as a commit that is the same in every step: a
# tagged release refuses the placeholder, and the publish step a checkout
# of another commit than the release's. Prints the page.
set_page() {
  local dir=$1 when page
  page=https://github.com/$(project_package)/$(project_name)
  sed -i "s|HOMEPAGE_URL \"[^\"]*\"|HOMEPAGE_URL \"$page\"|" "$dir/CMakeLists.txt"
  when=$(git -C "$dir" log -1 --format=%cI)
  GIT_AUTHOR_DATE=$when GIT_COMMITTER_DATE=$when git -C "$dir" -c user.name=ci -c user.email=ci@invalid \
    commit -q -am "The project's page"
  echo "$page"
}

# Installs GitHub's workflow parser, pinned, into DIR, for step_text and
# run_step.
install_parser() {
  workflow_parser=$1
  step_as=()
  npm install --prefix "$1" --no-audit --no-fund --no-package-lock --silent @actions/workflow-parser@0.3.61
}

# The run text of a job's step named NAME, or the shell it names:
# step_text FILE JOB NAME run|shell.
# shellcheck disable=SC2016 # JavaScript's own template strings
workflow_read='
const { parse } = require(process.argv[1]);
const [file, job, name, what] = process.argv.slice(2);
const workflow = parse(require("fs").readFileSync(file, "utf8"));
const step = ((workflow.jobs[job] || {}).steps || []).find((s) => s.name === name);
if (!step || !step.run) {
  console.error(`${file}: job ${job} has no step "${name}" that runs a script`);
  process.exit(1);
}
const shell = step.shell || ((workflow.jobs[job].defaults || {}).run || {}).shell || "";
process.stdout.write(what === "shell" ? shell : step.run);'
step_text() { node -e "$workflow_read" "$workflow_parser/node_modules/yaml" "$@"; }

# run_step DIR FILE JOB NAME [VARIABLE=VALUE...]: the step, as its job runs
# it in the workspace DIR, with the variables in its environment, through
# the command in the array step_as if set; its matrix.cpu this machine's
# processor. A Windows program runs under Wine.
run_step() {
  local dir=$1 file=$2 job=$3 name=$4 text shell
  shift 4
  text=$(step_text "$file" "$job" "$name" run)
  # shellcheck disable=SC2016 # the workflow's own expressions
  text=${text//'${{ matrix.cpu }}'/$(uname -m)}
  # shellcheck disable=SC2016
  if [[ $text == *'${{'* ]]; then
    echo "$file, $job: \"$name\" holds an expression that this does not evaluate"
    return 1
  fi
  text=$(sed '/\.exe/s|\.ci/expect-sentence |.ci/expect-sentence wine |' <<<"$text")
  shell=$(step_text "$file" "$job" "$name" shell)
  local flags=(-e)
  [ "$shell" != bash ] || flags=(--noprofile --norc -eo pipefail)
  (cd "$dir" && "${step_as[@]}" env "$@" bash "${flags[@]}" -c "$text")
}
