#pragma once

class cBaseEntity;

// The entities a mission script or command names: one name or a ';'-separated list, each
// name a unit script id, else an object key (every living holder). Matches are appended
// until the list is full; the number appended is returned. A list of more than 255
// characters is refused with a warning naming `label`.
int FindEntitiesByScriptNames(const char* names, cBaseEntity** list, int& count, int capacity, const char* label);

inline int FindEntitiesByScriptNames4(const char* names, cBaseEntity* (&list)[4], int& count,
                                      const char* label = nullptr)
{
    return FindEntitiesByScriptNames(names, list, count, 4, label);
}
inline int FindEntitiesByScriptNames64(const char* names, cBaseEntity* (&list)[64], int& count,
                                       const char* label = nullptr)
{
    return FindEntitiesByScriptNames(names, list, count, 64, label);
}
inline int FindEntitiesByScriptNames128(const char* names, cBaseEntity* (&list)[128], int& count,
                                        const char* label = nullptr)
{
    return FindEntitiesByScriptNames(names, list, count, 128, label);
}
inline int FindEntitiesByScriptNames256(const char* names, cBaseEntity* (&list)[256], int& count,
                                        const char* label = nullptr)
{
    return FindEntitiesByScriptNames(names, list, count, 256, label);
}
