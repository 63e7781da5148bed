# Build step: puts the country data beside the library when scripts/setup has
# fetched it; without it the build goes on and lookups answer "Unknown".
if(EXISTS "${SOURCE}")
  file(COPY_FILE "${SOURCE}" "${TARGET}" ONLY_IF_DIFFERENT)
else()
  message(NOTICE "Country data ${SOURCE} not found (run scripts/setup): "
                 "built without it, every server's country will be Unknown.")
endif()
