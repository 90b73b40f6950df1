// The editor shapes of the entity family.
#include "entities/EditorShape.h"
#include "entities/cBaseEntity.h"
#include "entities/cIndestructibleStatic.h"
#include "entities/cPhysXEntity.h"
#include "entities/cStaticBaseEntity.h"
#include "entities/cStaticCover.h"
#include "entities/cTargetEntity.h"

// One game class may stand behind several names: Cover_Building and Destructible_Static both place
// a cStaticBaseEntity. Levels refer to these names, so a renamed shape is no longer found under
// its old one.
V_EDITOR_SHAPE(Cover_Building, cStaticBaseEntity)
V_EDITOR_SHAPE(Cover_Static, cStaticCover)
V_EDITOR_SHAPE(Destructible_Static, cStaticBaseEntity)
V_EDITOR_SHAPE(Indestructible_Static, cIndestructibleStatic)
V_EDITOR_SHAPE(Destructible_Dynamic, cBaseEntity)
V_EDITOR_SHAPE(Indestructible_Dynamic, cPhysXEntity)
V_EDITOR_SHAPE(Editor_TargetEntity, cTargetEntity)
