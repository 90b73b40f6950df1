#!/usr/bin/env python3
"""valdrake-content: checks that a level's shipped data names only what resolves.

    valdrake_content.py LEVEL [--data FOLDER] [--source FOLDER]

FOLDER (--data) is the game's data folder, holding data/settings.txt, loc/texts.txt,
sound/recipes.json and levels/LEVEL; --source is the source tree whose plug-in code is read
for the keys and ids it names (both default to this tree). Walks the settings, the sound bank,
the sound recipes, the text list, the menu script, the level's scene and script, and the keys,
text ids and pictures the code names, and prints one line a name that does not resolve; then
one line a body of the scene with no model to draw, and one a unit or a route inside a standing
body (level_bodies.py). LEVEL is one plain folder name under FOLDER/levels, or the path of a
level's folder (a '/' in it). Exit code 0: everything resolves; 1: something is missing or
misplaced; 2: the command line or a file the check needs is wrong (one line naming
the file: unreadable, not a regular file, larger than MAX_FILE_BYTES, not UTF-8, JSON that is
broken, of another shape or nested deeper than MAX_JSON_DEPTH), or the game's settings or sound
reader warns about it or ignores part of it (one line naming the file, and the line of a
settings file). Settings and the sound bank are read as the game's readers read them."""
import argparse
import json
import os
import re
import stat
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(HERE, "..", "Shared"))
# Every name from the data, and every path, is quoted as the game quotes it.
from printable_text import MAX_LINE_BYTES, printable_text as shown  # noqa: E402
import tool_files  # noqa: E402
from tool_files import FileRefused  # noqa: E402
import level_bodies  # noqa: E402
import recipe_reader  # noqa: E402

# Settings keys of a class group that hold a sound event name.
EVENT_KEYS_OF_GROUPS = ("Fire1P", "Fire3P", "mHitSound_Ground", "mHitSound_Water", "mHitSound_Building",
                        "mHitSound_Metal", "Engine1P", "Engine3P", "CoolDownSoundName", "mDestroySound",
                        "mSoundEvent")
# A weapon (a group with a category) is heard firing and hitting.
WEAPON_EVENT_KEYS = ("Fire1P", "Fire3P", "mHitSound_Ground", "mHitSound_Building")
# The engine a player's helicopter and every vehicle class sound.
ENGINE_CLASSES = ("Unit_Helicopter", "Unit_LandVehicle", "Unit_Airplane")
PICTURE_ENDINGS = (".dds", ".tga", ".png")
MODEL_ENDINGS = (".model",)
# No file the check reads comes near this; the game's own tables stop at the same size.
MAX_FILE_BYTES = 16 * 1024 * 1024
# As deep as the game's JSON reader goes; the check's reader recurses once a level.
MAX_JSON_DEPTH = 64
# The characters that open, close or escape something in JSON text.
JSON_MARKS = re.compile(r'["\\\[\]{}]')


class Failure(Exception):
    pass


def read_bytes(path, limit):
    """The bytes of the regular file PATH, at most LIMIT; Failure naming it for anything else. A
    pipe or a device is never opened: it could block the check or feed it without end."""
    try:
        return tool_files.read_bytes(path, limit)
    except FileRefused as refusal:
        raise Failure("cannot read %s" % refusal)


def read_text(path, limit=MAX_FILE_BYTES):
    """The UTF-8 text of the regular file PATH, lines ending in "\\n"."""
    data = read_bytes(path, limit)
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise Failure("%s: not UTF-8 text (byte %d)" % (shown(path), error.start))
    return text.replace("\r\n", "\n").replace("\r", "\n")


def json_depth_within(text, limit):
    """0 when no array or object in TEXT nests deeper than LIMIT, else the line where one does.
    Walks the text once without recursion, so it runs before json.loads may recurse."""
    depth = 0
    in_string = False
    escaped_at = -1
    for mark in JSON_MARKS.finditer(text):
        at = mark.start()
        if at == escaped_at:
            continue
        char = text[at]
        if in_string:
            if char == "\\":
                escaped_at = at + 1
            elif char == '"':
                in_string = False
        elif char == '"':
            in_string = True
        elif char in "[{":
            depth += 1
            if depth > limit:
                return text.count("\n", 0, at) + 1
        elif char in "]}":
            depth -= 1
    return 0


def refuse_constant(name):
    raise ValueError("%s is not a JSON number" % name)


