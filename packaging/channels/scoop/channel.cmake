# The channel's name for users, as its README item begins; its name in
# messages; the pattern of the names of the manifests it writes.
set(channel_display Scoop)
set(channel_title "Scoop")
set(channel_names "\\.json$")
