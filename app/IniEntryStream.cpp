#include "IniEntryStream.h"

#include "FileUtils.h"
#include "IniLineRepair.h"

#include <QFile>
#include <QStringView>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr qint64 kSliceBytes = 1024 * 1024;
// Lines up to this long are looked at byte by byte; longer ones are searched for their end.
constexpr qint64 kShortLineBytes = 16;
// The most bytes that one character of a name takes in the file: "%Uhhhh".
constexpr int kMostBytesPerCharacter = 6;

bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The code of an escape's hexadecimal digits, read as QByteArray::toInt reads them; false when
// they are no number.
bool escapedCode(const char *digits, int count, int &code)
{
    char text[8] = {};
    std::memcpy(text, digits, size_t(count));
    char *end = nullptr;
    const long value = std::strtol(text, &end, 16);
    if (end == text || *end != '\0')
        return false;
    code = int(value & 0xffff); // as QChar(int) keeps it
    return true;
}

// A section or key name as Qt's INI reader takes it: "%hh" and "%Uhhhh" stand for a
// character, a backslash for "/", any other byte for itself. False, with name cut short, once
// the name would pass limit characters: it then is none of the names sought.
bool unescapeName(const char *raw, int size, int limit, std::u16string &name)
{
    name.clear();
    for (int i = 0; i < size;) {
        if (int(name.size()) == limit)
            return false;
        const char c = raw[i];
        if (c == '\\') {
            name.push_back(u'/');
            ++i;
            continue;
        }
        const int digits = i + 1 < size && raw[i + 1] == 'U' ? 4 : 2;
        const int first = i + 1 + (digits == 4 ? 1 : 0);
        int code = 0;
        if (c == '%' && first + digits <= size && escapedCode(raw + first, digits, code)) {
            name.push_back(char16_t(code));
            i = first + digits;
            continue;
        }
        name.push_back(char16_t(uchar(c)));
        ++i;
    }
    return true;
}

bool equalsText(const std::u16string &name, const QString &text)
{
    return QStringView(name.data(), qsizetype(name.size())) == QStringView(text);
}

struct SoughtKey
{
    QString name;      // within its group
    QByteArray latin1; // the same, as written unescaped
    int index = 0;     // of the key among all sought
};

struct SoughtGroup
{
    QString name;
    QByteArray latin1; // as written unescaped
    std::vector<SoughtKey> keys;
    int longestName = 0;
};

// The groups under which keys can stand, each with the names the keys have there: "a" with
// "b/c" and "a/b" with "c" for "a/b/c", "" for a key without one.
std::vector<SoughtGroup> soughtGroups(const QStringList &keys)
{
    std::vector<SoughtGroup> groups;
    const auto addKey = [&](const QString &group, const QString &name, int index) {
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const SoughtGroup &sought) { return sought.name == group; });
        if (found == groups.end())
            found = groups.insert(groups.end(), SoughtGroup{group, group.toLatin1(), {}, 0});
        found->keys.push_back(SoughtKey{name, name.toLatin1(), index});
        found->longestName = qMax(found->longestName, int(name.size()));
    };
    for (int index = 0; index < keys.size(); ++index) {
        const QString &key = keys.at(index);
        if (!key.contains(QLatin1Char('/')))
            addKey(QString(), key, index);
        for (int slash = key.indexOf(QLatin1Char('/')); slash > 0;
             slash = key.indexOf(QLatin1Char('/'), slash + 1))
            addKey(key.left(slash), key.mid(slash + 1), index);
    }
    return groups;
}

bool holdsEscapes(const char *raw, int size)
{
    return std::memchr(raw, '%', size_t(size)) || std::memchr(raw, '\\', size_t(size));
}

bool equalsBytes(const QByteArray &latin1, const char *raw, int size)
{
    return latin1.size() == size && std::memcmp(latin1.constData(), raw, size_t(size)) == 0;
}

// Keeps the last line of each key sought, with the header it stands under. Each line costs
// work in proportion to its length and to the few names sought, and nothing is allocated for
// it once the buffers have grown to its size: a file made of nothing but headers, or of one
// known key set again and again, streams nearly as fast as one of foreign entries.
class EntryCollector
{
public:
    explicit EntryCollector(const QSet<QString> &keys)
        : m_keys(keys.cbegin(), keys.cend()), m_groups(soughtGroups(m_keys)),
          m_lastEntries(size_t(m_keys.size()))
    {
        for (const SoughtGroup &group : m_groups)
            m_longestGroup = qMax(m_longestGroup, int(group.name.size()));
        enterGroup("", 0);
    }

    void take(const char *data, int size)
    {
        int first = 0;
        while (first < size && isBlank(data[first]))
            ++first;
        if (first == size)
            return;
        if (data[first] == '[') {
            takeHeader(data, first, size);
            return;
        }
        if (m_group && data[first] != ';')
            takeEntry(data, first, size);
    }

    // A header that could not be read: what follows belongs to no section sought, and any
    // header after it starts a section anew.
    void enterUnreadableSection()
    {
        m_header.clear();
        ++m_headerGeneration;
        m_group = nullptr;
    }

