#!/usr/bin/env python3
"""Splits a target's sources into unity batches: each batch holds files of one folder and
no two files that define the same file-local name (anonymous-namespace or static helpers,
internal constants, local types), so batching never needs a rename.

Usage: unity_groups.py <batch size> <source list file> <output file>
The output holds one "<source>|<group>" line a source."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'Tools', 'Shared'))
from printable_text import printable_text  # noqa: E402
from tool_files import FileRefused, read_bytes, read_text, write_bytes  # noqa: E402

# No source file or list of them comes near this.
MAX_SOURCE_BYTES = 16 * 1024 * 1024

TOKEN = re.compile(r'[A-Za-z_]\w*|\S')
SKIP = {'const', 'constexpr', 'static', 'inline', 'operator', 'return', 'sizeof', 'noexcept',
        'override', 'final', 'default', 'delete', 'decltype', 'alignof', 'typename', 'template',
        # GoogleTest's test-defining macros name no helper of their own.
        'TEST', 'TEST_F', 'TEST_P', 'TYPED_TEST', 'TYPED_TEST_SUITE', 'INSTANTIATE_TEST_SUITE_P'}


def strip(text):
    # One pass, so a comment marker inside a string and a quote inside a comment stay what they are.
    def blank(match):
        found = match.group(0)
        return ' ' if found[0] == '/' else "''" if found[0] == "'" else '""'
    text = re.sub(r'//[^\n]*|/\*.*?\*/|R"(\w*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
                  blank, text, flags=re.S)
    names = set(re.findall(r'^\s*#\s*define\s+(\w+)', text, flags=re.M))
    names -= set(re.findall(r'^\s*#\s*undef\s+(\w+)', text, flags=re.M))
    text = re.sub(r'^\s*#(\\\n|[^\n])*', ' ', text, flags=re.M)
    return text, names


def declared_name(stmt):
    """The name a file-scope statement declares: before the first '=' or '(' outside <>."""
    depth = 0
    for i, tok in enumerate(stmt):
        if tok == '<':
            depth += 1
        elif tok == '>' and depth:
            depth -= 1
        elif depth == 0 and tok in ('=', '(', '[', '{'):
            for prev in reversed(stmt[:i]):
                if re.match(r'[A-Za-z_]\w*$', prev):
                    return None if prev in SKIP else prev
                if prev not in ('*', '&', ':'):
                    return None
            return None
    tail = [t for t in stmt if re.match(r'[A-Za-z_]\w*$', t)]
    return tail[-1] if tail and tail[-1] not in SKIP else None


def local_names(path):
    text, names = strip(read_bytes(path, MAX_SOURCE_BYTES).decode('utf-8', errors='replace'))
    tokens = TOKEN.findall(text)
    stack = []          # one entry an open brace: 'anon', 'ns', 'type', 'enum' or 'other'
    stmt = []
    for tok in tokens:
        at_file_scope = all(k in ('anon', 'ns') for k in stack)
        if tok == '{':
            kind = 'other'
            if at_file_scope:
                local = 'anon' in stack or (stmt and stmt[0] in ('static', 'const', 'constexpr'))
                if stmt and stmt[-1] == 'namespace':
                    kind = 'anon'
                elif 'namespace' in stmt:
                    kind = 'ns'
                elif stmt and stmt[0] == 'extern' and len(stmt) == 2:
                    kind = 'ns'
                elif any(k in stmt for k in ('struct', 'class', 'union', 'enum')) and '(' not in stmt \
                        and '=' not in stmt:
                    kw = next(i for i, t in enumerate(stmt) if t in ('struct', 'class', 'union', 'enum'))
                    rest = [t for t in stmt[kw + 1:] if re.match(r'[A-Za-z_]\w*$', t) and t != 'class']
                    if rest:
                        names.add(rest[0])
                    kind = 'enum' if stmt[kw] == 'enum' else 'type'
                elif local:
                    name = declared_name(stmt)
                    if name:
                        names.add(name)
            elif stack and stack[-1] == 'enum':
                pass
            stack.append(kind)
            stmt = []
        elif tok == '}':
            if stack:
                stack.pop()
            stmt = []
        elif tok == ';':
            if at_file_scope and stmt:
                local = 'anon' in stack or stmt[0] in ('static', 'const', 'constexpr', 'using', 'typedef')
                if stmt[0] == 'using' and len(stmt) > 2 and stmt[2] == '=':
                    names.add(stmt[1])
                elif stmt[0] == 'using' or stmt[0] == 'extern' or stmt[0] == 'template' and ';' in stmt:
                    pass
                elif local:
                    name = declared_name(stmt)
                    if name:
                        names.add(name)
            stmt = []
        else:
            if stack and stack[-1] == 'enum' and all(k in ('anon', 'ns', 'enum') for k in stack):
                # Enumerators of an unscoped enum land in the enclosing namespace.
                if re.match(r'[A-Za-z_]\w*$', tok) and (not stmt or stmt[-1] == ','):
                    names.add(tok)
                stmt.append(tok)
            else:
                stmt.append(tok)
    return names


def main(argv):
    if len(argv) != 4:
        sys.exit('unity_groups.py: ' + next(line for line in __doc__.splitlines() if line.startswith('Usage:')))
    if not re.fullmatch(r'[0-9]{1,6}', argv[1]):
        sys.exit('unity_groups.py: the batch size is a whole number, not %s' % printable_text(argv[1]))
    size = max(1, int(argv[1]))
    sources = [line.strip() for line in read_text(argv[2], MAX_SOURCE_BYTES).splitlines() if line.strip()]
    batches = {}        # folder -> list of (set of names, list of files)
    out = []
    for src in sources:
        folder = os.path.dirname(src)
        names = local_names(src)
        folder_batches = batches.setdefault(folder, [])
        for index, (taken, files) in enumerate(folder_batches):
            if len(files) < size and not (taken & names):
                break
        else:
            folder_batches.append((set(), []))
            index = len(folder_batches) - 1
        taken, files = folder_batches[index]
        taken |= names
        files.append(src)
        out.append('%s|%s_%d' % (src, re.sub(r'\W', '_', os.path.basename(folder)), index))
    write_bytes(argv[3], ('\n'.join(out) + '\n').encode('utf-8'))


if __name__ == '__main__':
    try:
        main(sys.argv)
    except FileRefused as refusal:
        sys.exit('unity_groups.py: %s' % refusal)
