// A temporary suite home for harnesses whose input is a file of the suite:
// made on first use, set as LXSUITE_HOME, removed when the process exits.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace lxfuzz {

class FuzzHome {
public:
    // Never destroyed: libFuzzer may still run an input while the process
    // exits.
    static FuzzHome& get() {
        static FuzzHome* home = new FuzzHome();
        return *home;
    }

    const std::string& path() const { return path_; }
    std::string file(const std::string& relative) const { return path_ + "/" + relative; }

    void write(const std::string& relative, std::string_view bytes) const {
        std::ofstream out(file(relative), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) abort();
    }

    // A fixed seed, so that sealed seeds of the corpus stay valid.
    static constexpr std::string_view kSeed = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

private:
    FuzzHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lxfuzz-home-XXXXXX").string();
        if (!mkdtemp(pattern.data())) abort();
        path_ = pattern;
        std::filesystem::create_directories(path_ + "/Config");
        std::filesystem::create_directories(path_ + "/Logs");
        write("Config/seed", kSeed);
        setenv("LXSUITE_HOME", path_.c_str(), 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FuzzHome::get().path(), ignored);
        });
    }

    std::string path_;
};

}  // namespace lxfuzz
