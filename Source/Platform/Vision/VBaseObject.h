#pragma once

// Root of the engine's polymorphic objects: deleting through a base pointer
// always reaches the whole object.
class VBaseObject
{
public:
    VBaseObject() = default;
    virtual ~VBaseObject();
    VBaseObject(const VBaseObject&) = default;
    VBaseObject& operator=(const VBaseObject&) = default;
};
