#include "wide_text.h"

namespace lxsuite {

std::u16string_view wideView(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

}  // namespace lxsuite
