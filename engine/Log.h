// Plain log lines to stderr and to the log file of the data folder.
#pragma once

#include <fmt/format.h>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Log {
    static void Line(std::string_view text);
    template <class... Args>
    static void Info(fmt::format_string<Args...> f, Args&&... args) {
        Line(fmt::format(f, std::forward<Args>(args)...));
    }
    static void OpenFile(const std::string& path);
    static void CloseFile();
    static void SetEcho(bool toStderr);
    // Lines logged since the previous call.
    static std::vector<std::string> TakeRecent();
};

}  // namespace engine
