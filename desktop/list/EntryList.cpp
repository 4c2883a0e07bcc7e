// EntryList.cpp - the image list's entries in one byte buffer.
#include "list/EntryList.h"

#include <algorithm>
#include <cstring>

namespace {

// Where an entry's bytes end: at its first NUL, or at its end.
QByteArrayView CutAtNul(QByteArrayView entry) {
    const qsizetype nul = entry.indexOf('\0');
    return nul >= 0 ? entry.first(nul) : entry;
}

// The size of the entry that begins at `at`, its NUL included.
qsizetype EntrySize(const char* at) {
    return qsizetype(std::strlen(at)) + 1;
}

// Cursor over ascending rows: whether `row` is the next one, which then is passed.
bool NextIs(const QList<int>& rows, qsizetype& next, qsizetype row) {
    if (next < rows.size() && rows[next] == row) {
        ++next;
        return true;
    }
    return false;
}

} // namespace

TEntryList::TEntryList(const QList<QByteArray>& entries) {
    for (const QByteArray& entry : entries) {
        Append(entry);
    }
}

TEntryList TEntryList::FromLines(QByteArray text) {
    // The text ends at its first NUL byte.
    qsizetype size = text.indexOf('\0');
    if (size < 0) {
        size = text.size();
    }

    // In place: each line moves to where the previous one's NUL ended, and its line end
    // becomes its NUL. Every line end is at least one byte, so the writing never overtakes
    // the reading; a last line without a line end needs one byte more.
    const bool openLast = size > 0 && text[size - 1] != '\r' && text[size - 1] != '\n';
    text.resize(size + (openLast ? 1 : 0));
    TEntryList list;
    char* bytes = text.data();
    qsizetype read = 0;
    qsizetype write = 0;
    while (read < size) {
        const qsizetype start = read;
        while (read < size && bytes[read] != '\r' && bytes[read] != '\n') {
            ++read;
        }
        const qsizetype length = read - start;
        // Past the line end first (CR, then LF): the NUL may land on its first byte.
        if (read < size && bytes[read] == '\r') {
            ++read;
        }
        if (read < size && bytes[read] == '\n') {
            ++read;
        }
        std::memmove(bytes + write, bytes + start, size_t(length));
        bytes[write + length] = '\0';
        if (list.count % Stride == 0) {
            list.marks.append(write);
        }
        ++list.count;
        write += length + 1;
    }
    text.resize(write);
    text.squeeze();
    list.buffer = std::move(text);
    return list;
}

qsizetype TEntryList::Offset(qsizetype index) const {
    if (index >= count) {
        return buffer.size();
    }
    qsizetype at = marks[index / Stride];
    for (qsizetype skip = index % Stride; skip > 0; --skip) {
        at += EntrySize(buffer.constData() + at);
    }
    return at;
}

void TEntryList::Reindex(qsizetype from) {
    // The marks of entries up to `from` still hold: nothing before the first changed entry
    // moved. Marks of entries past the end go.
    const qsizetype kept =
        std::min({from / Stride + 1, (count + Stride - 1) / Stride, marks.size()});
    marks.resize(kept);
    qsizetype index = kept == 0 ? 0 : (kept - 1) * Stride;
    qsizetype at = kept == 0 ? 0 : marks[kept - 1];
    for (; index < count; ++index) {
        if (index % Stride == 0 && index / Stride >= kept) {
            marks.append(at);
        }
        at += EntrySize(buffer.constData() + at);
    }
}

QByteArrayView TEntryList::At(qsizetype index) const {
    return QByteArrayView(buffer.constData() + Offset(index));
}

QList<QByteArray> TEntryList::ToList() const {
    QList<QByteArray> entries;
    entries.reserve(count);
    for (qsizetype at = 0; at < buffer.size(); at += EntrySize(buffer.constData() + at)) {
        entries.append(QByteArray(buffer.constData() + at));
    }
    return entries;
}

void TEntryList::Append(QByteArrayView entry) {
    entry = CutAtNul(entry);
    if (count % Stride == 0) {
        marks.append(buffer.size());
    }
    ++count;
    buffer.append(entry.data(), entry.size());
    buffer.append('\0');
}

