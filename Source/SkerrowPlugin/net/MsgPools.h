#pragma once

// The pools, factories and Release of every message type are defined in MsgPools.cpp, one
// pool a type in type-id order; each type's factory is the way to its pool.
