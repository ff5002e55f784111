# Run by cpack before it writes the package (CPACK_PRE_BUILD_SCRIPTS): refuses
# a program that embeds the stand-in speech model unless the build allowed it
# (-DIXEL_ALLOW_STANDIN_MODEL=ON), and warns about an unverified archive.
if(NOT EXISTS "${CPACK_IXEL_MODEL_RECORD}")
  message(FATAL_ERROR "No record of the embedded speech model (${CPACK_IXEL_MODEL_RECORD}): build the program first")
endif()
file(STRINGS "${CPACK_IXEL_MODEL_RECORD}" kind REGEX "^kind=")
file(STRINGS "${CPACK_IXEL_MODEL_RECORD}" reason REGEX "^reason=")
string(REPLACE "kind=" "" kind "${kind}")
string(REPLACE "reason=" "" reason "${reason}")

if(kind STREQUAL "stand-in")
  if(NOT CPACK_IXEL_ALLOW_STANDIN_MODEL)
    message(FATAL_ERROR
      "Refusing to package a program that embeds the stand-in speech model: "
      "speech recognition would not work. Run scripts/fetch-model.sh and build "
      "again, or configure with -DIXEL_ALLOW_STANDIN_MODEL=ON for a test package.")
  endif()
  message(WARNING "The package embeds the stand-in speech model (allowed by IXEL_ALLOW_STANDIN_MODEL).")
elseif(kind STREQUAL "unverified")
  message(WARNING "The package embeds an unverified speech model archive: ${reason}.")
elseif(NOT kind STREQUAL "verified")
  message(FATAL_ERROR "Unreadable record of the embedded speech model: ${CPACK_IXEL_MODEL_RECORD}")
endif()