TEntryList TEntryList::Take(const QList<int>& rows) {
    TEntryList taken;
    if (rows.isEmpty()) {
        return taken;
    }
    // One pass from the first taken entry: the others close up behind it.
    char* bytes = buffer.data();
    qsizetype read = Offset(rows.first());
    qsizetype write = read;
    qsizetype next = 0;
    for (qsizetype row = rows.first(); row < count; ++row) {
        const qsizetype size = EntrySize(bytes + read);
        if (NextIs(rows, next, row)) {
            taken.Append(QByteArrayView(bytes + read, size - 1));
        } else {
            std::memmove(bytes + write, bytes + read, size_t(size));
            write += size;
        }
        read += size;
    }
    buffer.resize(write);
    count -= rows.size();
    Reindex(rows.first());
    return taken;
}

void TEntryList::Put(const QList<int>& rows, const TEntryList& entries) {
    if (rows.isEmpty()) {
        return;
    }
    // From the back, in place: the buffer grows by the new entries' bytes; a row of `rows`
    // takes the next new entry from the back, any other row the next old one.
    const qsizetype oldSize = buffer.size();
    buffer.resize(oldSize + entries.buffer.size());
    char* bytes = buffer.data();
    qsizetype oldEnd = oldSize;      // the old entries not yet placed end here
    qsizetype write = buffer.size(); // the placed entries begin here
    qsizetype newEnd = entries.buffer.size();
    qsizetype next = rows.size() - 1;
    const qsizetype total = count + rows.size();
    for (qsizetype row = total - 1; row >= rows.first(); --row) {
        if (next >= 0 && rows[next] == row) {
            const char* end = entries.buffer.constData() + newEnd - 1; // its NUL
            const char* start = end;
            while (start > entries.buffer.constData() && start[-1] != '\0') {
                --start;
            }
            const qsizetype size = end - start + 1;
            write -= size;
            std::memcpy(bytes + write, start, size_t(size));
            newEnd -= size;
            --next;
        } else {
            qsizetype start = oldEnd - 1; // its NUL
            while (start > 0 && bytes[start - 1] != '\0') {
                --start;
            }
            const qsizetype size = oldEnd - start;
            write -= size;
            std::memmove(bytes + write, bytes + start, size_t(size));
            oldEnd = start;
        }
    }
    count = total;
    Reindex(rows.first());
}

void TEntryList::Move(const QList<int>& from, const QList<int>& to) {
    if (from.isEmpty()) {
        return;
    }
    // Only the rows from the first to the last one that `from` or `to` names change.
    const qsizetype first = std::min(from.first(), to.first());
    const qsizetype last = std::max(from.last(), to.last());
    const qsizetype begin = Offset(first);
    const qsizetype end = Offset(last + 1);
    char* bytes = buffer.data();

    // Pass one: the moved entries, in order.
    QByteArray moved;
    qsizetype next = 0;
    for (qsizetype row = first, at = begin; row <= last; ++row) {
        const qsizetype size = EntrySize(bytes + at);
        if (NextIs(from, next, row)) {
            moved.append(bytes + at, size);
        }
        at += size;
    }
    // Pass two: every row of `to` takes the next moved entry, every other row the next one
    // that did not move.
    QByteArray range;
    range.reserve(end - begin);
    qsizetype nextTo = 0;
    qsizetype movedAt = 0;
    qsizetype otherAt = begin;
    qsizetype otherRow = first;
    next = 0;
    for (qsizetype row = first; row <= last; ++row) {
        if (NextIs(to, nextTo, row)) {
            const qsizetype size = EntrySize(moved.constData() + movedAt);
            range.append(moved.constData() + movedAt, size);
            movedAt += size;
            continue;
        }
        while (NextIs(from, next, otherRow)) {
            otherAt += EntrySize(bytes + otherAt);
            ++otherRow;
        }
        const qsizetype size = EntrySize(bytes + otherAt);
        range.append(bytes + otherAt, size);
        otherAt += size;
        ++otherRow;
    }
    std::memcpy(bytes + begin, range.constData(), size_t(range.size()));
    Reindex(first);
}
