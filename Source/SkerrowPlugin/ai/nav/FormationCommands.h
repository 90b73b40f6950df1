#pragma once

// The formation commands of mission scripts and their messages. Names are one unit name or a
// ';'-separated list (script ids, else object keys), at most 64 entities.

// Every named unit joins the formation of that name (made when missing), leaving any other
// first; a range above 0 becomes the formation's range. Nothing at all when no name
// resolves. Returns the number of entities named.
int Formation_AddUnitsByName(const char* unitNames, const char* formationName, float range);
// Every named unit leaves the formation of that name (made when missing); units that are not
// members are left alone. Returns the number of entities named.
int Formation_RemoveUnitsByName(const char* unitNames, const char* formationName);
