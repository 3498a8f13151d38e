#pragma once

#include <array>
#include <cstddef>

// The two queues of live calls: the assist calls ("NA") and the normal ones ("NN").
enum class CallPointCodeType { AssistQueue = 0, NormalQueue = 1 };

// One of a kind for each queue, looked up by queue.
template <typename T> struct PerQueue
{
    std::array<T, 2> items{};

    T &operator[](CallPointCodeType type) { return items[std::size_t(type)]; }
    const T &operator[](CallPointCodeType type) const { return items[std::size_t(type)]; }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
};
