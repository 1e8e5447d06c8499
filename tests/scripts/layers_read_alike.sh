#!/bin/sh
# CMake and scripts/check-layers read LAYERS.md alike. Usage: layers_read_alike.sh PYTHON SOURCE_DIR CMAKE_READ
"$1" "$2/scripts/check-layers" --print "$2" | diff - "$3"
