#pragma once
#include <string>

class VisObject3D_cl;
class cStaticBaseEntity;

// Cover graphs authored in the editor with cover helpers leave as source text that builds
// one row of the cover table; the game never reads the file.
constexpr const char* COVER_EXPORT_FILE = "_skerrow_cover.txt";

// The block for the helpers among the owner's children, numbering them in child order;
// empty when there is none.
std::string CoverData_BuildExportBlock(VisObject3D_cl& owner, const char* modelFileName);
// Appends the block and an empty line to the export file, which the run's first export
// empties. False (reported) when the file cannot be written.
[[nodiscard]] bool CoverData_AppendExport(const std::string& block);
// A static entity saved in the editor writes its helpers out.
void CoverData_ExportEntity(cStaticBaseEntity& entity);
// A new run starts the file afresh on its first export.
void CoverData_ResetExportRun();
