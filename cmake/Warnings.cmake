# Warning flags for the project's own targets: mr_warnings(<target>).
function(mr_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wformat=2 -Werror=format -Wcast-qual)
  if(MR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
