/*
 * Finds a response header by name, ignoring case; the first match wins.
 */
#include "adapters/HttpClient.h"

namespace quorvel {

const QByteArray* HttpResponse::header(const QByteArray& name) const
{
    for (const HttpHeader& h : headers) {
        if (h.name.compare(name, Qt::CaseInsensitive) == 0)
            return &h.value;
    }
    return nullptr;
}

} // namespace quorvel