def read_json(path, limit=MAX_FILE_BYTES):
    """PATH's JSON as the game's reader takes it: a byte order mark before it is skipped; NaN,
    Infinity and halves of surrogate pairs are refused."""
    text = read_text(path, limit)
    if text.startswith("\ufeff"):
        text = text[1:]
    line = json_depth_within(text, MAX_JSON_DEPTH)
    if line:
        raise Failure("%s: JSON nested deeper than %d levels (line %d)" % (shown(path), MAX_JSON_DEPTH, line))
    try:
        value = json.loads(text, parse_constant=refuse_constant)
        json.dumps(value, ensure_ascii=False).encode("utf-8")
        return value
    except UnicodeEncodeError:
        raise Failure("%s: not JSON: a text holds half a surrogate pair" % shown(path))
    except ValueError as error:
        raise Failure("%s: not JSON: %s" % (shown(path), error))


def shape_error(path, where, wanted):
    return Failure("%s: %s is not %s" % (shown(path), where, wanted))


def list_folder(path):
    try:
        return sorted(os.listdir(path))
    except (OSError, ValueError) as error:
        raise Failure("cannot read folder %s: %s" % (shown(path), getattr(error, "strerror", None) or error))


# The game's settings reader (core/cSettingsDatabase.cpp), rule for rule. It ignores, with a
# warning, a file over SETTINGS_FILE_BYTES, a line without '=', without '.' before the '=' or
# with text between the key and the '=', and a base whose chain of bases is longer than
# MAX_BASE_CHAIN groups or leads back to its heir, or that leaves a lookup more than
# MAX_LOOKUP_LAYERS layers to search; the check ends on the first such line.
SETTINGS_FILE_BYTES = 64 * 1024 * 1024
MAX_BASE_CHAIN = 64
MAX_LOOKUP_LAYERS = 4 * MAX_BASE_CHAIN
# A group "Name" + this suffix stands for "Name" in every lookup and in every line naming "Name".
PLATFORM_SUFFIX = ".Win32"
KEY_SEED = 0xB3ECE62A
# What ends a line: the game cuts at NUL too, but counts only '\n' and a '\r' not before '\n'.
LINE_TEXT = re.compile(r"[^\n\r\0]+")


def murmur2(data, seed):
    """The published 32-bit MurmurHash2 over little-endian words, as the game keys names."""
    m, mask = 0x5BD1E995, 0xFFFFFFFF
    h = (seed ^ len(data)) & mask
    whole = len(data) - len(data) % 4
    for at in range(0, whole, 4):
        k = (int.from_bytes(data[at:at + 4], "little") * m) & mask
        k = ((k ^ (k >> 24)) * m) & mask
        h = ((h * m) & mask) ^ k
    tail = data[whole:]
    if tail:
        for i in reversed(range(len(tail))):
            h ^= tail[i] << (8 * i)
        h = (h * m) & mask
    h = ((h ^ (h >> 13)) * m) & mask
    return h ^ (h >> 15)


def string_key(text, cache={}):
    """The game's 64-bit key of a name: equal keys are one name to it, whatever the text."""
    found = cache.get(text)
    if found is None:
        data = text.encode("utf-8", "surrogateescape")
        half = len(data) // 2
        found = cache[text] = (murmur2(data[:half], KEY_SEED), murmur2(data[half:], KEY_SEED)) if data else (0, 0)
    return found


class Layer:
    """Keys frozen when a group was inherited from; a lookup tries values, then over, then under."""
    __slots__ = ("values", "over", "under", "depth", "answers")

    def __init__(self, values, over, under, depth):
        self.values, self.over, self.under, self.depth, self.answers = values, over, under, depth, {}


class Group:
    __slots__ = ("name", "values", "inherited", "base")

    def __init__(self, name):
        self.name = name
        self.values = {}        # key's key -> [key text, value], set since the group last inherited
        self.inherited = None   # the layer below values
        self.base = None        # the group it last inherited from


