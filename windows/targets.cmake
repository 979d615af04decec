# The .exe files: of the GUI subsystem (no console window from Explorer;
# startup.cpp takes the parent's console and makes files binary), with the
# icon, the version and the manifest (the UTF-8 code page) as resources.
enable_language(RC)
set(icon ${PROJECT_BINARY_DIR}/windows/valdoriel.ico)
add_custom_command(OUTPUT ${icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/windows
  COMMAND window_icon ${PROJECT_SOURCE_DIR}/draw/content/lettering.txt ${icon}
  DEPENDS window_icon ${PROJECT_SOURCE_DIR}/draw/content/lettering.txt
  COMMENT "Making the .exe's icon from the lettering" VERBATIM)
add_custom_target(windows_icon DEPENDS ${icon})

set(reader_description "Valdoriel info reader")
set(promo_description "Valdoriel board promo")
foreach(program reader promo)
  set(description ${${program}_description})
  set(manifest ${PROJECT_BINARY_DIR}/windows/${program}.manifest)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/manifest.xml.in ${manifest} @ONLY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/program.rc.in ${PROJECT_BINARY_DIR}/windows/${program}.rc @ONLY)
  set_source_files_properties(${PROJECT_BINARY_DIR}/windows/${program}.rc TARGET_DIRECTORY ${program} PROPERTIES
                              OBJECT_DEPENDS "${icon};${manifest}")
  target_sources(${program} PRIVATE ${PROJECT_BINARY_DIR}/windows/${program}.rc
                 ${CMAKE_CURRENT_LIST_DIR}/startup.cpp)
  set_target_properties(${program} PROPERTIES WIN32_EXECUTABLE ON)
  add_dependencies(${program} windows_icon)
endforeach()
