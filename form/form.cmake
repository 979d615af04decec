# The application form, linked into the reader.
target_sources(reader_core PRIVATE
  form_state.cpp
  dialogs.cpp
  application_file.cpp
  questionnaire.cpp
)