class Settings:
    """One settings database as the game holds it. Groups, keys and pooled texts are found by
    their 64-bit keys. "Group.base = Other" is kept as a key of the group the line names, then
    gives the group of exactly that name the keys Other (exactly that name) holds at that line,
    above its own earlier keys. Nothing is copied: both groups' keys so far are frozen into
    layers that later lookups share, so a chain or a fan of bases costs what its lines cost."""

    def __init__(self):
        self.groups = {}    # name's key -> Group
        self.pool = {}      # text's key -> the first text with that key
        self.layers = []

    def intern(self, text):
        return self.pool.setdefault(string_key(text), text)

    def find(self, name):
        return self.groups.get(string_key(name))

    def find_group(self, name):
        """The group a lookup of NAME reaches: NAME's platform group when there is one."""
        return self.find(name + PLATFORM_SUFFIX) or self.find(name)

    def create(self, name):
        return self.groups.setdefault(string_key(name), Group(name))

    def freeze(self, group):
        if not group.values:
            return group.inherited
        under = group.inherited
        layer = Layer(group.values, None, under, 1 + (under.depth if under else 0))
        self.layers.append(layer)
        group.values, group.inherited = {}, layer
        return layer

    def inherit(self, heir, heir_name, base, base_name, where):
        link, links = base, 1
        while link is not None:
            if link is heir:
                raise Failure("%s: the base chain of %s through %s leads back to %s; the game ignores the base" %
                              (where, shown(heir_name), shown(base_name), shown(heir_name)))
            if links > MAX_BASE_CHAIN:
                raise Failure("%s: the base chain of %s through %s is longer than %d groups; the game ignores "
                              "the base" % (where, shown(heir_name), shown(base_name), MAX_BASE_CHAIN))
            link, links = link.base, links + 1
        over, under = self.freeze(base), self.freeze(heir)
        depth = 1 + (over.depth if over else 0) + (under.depth if under else 0)
        if depth > MAX_LOOKUP_LAYERS:
            raise Failure("%s: %s inherits %s once too often (%d layers to search, more than %d); the game "
                          "ignores the base" % (where, shown(heir_name), shown(base_name), depth, MAX_LOOKUP_LAYERS))
        joined = Layer({}, over, under, depth)
        self.layers.append(joined)
        heir.inherited, heir.base = joined, base

    def store(self, group_name, key, value, where):
        group_name, key, value = self.intern(group_name), self.intern(key), self.intern(value)
        group = self.find_group(group_name) or self.create(group_name)
        entry = group.values.get(string_key(key))
        if entry is None:
            group.values[string_key(key)] = [key, value]
        else:
            entry[1] = value
        if key == "base":
            base = self.find(value)
            if base is not None:
                heir = self.find(group_name) or self.create(group_name)
                self.inherit(heir, group_name, base, value, where)

    def get(self, name, key):
        """The value KEY has in the group a lookup of NAME reaches, or None."""
        group = self.find_group(name)
        if group is None:
            return None
        entry = group.values.get(string_key(key))
        if entry is not None:
            return entry[1]
        return self.find_in(group.inherited, string_key(key)) if group.inherited else None

    def find_in(self, layer, key):
        # A lookup tries a layer's values, then what it inherited, then what lies under it. Its
        # depth is bounded when a base is accepted, so the recursion stays shallow.
        answers = layer.answers
        if key in answers:
            return answers[key]
        entry = layer.values.get(key)
        value = entry[1] if entry is not None else None
        if value is None and layer.over:
            value = self.find_in(layer.over, key)
        if value is None and layer.under:
            value = self.find_in(layer.under, key)
        answers[key] = value
        return value

    def keys_of(self, name):
        """Every key the group a lookup of NAME reaches shows, with its value."""
        group = self.find_group(name)
        if group is None:
            return {}
        visible = dict(group.values)
        pending = [group.inherited] if group.inherited else []
        while pending:
            layer = pending.pop()
            for key, entry in layer.values.items():
                visible.setdefault(key, entry)
            # Walked values first, then over, then under: the order a lookup takes.
            pending += [below for below in (layer.under, layer.over) if below]
        return {entry[0]: entry[1] for entry in visible.values()}

    def names(self):
        """The names a lookup reaches a group by: not those a platform group stands for."""
        return sorted(group.name for group in self.groups.values()
                      if self.find(group.name + PLATFORM_SUFFIX) is None)

    def stored_values(self):
        """Every value a group holds, each stored value once however many groups inherit it."""
        for group in self.groups.values():
            yield from (entry[1] for entry in group.values.values())
        for layer in self.layers:
            yield from (entry[1] for entry in layer.values.values())


def settings_lines(text):
    """(line number, line) for each line of TEXT that holds anything, numbered as the game does."""
    number, at = 1, 0
    for match in LINE_TEXT.finditer(text):
        breaks = text[at:match.start()]
        number += breaks.count("\n") + breaks.count("\r") - breaks.count("\r\n")
        at = match.end()
        yield number, match.group()


