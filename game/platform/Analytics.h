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
    // Events recorded since the previous call.
    static std::vector<std::string> TakeRecent();
};
