#pragma once
// The REST sites as the window's REST test and "Set all tiroX Orders to
// Processed" walk them, from the boxes of the tirovanX tab.

#include "core/Status.h"

#include <QString>
#include <cstdint>

namespace quorvel {

class SettingsForm;

// Site `site`'s API endpoint (its field of "txtTirovanX(0)"), or the first
// site's when its own field is empty.
QString restEndpoint(const SettingsForm& shown, int site);
// Site `site`'s API key (its field of "txtTirovanX(1)").
QString restKey(const SettingsForm& shown, int site);
// The number of orders to ask for: the batch box, or 10 when it is not a
// number. Fails with "Overflow" when it does not fit a 16-bit whole number.
Status restBatch(const SettingsForm& shown, int16_t& batch);

} // namespace quorvel