def parse_settings_text(settings, text, path):
    for number, line in settings_lines(text):
        where = "%s:%d" % (shown(path), number)
        line = line.lstrip(" \t")
        dot = line.find(".")
        if not line or "//" in (line if dot < 0 else line[:dot]):
            continue
        equals = line.find("=")
        if equals < 0:
            raise Failure("%s: no '=' in the line; the game skips it" % where)
        group_end = line.rfind(".", 0, equals)
        if group_end < 0:
            raise Failure("%s: no '.' before the '='; the game skips the line" % where)
        key_end = group_end + 1
        while line[key_end] not in "= \t":
            key_end += 1
        cursor = key_end
        while line[cursor] in " \t":
            cursor += 1
        if line[cursor] != "=":
            raise Failure("%s: text between the key and the '='; the game skips the line" % where)
        cursor += 1
        while cursor < len(line) and line[cursor] in " \t":
            cursor += 1
        value = line[cursor:]
        if value.startswith('"'):
            value = value[1:].split('"', 1)[0]
        else:
            value = re.match(r"[^ \t;]*", value).group()
        settings.store(line[:group_end], line[group_end + 1:key_end], value, where)


def read_settings(settings, path):
    """Adds the settings file PATH as the game reads it: any bytes, a file past
    SETTINGS_FILE_BYTES refused as the game refuses it."""
    try:
        info = os.stat(path)
    except (OSError, ValueError) as error:
        raise Failure("cannot read %s: %s" % (shown(path), getattr(error, "strerror", None) or error))
    if stat.S_ISREG(info.st_mode) and info.st_size > SETTINGS_FILE_BYTES:
        raise Failure("%s: %d bytes, more than %d; the game skips the file" %
                      (shown(path), info.st_size, SETTINGS_FILE_BYTES))
    data = read_bytes(path, SETTINGS_FILE_BYTES)
    try:
        parse_settings_text(settings, data.decode("utf-8", "surrogateescape"), path)
    except MemoryError:
        raise Failure("%s: more settings than the check can hold in memory" % shown(path))


def game_path(root, name):
    """The file the game's disk layer opens for game path NAME below ROOT: each name as it
    stands when it exists, else its smallest ASCII case variant; None when nothing matches."""
    path = root
    for part in (p for p in name.replace("\\", "/").split("/") if p):
        if not os.path.lexists(os.path.join(path, part)):
            if path not in FOLDER_ENTRIES:
                # Each folder listed once: a level may name many pictures of one large folder.
                entries = {}
                try:
                    for entry in sorted(os.listdir(path), key=lambda e: e.encode("utf-8", "surrogateescape")):
                        entries.setdefault(entry.translate(ASCII_LOWER), entry)
                except (OSError, ValueError):
                    pass
                FOLDER_ENTRIES[path] = entries
            part = FOLDER_ENTRIES[path].get(part.translate(ASCII_LOWER))
            if part is None:
                return None
        path = os.path.join(path, part)
    return path


ASCII_LOWER = str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz")
# Folder -> its entries by ASCII-folded name, the smallest in byte order of each fold.
FOLDER_ENTRIES = {}


def parse_settings(data, source):
    """The game's two settings databases, main and trees, each from its files in the order the
    game reads them; a file the game does not find adds nothing, as in the game."""
    code = read_text(os.path.join(source, "Source", "SkerrowPlugin", "core", "cSettingsDatabase.cpp"))
    databases = []
    for table in ("MAIN_SETTINGS_FILES", "TREE_SETTINGS_FILES"):
        settings = Settings()
        for name in string_array(code, table):
            path = game_path(data, name.replace("\\\\", "\\"))
            if path is not None:
                read_settings(settings, path)
        databases.append(settings)
    return databases


def code_files(source):
    plugin = os.path.join(source, "Source", "SkerrowPlugin")
    if not os.path.isdir(plugin):
        raise Failure("no plug-in source in %s" % shown(source))
    def unreadable(error):
        raise Failure("cannot read folder %s: %s" % (shown(error.filename or plugin), error.strerror or error))

    for root, _, names in os.walk(plugin, onerror=unreadable):
        for name in sorted(names):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(root, name)


def string_array(text, name):
    """The strings of the C++ array NAME's initialiser; Failure when the code no longer has it."""
    match = re.search(r"\b%s\[[^\]]*\]\s*=\s*\{(.*?)\};" % re.escape(name), text, re.S)
    if not match:
        raise Failure("the code's table %s was not found; the check cannot list its keys" % name)
    return re.findall(r'"([^"]*)"', match.group(1))


