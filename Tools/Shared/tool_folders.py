"""Folders below the one a tool was given to write into, made and entered as the project's C++
tools do: each one a real folder of that tree, opened from the one above it without following a
link, so that nothing outside the given folder is written through a link standing among them. A
folder that is something else is a FileRefused naming it."""
import errno
import os
import stat

from tool_files import FileRefused, describe_kind

# O_NONBLOCK: a named pipe standing there is refused, never waited on.
_FOLDER_FLAGS = os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC | os.O_NONBLOCK


def _why_not_a_folder(name, folder):
    try:
        info = os.stat(name, dir_fd=folder, follow_symlinks=False)
    except OSError as error:
        return error.strerror or str(error)
    if stat.S_ISLNK(info.st_mode):
        return "a link, not a folder of the tree"
    if stat.S_ISREG(info.st_mode):
        return "a file, not a folder"
    return describe_kind(info.st_mode)


def folder_below(root, names):
    """The path of the folder ROOT/NAMES...: ROOT made when missing (reached as the user named it),
    each of NAMES made or entered as a real folder below it."""
    try:
        os.makedirs(root, exist_ok=True)
        folder = os.open(root, _FOLDER_FLAGS)
    except (OSError, ValueError) as error:
        raise FileRefused(root, getattr(error, "strerror", None) or str(error)) from error
    path = root
    try:
        for name in names:
            path = os.path.join(path, name)
            if name in ("", ".", "..") or "/" in name:
                raise FileRefused(path, "not a folder name below %s" % root)
            try:
                os.mkdir(name, dir_fd=folder)
            except FileExistsError:
                pass
            except OSError as error:
                raise FileRefused(path, error.strerror or str(error)) from error
            try:
                entered = os.open(name, _FOLDER_FLAGS | os.O_NOFOLLOW, dir_fd=folder)
            except OSError as error:
                if error.errno not in (errno.ELOOP, errno.ENOTDIR):
                    raise FileRefused(path, error.strerror or str(error)) from error
                raise FileRefused(path, _why_not_a_folder(name, folder)) from error
            os.close(folder)
            folder = entered
    finally:
        os.close(folder)
    return path
