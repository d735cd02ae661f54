# Sourced by the run and test commands: the CMake options that put ccache in front of the
# compilers when it is installed, in the array CACHE_OPTIONS, with the settings that let it cache
# objects built with precompiled headers.
CACHE_OPTIONS=()
if command -v ccache >/dev/null 2>&1; then
  CACHE_OPTIONS=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
fi
