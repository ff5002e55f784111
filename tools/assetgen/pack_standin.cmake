# Packs the stand-in speech model archive: a gzip tar whose single top folder
# is MODEL_NAME and holds README. Reproducible: sorted entries, fixed time and
# owner, no name or time in the gzip header.
#
#   cmake -DREADME=<file> -DMODEL_NAME=<folder> -DOUT=<archive> -DTAR=<tar> -DGZIP=<gzip> -P pack_standin.cmake
foreach(var README MODEL_NAME OUT TAR GZIP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "pack_standin.cmake needs -D${var}=...")
  endif()
endforeach()

set(stage "${OUT}.stage")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}/${MODEL_NAME}")
file(COPY_FILE "${README}" "${stage}/${MODEL_NAME}/README")

execute_process(
  COMMAND "${TAR}" --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner
          --mode=a+rX,u+w,go-w --format=gnu -C "${stage}" -cf - "${MODEL_NAME}"
  COMMAND "${GZIP}" -n -9
  OUTPUT_FILE "${OUT}.tmp"
  RESULTS_VARIABLE results)
file(REMOVE_RECURSE "${stage}")
foreach(result IN LISTS results)
  if(NOT result EQUAL 0)
    file(REMOVE "${OUT}.tmp")
    message(FATAL_ERROR "packing the stand-in model archive failed (${results})")
  endif()
endforeach()
file(RENAME "${OUT}.tmp" "${OUT}")
