// The statuses a program ends with, as the README's table lists them.
#pragma once

inline constexpr int kExitNormal = 0;           // a normal end, or the window closed
inline constexpr int kExitNoDisplay = 1;        // no display for the window
inline constexpr int kExitUsage = 2;            // a bad option, key script or output path
inline constexpr int kExitWaitsForInput = 3;    // headless: input that can no longer come
inline constexpr int kExitOutputFailure = 74;   // a harness output failed (sysexits' EX_IOERR)
inline constexpr int kExitInterrupt = 130;      // Ctrl+C
inline constexpr int kExitOutOfMemory = 203;    // the work areas cannot be obtained

// The DOS run-time's error codes, with which a failed application file ends
// the program.
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyOpenFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosInvalidHandle = 6;
inline constexpr int kDosDiskWriteError = 101;
inline constexpr int kDosWriteProtected = 150;
inline constexpr int kDosDeviceWriteFault = 160;
