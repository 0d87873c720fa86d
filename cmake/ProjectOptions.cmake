# Warnings, sanitizers and static runtime for our own targets.
add_library(pv_options INTERFACE)
if(PV_FUZZ)
  # The fuzz tier is built with clang, whose warning set differs; the GCC tiers enforce -Werror.
  target_compile_options(pv_options INTERFACE -Wall -Wextra -fsanitize=fuzzer-no-link)
else()
  target_compile_options(pv_options INTERFACE -Wall -Wextra -Werror)
  # GCC 12 reports false bounds overflows inside inlined libstdc++ copies at -O2; they stay
  # warnings (the ASan tier checks bounds for real).
  if(CMAKE_CXX_COMPILER_ID STREQUAL GNU AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    target_compile_options(pv_options INTERFACE -Wno-error=array-bounds -Wno-error=stringop-overflow
      -Wno-error=stringop-overread -Wno-error=restrict)
  endif()
endif()
if(WIN32)
  # Nothing but Windows' own DLLs may stand beside the deliverables.
  target_link_options(pv_options INTERFACE -static -static-libgcc -static-libstdc++)
  target_compile_definitions(pv_options INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
endif()
if(PV_SANITIZE)
  target_compile_options(pv_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(pv_options INTERFACE -fsanitize=address,undefined)
endif()

# pv_target(name) applies the project's options to one of our own targets.
function(pv_target name)
  target_link_libraries(${name} PRIVATE pv_options)
endfunction()
