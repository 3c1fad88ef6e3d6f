# The channel's name for users, as its README item begins; its name in
# messages; the pattern of the names of the manifests it writes.
set(channel_display Arch)
set(channel_title "the AUR")
set(channel_names "^PKGBUILD$|^SRCINFO$")
