# compile_content(<tool> <source> <output> <comment> [tool arguments...])
# Runs a content tool at build time: it reads a human-editable source and
# writes a C++ table, checking sizes and rules as it goes.
function(compile_content tool source output comment)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${tool} ${source} ${output} ${ARGN}
    DEPENDS ${tool} ${source}
    COMMENT "${comment}"
    VERBATIM)
endfunction()
