# Compresses the manual pages made in PAGES, as a Debian package carries them: cmake
# -DPAGES=folder -P compress_pages.cmake. The pages stay beside their compressed copies.
file(GLOB pages "${PAGES}/*.1")
foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9nkf "${page}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot compress ${page}")
    endif()
endforeach()
