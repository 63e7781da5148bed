#pragma once
// Problems the file code meets (a link it will not follow, ...). The platform
// sits below the event log, so the log hands in where the lines go; until it
// does they go to the debug output.
#include <string>

using FileNoteSink = void (*)(const std::string& text);

// Null restores the debug output.
void SetFileNoteSink(FileNoteSink sink);

void NoteFileProblem(const std::string& text);
