#pragma once

class vPhysXActor;

// Asked about each actor an overlap or sweep query's bounds reach, before the exact shape test: a
// query that wants only a few of them spares the physics library's costly narrow phase on the rest.
class vPhysXOverlapFilter
{
public:
    virtual ~vPhysXOverlapFilter() = default;
    // True keeps the actor for the exact test; false leaves it out of the answer.
    virtual bool IsWanted(const vPhysXActor& actor) const = 0;
};
