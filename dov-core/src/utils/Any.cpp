/*
 * Out-of-line members of Any: a copy clones the held value through Base::clone, and a move takes
 * it and resets the source to an empty, void-typed Any.
 */
#include "utils/Any.h"

#include <iostream>

namespace n11 {

Any::Base::~Base() = default;

Any::Any() : type_(typeid(void)) {}

Any::Any(const Any& other)
    : holder_(other.holder_ ? other.holder_->clone() : nullptr), type_(other.type_) {}

Any::Any(Any&& other) noexcept : holder_(std::move(other.holder_)), type_(other.type_) {
    other.type_ = typeid(void);
}

Any& Any::operator=(const Any& other) {
    if (this != &other) {
        // Copying first means a throwing clone leaves *this untouched.
        Any copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Any& Any::operator=(Any&& other) noexcept {
    if (this != &other) {
        holder_ = std::move(other.holder_);
        type_ = other.type_;
        other.type_ = typeid(void);
    }
    return *this;
}

Any::~Any() = default;

void Any::reportBadCast(const std::type_info& wanted) const {
    std::cout << "can not cast " << wanted.name() << " to " << type_.name() << std::endl;
}

}  // namespace n11
