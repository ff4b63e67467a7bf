// Analytics events: each one appended as a JSON line to analytics.jsonl in the data folder.
#pragma once

#include <string>
#include <vector>

struct Analytics {
    // The file the events go to; empty keeps them in memory only (no data folder).
    static void SetFile(const std::string& path);
    static const std::string& File();
    // The analytics SDK's record-event call. A lost event is not retried.
    static void Record(const std::string& name);
    // Appends one line (without its newline) to the file, whole or not at all; false with the reason.
    static bool AppendLine(const std::string& path, const std::string& line, std::string& why);
    // Events recorded since the previous call.
    static std::vector<std::string> TakeRecent();
};
