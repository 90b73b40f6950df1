#include "Vision/VBaseObject.h"

// Out of line so the virtual table has one home, in the platform library.
VBaseObject::~VBaseObject() = default;
