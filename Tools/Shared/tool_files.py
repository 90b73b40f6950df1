"""Files as the project's Python tools read and write them, the way the game's own readers and
writers do. A file read must be a regular file: it is opened without waiting (a named pipe with
no writer would hold a plain open for ever), and read no further than a limit (a device could feed
it without end). A file written goes into a fresh file of a name nobody chose beside its target,
which is synced and renamed over the target when whole: a link standing at the target's name (or
at any name beside it) is replaced, never written through, and a folder, pipe or device there is
refused. Every refusal is a FileRefused, whose text is one line naming the file and the reason."""
import contextlib
import errno
import os
import stat
import tempfile

from printable_text import printable_path

# The fresh file's name keeps this much of the target's, so that it fits in a folder entry.
MAX_KEPT_NAME_CHARS = 200


class FileRefused(Exception):
    """A file that could not be read or written: str() is "<the file, quoted>: <why>"."""

    def __init__(self, path, reason):
        super().__init__("%s: %s" % (printable_path(os.fsdecode(path)), reason))
        self.path = path
        self.reason = reason


class FileTooLarge(FileRefused):
    pass


def describe_kind(mode):
    """Why a file of this kind (a stat mode) is refused, in the game's words."""
    kinds = ((stat.S_ISDIR, "a folder"), (stat.S_ISFIFO, "a named pipe"), (stat.S_ISSOCK, "a socket"),
             (stat.S_ISCHR, "a character device"), (stat.S_ISBLK, "a block device"))
    for test, kind in kinds:
        if test(mode):
            return "%s, not a regular file" % kind
    return "not a regular file"


def _reason(error):
    return error.strerror or str(error)


def _refusing(path, step):
    """STEP's result; an OSError it raises becomes a FileRefused naming PATH."""
    try:
        return step()
    except OSError as error:
        if error.errno == errno.ENXIO:
            raise FileRefused(path, "a socket or device, not a file") from error
        if error.errno == errno.ENOTDIR:
            raise FileRefused(path, "a part of its path is not a folder") from error
        raise FileRefused(path, _reason(error)) from error
    except ValueError as error:
        # A path holding a NUL byte.
        raise FileRefused(path, str(error)) from error


def read_bytes(path, limit):
    """The bytes of the regular file PATH, no more than LIMIT of them."""
    descriptor = _refusing(path, lambda: os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY | os.O_CLOEXEC))
    try:
        info = os.fstat(descriptor)
        if not stat.S_ISREG(info.st_mode):
            raise FileRefused(path, describe_kind(info.st_mode))
        if info.st_size > limit:
            raise FileTooLarge(path, "%d bytes, more than %d" % (info.st_size, limit))
        os.set_blocking(descriptor, True)
        handle = os.fdopen(descriptor, "rb")
    except BaseException:
        os.close(descriptor)
        raise
    with handle:
        data = _refusing(path, lambda: handle.read(limit + 1))
    if len(data) > limit:
        raise FileTooLarge(path, "grew past %d bytes while being read" % limit)
    return data


def read_text(path, limit):
    """The UTF-8 text of the regular file PATH, no more than LIMIT bytes."""
    data = read_bytes(path, limit)
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise FileRefused(path, "not UTF-8 text (byte %d)" % error.start)


def may_replace(path):
    """PATH's stat when a regular file stands there (through a link or not), None for nothing;
    FileRefused for anything else."""
    try:
        info = _refusing(path, lambda: os.stat(path))
    except FileRefused as refusal:
        if isinstance(refusal.__cause__, FileNotFoundError):
            return None
        raise
    if not stat.S_ISREG(info.st_mode):
        raise FileRefused(path, describe_kind(info.st_mode))
    return info


def _fresh_file(path):
    folder, name = os.path.split(os.fspath(path))
    try:
        # Made new (O_EXCL), of a name nobody chose: nothing standing in the folder is opened.
        return tempfile.mkstemp(prefix=name[:MAX_KEPT_NAME_CHARS] + ".", suffix=".tmp", dir=folder or ".")
    except FileNotFoundError:
        raise FileRefused(path, "its folder does not exist")
    except OSError as error:
        raise FileRefused(path, _reason(error))


@contextlib.contextmanager
def replacing(path):
    """A binary file to write PATH's new bytes into, renamed over PATH when the block ends without
    an exception; otherwise PATH keeps its old bytes. What the block raises passes unchanged."""
    old = may_replace(path)
    descriptor, temporary = _fresh_file(path)
    committed = False
    try:
        # mkstemp makes 0600; the file keeps the mode of the one it replaces.
        _refusing(path, lambda: os.fchmod(descriptor, stat.S_IMODE(old.st_mode) if old else 0o644))
        with os.fdopen(descriptor, "wb") as handle:
            yield handle
            _refusing(path, handle.flush)
            _refusing(path, lambda: os.fsync(descriptor))
        # A folder or pipe put at the name since the start is still never replaced.
        may_replace(path)
        _refusing(path, lambda: os.replace(temporary, path))
        committed = True
    finally:
        if not committed:
            with contextlib.suppress(OSError):
                os.unlink(temporary)
    # The rename itself must reach the disk, or a crash could bring back the old file.
    with contextlib.suppress(OSError):
        folder = os.open(os.path.dirname(os.fspath(path)) or ".", os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
        try:
            os.fsync(folder)
        finally:
            os.close(folder)


def write_bytes(path, data):
    """DATA as the whole of the file PATH."""
    with replacing(path) as handle:
        _refusing(path, lambda: handle.write(data))
