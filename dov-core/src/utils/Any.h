// A type-erased value of the core library.
#pragma once

#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace n11 {

// Holds one value of any copyable type, or nothing. Copying an Any copies the
// value (for a std::shared_ptr: one more owner). Not synchronised: guard an
// Any shared between threads yourself.
class Any {
public:
    // Empty: type() is that of void.
    Any();
    template <class V, class = std::enable_if_t<!std::is_same_v<std::decay_t<V>, Any>>>
    explicit Any(V&& value)
        : holder_(std::make_unique<Derived<std::decay_t<V>>>(std::forward<V>(value))),
          type_(typeid(std::decay_t<V>)) {}
    Any(const Any& other);
    Any(Any&& other) noexcept;
    Any& operator=(const Any& other);
    Any& operator=(Any&& other) noexcept;
    ~Any();

    // The type of the stored value.
    std::type_index type() const { return type_; }

    // A copy of the stored value. When it is not a V, writes "can not cast
    // <V> to <stored type>" (the platform's type names) to std::cout and
    // throws std::bad_cast.
    template <class V>
    V Cast() const {
        if (type_ != std::type_index(typeid(V))) {
            reportBadCast(typeid(V));
            throw std::bad_cast();
        }
        return static_cast<const Derived<V>&>(*holder_).value;
    }

private:
    struct Base {
        virtual ~Base();
        virtual std::unique_ptr<Base> clone() const = 0;
    };

    template <class V>
    struct Derived : Base {
        template <class U>
        explicit Derived(U&& v) : value(std::forward<U>(v)) {}
        std::unique_ptr<Base> clone() const override { return std::make_unique<Derived>(value); }
        V value;
    };

    void reportBadCast(const std::type_info& wanted) const;

    std::unique_ptr<Base> holder_;
    std::type_index type_;
};

}  // namespace n11
