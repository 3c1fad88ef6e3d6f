# Scoop: each .zip by architecture. Where the files are a GitHub release's,
# also how to follow the next: checkver reads the repository's latest
# release, and autoupdate gives its address with $version and its hash from
# its SHA256SUMS. Elsewhere nothing would tell a new version: neither.
set(scoop_arch_x64 64bit)
set(scoop_arch_x86 32bit)
set(scoop_arch_arm64 arm64)
if(zips)
  string(REPLACE "${version}" "$version" next "${base}")
  set(now)
  set(later)
  foreach(entry IN LISTS zips)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 arch)
    list(GET entry 1 stem)
    string(REPLACE "${version}" "$version" next_stem "${stem}")
    list(APPEND now "        \"${scoop_arch_${arch}}\": {
            \"url\": \"${url_${stem}.zip}\",
            \"hash\": \"${sha256_${stem}.zip}\",
            \"extract_dir\": \"${stem}\"
        }")
    list(APPEND later "            \"${scoop_arch_${arch}}\": {
                \"url\": \"${next}${next_stem}.zip\",
                \"extract_dir\": \"${next_stem}\"
            }")
  endforeach()
  list(JOIN now ",\n" now)
  list(JOIN later ",\n" later)
  set(follow)
  if(base MATCHES "^(https://github\\.com/[^/]+/[^/]+)/releases/download/[^/]+/$")
    set(follow ",
    \"checkver\": {
        \"github\": \"${CMAKE_MATCH_1}\"
    },
    \"autoupdate\": {
        \"architecture\": {
${later}
        },
        \"hash\": {
            \"url\": \"$baseurl/SHA256SUMS\"
        }
    }")
  endif()
  file(WRITE ${DIR}/${name}.json "{
    \"version\": \"${version}\",
    \"description\": \"${summary}\",
    \"homepage\": \"${homepage}\",
    \"license\": \"${licence}\",
    \"architecture\": {
${now}
    },
    \"bin\": \"bin\\\\${name}.exe\"${follow}
}
")
else()
  list(APPEND left_out "Scoop (needs the Windows .zip files)")
endif()

