/*
 * Keeps the built text in a QString together with a capacity counted in whole chunks. Append,
 * Insert and setTheString first call growToHold, which raises the capacity and reserves it. Clear
 * resets the capacity to 0, and HeapMinimize gives whole chunks back.
 */
#include "core/StringBuilder.h"

namespace quorvel {

namespace {
Status outOfRange()
{
    return Status::failure(QStringLiteral("Subscript out of range"));
}
} // namespace

void cStringBuilder::setChunkSize(int characters)
{
    if (characters >= 1)
        m_chunkSize = characters;
}

void cStringBuilder::growToHold(qsizetype length)
{
    if (length <= m_capacity)
        return;
    const qsizetype missing = length - m_capacity;
    // Rounds the shortfall up to whole chunks. Example: capacity 0, chunk 8192, length 10000 gives
    // 2 chunks, so the capacity becomes 16384.
    const qsizetype chunks = (missing + m_chunkSize - 1) / m_chunkSize;
    m_capacity += static_cast<int>(chunks * m_chunkSize);
    m_text.reserve(m_capacity);
}

void cStringBuilder::setTheString(const QString& text)
{
    if (text.isEmpty()) {
        Clear();
        return;
    }
    growToHold(text.size());
    m_text = text;
    // Reserved again because the assignment takes over the storage of `text` instead of keeping
    // the one growToHold reserved.
    m_text.reserve(m_capacity);
}

void cStringBuilder::Clear()
{
    m_text = QString();
    m_capacity = 0;
}

void cStringBuilder::Append(const QString& text)
{
    if (text.isEmpty())
        return;
    growToHold(m_text.size() + text.size());
    m_text.append(text);
}

void cStringBuilder::AppendNL(const QString& text)
{
    Append(text);
    Append(QStringLiteral("\r\n"));
}

Status cStringBuilder::Insert(int index, const QString& text)
{
    if (index < 0 || index > Length())
        return outOfRange();
    growToHold(m_text.size() + text.size());
    m_text.insert(index, text);
    return Status::success();
}

Status cStringBuilder::Remove(int index, int length)
{
    // The run must end within the text. Example: with Length 5, index 3 and length 2 pass, but
    // length 3 fails.
    if (index < 0 || length < 0 || index > Length() || index + length > Length())
        return outOfRange();
    m_text.remove(index, length);
    return Status::success();
}

int cStringBuilder::Find(const QString& text, int start, Qt::CaseSensitivity cs) const
{
    // Turns the 1-based start into a 0-based offset. A start past the last character finds
    // nothing, even for an empty search text.
    const qsizetype from = start < 1 ? 0 : start - 1;
    if (from >= m_text.size())
        return 0;
    const qsizetype at = m_text.indexOf(text, from, cs);
    return at < 0 ? 0 : static_cast<int>(at + 1);
}

void cStringBuilder::HeapMinimize()
{
    // Example: chunk 8192, capacity 24576, length 100: the loop stops at 8192, leaving 8092 free.
    while (m_capacity - Length() > m_chunkSize)
        m_capacity -= m_chunkSize;
    m_text.squeeze();
    m_text.reserve(m_capacity);
}

} // namespace quorvel
