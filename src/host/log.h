// Logging through the base library's writeLog. Only levels 2 and 4 exist.
#pragma once
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

namespace lxappaware::host {

enum class LogLevel : int { Info = 2, Error = 4 };

namespace detail {
inline void appendLogItem(std::string& out, std::string_view item) { out.append(item); }
inline void appendLogItem(std::string& out, const char* item) {
    if (item) out.append(item);
}
inline void appendLogItem(std::string& out, const std::string& item) { out.append(item); }
template <std::integral T>
requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char>) void appendLogItem(std::string& out, T item) {
    out.append(std::to_string(item));
}
}  // namespace detail

// Every item followed by one blank, then a line feed. Integers in decimal,
// signed or unsigned as their type is.
template <class... Items>
std::string formatLogText(const Items&... items) {
    std::string text;
    ((detail::appendLogItem(text, items), text.push_back(' ')), ...);
    text.push_back('\n');
    return text;
}

// Passes the text to writeLog of the loaded base library; nothing happens
// when the library or the export is missing.
void writeLog(LogLevel level, const char* source, int line, const char* function, const std::string& text);

}  // namespace lxappaware::host
