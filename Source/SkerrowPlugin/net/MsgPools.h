#pragma once
#include <cstdint>
#include <span>

class cAllocatorBase;

inline constexpr uint32_t MSG_POOL_COUNT = 120;

// The message pools in type-id order: entry i is the pool of type id i + 1.
std::span<const cAllocatorBase* const> MsgPools_GetAll();
