// The application form: field form, board question, roles and their
// follow-ups, the application file and the upload screen. Runs to its end
// inside the reader's frame step and always returns to the reader (only a
// file error ends the program).
#pragma once

void RunApplicationForm();
