/*
 * Writes the tables' refusal warning outside the template, so their header needs no engine
 * include.
 */
#include "entities/tComponentManagerTable.h"

#include "Vision/VisError_cl.h"

void ReportComponentTableRefused(const char* tableName, const char* managerName, const char* reason)
{
    VisError_cl::Get().Warning("Component manager \"%s\" not added to the %s: %s", managerName, tableName, reason);
}
