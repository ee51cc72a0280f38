#pragma once
#include <QString>

namespace platform
{

// Attribute rules of the system the programs come from, as seen on Linux:
// read-only = not writable by us, hidden = a name beginning with ".", system = never.
enum FileAttribute : unsigned {
    AttrNormal = 0,
    AttrReadOnly = 1,
    AttrHidden = 2,
    AttrSystem = 4,
    AttrDirectory = 16,
};

// True when path names an existing file whose attributes are all within `allowed`
// (a hidden file is found only when AttrHidden is allowed, a folder only with AttrDirectory).
bool fileExists(const QString& path, unsigned allowed = AttrNormal | AttrReadOnly);

// The name of the entry of folder that matches name without regard to case, or an empty
// text when there is none. An exact match wins over other spellings.
QString findNameNoCase(const QString& folder, const QString& name);

// Folder of the running program file, without a trailing separator. The environment
// variable NORVANE_PROGRAM_DIR overrides it (tests run the programs' windows in-process).
QString programFolder();

// The user's own temporary folder, with a trailing '/': $XDG_RUNTIME_DIR when it is a
// folder of this user that nobody else may enter, else "norvane-<uid>" in $TMPDIR (or /tmp),
// made with mode 0700 and checked to be ours. Empty when there is no such folder (one of
// that name belongs to someone else, or is a link).
QString tempFolder();

// Joins a folder and a Windows-style relative path ("\\test\\dl\\x.html", "config.ini")
// into a native path, matching each existing component without regard to case.
QString joinPath(const QString& folder, const QString& windowsRelative);

// Makes a new empty file of our own at path. Whatever entry stood there (a file, or a link
// someone planted in a shared folder) is removed first and never opened or followed.
bool createFreshEmptyFile(const QString& path);

// Removes the entry at path (a link itself, never its target). True when it is gone.
bool removeEntry(const QString& path);

} // namespace platform
