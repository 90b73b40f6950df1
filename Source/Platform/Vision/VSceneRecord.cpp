/*
 * Packs one whole entity into an archive and makes it again from there. The writer puts everything
 * needed to create the object ahead of the object's own Serialize output; the reader checks those
 * parts, creates the object from its registered type and lets Serialize read a private copy of
 * just its bytes. A finished entity then either joins the list set by BeginCollecting or gets its
 * start-up calls at once. That list and the nesting depth are shared by nested reads, which happen
 * when Serialize itself calls ReadEntity.
 */
#include "Vision/VSceneRecord.h"

#include "Vision/VArchive.h"
#include "Vision/VString.h"
#include "Vision/VType.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VPrintableText.h"

#include <cmath>
#include <vector>

namespace
{
// Borrowed from the caller of BeginCollecting; null means ReadEntity starts entities itself.
std::vector<VisBaseEntity_cl*>* gCollected = nullptr;
// A saved entity may hold saved entities of its own; a record nesting deeper is refused
// before the stack runs out.
constexpr int MAX_NESTING = 8;
int gNesting = 0;

bool Finite(const VisVector_cl& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}

void VSceneRecord::BeginCollecting(std::vector<VisBaseEntity_cl*>* created) { gCollected = created; }

void VSceneRecord::EndCollecting() { gCollected = nullptr; }

void VSceneRecord::WriteEntity(VArchive& archive, const VisBaseEntity_cl* entity)
{
    // The empty name is the whole record for null, so the reader must stop after that one string.
    if (!entity)
    {
        archive.WriteString("");
        return;
    }
    archive.WriteString(entity->GetTypeId()->GetClassName());
    archive.WriteString(entity->GetModelFileName());
    archive.WriteVector(entity->GetScaling());
    archive.WriteVector(entity->GetPosition());
    for (float element : entity->GetRotationMatrix().m)
        archive.WriteFloat(element);
    // Serialized apart first, because the byte count goes before the bytes and is known only
    // afterwards.
    VArchive own;
    // Serialize does not change a saving entity; the engine's signature is not const.
    const_cast<VisBaseEntity_cl*>(entity)->Serialize(own);
    archive.WriteU32(static_cast<uint32_t>(own.GetSize()));
    archive.WriteBytes(own.GetData(), own.GetSize());
}

VisBaseEntity_cl* VSceneRecord::ReadEntity(VArchive& archive)
{
    VString className;
    if (!archive.ReadString(className) || className.IsEmpty())
        return nullptr;
    VString model;
    VisVector_cl scaling;
    VisVector_cl position;
    VisMatrix3x3_cl rotation;
    bool complete = archive.ReadString(model) && archive.ReadVector(scaling) && archive.ReadVector(position);
    for (float& element : rotation.m)
        complete = complete && archive.ReadFloat(element);
    uint32_t size = 0;
    complete = complete && archive.ReadU32(size);
    if (!complete)
        return nullptr;
    bool finite = Finite(scaling) && Finite(position);
    for (float element : rotation.m)
        finite = finite && std::isfinite(element);
    const VType* type = VType::FindType(className.AsChar());
    // The size is tested before the copy below is allocated: a count of 2,000,000 fails the limit
    // of 1,048,576 even if the archive holds that much.
    if (!finite || size > MAX_ENTITY_BYTES || size > archive.GetRemaining() || !type ||
        !type->IsDerivedFrom(VisBaseEntity_cl::GetClassTypeId()) || !type->GetFactory())
    {
        VisError_cl::Get().Warning("Record: a saved entity of class '%s' cannot be made",
                                   VPrintableText(className.AsChar()).c_str());
        archive.SetError();
        return nullptr;
    }
    const uint8_t* bytes = archive.GetData() + archive.GetPosition();
    std::vector<uint8_t> own(bytes, bytes + size);
    if (!archive.ReadBytes(own.data(), own.size()))
        return nullptr;
    // The type check above makes the single-inheritance downcast safe.
    auto* entity = static_cast<VisBaseEntity_cl*>(type->CreateInstance());
    if (!entity || entity->IsCreationRefused())
    {
        delete entity;
        archive.SetError();
        return nullptr;
    }
    // Defaults come before Serialize, so values it reads replace them.
    entity->ApplyVariableDefaults();
    if (!model.IsEmpty())
        entity->SetModelFileName(model.AsChar());
    entity->SetScaling(scaling);
    VArchive in(own.data(), own.size());
    // The outermost entity enters at depth 0, so eight levels are read and the ninth, at depth 8,
    // is refused.
    if (gNesting >= MAX_NESTING)
    {
        VisError_cl::Get().Warning("Record: saved entities nest deeper than %d", MAX_NESTING);
        delete entity;
        archive.SetError();
        return nullptr;
    }
    ++gNesting;
    entity->Serialize(in);
    --gNesting;
    // Leftover bytes count as failure too: the record was written with another layout than
    // Serialize now reads.
    if (in.HasError() || in.GetRemaining() != 0)
    {
        VisError_cl::Get().Warning("Record: a saved entity of class '%s' is not whole",
                                   VPrintableText(className.AsChar()).c_str());
        delete entity;
        archive.SetError();
        return nullptr;
    }
    // The entity's own record holds its placement relative to a parent it no longer has.
    entity->SetPosition(position);
    entity->SetRotationMatrix(rotation);
    // Entities nested in this one were pushed during Serialize, so they stand before it in the
    // list.
    if (gCollected)
    {
        gCollected->push_back(entity);
        return entity;
    }
    entity->OnSceneVariablesApplied();
    if (entity->WantsDeserializationCallback())
        entity->OnDeserializationCallback();
    entity->InitFunction();
    return entity;
}
