#include "platform/ProfileString.h"

#include "platform/AtomicFile.h"
#include "platform/Files.h"
#include "platform/UniqueFd.h"
#include "platform/Win1252.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

// The path callers give uses Windows separators at times, and Windows names match without
// regard to case: resolve the file name in its folder. A link is followed so that the
// replacement lands on its target and the link stays.
QString resolveFile(const QString& fileName)
{
    QString path = fileName;
    path.replace(u'\\', u'/');
    QFileInfo info(path);
    if (!info.exists()) {
        const QString found = findNameNoCase(info.absolutePath(), info.fileName());
        if (!found.isEmpty())
            info.setFile(info.absolutePath() + u'/' + found);
    }
    return replaceTarget(info.absoluteFilePath());
}

enum class Kind { Other, Section, Key };

struct Line {
    QString text; // without its line end
    QString end;  // "\r\n", "\n" or empty for a last line without one
    Kind kind = Kind::Other;
    QString name;  // section or key name, trimmed
    QString value; // key value, trimmed, surrounding quotes removed
};

void parseLine(Line& line)
{
    const QString t = line.text.trimmed();
    if (t.startsWith(u'[')) {
        const qsizetype close = t.lastIndexOf(u']');
        line.kind = Kind::Section;
        line.name = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
        return;
    }
    if (t.startsWith(u';'))
        return; // comment
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return;
    line.name = t.left(eq).trimmed();
    if (line.name.isEmpty())
        return;
    line.kind = Kind::Key;
    QString v = t.mid(eq + 1).trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    line.value = v;
}

QList<Line> parse(const QString& text)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        Line line;
        const qsizetype nl = text.indexOf(u'\n', start);
        if (nl < 0) {
            line.text = text.mid(start);
            start = text.size();
        } else if (nl > start && text.at(nl - 1) == u'\r') {
            line.text = text.mid(start, nl - 1 - start);
            line.end = QStringLiteral("\r\n");
            start = nl + 1;
        } else {
            line.text = text.mid(start, nl - start);
            line.end = QStringLiteral("\n");
            start = nl + 1;
        }
        parseLine(line);
        lines.append(line);
    }
    return lines;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the key's line (first occurrence in the first matching section that holds it),
// or -1. `sectionAt` receives the header line of the first matching section, or -1.
qsizetype findKey(const QList<Line>& lines, const QString& section, const QString& key, qsizetype* sectionAt)
{
    bool inSection = false;
    if (sectionAt)
        *sectionAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& l = lines.at(i);
        if (l.kind == Kind::Section) {
            inSection = sameName(l.name, section);
            if (inSection && sectionAt && *sectionAt < 0)
                *sectionAt = i;
        } else if (inSection && l.kind == Kind::Key && sameName(l.name, key)) {
            return i;
        }
    }
    return -1;
}

// Reads the file as it stands. Writers replace it whole by a rename, so a reader always sees
// one complete version and needs no lock: a writer that stalls holds up no reader.
// Returns false when the file is missing or cannot be read.
bool readFile(const QString& path, QByteArray& bytes, bool* missing = nullptr)
{
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (missing)
        *missing = fd.get() < 0 && errno == ENOENT;
    if (fd.get() < 0)
        return false;
    return readToEnd(fd.get(), bytes);
}

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

int getPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                            QString& out, int bufferSize, const QString& fileName)
{
    out.clear();
    if (bufferSize <= 0)
        return 0;

    QString result = defaultValue;
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    QByteArray bytes;
    if (!sectionName.isEmpty() && !keyName.isEmpty() && !fileName.isEmpty() &&
        readFile(resolveFile(fileName), bytes)) {
        const QList<Line> lines = parse(fromWin1252(bytes));
        const qsizetype at = findKey(lines, sectionName, keyName, nullptr);
        if (at >= 0)
            result = lines.at(at).value;
    }
    out = result.left(bufferSize - 1);
    return int(out.size());
}

bool writePrivateProfileString(const QString& section, const QString& key, const QString& rawValue,
                               const QString& fileName)
{
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    if (sectionName.isEmpty() || keyName.isEmpty() || fileName.isEmpty() || hasLineBreak(sectionName) ||
        hasLineBreak(keyName))
        return false;
    // A line break in the value would start new lines, even sections, of the file.
    QString value = rawValue;
    value.remove(u'\r');
    value.remove(u'\n');

    // Read, changed and replaced as one step; it may run again on the file as another writer
    // left it (see updateFile).
    return updateFile(resolveFile(fileName), [&](const QByteArray* old) -> std::optional<QByteArray> {
        QList<Line> lines = parse(old ? fromWin1252(*old) : QString());
        QString eol = QStringLiteral("\r\n");
        for (const Line& l : lines) {
            if (!l.end.isEmpty()) {
                eol = l.end;
                break;
            }
        }

        qsizetype sectionAt = -1;
        const qsizetype keyAt = findKey(lines, sectionName, keyName, &sectionAt);
        if (keyAt >= 0) {
            Line& l = lines[keyAt];
            l.text = l.name + u'=' + value;
        } else if (sectionAt >= 0) {
            // After the last key of the section, so comments and blank lines before the next
            // section stay with it.
            qsizetype insertAt = sectionAt + 1;
            for (qsizetype i = sectionAt + 1; i < lines.size() && lines.at(i).kind != Kind::Section; ++i) {
                if (lines.at(i).kind == Kind::Key)
                    insertAt = i + 1;
            }
            if (lines.at(insertAt - 1).end.isEmpty())
                lines[insertAt - 1].end = eol;
            Line added;
            added.text = keyName + u'=' + value;
            added.end = eol;
            lines.insert(insertAt, added);
        } else {
            if (!lines.isEmpty()) {
                if (lines.back().end.isEmpty())
                    lines.back().end = eol;
                if (!lines.back().text.trimmed().isEmpty()) {
                    Line blank;
                    blank.end = eol;
                    lines.append(blank);
                }
            }
            Line header;
            header.text = u'[' + sectionName + u']';
            header.end = eol;
            lines.append(header);
            Line added;
            added.text = keyName + u'=' + value;
            added.end = eol;
            lines.append(added);
        }

        QString text;
        for (const Line& l : lines)
            text += l.text + l.end;
        QByteArray bytes = toWin1252(text);
        if (old && bytes == *old)
            return std::nullopt;
        return bytes;
    });
}

} // namespace platform