def code_names(source):
    """The "Sound" keys, text ids and pictures the plug-in names, from the forms it names them in."""
    sound_keys, text_names, text_ids, pictures, curves = set(), set(), set(), set(), set()
    texts = {}
    table = text_table(source)
    for path in code_files(source):
        text = read_text(path)
        texts[os.path.basename(path)] = text
        sound_keys.update(re.findall(r'PlaySettingsSound\(\s*(?:"Sound"|SOUND_GROUP)\s*,\s*"(\w+)"', text))
        sound_keys.update(re.findall(r'PlayUnitCue\(\s*\w+\s*,\s*"(\w+)"', text))
        sound_keys.update(re.findall(r'GetGroup\("Sound"\)\.GetString\("(\w+)"\)', text))
        sound_keys.update(re.findall(r'\bsound(?:\.|->)GetString\("(\w+)"\)', text))
        # The view's curves (group "GUI") default to nothing shown, so the data must give them; other
        # groups' curves have working defaults. Read as "const cSettingsGroup& gui = ...GetGroup("GUI");".
        for variable, group in re.findall(r'const cSettingsGroup& (\w+) = \w+(?:->|\.)GetGroup\("(\w+)"\);', text):
            for key in re.findall(r'\b%s\.GetFloatArray11\("(\w+)"' % re.escape(variable), text):
                if group == "GUI":
                    curves.add((group, key))
        text_names.update(re.findall(r'cTextIds::Find\("(\w+)"\)', text))
        for name, value in re.findall(r"constexpr int (\w*TEXT\w*) = (\d+);", text):
            if "TEXT" in name.split("_") and int(value) > 0 and \
                    not re.search(r"_(CHARS|BYTES|COUNT|MIN|MAX|WIDE|ORDER|FIRST)$", name):
                text_ids.add(int(value))
        # A constant spelt as a text id's name, with its value.
        for name, value in re.findall(r"constexpr int (\w+) = (\d+);", text):
            if table.get(name) == int(value):
                text_ids.add(int(value))
        for prefix, first in re.findall(r"constexpr int (\w*TEXT\w*)_FIRST = (\d+);", text):
            count = re.search(r"constexpr int %s_COUNT = (\d+);" % re.escape(prefix), text)
            if not count:
                raise Failure("%s: %s_FIRST has no %s_COUNT" % (shown(path), prefix, prefix))
            text_ids.update(range(int(first), int(first) + int(count.group(1))))
        for name in re.findall(r'"(data(?:\\\\|/)[^"%]+)"', text):
            if name.lower().endswith(PICTURE_ENDINGS):
                pictures.add(name.replace("\\\\", "\\"))
    # Keys the code builds from tables of its own.
    sound_keys.update(string_array(texts.get("cMenuSystem.cpp", ""), "SOUND_KEYS"))
    sound_keys.update(string_array(texts.get("cMission_Objectives.cpp", ""), "KEYS"))
    for event in string_array(texts.get("cGuiOverlay.cpp", ""), "VOICE_EVENT_NAMES"):
        sound_keys.update(("VOEvent_MaxCrankle_" + event, "VOEvent_MaxVessa_" + event))
    return sound_keys, text_names, text_ids, pictures, curves


def text_table(source):
    text = read_text(os.path.join(source, "Source", "SkerrowPlugin", "ui", "cTextIds.cpp"))
    table = {name: int(value) for name, value in re.findall(r'\{"(\w+)", (\d+)\}', text)}
    if not table:
        raise Failure("no text id table in the plug-in source")
    return table


def loc_rows(data):
    """The text list's rows by key, read as valdrake-loc reads them: a line the tool refuses, and
    so a table the build does not make, ends the check."""
    path = os.path.join(data, "loc", "texts.txt")
    rows = {}
    for number, line in enumerate(read_text(path).split("\n"), 1):
        if not line or line.startswith("#"):
            continue
        cells = line.split("\t")
        if len(cells) != 3 or cells[0] in rows or "\0" in line:
            raise Failure("%s:%d: not a new key and two texts without NULs, TAB-separated; valdrake-loc refuses "
                          "the list" % (shown(path), number))
        rows[cells[0]] = cells[1:]
    return rows


# The game's sound project reader (Source/Platform/Sound/cSoundSystem.cpp): a project over
# BANK_BYTES, or with a list that is not one or holds more entries than its limit, does not
# load; an entry it cannot read is left out, and a wave or parameter it cannot read is ignored.
BANK_BYTES = 4 << 20
BANK_LISTS = (("categories", 64), ("events", 4096), ("groups", 64), ("reverbs", 64))
MAX_CATEGORIES = 64
MAX_PARAMETERS = 8
MAX_BANK_NAME_BYTES = 63


