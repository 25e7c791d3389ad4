// The text that heads every statistics line: operating system, processor
// name, number of processors and installed memory in decimal gigabytes,
// joined by "_". Built once per process on first use; never fails (pieces
// that cannot be read are empty).
#pragma once
#include <string>

namespace lxappaware {

const std::u16string& hostDescription();

}  // namespace lxappaware
