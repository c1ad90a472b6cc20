#pragma once
// The ContractPrices documents of one price file that the platform already
// took. A price file is let go only once every document of it was taken, so
// a cycle that stopped part way (a platform that took none of a document's
// tries, a disk that filled, a program killed between a hand-over and the
// removal of its document) converts the file again in the next. With this
// record the documents taken before are recognised and not sent twice.
//
// The record is a text file beside the documents, named after the price
// file with ".sent" added: a first line naming the price file's size and
// modification time, then one line per document: a mark, then where it
// went, its kind, its account and the SHA-256 of its bytes, separated by
// tabs (an account that could hold a tab or a line break has no document).
// A document's line is written, marked "?" (on its way), before the
// document is handed over, and its mark is turned into "+" (taken) in place
// once the platform took it; a hand-over that failed takes the line away
// again. A full disk therefore stops a document before it is sent, never
// after: marking a line taken needs no room. A line still marked "?" (the
// program was killed during the hand-over) does not count as taken, nor
// does one whose price file is another; a line without a mark, as earlier
// versions wrote them, counts as taken. A last line cut short (a program
// killed, or a disk that filled, part way through writing it) counts for
// nothing, and the next line begins on a line of its own. The record goes
// with its price file (the price file first, then the record); one whose
// price file is gone is removed at the next conversion, and one whose first
// line names another file of the same name is not used and is removed.

#include "core/Status.h"

#include <QByteArray>
#include <QSet>
#include <QString>

namespace quorvel {

enum class ContractPricesKind;

class SentPriceDocuments {
public:
    // The record of the price file at `priceFile`, kept in `folder`. Reads
    // it when it belongs to this very file; starts afresh otherwise.
    SentPriceDocuments(const QString& folder, const QString& priceFile);

    // Whether the platform at `destination` took this very document.
    bool contains(const QString& destination, ContractPricesKind kind, const QString& account,
                  const QByteArray& document) const;

    // Whether this very document was on its way there when an earlier run
    // stopped (its line never marked taken): the platform may have it.
    bool wasOnItsWay(const QString& destination, ContractPricesKind kind, const QString& account,
                     const QByteArray& document) const;

    // A document's line, written before its hand-over.
    struct Reservation {
        QString entry;
        qint64 at = -1; // where the line begins in the record
    };
    // Writes the line of a document about to be handed over, marked as on
    // its way, and forces it to disk. Fails (a full disk: nothing may then
    // be sent) with the cause.
    Status reserve(const QString& destination, ContractPricesKind kind, const QString& account,
                   const QByteArray& document, Reservation& reservation);
    // The platform took it: the line's mark says so, forced to disk before
    // this returns, so that a program killed after it knows. The mark is
    // written in place and needs no room on the disk.
    Status confirm(const Reservation& reservation);
    // The platform did not take it: the line goes again.
    void release(const Reservation& reservation);

    QString path() const { return m_path; }

    // Removes the record of the price file `priceFileName` kept in
    // `folder`: the price file was let go (deleted first, so that a program
    // killed between the two leaves a stale record rather than a price file
    // without its record, every document of which would be sent again).
    static void remove(const QString& folder, const QString& priceFileName);

    // Removes the records in `folder` whose price file is no longer in
    // `priceFolder` (it was done with).
    static void removeStale(const QString& folder, const QString& priceFolder);

private:
    QString entry(const QString& destination, ContractPricesKind kind, const QString& account,
                  const QByteArray& document) const;

    QString m_path;
    QString m_identity; // the first line: the price file's size and time
    QSet<QString> m_taken;
    QSet<QString> m_onItsWay;
};

} // namespace quorvel
