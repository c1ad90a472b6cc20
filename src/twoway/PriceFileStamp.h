#pragma once
// The name a price file reaches the platform under names the site and the
// account and carries the moment it was sent, to the second
// (yyyyMMddHHmmss), which is all the platform reads of the moment. Two files
// of one account handed over within the same second would have one name: on
// the price-file server the later would replace the earlier before the
// platform read it, and its prices would be lost. A file whose name was
// already handed over in the clock's second therefore waits for the next
// second (less than one) before it is named: every name is its own, the
// stamp still says when the file went, and files keep the order they were
// sent in, whatever their kind.

#include <QDateTime>
#include <QString>

#include <functional>

namespace quorvel {

struct AppState;
struct Context;

struct StampedPriceFileName {
    QString name;      // as the platform receives it
    QString unstamped; // the name with its stamp left out: what tells names apart
    QString stamp;     // yyyyMMddHHmmss
};

// The name `nameAt` builds for the clock's second; when a file of that name
// was handed over in that second, for the next (the clock is slept until
// then). Two names are the same name when `nameAt` builds the same text for
// a stamp left out (a null QDateTime).
StampedPriceFileName stampPriceFileName(Context& ctx, const std::function<QString(const QDateTime&)>& nameAt);

// Notes that `stamped` was handed over (tried at least once, so it may be
// on the server): another file of the same name waits for the next second.
void notePriceFileHandedOver(AppState& state, const StampedPriceFileName& stamped);

} // namespace quorvel
