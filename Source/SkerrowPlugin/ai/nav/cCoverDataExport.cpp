/*
 * Turns the cover helpers placed under an entity into C++ text for the cover table and appends it
 * to the export file. CoverData_ExportEntity builds the block first and writes only if there is
 * one. A file-wide flag makes the first write of a run start the file afresh, while later ones add
 * to it; CoverData_ResetExportRun begins a new run.
 */
#include "ai/nav/cCoverDataExport.h"

#include "MyGameManager.h"
#include "ai/nav/cCoverHelper.h"
#include "core/DebugLog.h"
#include "entities/cStaticBaseEntity.h"

#include "Vision/IVFileOutStream.h"
#include "Vision/IVFileStreamManager.h"
#include "Vision/VisObject3D_cl.h"

#include <cstdio>
#include <vector>

namespace
{
// True until the file has been emptied for this run.
bool gFirstExport = true;

// The stream's default format: six significant digits, no trailing zeros.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

std::string Coordinate(float value) { return value == 0.0f ? "0.0f" : Number(value) + "f"; }

// Backslashes doubled and quotes escaped: the path stands as a string literal.
std::string Literal(const char* path)
{
    std::string text;
    for (const char* c = path ? path : ""; *c; ++c)
    {
        if (*c == '\\' || *c == '"')
            text += '\\';
        text += *c;
    }
    return text;
}

// Joins the names of the set kinds: entry and flee give "cnf_Entry | cnf_Flee", none gives "0".
std::string Flags(const cCoverHelper& helper)
{
    std::string text;
    const struct
    {
        int set;
        const char* name;
    } flags[] = {{helper.mEntry, "cnf_Entry"}, {helper.mShoot, "cnf_Shoot"}, {helper.mFlee, "cnf_Flee"}};
    for (const auto& flag : flags)
        if (flag.set)
            text += (text.empty() ? "" : " | ") + std::string(flag.name);
    return text.empty() ? "0" : text;
}
}

std::string CoverData_BuildExportBlock(VisObject3D_cl& owner, const char* modelFileName)
{
    std::vector<cCoverHelper*> helpers;
    bool civilians = false;
    for (int i = 0; i < owner.GetChildCount(); ++i)
        if (auto* helper = dynamic_cast<cCoverHelper*>(owner.GetChild(i)))
        {
            // Numbers follow the order of the AddNode lines, so they match the node indices
            // AddEdge expects. Other children use up no number: helper, light, helper become 0 and
            // 1. This pass must finish before edges are written, as an edge may name a later
            // helper.
            helper->mExportNumber = static_cast<int>(helpers.size());
            helpers.push_back(helper);
            // One helper that admits civilians opens the whole graph to them.
            civilians = civilians || helper->mAllowCivilians;
        }
    // The empty text tells the caller there is nothing to write.
    if (helpers.empty())
        return std::string();

    const std::string path = Literal(modelFileName);
    std::string block = "\t// " + path + "\n\t{\n\t\tcCoverData cd;\n";
    block += std::string("\t\tcd.mAllowCivilians = ") + (civilians ? "true;\n" : "false;\n");
    block += "\t\tcd.mCustomType = <custom type ide ha akarsz>;\n";
    block += "\t\tcd.mFileName = \"" + path + "\";\n";
    for (const cCoverHelper* helper : helpers)
    {
        const VisVector_cl local = helper->GetLocalPosition();
        block += "\t\t/*" + std::to_string(helper->mExportNumber) + "*/cd.AddNode( " + Flags(*helper) + ",\t" +
                 Coordinate(local.x) + ", " + Coordinate(local.y) + ", " + Coordinate(local.z);
        if (helper->mArmor > 0.0f)
            block += ", " + Number(helper->mArmor) + ".0f";
        block += " );\n";
    }
    for (const cCoverHelper* helper : helpers)
    {
        const int neighbours[] = {helper->mNeighbour1, helper->mNeighbour2, helper->mNeighbour3,
                                  helper->mNeighbour4, helper->mNeighbour5, helper->mNeighbour6};
        // A neighbour number that finds no sibling is skipped. Each helper writes its own links,
        // so two that name each other give two lines, such as 0, 1 and 1, 0.
        for (int neighbour : neighbours)
            if (const cCoverHelper* other = helper->FindSibling(neighbour))
                block += "\t\tcd.AddEdge( 0, " + std::to_string(helper->mExportNumber) + ", " +
                         std::to_string(other->mExportNumber) + " );\n";
    }
    block += "\t\tgCoverData.PushBack( cd );\n\t}\n";
    return block;
}

bool CoverData_AppendExport(const std::string& block)
{
    IVFileStreamManager* files = GetFileManager();
    if (!files)
    {
        DebugLog("Cover export: no file manager, %s not written", COVER_EXPORT_FILE);
        return false;
    }
    if (gFirstExport)
    {
        // Creating with replace only empties the file; the text itself goes through the append
        // stream below, on the first call as on later ones.
        IVFileOutStream* fresh = files->Create(COVER_EXPORT_FILE, VFILE_CREATE_REPLACE);
        if (!fresh)
        {
            DebugLog("Cover export: %s cannot be created", COVER_EXPORT_FILE);
            return false;
        }
        (void)fresh->Close();
        // Cleared only after success, so a failed creation is tried again at the next export
        // instead of appending to an old file.
        gFirstExport = false;
    }
    IVFileOutStream* out = files->Create(COVER_EXPORT_FILE, VFILE_CREATE_APPEND);
    if (!out)
    {
        DebugLog("Cover export: %s cannot be opened", COVER_EXPORT_FILE);
        return false;
    }
    const std::string text = block + "\n";
    // A short write counts as a failure. The three results are taken separately so that the stream
    // is flushed and closed even when writing failed.
    const bool written = out->Write(text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
    const bool flushed = out->Flush();
    const bool closed = out->Close();
    if (written && flushed && closed)
        return true;
    DebugLog("Cover export: writing %s failed", COVER_EXPORT_FILE);
    return false;
}

void CoverData_ExportEntity(cStaticBaseEntity& entity)
{
    const std::string block = CoverData_BuildExportBlock(entity, entity.GetModelFile().AsChar());
    // The result can be dropped because failures are already logged. An entity without helpers
    // leaves the file and the first-export flag untouched.
    if (!block.empty())
        (void)CoverData_AppendExport(block);
}

// Call it before a run, not between its entities, or the next append discards the blocks written
// so far.
void CoverData_ResetExportRun() { gFirstExport = true; }
