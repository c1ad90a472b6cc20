#pragma once
// cStringBuilder: a text built piece by piece into storage that grows in
// whole chunks (8192 characters unless told otherwise), so that long texts
// are not copied on every append. Positions are 0-based character indexes
// for Insert and Remove (the number of characters in front) and 1-based for
// Find, as its callers expect.

#include "core/Status.h"

#include <QString>

namespace quorvel {

class cStringBuilder {
public:
    static constexpr int kDefaultChunkSize = 8192;

    int Length() const { return static_cast<int>(m_text.size()); }
    int Capacity() const { return m_capacity; }
    int ChunkSize() const { return m_chunkSize; }
    // A chunk size below 1 is ignored.
    void setChunkSize(int characters);

    QString ToString() const { return m_text; }
    // Replaces the whole content; an empty text empties the builder.
    void setTheString(const QString& text);
    // Empties the builder; length and capacity become 0.
    void Clear();

    void Append(const QString& text);
    void AppendByVal(QString text) { Append(text); }
    void AppendNL(const QString& text);

    // Inserts `text` after the first `index` characters. Fails ("Subscript
    // out of range") for an index outside 0..Length().
    Status Insert(int index, const QString& text);
    Status InsertByVal(int index, QString text) { return Insert(index, text); }
    // Removes `length` characters after the first `index`. Fails when the run
    // does not lie within the text.
    Status Remove(int index, int length);

    // 1-based position of the first match of `text` that starts at or after
    // position `start` (from the first character when below 1) within the
    // built text; 0 when none.
    int Find(const QString& text, int start = 1, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

    // Gives back free capacity, whole chunks at a time, until at most one
    // chunk is free.
    void HeapMinimize();

private:
    void growToHold(qsizetype length);

    QString m_text;
    int m_capacity = 0;
    int m_chunkSize = kDefaultChunkSize;
};

} // namespace quorvel
