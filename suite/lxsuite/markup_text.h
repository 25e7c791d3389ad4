// Text placed in an XML or HTML document, in element content or in a quoted
// attribute value.
#pragma once
#include <string>

namespace lxsuite::tool {

// & < > " and ' as references, so that names from the catalogue or the
// history cannot end an attribute or open an element.
std::string escapeMarkup(const std::string& text);

}  // namespace lxsuite::tool
