// IText over an owned string. Starts at count 0: the receiver adds the first
// reference and its release destroys the object.
#pragma once
#include <string>

#include <lxsuite/base.h>

#include "ref_counted.h"

namespace lxsuite::base {

class TextObject final : public RefCounted<TextObject, IText> {
public:
    explicit TextObject(std::string text) : RefCounted(0), text_(std::move(text)) {}
    const char* chars() override { return text_.c_str(); }
    int32_t length() override { return static_cast<int32_t>(text_.size()); }

private:
    friend class RefCounted<TextObject, IText>;
    ~TextObject() = default;
    std::string text_;
};

}  // namespace lxsuite::base
