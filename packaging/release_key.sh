#!/usr/bin/env bash
# The release's OpenPGP key, armoured in the environment variable
# RELEASE_KEY, imported into a new keyring GNUPGHOME (mode 700); prints
#   GNUPGHOME=GNUPGHOME
#   SIGN=FINGERPRINT
# for a job's environment. Refuses, before it writes anything, a
# RELEASE_KEY that holds no secret key, such as a public key alone, or
# more than one.
#   bash packaging/release_key.sh GNUPGHOME >>"$GITHUB_ENV"
set -euo pipefail
[ "$#" -eq 1 ] || { echo "usage: RELEASE_KEY=... bash packaging/release_key.sh GNUPGHOME" >&2; exit 2; }
home=$1
if [ -z "${RELEASE_KEY:-}" ]; then
  echo "RELEASE_KEY is empty" >&2
  exit 1
fi
if [ -e "$home" ]; then
  echo "$home is there already: the key goes into a new keyring" >&2
  exit 1
fi

# What it holds, read in a keyring of its own that is then removed.
look=$(mktemp -d)
trap 'gpgconf --homedir "$look" --kill gpg-agent 2>/dev/null || true; rm -rf "$look"' EXIT
listing=$(printf '%s\n' "$RELEASE_KEY" | GNUPGHOME=$look gpg --batch --with-colons --show-keys 2>/dev/null) || true
secret=$(grep -c '^sec:' <<<"$listing" || true)
if [ "$secret" -eq 0 ] && grep -q '^pub:' <<<"$listing"; then
  echo "RELEASE_KEY holds a public key only, which cannot sign: give it the secret key (gpg --armor --export-secret-keys FINGERPRINT)" >&2
  exit 1
elif [ "$secret" -eq 0 ]; then
  echo "RELEASE_KEY holds no OpenPGP key" >&2
  exit 1
elif [ "$secret" -gt 1 ]; then
  echo "RELEASE_KEY holds $secret secret keys; the release signs with one" >&2
  exit 1
fi
sign=$(grep -A1 '^sec:' <<<"$listing" | sed -n 's/^fpr:*\([0-9A-F]*\):$/\1/p')

install -d -m 700 "$home"
printf '%s\n' "$RELEASE_KEY" | GNUPGHOME=$home gpg --batch --quiet --import
echo "GNUPGHOME=$home"
echo "SIGN=$sign"
