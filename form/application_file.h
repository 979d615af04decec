// The application file: a plain text file in the current directory, named
// from the handle, written line by line (CR LF) as the answers come.
#pragma once

#include <cstdint>

#include "form/short_string.h"

// Line texts of the file.
inline constexpr char kFileHeader[] = "YEZZZ, I Wanna Be A Member Of Valdoriel";
inline constexpr char kFileBlankLine[] = "  ";
inline constexpr char kRoleSectionLine[] = "I Wanna Be A :";
inline constexpr char kOtherLabel[] = "        [X] OTHER     :  ";
inline constexpr char kCoderLabel[] = "        [X] CODER     :  ";
inline constexpr char kLanguagesLabel[] = "                         LANGUAGES : ";
inline constexpr char kComposerLabel[] = "        [X] COMPOSER  :  ";
inline constexpr char kTrackerLabel[] = "                         TRACKER(S)    : ";
inline constexpr char kSoundcardLabel[] = "                         YAR SOUNDCARD : ";
inline constexpr char kArtistLabel[] = "        [X] ARTIST    :  ";
inline constexpr char kDrawProgramLabel[] = "                         DRAW PROGRAM(S) : ";
inline constexpr char kCourierLabel[] = "        [X] COURIER   :  ";
inline constexpr char kModemLabel[] = "                         KIND OF MODEM : ";
inline constexpr char kUploadLabel[] = "                 Upload To NoRtHeRn StAtIoN ";

// Which operation failed, for the error report and its code.
enum class FileStep { kCreate, kWrite, kClose };

// The file name for a handle: its first 8 characters, a to z in upper case,
// spaces and anything that could lead out of the current directory as "_",
// then ".APL".
void MakeApplicationFileName(const ShortString& handle, ShortString& name);
// The DOS-style error code that a failed step reports as the exit status.
int DosErrorCode(int error, FileStep step);

// Creates (or empties) the file named after the handle and keeps it open.
void CreateApplicationFile(const ShortString& handle);
// The name of the file created last, as the upload screen shows it.
const ShortString& ApplicationFileName();
// The text, then CR LF, handed to the file system at once.
void WriteFileLine(const ShortString& text);
void WriteFileLine(const char* text);
// "  "; then `label` with "[X] " and the first ticked item of TickList 1
// to n; then a line of 25 spaces, "[X] " and the name for each later one.
void WriteTickedItems(uint8_t n, const char* label);
void CloseApplicationFile();
