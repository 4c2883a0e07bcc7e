// EntryList.h - the entries of an image list and how each shows, kept compactly: one byte buffer
// for all of them and the place where each begins, so that a list of millions of short paths takes
// little more memory than its list file.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// How the list shows an entry: QFile::decodeName of its bytes, with the first and the last
// ShownEndBytes bytes joined by an ellipsis when the entry is longer than twice that, and
// every character that would steer or hide text made visible: C0 controls as their control
// pictures (U+2400 to U+241F), DEL as U+2421, C1 controls and bidirectional marks, embeddings,
// overrides and isolates as "<U+XXXX>". Only the shown text changes; the entry keeps its bytes.
constexpr qsizetype ShownEndBytes = 512;
QString ShownText(const QByteArray& entry);

// An ordered list of 8-bit entries. The buffer holds each entry's bytes followed by a NUL,
// in list order; `marks` holds where every Stride-th entry begins, so that an entry is
// found by skipping at most Stride - 1 others from its mark:
//
//   buffer: | bytes of a | 0 | bytes of b | 0 | bytes of c | 0 | ...   (list order a b c)
//   marks:  [ offset of entry 0, offset of entry Stride, offset of entry 2 Stride, ... ]
//
// So the list takes its bytes, one NUL for each entry and 8 / Stride bytes for each entry:
// a list file's text becomes such a list in place, smaller than the file. Changes move
// the bytes after the first changed entry, which for the largest lists is a few tens of
// milliseconds. Entries are paths, which cannot hold NUL: an entry is cut at its first NUL.
// Copies share their data until one of them changes (Qt's implicit sharing), also across
// threads.
class TEntryList {
  public:
    static constexpr qsizetype Stride = 32;

    TEntryList() = default;
    explicit TEntryList(const QList<QByteArray>& entries);

    // The lines of a list file's text, split as SplitImageListText describes, built inside
    // `text` itself: each line end becomes the NUL after its line, so the text's memory
    // becomes the list's buffer.
    static TEntryList FromLines(QByteArray text);

    qsizetype Count() const { return count; }
    bool IsEmpty() const { return count == 0; }
    // Entry `index` (0..Count-1): a view valid until the list next changes, followed in
    // memory by a NUL; or a copy.
    QByteArrayView At(qsizetype index) const;
    QByteArray Bytes(qsizetype index) const { return At(index).toByteArray(); }
    QList<QByteArray> ToList() const;

    void Append(QByteArrayView entry);

    // Takes the entries at `rows` (ascending, each in 0..Count-1) out of this list and
    // returns them, in that order.
    TEntryList Take(const QList<int>& rows);
    // Puts `entries` in so that entry j ends at row rows[j]; `rows` ascending, as many as the
    // entries, each in 0..Count()+entries.Count()-1. The other entries keep their order.
    void Put(const QList<int>& rows, const TEntryList& entries);
    // Moves the entries at `from` so that entry from[j] ends at row to[j]; both ascending,
    // of the same length; the other entries keep their order.
    void Move(const QList<int>& from, const QList<int>& to);

    friend bool operator==(const TEntryList& a, const TEntryList& b) {
        return a.count == b.count && a.buffer == b.buffer;
    }

  private:
    qsizetype Offset(qsizetype index) const; // where entry `index` begins; Count: the end
    void Reindex(qsizetype from);            // the marks again, from entry `from` on

    QByteArray buffer;
    QList<qsizetype> marks;
    qsizetype count = 0;
};
