# Warnings for the project's own targets (third-party headers are included as SYSTEM).
add_library(brivant_warnings INTERFACE)
target_compile_options(brivant_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
