/*
 * Passes each line to the installed sink, or to the debug output with a newline added while none
 * is set.
 */
#include "platform/FileNotes.h"

#include "platform/System.h"

#include <atomic>

namespace {

std::atomic<FileNoteSink> g_sink{nullptr};

} // namespace

void SetFileNoteSink(FileNoteSink sink)
{
    g_sink.store(sink);
}

void NoteFileProblem(const std::string& text)
{
    if (FileNoteSink sink = g_sink.load())
        sink(text);
    else
        DebugOutputF("%s\n", text.c_str());
}