def bank_name(value):
    """Whether the game reads VALUE as a name: a text of 1 to 63 bytes, no control character."""
    return isinstance(value, str) and 0 < len(value.encode("utf-8")) <= MAX_BANK_NAME_BYTES and \
        all(c >= " " for c in value)


def sound_bank(data):
    """The bank's events by name, the first of each name, as the game finds them."""
    path = os.path.join(data, "data", "sound", "pc", "skerrow_soundbank.fev")
    bank = read_json(path, BANK_BYTES)

    def refuse(what, why, game=None):
        game = game or ("leaves it out" if "[" in what else "does not load the bank")
        return Failure("%s: %s %s; the game %s" % (shown(path), what, why, game))

    if not isinstance(bank, dict):
        raise refuse("the top level", "is not an object")
    for key, limit in BANK_LISTS:
        if key in bank and (not isinstance(bank[key], list) or len(bank[key]) > limit):
            raise refuse(key, "is not a list of at most %d entries" % limit)
    categories = ["master"]

    def add_category(name):
        if name in categories:
            return categories.index(name)
        slash = name.rfind("/")
        parent = add_category(name[:slash]) if slash > 0 else 0
        if parent < 0 or len(categories) >= MAX_CATEGORIES:
            return -1
        categories.append(name)
        return len(categories) - 1

    for i, category in enumerate(bank.get("categories", [])):
        if not bank_name(category):
            raise refuse("categories[%d]" % i, "is not a name of 1 to %d bytes" % MAX_BANK_NAME_BYTES)
        if add_category(category) < 0:
            raise refuse("categories[%d]" % i, "is one category more than %d" % MAX_CATEGORIES)
    found = {}
    for i, event in enumerate(bank.get("events", [])):
        what = "events[%d]" % i
        if not isinstance(event, dict):
            raise refuse(what, "is not an object")
        for key in ("name", "category", "wave"):
            if (key == "name" or key in event) and not bank_name(event.get(key)):
                raise refuse("%s.%s" % (what, key), "is not a name of 1 to %d bytes" % MAX_BANK_NAME_BYTES)
        if add_category(event.get("category", "master")) < 0:
            raise refuse("%s.category" % what, "is one category more than %d" % MAX_CATEGORIES)
        parameters = event.get("parameters", [])
        if not isinstance(parameters, list) or len(parameters) > MAX_PARAMETERS:
            raise refuse("%s.parameters" % what, "is not a list of at most %d entries" % MAX_PARAMETERS)
        for j, parameter in enumerate(parameters):
            if not isinstance(parameter, dict) or not bank_name(parameter.get("name")):
                raise refuse("%s.parameters[%d]" % (what, j), "has no name of 1 to %d bytes" % MAX_BANK_NAME_BYTES)
        if event["name"] in found:
            raise refuse("%s.name" % what, "is an earlier event's name", "plays only the first")
        found[event["name"]] = event
    for key in ("groups", "reverbs"):
        for i, entry in enumerate(bank.get(key, [])):
            what = "%s[%d]" % (key, i)
            if not isinstance(entry, dict) or not bank_name(entry.get("name")):
                raise refuse(what, "has no name of 1 to %d bytes" % MAX_BANK_NAME_BYTES)
            events = entry.get("events", [])
            if key == "groups" and (not isinstance(events, list) or len(events) > BANK_LISTS[1][1]):
                raise refuse(what + ".events", "is not a list of at most %d entries" % BANK_LISTS[1][1])
            for j, name in enumerate(events if key == "groups" else []):
                if not isinstance(name, str):
                    raise refuse("%s.events[%d]" % (what, j), "is not a text")
    return found


def recipe_names(data):
    path = os.path.join(data, "sound", "recipes.json")
    recipes = read_json(path)
    if not isinstance(recipes, dict):
        raise shape_error(path, "the top level", "an object")
    return {game_fold(name) for name in recipes}


def model_table(data):
    """The entries of data/models.json, each an object with a text path; none without the file."""
    path = os.path.join(data, "data", "models.json")
    if not os.path.lexists(path):
        return []
    table = read_json(path)
    if not isinstance(table, dict):
        raise shape_error(path, "the top level", "an object")
    models = table.get("models", [])
    if not isinstance(models, list):
        raise shape_error(path, "models", "a list")
    for i, entry in enumerate(models):
        if not isinstance(entry, dict):
            raise shape_error(path, "models[%d]" % i, "an object")
        if not isinstance(entry.get("path", ""), str):
            raise shape_error(path, "models[%d].path" % i, "a text")
    return models


