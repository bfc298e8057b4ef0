# -DKOVALT_SANITIZE=address,undefined builds everything with those sanitizers.
if(KOVALT_SANITIZE)
  add_compile_options(-fsanitize=${KOVALT_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${KOVALT_SANITIZE})
endif()
# libFuzzer instrumentation for the fuzz build (clang only).
if(KOVALT_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
