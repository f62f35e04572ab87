#!/usr/bin/env bash
# The property page under a German user locale: its dates are the user's.
set -euo pipefail
LC_ALL=de_DE.UTF-8 wine "$PELM_SHELL_BIN/prop/pelmprop_test.exe" --gtest_filter='PelmPropGermanUser.*'
