# Runs the README's PowerShell commands one at a time, as a user types them
# into Windows PowerShell 5.1, and stops at the first that fails. Fails
# when the README holds no such block, or an empty one, so that a job built
# on it never passes having run nothing.
# usage: powershell -File .ci/readme.ps1
Set-Location (Split-Path -Parent $PSScriptRoot)
$lines = Get-Content README.md
$start = [array]::IndexOf($lines, '```powershell')
if ($start -lt 0) { throw 'README.md has no PowerShell commands' }
$ran = 0
foreach ($line in $lines[($start + 1)..($lines.Length - 1)]) {
  if ($line -eq '```') { break }
  Write-Host "+ $line"
  Invoke-Expression $line
  if ($LASTEXITCODE -ne 0) { exit $LASTEXITCODE }
  $ran++
}
if ($ran -eq 0) { throw 'README.md has an empty block of PowerShell commands' }
