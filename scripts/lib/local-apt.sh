# Sourced by the fetch scripts: apt-get run with a configuration of the
# project's own in a folder of the caller's (its source entries, package
# lists and download cache there), so that it fetches through the machine's
# package sources while the machine's apt configuration and caches stay as
# they were.

# local_apt_init DIR: makes DIR/sources.list.d (emptied; the caller writes
# its source entries there), DIR/lists and DIR/cache, and sets the array
# apt_options to the options that point apt-get and apt-cache at them.
local_apt_init() {
  mkdir -p "$1/sources.list.d" "$1/lists/partial" "$1/cache/archives/partial"
  local dir
  dir=$(cd "$1" && pwd)
  rm -f "$dir"/sources.list.d/*
  apt_options=(
    -o Dir::Etc::SourceList=/dev/null
    -o "Dir::Etc::SourceParts=$dir/sources.list.d"
    -o "Dir::State::Lists=$dir/lists"
    -o "Dir::Cache=$dir/cache"
  )
  # Run as root, apt downloads as its own unprivileged user: let it write
  # its partial files.
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
    chown -R _apt "$dir/lists/partial" "$dir/cache/archives/partial"
  fi
}

# local_apt_downloads_into DIR: lets apt's download user write into DIR, where
# the caller runs `apt-get source --download-only` or `apt-get download`.
local_apt_downloads_into() {
  mkdir -p "$1"
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
    chown -R _apt "$1"
  fi
}