def model_recipes(data):
    """The colours and the recipes of models/recipes.json, as the model tool reads them; none
    without the file."""
    path = os.path.join(data, "models", "recipes.json")
    if not os.path.lexists(path):
        return {}, {}
    try:
        colours, models = recipe_reader.read_book(path)
        return colours, recipe_reader.expand(models)
    except tool_files.FileRefused as refusal:
        raise Failure("cannot read %s" % refusal)
    except (recipe_reader.RecipeError, ValueError) as error:
        raise Failure("%s: %s" % (shown(path), error))


def game_fold(name):
    """NAME as the game's lookups compare it: ASCII letters in lower case, '\\' read as '/'."""
    return name.replace("\\", "/").translate(ASCII_LOWER)


def file_exists(roots, name):
    """Whether the game's file layer finds NAME below one of ROOTS (see game_path)."""
    return any(path is not None and os.path.isfile(path) for path in (game_path(root, name) for root in roots))


def is_inside(path, folder):
    """Whether PATH lies below FOLDER once every link in either is followed."""
    real, real_folder = os.path.realpath(path), os.path.realpath(folder)
    return real != real_folder and os.path.commonpath([real, real_folder]) == real_folder


def level_folders(level, data):
    """The level's name, its root and its data/level/NAME folder. LEVEL is a plain folder name
    under DATA/levels, or the path of a level's folder (a '/' in it): one holding
    data/level/NAME/NAME.vscene, NAME being the folder's own name."""
    levels = os.path.join(data, "levels")
    plain = level and level not in (".", "..") and "/" not in level and "\\" not in level and "\0" not in level \
        and not os.path.isabs(level) and os.path.basename(level) == level
    if not plain:
        root = level.rstrip("/")
        name = os.path.basename(root)
        folder = os.path.join(root, "data", "level", name)
        if "/" not in level or "\0" in level or name in ("", ".", "..") or \
                not os.path.isfile(os.path.join(folder, name + ".vscene")):
            raise Failure("level name '%s': not a plain folder name under %s, nor the path of a level's folder "
                          "holding data/level/NAME/NAME.vscene" % (shown(level), shown(levels)))
        if not is_inside(folder, root):
            raise Failure("level %s: %s leads out of %s" % (shown(level), shown(folder), shown(root)))
        return name, root, folder
    level_root = os.path.join(levels, level)
    level_folder = os.path.join(level_root, "data", "level", level)
    if not os.path.isdir(level_folder):
        raise Failure("no level %s in %s" % (shown(level), shown(data)))
    if not is_inside(level_root, levels) or not is_inside(level_folder, level_root):
        raise Failure("level %s: %s leads out of %s" % (shown(level), shown(level_folder), shown(levels)))
    return level, level_root, level_folder


