# The shell form of throwaway_home.h, sourced by the test scripts and scripts/test.
#   use_throwaway_home NAME
# makes a fresh, empty folder, points HOME and the XDG folders into it (a private run
# folder as XDG_RUNTIME_DIR) and sets THROWAWAY_HOME to it. The caller removes it when it
# ends: rm -rf "$THROWAWAY_HOME".
use_throwaway_home() {
  THROWAWAY_HOME=$(mktemp -d "${TMPDIR:-/tmp}/pelm-home-$1-XXXXXX")
  export HOME=$THROWAWAY_HOME
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_STATE_HOME=$HOME/.local/state \
    XDG_CACHE_HOME=$HOME/.cache XDG_RUNTIME_DIR=$HOME/.run
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  # The user's folders come from the empty configuration folder; the session bus would
  # reach the user's desktop.
  unset XDG_DOCUMENTS_DIR XDG_DESKTOP_DIR XDG_DOWNLOAD_DIR DBUS_SESSION_BUS_ADDRESS
}
