// A fatal error's one line. It goes to stderr and, when a person watches
// the run in a window, also onto the text page, as the run-time's report
// went to the PC's screen; the window then keeps that page shown until a
// key is pressed.
#pragma once

// Whether the report also goes onto the text page (not in a headless run).
void ShowFinalErrorsOnTextPage(bool on);

void ReportFinalError(const char* line);
