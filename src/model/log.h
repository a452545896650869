// The run log "boogie": every routine appends whole lines through these functions.
#pragma once
#include <cstdarg>

// Truncates "boogie" (done once per reading of "control") and forgets the keys of the messages
// LogOnce has said; false when it cannot be created.
bool LogTruncate();
// Appends the formatted text to "boogie"; false when the log cannot be opened.
bool LogTry(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
bool LogTryV(const char* fmt, va_list ap);
// Appends the formatted text; when the log cannot be opened the status reads
// "cannot open file 'boogie' " and the process ends with exit code -3.
void Log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Log a message once per log for a given key (for guarded divisions and the like): once until
// the next LogTruncate, which every reading of "control" (every run) starts with.
void LogOnce(const char* key, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Writes the message and ends the process with the given code.
[[noreturn]] void LogAndExit(int code, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
