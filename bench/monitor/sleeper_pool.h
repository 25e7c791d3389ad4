// Sleeping children that top the machine's process table up to a target:
// every other one runs the catalogued image, the rest copies of a sleeping
// program under 25 names the catalogue does not know. They die with the
// benchmark. One file per system: sleeper_pool_linux.cpp and
// sleeper_pool_windows.cpp.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace lxbench {

class SleeperPool {
public:
    // The copies are made in `folder` (UTF-8), which must outlive the pool.
    explicit SleeperPool(const std::string& folder);
    ~SleeperPool();
    SleeperPool(const SleeperPool&) = delete;
    SleeperPool& operator=(const SleeperPool&) = delete;

    // The image path of the catalogued children as the sampler reports it.
    std::string cataloguedImage() const;
    // Starts or ends children until the system lists `total` processes (as
    // far as the children can make up the difference).
    void topUpTo(std::size_t total);

private:
    struct Children;
    std::unique_ptr<Children> children_;
};

}  // namespace lxbench
