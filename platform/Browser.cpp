/*
 * Finds the program that would open a file, as the system's file association does. findExecutable
 * first checks that the file exists. It then tries each ':'-separated command of $BROWSER in turn.
 * When none of them resolves, it asks xdg-mime for the default text/html desktop entry, finds that
 * entry's file in the XDG application folders, and takes the first word of its Exec key.
 * resolveProgram turns each candidate into an absolute executable path, and `code` reports which
 * case ended the search.
 */
#include "platform/Browser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace platform
{

namespace
{

// Codes as Browser.h states them: 2 for a missing file, 31 when no program is found, and any value
// above 32 for success.
constexpr qint32 kFileNotFound = 2;
constexpr qint32 kNoAssociation = 31;
constexpr qint32 kFound = 42;

// First word of a command line, honouring double and single quotes.
QString firstWord(const QString& command)
{
    QString word;
    QChar quote;
    // Quotes only group text and are dropped, so `a"b c"d x` gives "ab cd". An unclosed quote runs
    // to the end of the text.
    for (const QChar c : command.trimmed()) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                word += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c.isSpace()) {
            // Only an unquoted blank ends the word; leading blanks are already trimmed away.
            break;
        } else {
            word += c;
        }
    }
    return word;
}

QString resolveProgram(const QString& program)
{
    if (program.isEmpty())
        return {};
    // A name with a slash is a path, a relative one taken against the current folder. Any other
    // name is searched for on $PATH.
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

QString defaultHtmlDesktopEntry()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    // The query may take at most 5 s. A hung one is killed and given up to 1 s more to exit, and
    // gives no entry.
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    // Several entries may be listed, separated by ';'.
    const QString out = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    return out.section(u';', 0, 0).trimmed();
}

QStringList applicationFolders()
{
    QStringList dirs;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    dirs << home;
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    dirs << system.split(u':', Qt::SkipEmptyParts);
    for (QString& d : dirs)
        d += QStringLiteral("/applications");
    return dirs;
}

// The Exec key of the [Desktop Entry] group of a desktop file.
QString execOfDesktopFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Only keys of the [Desktop Entry] group count; any other group header turns this off until
    // that group comes again.
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
        } else if (inEntry && line.startsWith(u"Exec")) {
            const qsizetype eq = line.indexOf(u'=');
            // startsWith also matches keys such as "Exec[xx]" or "ExecX". Only a key that is
            // exactly "Exec" before the '=' is taken, so "Exec = run %u" gives "run %u".
            if (eq > 0 && line.left(eq).trimmed() == u"Exec")
                return line.mid(eq + 1).trimmed();
        }
    }
    return {};
}

QString programOfDesktopEntry(const QString& id)
{
    // An id with a '/' or a leading '.' is refused, so the file looked up stays directly inside an
    // application folder.
    if (id.isEmpty() || id.contains(u'/') || id.startsWith(u'.'))
        return {};
    // "vendor-name.desktop" may also live as "vendor/name.desktop".
    QStringList candidates{id};
    const qsizetype dash = id.indexOf(u'-');
    // Only the first dash splits: "a-b-c.desktop" also tries "a/b-c.desktop".
    if (dash > 0)
        candidates << id.left(dash) + u'/' + id.mid(dash + 1);
    for (const QString& dir : applicationFolders()) {
        for (const QString& rel : candidates) {
            const QString file = dir + u'/' + rel;
            // The first existing file decides, even when its Exec key gives no program; later
            // folders are not searched then.
            if (QFileInfo(file).isFile())
                return resolveProgram(firstWord(execOfDesktopFile(file)));
        }
    }
    return {};
}

} // namespace

QString findExecutable(const QString& file, const QString& directory, qint32& code)
{
    const QString path = QFileInfo(file).isAbsolute() ? file : QDir(directory).filePath(file);
    if (!QFileInfo(path).isFile()) {
        code = kFileNotFound;
        return {};
    }

    QString program;
    const QString browser = qEnvironmentVariable("BROWSER");
    if (!browser.trimmed().isEmpty()) {
        // $BROWSER may list several commands separated by ':'; the first that exists wins.
        // None of them found: the desktop's association still applies.
        for (const QString& entry : browser.split(u':', Qt::SkipEmptyParts)) {
            program = resolveProgram(entry.trimmed()); // a bare path may hold spaces
            // With the whole entry not an executable, its first word is tried, so arguments after
            // the program are dropped.
            if (program.isEmpty())
                program = resolveProgram(firstWord(entry));
            if (!program.isEmpty())
                break;
        }
    }
    if (program.isEmpty())
        program = programOfDesktopEntry(defaultHtmlDesktopEntry());
    code = program.isEmpty() ? kNoAssociation : kFound;
    return program;
}

} // namespace platform
