# winget: the x64 and x86 .msi, machine-wide, and the .zip files as
# portable installers whose nested file is the .exe.
if(msis AND zips)
  # Each file first names its schema, of its own type and version, as
  # winget-pkgs' validation wants (SchemaHeaderNotFound).
  set(schema "# yaml-language-server: $schema=https://aka.ms/winget-manifest.TYPE.${winget_manifest_version}.schema.json")
  set(head "# winget manifest of ${name} ${version}, written by its release command\nPackageIdentifier: ${winget_id}\nPackageVersion: ${version}\n")
  set(tail "ManifestVersion: ${winget_manifest_version}\n")
  foreach(type version installer defaultLocale)
    string(REPLACE TYPE ${type} header_${type} "${schema}\n")
  endforeach()
  set(installers)
  foreach(entry IN LISTS msis)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 arch)
    list(GET entry 1 stem)
    msi_codes(${stem}.msi)
    string(TOUPPER ${sha256_${stem}.msi} sum)
    string(APPEND installers "- Architecture: ${arch}
  InstallerType: msi
  Scope: machine
  InstallerUrl: ${url_${stem}.msi}
  InstallerSha256: ${sum}
  ProductCode: '${ProductCode}'
  AppsAndFeaturesEntries:
  - ProductCode: '${ProductCode}'
    UpgradeCode: '${UpgradeCode}'
")
  endforeach()
  foreach(entry IN LISTS zips)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 arch)
    list(GET entry 1 stem)
    string(TOUPPER ${sha256_${stem}.zip} sum)
    string(APPEND installers "- Architecture: ${arch}
  InstallerType: zip
  NestedInstallerType: portable
  NestedInstallerFiles:
  - RelativeFilePath: ${stem}\\bin\\${name}.exe
    PortableCommandAlias: ${name}
  InstallerUrl: ${url_${stem}.zip}
  InstallerSha256: ${sum}
")
  endforeach()
  file(WRITE ${DIR}/${winget_id}.yaml "${header_version}${head}DefaultLocale: en-US\nManifestType: version\n${tail}")
  file(WRITE ${DIR}/${winget_id}.installer.yaml
    "${header_installer}${head}Commands:\n- ${name}\nInstallers:\n${installers}ManifestType: installer\n${tail}")
  file(WRITE ${DIR}/${winget_id}.locale.en-US.yaml "${header_defaultLocale}${head}PackageLocale: en-US
Publisher: ${vendor}
PackageName: ${name}
PackageUrl: ${homepage}
License: ${licence}
ShortDescription: ${summary}
Moniker: ${name}
ManifestType: defaultLocale
${tail}")
else()
  list(APPEND left_out "winget (needs the Windows .msi and .zip files)")
endif()

