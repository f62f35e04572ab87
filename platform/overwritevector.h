#pragma once
// A std::vector of plain records that a reader can grow without zero-filling first, when
// it overwrites the new elements at once (millions of samples straight from a file).
// Every other way of adding elements zero-fills them, as std::vector does.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace pelm {

// Constructs elements given no value by default-initialisation: for a plain record,
// nothing is written.
template <typename T>
class DefaultInitAllocator : public std::allocator<T> {
public:
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() noexcept = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T>
class OverwriteVector : public std::vector<T, DefaultInitAllocator<T>> {
    static_assert(std::is_trivially_copyable_v<T>, "for plain records only");
    using Base = std::vector<T, DefaultInitAllocator<T>>;

public:
    using typename Base::size_type;

    OverwriteVector() = default;
    explicit OverwriteVector(size_type count) : Base(count, T{}) {}
    OverwriteVector(size_type count, const T& value) : Base(count, value) {}
    OverwriteVector(std::initializer_list<T> items) : Base(items) {}
    template <typename It>
    OverwriteVector(It first, It last) : Base(first, last) {}

    void resize(size_type count) { Base::resize(count, T{}); }
    void resize(size_type count, const T& value) { Base::resize(count, value); }
    template <typename... Args>
    T& emplace_back(Args&&... args) {
        if constexpr (sizeof...(Args) == 0)
            return Base::emplace_back(T{});
        else
            return Base::emplace_back(std::forward<Args>(args)...);
    }
    template <typename... Args>
    auto emplace(typename Base::const_iterator position, Args&&... args) {
        if constexpr (sizeof...(Args) == 0)
            return Base::emplace(position, T{});
        else
            return Base::emplace(position, std::forward<Args>(args)...);
    }

    // Grows to count elements whose new ones hold whatever the memory held: the caller
    // overwrites every one of them before any is read.
    void resizeForOverwrite(size_type count) { Base::resize(count); }
};

}  // namespace pelm
