/*
 * Offers a cover node's settings to the editor and cuts its archive record down to the base
 * entity's. The node's own fields go through the variable table alone; Serialize neither writes
 * nor reads them.
 */
#include "ai/cCoverHelper.h"

#include "SkerrowModule.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

// The Hungarian text tells the designer that a meaningful value joins the two points with an edge,
// and that both must have the same parent.
#define NEIGHBOUR_HELP                                                                                        \
    "Allitsd be valami ertelmesre es a rendszer osszekoti ellel a ket pontot (mindkettonek uaz kell legyen a " \
    "parentje, nyilvan)"

// The text defaults repeat the member initialisers in the class, such as -1 for an unset
// neighbour, so change both together. The roles do not exclude each other: one node may be entry,
// shooting and fleeing point at once.
V_IMPLEMENT_SERIAL(cCoverHelper, VisBaseEntity_cl, 0, &gSkerrowModule)
V_START_VAR_TABLE(cCoverHelper, VisBaseEntity_cl, "cCoverHelper", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_INT(cCoverHelper, mIndex, "Ne piszkalj hozza, koszi.", "-1", 0, nullptr)
    V_DEFINE_VAR_BOOL(cCoverHelper, mEntry, "Ha TRUE akkor a node belepesi pontkent (is) szolgal.", "FALSE", 0,
                      nullptr)
    V_DEFINE_VAR_BOOL(cCoverHelper, mShoot, "Ha TRUE akkor a node-bol lehet loni (is)", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cCoverHelper, mFlee, "Ha TRUE akkor a node felhasznalhato menekulesi pontkent (is).", "FALSE",
                      0, nullptr)
    V_DEFINE_VAR_BOOL(cCoverHelper, mAllowCivilians, "Ha TRUE akkor a node felhasznalhato a civilek szamara.",
                      "FALSE", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cCoverHelper, mArmor, "A node armor erteke.", "0", 0, nullptr)
    V_DEFINE_VAR_INT(cCoverHelper, mNeighbour1, NEIGHBOUR_HELP, "-1", 0, nullptr)
    V_DEFINE_VAR_INT(cCoverHelper, mNeighbour2, NEIGHBOUR_HELP, "-1", 0, nullptr)
    V_DEFINE_VAR_INT(cCoverHelper, mNeighbour3, NEIGHBOUR_HELP, "-1", 0, nullptr)
    V_DEFINE_VAR_INT(cCoverHelper, mNeighbour4, NEIGHBOUR_HELP, "-1", 0, nullptr)
    V_DEFINE_VAR_INT(cCoverHelper, mNeighbour5, NEIGHBOUR_HELP, "-1", 0, nullptr)
    V_DEFINE_VAR_INT(cCoverHelper, mNeighbour6, NEIGHBOUR_HELP, "-1", 0, nullptr)
V_END_VAR_TABLE

void cCoverHelper::Serialize(VArchive& archive)
{
    VisBaseEntity_cl::Serialize(archive);
    // Comes after the base call, so a model set by the record does not outlast loading. Saving
    // leaves the model alone.
    if (archive.IsLoading())
        SetModelFileName("");
}
