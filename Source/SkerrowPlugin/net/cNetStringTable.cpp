/*
 * Holds the one string table, built on the first call.
 */
#include "net/cNetStringTable.h"

cNetStringTable& GetNetStringTable()
{
    static cNetStringTable table;
    return table;
}
