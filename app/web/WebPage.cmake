# quillmere_web_page(target): the web page, in page/ of the build folder: the files of
# this folder, the program's script and WebAssembly (the executable `target`), the
# notices of what the page bundles, and the two pictures drawn beside them by the native
# image generator, which QUILLMERE_IMAGEGEN names.
set(QUILLMERE_IMAGEGEN "" CACHE FILEPATH "The native build's quillmere-imagegen, which draws the page's pictures")

function(quillmere_web_page target)
  if(NOT EXISTS "${QUILLMERE_IMAGEGEN}")
    message(FATAL_ERROR "QUILLMERE_IMAGEGEN must name the native build's quillmere-imagegen (got '${QUILLMERE_IMAGEGEN}')")
  endif()
  set(web_folder ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(page_folder ${CMAKE_BINARY_DIR}/page)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME quillmere SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${page_folder})

  # The notices of what the page bundles: Quillmere's licence, then Emscripten's runtime
  # and system libraries' with musl's own file and the Apache licence's text, both as the
  # Emscripten that builds the page and the system ship them.
  set(musl_copyright ${EMSCRIPTEN_ROOT_PATH}/system/lib/libc/musl/COPYRIGHT)
  set(apache_licence /usr/share/common-licenses/Apache-2.0)
  set(notice_parts ${CMAKE_SOURCE_DIR}/LICENSE ${web_folder}/third-party-notices.txt ${musl_copyright}
                   ${apache_licence})
  foreach(part ${notice_parts})
    if(NOT EXISTS ${part})
      message(FATAL_ERROR "${part}, part of the page's notices, is missing")
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${notice_parts})
  file(READ ${CMAKE_SOURCE_DIR}/LICENSE quillmere_licence)
  file(READ ${web_folder}/third-party-notices.txt bundled_notices)
  file(READ ${musl_copyright} musl_notice)
  file(READ ${apache_licence} apache_text)
  set(rule "----------------------------------------------------------------------")
  # Written again only when it changes, so the page's copy is made again only then.
  set(notices ${CMAKE_CURRENT_BINARY_DIR}/web/NOTICES.txt)
  file(WRITE ${notices}.new
       "Quillmere\n${rule}\n\n${quillmere_licence}${bundled_notices}\n${rule}\nmusl: its COPYRIGHT file\n${rule}\n\n"
       "${musl_notice}\n${rule}\nThe Apache License, Version 2.0\n${rule}\n\n${apache_text}")
  file(COPY_FILE ${notices}.new ${notices} ONLY_IF_DIFFERENT)

  set(page_outputs)
  foreach(file index.html page.js)
    add_custom_command(OUTPUT ${page_folder}/${file}
                       COMMAND ${CMAKE_COMMAND} -E copy ${web_folder}/${file} ${page_folder}/${file}
                       DEPENDS ${web_folder}/${file} VERBATIM)
    list(APPEND page_outputs ${page_folder}/${file})
  endforeach()
  add_custom_command(OUTPUT ${page_folder}/NOTICES.txt
                     COMMAND ${CMAKE_COMMAND} -E copy ${notices} ${page_folder}/NOTICES.txt
                     DEPENDS ${notices} VERBATIM)
  list(APPEND page_outputs ${page_folder}/NOTICES.txt)
  # The generator writes only a picture whose file differs from it, so it runs at every
  # build and a damaged picture is drawn again.
  set(page_pictures ${page_folder}/heightmap.bmp ${page_folder}/texturemap.bmp)
  add_custom_target(page_pictures
                    COMMAND ${CMAKE_COMMAND} -E make_directory ${page_folder}
                    COMMAND ${QUILLMERE_IMAGEGEN} ${page_folder}
                    BYPRODUCTS ${page_pictures}
                    COMMENT "Checking heightmap.bmp and texturemap.bmp beside the page" VERBATIM)
  add_custom_target(web_page ALL DEPENDS ${page_outputs})
  add_dependencies(web_page page_pictures)
  add_dependencies(${target} web_page)
endfunction()
