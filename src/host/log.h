// Logging through the base library's writeLog. Only levels 2 and 4 exist.
#pragma once
#include <charconv>
#include <concepts>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace lxappaware::host {

enum class LogLevel : int { Info = 2, Error = 4 };

namespace detail {
inline size_t logItemSize(std::string_view item) { return item.size(); }
inline size_t logItemSize(const char* item) { return item ? std::char_traits<char>::length(item) : 0; }
template <std::integral T>
requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char>) size_t logItemSize(T) {
    return std::numeric_limits<T>::digits10 + 2;  // every digit and a sign
}

inline void appendLogItem(std::string& out, std::string_view item) { out.append(item); }
inline void appendLogItem(std::string& out, const char* item) {
    if (item) out.append(item);
}
inline void appendLogItem(std::string& out, const std::string& item) { out.append(item); }
template <std::integral T>
requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char>) void appendLogItem(std::string& out, T item) {
    char digits[std::numeric_limits<T>::digits10 + 2];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, item).ptr);
}
}  // namespace detail

// Every item followed by one blank, then a line feed. Integers in decimal,
// signed or unsigned as their type is. Sized once: the monitor makes a line
// per process per cycle.
template <class... Items>
std::string formatLogText(const Items&... items) {
    std::string text;
    text.reserve((detail::logItemSize(items) + ... + 0) + sizeof...(items) + 1);
    ((detail::appendLogItem(text, items), text.push_back(' ')), ...);
    text.push_back('\n');
    return text;
}

// Passes the text to writeLog of the loaded base library; nothing happens
// when the library or the export is missing.
void writeLog(LogLevel level, const char* source, int line, const char* function, const std::string& text);

}  // namespace lxappaware::host