    QByteArray entries() const
    {
        QByteArray all;
        for (const LastEntry &entry : m_lastEntries) {
            if (entry.headerGeneration < 0)
                continue;
            all += withSelfContainedLines(QByteArray::fromStdString(entry.header)) + '\n' +
                   withSelfContainedLines(QByteArray::fromStdString(entry.line)) + '\n';
        }
        return all;
    }

private:
    struct LastEntry
    {
        std::string header;
        std::string line;
        qint64 headerGeneration = -1; // none seen yet
    };

    void takeHeader(const char *data, int first, int size)
    {
        // The same header again leaves everything as it was.
        if (m_header.size() == size_t(size) &&
            std::memcmp(m_header.data(), data, size_t(size)) == 0)
            return;
        m_header.assign(data, size_t(size));
        ++m_headerGeneration;
        // The name between "[" and the first "]", without the blanks around it.
        const char *end = data + size;
        const char *name = data + first + 1;
        const char *close = static_cast<const char *>(std::memchr(name, ']', size_t(end - name)));
        const char *nameEnd = close ? close : end;
        while (name < nameEnd && isBlank(*name))
            ++name;
        while (nameEnd > name && isBlank(nameEnd[-1]))
            --nameEnd;
        const int length = int(nameEnd - name);
        if (length == 7 && qstrnicmp(name, "general", 7) == 0)
            enterGroup("", 0);
        else if (length == 8 && qstrnicmp(name, "%general", 8) == 0)
            enterGroup(name + 1, 7);
        else if (length > kMostBytesPerCharacter * m_longestGroup)
            m_group = nullptr;
        else if (!holdsEscapes(name, length))
            enterGroup(name, length);
        else if (unescapeName(name, length, m_longestGroup, m_name))
            enterGroup(m_name);
        else
            m_group = nullptr;
    }

    void takeEntry(const char *data, int first, int size)
    {
        const char *equals =
            static_cast<const char *>(std::memchr(data + first, '=', size_t(size - first)));
        int nameEnd = equals ? int(equals - data) : first; // a line without "=" sets nothing
        while (nameEnd > first && isBlank(data[nameEnd - 1]))
            --nameEnd;
        const int length = nameEnd - first;
        if (length == 0 || length > kMostBytesPerCharacter * m_group->longestName)
            return;
        const char *raw = data + first;
        const bool escaped = holdsEscapes(raw, length);
        if (escaped && !unescapeName(raw, length, m_group->longestName, m_name))
            return;
        for (const SoughtKey &key : m_group->keys) {
            if (escaped ? equalsText(m_name, key.name) : equalsBytes(key.latin1, raw, length)) {
                keep(key.index, data, size);
                return;
            }
        }
    }

    void keep(int index, const char *line, int size)
    {
        LastEntry &entry = m_lastEntries[size_t(index)];
        entry.line.assign(line, size_t(size));
        if (entry.headerGeneration != m_headerGeneration) {
            entry.header = m_header;
            entry.headerGeneration = m_headerGeneration;
        }
    }

    // Into a group named as written, without escapes.
    void enterGroup(const char *latin1, int size)
    {
        const auto found =
            std::find_if(m_groups.cbegin(), m_groups.cend(), [&](const SoughtGroup &group) {
                return equalsBytes(group.latin1, latin1, size);
            });
        m_group = found == m_groups.cend() ? nullptr : &*found;
    }

    void enterGroup(const std::u16string &name)
    {
        const auto found =
            std::find_if(m_groups.cbegin(), m_groups.cend(),
                         [&](const SoughtGroup &group) { return equalsText(name, group.name); });
        m_group = found == m_groups.cend() ? nullptr : &*found;
    }

    const QStringList m_keys;
    const std::vector<SoughtGroup> m_groups;
    int m_longestGroup = 0;
    const SoughtGroup *m_group = nullptr; // null in a group not sought
    std::string m_header;
    qint64 m_headerGeneration = 0;
    std::u16string m_name; // the unescaped name of the line at hand
    std::vector<LastEntry> m_lastEntries;
};

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// Splits what is read into lines, at a line feed or a carriage return alike, as Qt's INI
// reader does, and hands each to the collector unless it is longer than the bound. An overlong
// header still ends the section before it: the keys after it are in a section not known.
class LineSplitter
{
public:
    LineSplitter(EntryCollector &collector, int maximumLineBytes)
        : m_collector(collector), m_maximumLineBytes(maximumLineBytes)
    {
    }