def check(level, data, source):
    missing = []
    level, level_root, level_folder = level_folders(level, data)
    roots = [level_root, data]
    settings, trees = parse_settings(data, source)
    sound = settings.keys_of("Sound")
    events = sound_bank(data)
    recipes = recipe_names(data)
    sound_keys, text_names, text_ids, pictures, curves = code_names(source)
    sound_keys.add(level + "_MissionCompleted")

    def check_event(what, name):
        event = events.get(name)
        if event is None:
            missing.append("sound event %s (%s): not in the sound bank" % (shown(name), shown(what)))
            return
        wave = event.get("wave")
        if wave and game_fold("data/sound/pc/" + wave) not in recipes and not file_exists(roots, "data/sound/pc/" + wave):
            missing.append("sound wave %s (event %s): no recipe and no file" % (shown(wave), shown(name)))

    for group, key in sorted(curves):
        points = (settings.get(group, key) or "").split("/")
        if len(points) != 11:
            missing.append("curve %s: not eleven points" % shown(group + "." + key))
    for key in sorted(sound_keys):
        if not sound.get(key):
            missing.append("sound key %s: not set" % shown("Sound." + key))
        else:
            check_event("Sound." + key, sound[key])
    for key, value in sorted(sound.items()):
        if key not in sound_keys and "/" in value:
            check_event("Sound." + key, value)
    for group in settings.names():
        if settings.get(group, "WeaponCategory") is not None:
            for key in WEAPON_EVENT_KEYS:
                if not settings.get(group, key):
                    missing.append("sound key %s: not set" % shown(group + "." + key))
        if settings.get(group, "EntityClass") in ENGINE_CLASSES:
            wanted = ("Engine1P", "Engine3P") if group.startswith("Player") else ("Engine3P",)
            for key in wanted:
                if not settings.get(group, key):
                    missing.append("sound key %s: not set" % shown(group + "." + key))
        for key in EVENT_KEYS_OF_GROUPS:
            if settings.get(group, key):
                check_event("%s.%s" % (group, key), settings.get(group, key))

    table = text_table(source)
    by_id = {value: name for name, value in table.items()}
    rows = loc_rows(data)
    scripts = [os.path.join(data, "data", "gui", "menu", "Menu.lua")]
    scripts += [os.path.join(level_folder, name) for name in list_folder(level_folder) if name.endswith(".lua")]
    script_names = set()
    level_script = ""
    for path in scripts:
        script = read_text(path)
        if path != scripts[0]:
            level_script += script
        script_names.update(name for name in re.findall(r"\b(?:game|Text)\.(\w+)", script) if name in table)
        for name in re.findall(r'"([^"]+)"', script):
            if name.lower().endswith(PICTURE_ENDINGS + MODEL_ENDINGS):
                pictures.add(name)
    for group in settings.names():
        for key in ("NameText", "DescriptionText"):
            if settings.get(group, key) in table:
                script_names.add(settings.get(group, key))
    wanted_texts = script_names | text_names | {by_id[i] for i in text_ids if i in by_id}
    for i in sorted(text_ids):
        if i not in by_id:
            missing.append("text id %d: no name in the text id table" % i)
    for name in sorted(wanted_texts):
        if name not in table:
            missing.append("text id %s: not in the text id table" % shown(name))
            continue
        cells = rows.get(name, [])
        if len(cells) < 2 or not cells[0].strip() or not cells[1].strip():
            missing.append("text id %s: no English and Russian line in loc/texts.txt" % shown(name))

    # The scene is the level: a level without one it can read is an error, not a pass.
    scene_path = os.path.join(level_folder, level + ".vscene")
    scene = read_text(scene_path)
    models = set()
    for name in re.findall(r'"([^"]+)"', scene):
        lowered = name.lower()
        if lowered.endswith(MODEL_ENDINGS):
            models.add(name.replace("\\\\", "\\"))
        elif lowered.endswith(PICTURE_ENDINGS):
            pictures.add(name.replace("\\\\", "\\"))
    for value in list(settings.stored_values()) + list(trees.stored_values()):
        lowered = value.lower()
        if lowered.endswith(MODEL_ENDINGS):
            models.add(value)
        elif lowered.endswith(PICTURE_ENDINGS):
            pictures.add(value)
    table = model_table(data)
    made_models = {game_fold(entry.get("path", "")) for entry in table}
    for name in sorted(models):
        if game_fold(name) not in made_models and not file_exists(roots, name):
            missing.append("model %s: no file and no entry of data/models.json" % shown(name))
    for name in sorted(pictures):
        if not file_exists(roots, name):
            missing.append("texture %s: no file" % shown(name))
    colours, recipes = model_recipes(data)
    try:
        level = level_bodies.Level(read_json(scene_path), level_bodies.Models(table, colours, recipes, game_fold),
                                   level_script)
        missing += level_bodies.faults(level, shown)
    except level_bodies.BodyFault as fault:
        raise Failure("%s: %s" % (shown(scene_path), fault))
    return missing


class ArgumentParser(argparse.ArgumentParser):
    """Refuses a command line in one bounded line that repeats the argument's start, escaped."""

    def error(self, message):
        self.print_usage(sys.stderr)
        self.exit(2, "valdrake-content: %s\n" % shown(message))


def main():
    parser = ArgumentParser(description="Checks that a level's shipped data names only what resolves.")
    parser.add_argument("level")
    parser.add_argument("--data", default=os.path.join(TREE, "Data"))
    parser.add_argument("--source", default=TREE)
    arguments = parser.parse_args()
    # A name from the data may hold what the terminal's encoding cannot show.
    sys.stdout.reconfigure(errors="backslashreplace")
    try:
        missing = check(arguments.level, arguments.data, arguments.source)
    except Failure as error:
        print(shown("valdrake-content: %s" % error, MAX_LINE_BYTES), file=sys.stderr)
        return 2
    except (MemoryError, RecursionError) as error:
        print("valdrake-content: the level's data is more than the check can hold (%s)" %
              (type(error).__name__), file=sys.stderr)
        return 2
    for line in missing:
        print(shown(line, MAX_LINE_BYTES))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