    void take(const char *data, qint64 size)
    {
        // The next line end of each kind, found once: a slice without carriage returns is
        // searched for them once, not at every line.
        qint64 feed = -1;
        qint64 carriageReturn = -1;
        for (qint64 start = 0; start < size;) {
            if (atLineStart()) {
                // Empty lines hand nothing on: a run of line ends is passed at once, a byte
                // costing no more than one of a line's text.
                while (start < size && isLineEnd(data[start]))
                    ++start;
                if (start == size)
                    return;
                // A short line that ends in this slice goes to the collector as it stands, at
                // the cost of its few bytes, and the copies of it that follow are passed over.
                const qint64 end = shortLineEnd(data, start, size);
                if (end >= 0) {
                    m_collector.take(data + start, int(end - start));
                    start = pastRepeats(data, start, end, size);
                    continue;
                }
            }
            feed = nextOf('\n', data, start, size, feed);
            carriageReturn = nextOf('\r', data, start, size, carriageReturn);
            const qint64 end = qMin(feed, carriageReturn);
            const qint64 length = end - start;
            noteKind(data + start, length);
            m_overlong = m_overlong || m_line.size() + length > m_maximumLineBytes;
            if (end == size) {
                if (!m_overlong)
                    m_line.append(data + start, int(length));
                m_pending = true;
                return; // the line goes on in the next slice
            }
            if (m_overlong) {
                passOver();
            } else if (m_line.isEmpty()) {
                m_collector.take(data + start, int(length));
            } else {
                m_line.append(data + start, int(length));
                m_collector.take(m_line.constData(), m_line.size());
            }
            endLine();
            start = end + 1;
        }
    }

    void finish()
    {
        if (m_overlong)
            passOver();
        else
            m_collector.take(m_line.constData(), m_line.size());
        endLine();
    }

private:
    enum class Kind
    {
        Blank, // nothing but blanks so far
        Header,
        Other,
    };

    // The end of the line at start when it comes within a few bytes, in this slice; else -1.
    qint64 shortLineEnd(const char *data, qint64 start, qint64 size) const
    {
        const qint64 last = qMin(size, start + qMin<qint64>(kShortLineBytes, m_maximumLineBytes));
        for (qint64 i = start; i < last; ++i) {
            if (isLineEnd(data[i]))
                return i;
        }
        return -1;
    }

    // Where the line after the one at start (which ends at end) starts, past the copies of it
    // that follow at once, each with the same line ends after it: the collector takes a line
    // again as it took it before, changing nothing, so a file of one line over and over streams
    // at the speed of a comparison of memory.
    static qint64 pastRepeats(const char *data, qint64 start, qint64 end, qint64 size)
    {
        qint64 next = end + 1;
        while (next < size && isLineEnd(data[next]))
            ++next;
        const qint64 period = next - start;
        if (next + period > size || std::memcmp(data + start, data + next, size_t(period)) != 0)
            return end + 1;
        // data[start, repeated) is the line over and over: grown a doubling block at a time.
        qint64 repeated = next + period;
        for (qint64 block = 64; repeated < size; block = qMin(2 * block, kSliceBytes)) {
            const qint64 length = qMin(block, size - repeated);
            if (std::memcmp(data + repeated - period, data + repeated, size_t(length)) != 0)
                break;
            repeated += length;
        }
        return start + (repeated - start) / period * period;
    }

    static qint64 nextOf(char c, const char *data, qint64 start, qint64 size, qint64 known)
    {
        if (known >= start)
            return known;
        const void *found = std::memchr(data + start, c, size_t(size - start));
        return found ? static_cast<const char *>(found) - data : size;
    }

    bool atLineStart() const { return !m_pending; }

    // Whether the line is a header, told by its first byte that is no blank.
    void noteKind(const char *text, qint64 length)
    {
        for (qint64 i = 0; m_kind == Kind::Blank && i < length; ++i) {
            if (!isBlank(text[i]))
                m_kind = text[i] == '[' ? Kind::Header : Kind::Other;
        }
    }

    void passOver()
    {
        if (m_kind == Kind::Header)
            m_collector.enterUnreadableSection();
    }

    void endLine()
    {
        m_line.resize(0);
        m_overlong = false;
        m_pending = false;
        m_kind = Kind::Blank;
    }

    EntryCollector &m_collector;
    const int m_maximumLineBytes;
    QByteArray m_line; // the part of a line that began in an earlier slice
    bool m_overlong = false;
    bool m_pending = false; // a line began in an earlier slice
    Kind m_kind = Kind::Blank;
};

} // namespace

bool readIniEntries(const QString &filePath, const QSet<QString> &keys, int maximumLineBytes,
                    QByteArray &entries)
{
    entries.clear();
    QFile file;
    if (!openRegularFile(filePath, file))
        return false;
    EntryCollector collector(keys);
    LineSplitter lines(collector, maximumLineBytes);
    QByteArray slice(kSliceBytes, Qt::Uninitialized);
    // Qt passes over a UTF-8 byte-order mark at the start and reads the file as UTF-8; the
    // entries kept begin with it too, so that they read as the file does.
    static const QByteArray byteOrderMark("\xef\xbb\xbf");
    bool marked = false;
    for (bool first = true;; first = false) {
        const qint64 got = file.read(slice.data(), kSliceBytes);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        const int skipped = first && slice.startsWith(byteOrderMark) && got >= 3 ? 3 : 0;
        marked = marked || skipped > 0;
        lines.take(slice.constData() + skipped, got - skipped);
    }
    lines.finish();
    entries = (marked ? byteOrderMark : QByteArray()) + collector.entries();
    return true;
}
